/*
 * Reads a level from JSON text into a LevelFile and writes one back as JSON. Parse walks the
 * document key by key through a Reader, whose checks throw a FormatException at the first bad
 * value, so a caller gets a whole level or none. Title and mode are required, and a joystick level
 * also needs a finish; other absent keys leave the struct's defaults in place. ToJson uses the
 * same key names, so a key changed on one side must change on the other.
 */
#include "flow/LevelFile.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"

namespace bexmoor {

using nlohmann::json;

namespace {

// Reads one level; every error names the file and the key path so a designer can find it.
class Reader {
public:
    explicit Reader(std::string name) : _name(std::move(name)) {}

    // Does not return, so the code after a failed check can rely on the value being good.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw engine::FormatException("Level '" + _name + "': " + where + " " + what);
    }

    // Whole numbers pass too, so both 2 and 2.5 are accepted.
    float Number(const json& j, const std::string& where) const {
        if (!j.is_number()) Fail(where, "must be a number.");
        return j.get<float>();
    }
    // Both bounds are included. A number written with a decimal point, such as 3.0, is not a whole
    // number to the JSON library and is refused.
    int Count(const json& j, const std::string& where, int least, int most) const {
        if (!j.is_number_integer()) Fail(where, "must be a whole number.");
        int v = j.get<int>();
        if (v < least || v > most)
            Fail(where, "must be from " + std::to_string(least) + " to " + std::to_string(most) + ".");
        return v;
    }
    std::string Text(const json& j, const std::string& where) const {
        if (!j.is_string()) Fail(where, "must be a text.");
        return j.get<std::string>();
    }
    // The list must have exactly N entries. Each is checked under its own path, so a text in the
    // second place is reported as, for example, camera.position[1].
    template <int N>
    glm::vec<N, float> Vector(const json& j, const std::string& where) const {
        if (!j.is_array() || j.size() != N) Fail(where, "must be a list of " + std::to_string(N) + " numbers.");
        glm::vec<N, float> v;
        for (int i = 0; i < N; ++i) v[i] = Number(j[std::size_t(i)], where + "[" + std::to_string(i) + "]");
        return v;
    }
    glm::vec2 Positive2(const json& j, const std::string& where) const {
        auto v = Vector<2>(j, where);
        if (v.x <= 0.f || v.y <= 0.f) Fail(where, "must be above zero.");
        return v;
    }
    engine::Color Colour(const json& j, const std::string& where) const {
        std::string text = Text(j, where);
        unsigned rgb = 0;
        int used = 0;
        // The length check comes first, and the count from %n then shows that all six characters
        // were read as hex. "#FF8000" gives 0xFF8000, while "#12G456" stops after two digits and
        // fails.
        if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x%n", &rgb, &used) != 1 || used != 6)
            Fail(where, "must be a colour written #RRGGBB.");
        return engine::Color::FromHex(rgb);
    }
    // The error lists the accepted kinds, so a misspelt one can be corrected from the message
    // alone.
    std::string Kind(const json& j, const std::string& where, std::span<const std::string_view> kinds) const {
        std::string kind = Text(j, where);
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            std::string known;
            for (auto k : kinds) known += (known.empty() ? "" : ", ") + std::string(k);
            Fail(where, "is '" + kind + "'; known: " + known + ".");
        }
        return kind;
    }
    // Hands back the same object, not a copy, so a check can wrap the value where it is used. The
    // result is valid only as long as the argument.
    const json& Object(const json& j, const std::string& where) const {
        if (!j.is_object()) Fail(where, "must be an object.");
        return j;
    }
    const json& List(const json& j, const std::string& where) const {
        if (!j.is_array()) Fail(where, "must be a list.");
        return j;
    }

    // The object check must come first, because value() throws the JSON library's own error on
    // anything else. A missing kind or position is read as null, which then fails its type check
    // under the right path. Yaw may be left out.
    LevelPlacement Placement(const json& j, const std::string& where, bool withKind) const {
        Object(j, where);
        LevelPlacement p;
        if (withKind) p.Kind = Kind(j.value("kind", json()), where + ".kind", ItemKinds);
        p.Position = Vector<3>(j.value("position", json()), where + ".position");
        if (j.contains("yaw")) p.Yaw = Number(j["yaw"], where + ".yaw");
        return p;
    }
    // The effect is optional, but one that is given must be among the known kinds.
    std::string Effect(const json& j, const std::string& where) const {
        return j.contains("effect") ? Kind(j["effect"], where + ".effect", EffectKinds) : std::string();
    }

private:
    std::string _name;
};

json Vec(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }
json Vec(glm::vec2 v) { return json::array({v.x, v.y}); }

// Channels are clamped to 0..1 and rounded to the nearest byte: 0.5 becomes 127.5, then 128,
// written 80. The buffer holds exactly the #, six digits and the closing zero.
std::string Hex(engine::Color c) {
    auto byte = [](float f) { return int(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.R), byte(c.G), byte(c.B));
    return text;
}

}  // namespace

// These names are the ones Parse accepts for mode; a new mode needs its name in both places.
std::string_view LevelModeName(LevelMode mode) { return mode == LevelMode::Joystick ? "joystick" : "route"; }

// Scales with the ground's depth, above its centre and back from it: a depth of 40 puts the camera
// at (0, 34, -22).
glm::vec3 LevelFile::CameraPositionOrDefault() const {
    return CameraPosition.value_or(glm::vec3(0.f, 0.85f * GroundSize.y, -0.55f * GroundSize.y));
}

// Slightly past the centre, seen from the default camera position: a depth of 40 gives z = 2.
glm::vec3 LevelFile::CameraTargetOrDefault() const {
    return CameraTarget.value_or(glm::vec3(0.f, 0.f, 0.05f * GroundSize.y));
}

// Enemies count as breakable along with the items; stacks and walls do not.
int LevelFile::BreakableCount() const { return int(Items.size() + Enemies.size()); }

LevelFile LevelFile::Parse(std::string_view text, std::string name) {
    // The reader takes its own copy of the name, because the original is moved into the level
    // below.
    Reader r(name);
    // With exceptions turned off, bad JSON comes back as a discarded value, so it can be reported
    // as a FormatException with the level's name like the other errors.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) r.Fail("the file", "is not valid JSON.");
    r.Object(j, "the file");

    LevelFile level;
    level.Name = std::move(name);
    // A missing title arrives as null and is reported as not being a text; an empty one has its
    // own message.
    level.Title = r.Text(j.value("title", json()), "title");
    if (level.Title.empty()) r.Fail("title", "must not be empty.");
    std::string mode = r.Text(j.value("mode", json()), "mode");
    if (mode == "route")
        level.Mode = LevelMode::Route;
    else if (mode == "joystick")
        level.Mode = LevelMode::Joystick;
    else
        r.Fail("mode", "is '" + mode + "'; known: route, joystick.");

    if (j.contains("ground")) {
        const json& g = r.Object(j["ground"], "ground");
        if (g.contains("size")) level.GroundSize = r.Positive2(g["size"], "ground.size");
        if (g.contains("color")) level.GroundColor = r.Colour(g["color"], "ground.color");
    }
    // The tank may be left out, but once given it needs a position.
    if (j.contains("tank")) {
        LevelPlacement tank = r.Placement(j["tank"], "tank", false);
        level.TankPosition = tank.Position;
        level.TankYaw = tank.Yaw;
    }
    // Position and target are stored only when given, so a level can set one and leave the other
    // to its default, which depends on the ground's size.
    if (j.contains("camera")) {
        const json& c = r.Object(j["camera"], "camera");
        if (c.contains("position")) level.CameraPosition = r.Vector<3>(c["position"], "camera.position");
        if (c.contains("target")) level.CameraTarget = r.Vector<3>(c["target"], "camera.target");
        if (c.contains("follow")) {
            // Only true and false pass; 0 and 1 are refused.
            if (!c["follow"].is_boolean()) r.Fail("camera.follow", "must be true or false.");
            level.CameraFollow = c["follow"].get<bool>();
        }
    }
    // Reads an optional list: an absent key leaves the level's list empty, while a key that holds
    // something else is an error. Each entry gets its path, so the third item reads as items[2].
    auto each = [&](const char* key, auto&& read) {
        if (!j.contains(key)) return;
        const json& list = r.List(j[key], key);
        for (std::size_t i = 0; i < list.size(); ++i) read(list[i], std::string(key) + "[" + std::to_string(i) + "]");
    };
    each("items", [&](const json& e, const std::string& at) { level.Items.push_back(r.Placement(e, at, true)); });
    // Enemies take no kind; one written in the file is ignored.
    each("enemies", [&](const json& e, const std::string& at) { level.Enemies.push_back(r.Placement(e, at, false)); });
    each("stacks", [&](const json& e, const std::string& at) {
        // Position and yaw go through the shared placement check, then the stack's own keys are
        // read from the same object.
        LevelPlacement p = r.Placement(e, at, false);
        LevelStack s;
        s.Position = p.Position;
        s.Yaw = p.Yaw;
        // A stack has at most 8 columns and 6 rows, so 48 boxes.
        if (e.contains("columns")) s.Columns = r.Count(e["columns"], at + ".columns", 1, 8);
        if (e.contains("rows")) s.Rows = r.Count(e["rows"], at + ".rows", 1, 6);
        if (e.contains("boxSize")) {
            s.BoxSize = r.Number(e["boxSize"], at + ".boxSize");
            if (!(s.BoxSize > 0.f)) r.Fail(at + ".boxSize", "must be above zero.");
        }
        if (e.contains("color")) s.Color = r.Colour(e["color"], at + ".color");
        level.Stacks.push_back(std::move(s));
    });
    each("walls", [&](const json& e, const std::string& at) {
        LevelPlacement p = r.Placement(e, at, false);
        LevelWall w;
        w.Position = p.Position;
        w.Yaw = p.Yaw;
        if (e.contains("size")) {
            w.Size = r.Vector<3>(e["size"], at + ".size");
            // A wall needs a real extent on all three axes; one zero side rejects the level.
            if (w.Size.x <= 0.f || w.Size.y <= 0.f || w.Size.z <= 0.f) r.Fail(at + ".size", "must be above zero.");
        }
        w.Effect = r.Effect(e, at);
        level.Walls.push_back(std::move(w));
    });
    if (j.contains("finish")) {
        const json& f = r.Object(j["finish"], "finish");
        LevelFinish finish;
        // A finish that is present must have a position; its size may keep the default.
        finish.Position = r.Vector<3>(f.value("position", json()), "finish.position");
        if (f.contains("size")) finish.Size = r.Positive2(f["size"], "finish.size");
        level.Finish = finish;
    }
    // Checked last, once both mode and finish are known. A route level may go without a finish.
    if (level.Mode == LevelMode::Joystick && !level.Finish)
        r.Fail("finish", "is missing; a joystick level ends only when the tank reaches its finish.");
    return level;
}

// Writes defaults out in full. A camera left to its default comes back from Parse as a set
// position and target, which no longer move when the ground's size is changed.
std::string LevelFile::ToJson() const {
    auto placement = [](const LevelPlacement& p, bool kind) {
        json e = {{"position", Vec(p.Position)}, {"yaw", p.Yaw}};
        if (kind) e["kind"] = p.Kind;
        return e;
    };
    // The four lists start as empty arrays so that a level without entries writes [], which Parse
    // accepts as a list.
    json j = {{"title", Title},
              {"mode", std::string(LevelModeName(Mode))},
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
        // Left out when there is none, since Parse checks a written effect against the known
        // kinds.
        if (!w.Effect.empty()) e["effect"] = w.Effect;
        j["walls"].push_back(e);
    }
    // Left out when the level has none, because Parse refuses a finish that is not an object.
    if (Finish) j["finish"] = {{"position", Vec(Finish->Position)}, {"size", Vec(Finish->Size)}};
    return j.dump(2);
}

}  // namespace bexmoor
