#include "levelfiles/LevelFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"

namespace bexmoor {

using nlohmann::json;

namespace {

// Where a level's numbers may lie: metres on the floor, heights, turns, sizes.
constexpr float MaxCoordinate = 500.f;
constexpr float MaxYaw = 3600.f;
constexpr float MinSize = 0.05f;
constexpr float MaxGroundSize = 200.f;
constexpr float MaxHeight = 20.f;
constexpr float MaxCameraHeight = 200.f;
constexpr float EdgeMargin = 0.5f;  // how far past the floor's edge a thing may stand

// The number of single-character edits between two keys (to suggest the key a typo meant).
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Reads one level strictly: an unknown key, a number that is not finite or lies outside its
// range, or a size that leaves nothing is refused, and every error names the file and the JSON
// path of the value at fault, with the reason.
class Reader {
public:
    explicit Reader(std::string name) : _name(std::move(name)) {}

    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw engine::FormatException("Level '" + _name + "': " + where + " " + what);
    }

    // Refuses every key of the object `j` (at `where`) that is not one of `known`.
    void Keys(const json& j, const std::string& where, std::initializer_list<std::string_view> known) const {
        for (const auto& [key, value] : j.items()) {
            if (std::find(known.begin(), known.end(), key) != known.end()) continue;
            std::string list, guess;
            std::size_t best = 3;
            for (auto k : known) {
                list += (list.empty() ? "" : ", ") + std::string(k);
                const std::size_t d = EditDistance(key, std::string(k));
                if (d < best) best = d, guess = k;
            }
            const std::string at = where.empty() ? key : where + "." + key;
            Fail(at, "is not a known key" + (guess.empty() ? "" : " (did you mean '" + guess + "'?)") +
                         "; known here: " + list + ".");
        }
    }

    float Number(const json& j, const std::string& where, float least, float most) const {
        if (!j.is_number()) Fail(where, "must be a number.");
        const double v = j.get<double>();
        if (!std::isfinite(v)) Fail(where, "must be a finite number.");
        if (v < double(least) || v > double(most))
            Fail(where, "is " + Show(v) + "; it must be from " + Show(least) + " to " + Show(most) + ".");
        return float(v);
    }
    int Count(const json& j, const std::string& where, int least, int most) const {
        if (!j.is_number_integer()) Fail(where, "must be a whole number.");
        const auto v = j.get<long long>();
        if (v < least || v > most)
            Fail(where, "must be from " + std::to_string(least) + " to " + std::to_string(most) + ".");
        return int(v);
    }
    std::string Text(const json& j, const std::string& where) const {
        if (!j.is_string()) Fail(where, "must be a text.");
        return j.get<std::string>();
    }
    template <int N>
    glm::vec<N, float> Vector(const json& j, const std::string& where, glm::vec<N, float> least,
                              glm::vec<N, float> most) const {
        if (!j.is_array() || j.size() != N) Fail(where, "must be a list of " + std::to_string(N) + " numbers.");
        glm::vec<N, float> v;
        for (int i = 0; i < N; ++i)
            v[i] = Number(j[std::size_t(i)], where + "[" + std::to_string(i) + "]", least[i], most[i]);
        return v;
    }
    // A point in the level: x and z within reach, y a height.
    glm::vec3 Point(const json& j, const std::string& where) const {
        return Vector<3>(j, where, {-MaxCoordinate, -MaxHeight, -MaxCoordinate},
                         {MaxCoordinate, MaxHeight, MaxCoordinate});
    }
    engine::Color Colour(const json& j, const std::string& where) const {
        std::string text = Text(j, where);
        unsigned rgb = 0;
        int used = 0;
        if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x%n", &rgb, &used) != 1 || used != 6)
            Fail(where, "must be a colour written #RRGGBB.");
        return engine::Color::FromHex(rgb);
    }
    std::string Kind(const json& j, const std::string& where, std::span<const std::string_view> kinds) const {
        std::string kind = Text(j, where);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            std::string known;
            for (auto k : kinds) known += (known.empty() ? "" : ", ") + std::string(k);
            Fail(where, "is '" + kind + "'; known: " + known + ".");
        }
        return kind;
    }
    const json& Object(const json& j, const std::string& where) const {
        if (!j.is_object()) Fail(where, "must be an object.");
        return j;
    }
    const json& List(const json& j, const std::string& where) const {
        if (!j.is_array()) Fail(where, "must be a list.");
        return j;
    }
    // A required member of an object.
    const json& Member(const json& j, const char* key, const std::string& where) const {
        if (!j.contains(key)) Fail(where + "." + key, "is missing.");
        return j[key];
    }

    // An object with a position and an optional yaw (and a kind, for items) standing on the floor.
    LevelPlacement Placement(const json& j, const std::string& where, bool withKind, glm::vec2 ground) const {
        Object(j, where);
        LevelPlacement p;
        if (withKind) p.Kind = Kind(Member(j, "kind", where), where + ".kind", ItemKinds);
        p.Position = Point(Member(j, "position", where), where + ".position");
        OnGround(p.Position, where + ".position", ground);
        if (j.contains("yaw")) p.Yaw = Number(j["yaw"], where + ".yaw", -MaxYaw, MaxYaw);
        return p;
    }
    void OnGround(glm::vec3 p, const std::string& where, glm::vec2 ground) const {
        const glm::vec2 half = ground * 0.5f + EdgeMargin;
        if (std::abs(p.x) > half.x || std::abs(p.z) > half.y)
            Fail(where, "lies off the floor (" + Show(ground.x) + " x " + Show(ground.y) + " m, centred on 0).");
    }
    std::string Effect(const json& j, const std::string& where) const {
        return j.contains("effect") ? Kind(j["effect"], where + ".effect", EffectKinds) : std::string();
    }

private:
    static std::string Show(double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    std::string _name;
};

json Vec(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }
json Vec(glm::vec2 v) { return json::array({v.x, v.y}); }

std::string Hex(engine::Color c) {
    auto byte = [](float f) { return int(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.R), byte(c.G), byte(c.B));
    return text;
}

}  // namespace

std::string_view LevelModeName(LevelMode mode) { return mode == LevelMode::Joystick ? "joystick" : "route"; }

glm::vec3 LevelFile::CameraPositionOrDefault() const {
    return CameraPosition.value_or(glm::vec3(0.f, 0.85f * GroundSize.y, -0.55f * GroundSize.y));
}

glm::vec3 LevelFile::CameraTargetOrDefault() const {
    return CameraTarget.value_or(glm::vec3(0.f, 0.f, 0.05f * GroundSize.y));
}

int LevelFile::BreakableCount() const { return int(Items.size() + Enemies.size()); }

LevelFile LevelFile::Parse(std::string_view text, std::string name) {
    Reader r(name);
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) r.Fail("the file", "is not valid JSON.");
    r.Object(j, "the file");
    r.Keys(j, "",
           {"title", "mode", "config", "theme", "ground", "tank", "camera", "items", "enemies", "stacks", "walls",
            "finish"});

    LevelFile level;
    level.Name = std::move(name);
    level.Title = r.Text(j.value("title", json()), "title");
    if (level.Title.empty()) r.Fail("title", "must not be empty.");
    std::string mode = r.Text(j.value("mode", json()), "mode");
    if (mode == "route")
        level.Mode = LevelMode::Route;
    else if (mode == "joystick")
        level.Mode = LevelMode::Joystick;
    else
        r.Fail("mode", "is '" + mode + "'; known: route, joystick.");
    if (j.contains("config")) level.ConfigIndex = r.Count(j["config"], "config", 0, MaxConfigIndex);
    if (j.contains("theme")) level.Theme = r.Kind(j["theme"], "theme", ThemeKinds);

    if (j.contains("ground")) {
        const json& g = r.Object(j["ground"], "ground");
        r.Keys(g, "ground", {"size", "color"});
        if (g.contains("size"))
            level.GroundSize = r.Vector<2>(g["size"], "ground.size", glm::vec2(2.f), glm::vec2(MaxGroundSize));
        if (g.contains("color")) level.GroundColor = r.Colour(g["color"], "ground.color");
    }
    const glm::vec2 ground = level.GroundSize;
    if (j.contains("tank")) {
        r.Object(j["tank"], "tank");
        r.Keys(j["tank"], "tank", {"position", "yaw"});
        LevelPlacement tank = r.Placement(j["tank"], "tank", false, ground);
        level.TankPosition = tank.Position;
        level.TankYaw = tank.Yaw;
    }
    if (j.contains("camera")) {
        const json& c = r.Object(j["camera"], "camera");
        r.Keys(c, "camera", {"position", "target", "follow"});
        const glm::vec3 reach(MaxCoordinate, MaxCameraHeight, MaxCoordinate);
        if (c.contains("position")) level.CameraPosition = r.Vector<3>(c["position"], "camera.position", -reach, reach);
        if (c.contains("target")) level.CameraTarget = r.Vector<3>(c["target"], "camera.target", -reach, reach);
        if (level.CameraPositionOrDefault() == level.CameraTargetOrDefault())
            r.Fail("camera.target", "is where the camera stands; it must look somewhere else.");
        if (c.contains("follow")) {
            if (!c["follow"].is_boolean()) r.Fail("camera.follow", "must be true or false.");
            level.CameraFollow = c["follow"].get<bool>();
        }
    }
    auto each = [&](const char* key, auto&& read) {
        if (!j.contains(key)) return;
        const json& list = r.List(j[key], key);
        for (std::size_t i = 0; i < list.size(); ++i) read(list[i], std::string(key) + "[" + std::to_string(i) + "]");
    };
    each("items", [&](const json& e, const std::string& at) {
        r.Object(e, at);
        r.Keys(e, at, {"kind", "position", "yaw"});
        level.Items.push_back(r.Placement(e, at, true, ground));
    });
    each("enemies", [&](const json& e, const std::string& at) {
        r.Object(e, at);
        r.Keys(e, at, {"position", "yaw"});
        level.Enemies.push_back(r.Placement(e, at, false, ground));
    });
    each("stacks", [&](const json& e, const std::string& at) {
        r.Object(e, at);
        r.Keys(e, at, {"position", "yaw", "columns", "rows", "boxSize", "color"});
        LevelPlacement p = r.Placement(e, at, false, ground);
        LevelStack s;
        s.Position = p.Position;
        s.Yaw = p.Yaw;
        if (e.contains("columns")) s.Columns = r.Count(e["columns"], at + ".columns", 1, 8);
        if (e.contains("rows")) s.Rows = r.Count(e["rows"], at + ".rows", 1, 6);
        if (e.contains("boxSize")) s.BoxSize = r.Number(e["boxSize"], at + ".boxSize", 0.1f, 3.f);
        if (e.contains("color")) s.Color = r.Colour(e["color"], at + ".color");
        level.Stacks.push_back(std::move(s));
    });
    each("walls", [&](const json& e, const std::string& at) {
        r.Object(e, at);
        r.Keys(e, at, {"position", "size", "yaw", "effect"});
        LevelPlacement p = r.Placement(e, at, false, ground);
        LevelWall w;
        w.Position = p.Position;
        w.Yaw = p.Yaw;
        if (e.contains("size"))
            w.Size =
                r.Vector<3>(e["size"], at + ".size", glm::vec3(MinSize), {MaxGroundSize, MaxHeight, MaxGroundSize});
        w.Effect = r.Effect(e, at);
        level.Walls.push_back(std::move(w));
    });
    if (j.contains("finish")) {
        const json& f = r.Object(j["finish"], "finish");
        r.Keys(f, "finish", {"position", "size"});
        LevelFinish finish;
        finish.Position = r.Point(r.Member(f, "position", "finish"), "finish.position");
        r.OnGround(finish.Position, "finish.position", ground);
        if (f.contains("size"))
            finish.Size = r.Vector<2>(f["size"], "finish.size", glm::vec2(0.5f), glm::vec2(MaxGroundSize));
        level.Finish = finish;
    }
    if (level.Mode == LevelMode::Joystick && !level.Finish)
        r.Fail("finish", "is missing; a joystick level ends only when the tank reaches its finish.");
    return level;
}

std::string LevelFile::ToJson() const {
    auto placement = [](const LevelPlacement& p, bool kind) {
        json e = {{"position", Vec(p.Position)}, {"yaw", p.Yaw}};
        if (kind) e["kind"] = p.Kind;
        return e;
    };
    json j = {{"title", Title},
              {"mode", std::string(LevelModeName(Mode))},
              {"theme", Theme},
              {"ground", {{"size", Vec(GroundSize)}, {"color", Hex(GroundColor)}}},
              {"tank", {{"position", Vec(TankPosition)}, {"yaw", TankYaw}}},
              {"camera",
               {{"position", Vec(CameraPositionOrDefault())},
                {"target", Vec(CameraTargetOrDefault())},
                {"follow", CameraFollow}}},
              {"items", json::array()},
              {"enemies", json::array()},
              {"stacks", json::array()},
              {"walls", json::array()}};
    for (const auto& i : Items) j["items"].push_back(placement(i, true));
    for (const auto& e : Enemies) j["enemies"].push_back(placement(e, false));
    for (const auto& s : Stacks) {
        j["stacks"].push_back({{"position", Vec(s.Position)},
                               {"yaw", s.Yaw},
                               {"columns", s.Columns},
                               {"rows", s.Rows},
                               {"boxSize", s.BoxSize},
                               {"color", Hex(s.Color)}});
    }
    for (const auto& w : Walls) {
        json e = {{"position", Vec(w.Position)}, {"size", Vec(w.Size)}, {"yaw", w.Yaw}};
        if (!w.Effect.empty()) e["effect"] = w.Effect;
        j["walls"].push_back(e);
    }
    if (ConfigIndex >= 0) j["config"] = ConfigIndex;
    if (Finish) j["finish"] = {{"position", Vec(Finish->Position)}, {"size", Vec(Finish->Size)}};
    return j.dump(2);
}

}  // namespace bexmoor
