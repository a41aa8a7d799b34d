/*
 * Turns a level's JSON text into a checked LevelFile and writes one back as JSON. Parse guards and
 * parses the text, then takes it block by block through one Reader, whose methods either return a
 * value in range or throw with the JSON path at fault. The ground is read before whatever stands
 * on it, since placements are measured against its size. Once the lists and the finish are in,
 * Playable judges the level as a whole with the wall distances and the flood fill of the helpers
 * above it. ToJson must use the same keys and value forms that Parse accepts.
 */
#include "levelfiles/LevelFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/NearestName.h"

namespace bexmoor {

using nlohmann::json;

namespace {

// Where a level's numbers may lie: metres on the floor, heights, turns, sizes.
constexpr float MaxCoordinate = 500.f;
// Ten full turns either way; a yaw is kept as written and not wrapped to one turn.
constexpr float MaxYaw = 3600.f;
constexpr float MinSize = 0.05f;
// Also caps a wall's width and depth and both sides of a finish.
constexpr float MaxGroundSize = 200.f;
// Caps a wall's height. For positions it is just the first, coarse limit of Point; OnGround then
// narrows the height to MaxStandHeight.
constexpr float MaxHeight = 20.f;
constexpr float MaxCameraHeight = 200.f;
constexpr float EdgeMargin = 0.5f;  // how far past the floor's edge a thing may stand
constexpr float MaxStandHeight = 0.25f;
constexpr float MinFuel = 5.f,
                MaxFuel = 1000.f;  // metres of route  // how far above or below the floor a thing may stand
// The tank: half its footprint (tracks included), the clear floor its middle needs round it to
// set out (a route keeps this far from walls) and the floor a joystick tank needs to turn round.
constexpr glm::vec2 TankHalfSize{1.f, 1.3f};
// Larger than TankHalfSize.x by more than half a grid cell's diagonal (about 0.18 m). CanReach
// relies on this: moving the start to the nearest cell centre still leaves it at least 1.02 m from
// a wall, so the start cell needs no test of its own. Keep that gap when changing this, the half
// width or GridCell.
constexpr float TankClearance = 1.2f;
constexpr float MinTurnFloor = 6.f;
constexpr float GridCell = 0.25f;  // metres: the cells of the reachability check

// The distance on the floor from `p` to a wall's footprint (0 on or inside it).
float DistanceToWall(const LevelWall& w, glm::vec2 p) {
    // Works on the floor plane alone, so a wall's height plays no part. The point is turned into
    // the wall's own axes, where the footprint is an upright rectangle round 0.
    const float a = glm::radians(w.Yaw);
    // The wall's own x axis on the floor, turned by its yaw (clockwise seen from above).
    const glm::vec2 axisX(std::cos(a), -std::sin(a)), axisZ(std::sin(a), std::cos(a));
    const glm::vec2 d = p - glm::vec2(w.Position.x, w.Position.z);
    const glm::vec2 local(glm::dot(d, axisX), glm::dot(d, axisZ));
    // Each axis gives how far the point lies past the half extent, or 0 within it; the length of
    // the two is then the distance to a side or a corner. A wall 1 x 8 m at (6, 0) with yaw 0 and
    // the point (3, 0): local is (-3, 0), the excess is (2.5, -4), clamped to (2.5, 0), so 2.5 m.
    return glm::length(glm::max(glm::abs(local) - glm::vec2(w.Size.x, w.Size.z) * 0.5f, glm::vec2(0.f)));
}

// The wall nearest `p`, with its index (-1 and infinity for none).
std::pair<int, float> NearestWall(const std::vector<LevelWall>& walls, glm::vec2 p) {
    // Infinity makes a level without walls pass every minimum distance test, so callers need no
    // special case. On a tie the strict comparison keeps the wall listed first.
    std::pair<int, float> nearest{-1, std::numeric_limits<float>::infinity()};
    for (std::size_t i = 0; i < walls.size(); ++i)
        if (const float d = DistanceToWall(walls[i], p); d < nearest.second) nearest = {int(i), d};
    return nearest;
}

// Whether a tank's middle can go from `from` to somewhere in `finish` on the floor, keeping its
// half width from every wall and from the floor's edges: a flood fill over a grid of cells.
bool CanReach(const LevelFile& level, glm::vec2 from, const LevelFinish& finish) {
    // The area the tank's middle may use: the floor shrunk by the half width on each side. The
    // tank counts as a circle of that radius, so its longer z half is not considered here.
    const glm::vec2 half = level.GroundSize * 0.5f - TankHalfSize.x;
    // Without this a tiny floor would give a grid size of zero or less below. Playable has refused
    // floors under MinTurnFloor before it calls this.
    if (half.x <= 0.f || half.y <= 0.f) return false;
    // One more centre than there are steps, so that both edges get one. A floor 16 m wide has
    // half.x = 7: 14 / 0.25 = 56 steps, hence 57 centres from -7 to 7.
    const int nx = int(std::ceil(2.f * half.x / GridCell)) + 1, nz = int(std::ceil(2.f * half.y / GridCell)) + 1;
    auto centre = [&](int x, int z) { return glm::vec2(-half.x + float(x) * GridCell, -half.y + float(z) * GridCell); };
    // Measures against the whole wall list for each cell asked about, so the cost grows with cells
    // times walls.
    auto free = [&](int x, int z) { return NearestWall(level.Walls, centre(x, z)).second >= TankHalfSize.x; };
    const glm::vec2 lo = glm::vec2(finish.Position.x, finish.Position.z) - finish.Size * 0.5f;
    const glm::vec2 hi = lo + finish.Size;
    std::vector<char> seen(std::size_t(nx) * std::size_t(nz), 0);
    std::vector<std::pair<int, int>> open;
    // Rounds to the nearest cell centre: with half.x = 7 a tank at x = 0 starts in column 28. The
    // clamp keeps the index inside `seen` even when rounding goes past an edge.
    const int sx = std::clamp(int(std::lround((from.x + half.x) / GridCell)), 0, nx - 1);
    const int sz = std::clamp(int(std::lround((from.y + half.y) / GridCell)), 0, nz - 1);
    open.emplace_back(sx, sz);
    seen[std::size_t(sz) * std::size_t(nx) + std::size_t(sx)] = 1;
    // Cells come off the back, so the search runs depth first. That is enough because the question
    // is whether a way exists, not how long it is.
    while (!open.empty()) {
        const auto [x, z] = open.back();
        open.pop_back();
        const glm::vec2 c = centre(x, z);
        // Any cell centre within the finish rectangle, borders included, counts as arrival. A tank
        // that starts inside its finish succeeds on the first pass.
        if (c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y) return true;
        // Steps go along x or z, never diagonally, so the fill cannot slip between two blocked
        // cells that touch at a corner.
        for (const auto& [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int px = x + dx, pz = z + dz;
            if (px < 0 || pz < 0 || px >= nx || pz >= nz) continue;
            char& mark = seen[std::size_t(pz) * std::size_t(nx) + std::size_t(px)];
            if (mark || !free(px, pz)) continue;
            // Marked when pushed, not when popped, so a cell enters the stack at most once and the
            // loop ends.
            mark = 1;
            open.emplace_back(px, pz);
        }
    }
    return false;
}

// Reads one level strictly: an unknown key, a number that is not finite or lies outside its
// range, or a size that leaves nothing is refused, and every error names the file and the JSON
// path of the value at fault, with the reason.
class Reader {
public:
    explicit Reader(std::string name) : _name(std::move(name)) {}

    // Never returns, so the checks below go straight on after a failed test without an else or a
    // dummy value.
    [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
        throw engine::FormatException("Level '" + _name + "': " + where + " " + what);
    }

    // Refuses every key of the object `j` (at `where`) that is not one of `known`.
    void Keys(const json& j, const std::string& where, std::initializer_list<std::string_view> known) const {
        // Needs `j` to be an object: on an array the items would carry their indices as keys.
        // Callers therefore run Object first. The first unknown key ends the check.
        for (const auto& [key, value] : j.items()) {
            if (std::find(known.begin(), known.end(), key) != known.end()) continue;
            std::string list, guess;
            // Starting at 3 means that a known key is suggested only when at most two edits away;
            // a more distant key gets the list without a guess. Of equally near keys the one
            // listed first wins.
            std::size_t best = 3;
            for (auto k : known) {
                list += (list.empty() ? "" : ", ") + std::string(k);
                const std::size_t d = engine::EditDistance(key, k);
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
        // Compared as double before narrowing, so a value such as 1e300 is refused here and never
        // reaches the conversion to float.
        if (v < double(least) || v > double(most))
            Fail(where, "is " + Show(v) + "; it must be from " + Show(least) + " to " + Show(most) + ".");
        return float(v);
    }
    int Count(const json& j, const std::string& where, int least, int most) const {
        // A number written with a decimal point is stored as floating point, so 3.0 is refused as
        // well as 3.5.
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
        // The length is checked first, so the indexing below stays inside the list. Each component
        // has its own range, and an error names it, such as "ground.size[1]".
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
        // The length test alone would let through text that is not hex. %n reports how many
        // characters were consumed: "#12G456" stops at the G with used = 2 and is refused.
        if (text.size() != 7 || text[0] != '#' || std::sscanf(text.c_str() + 1, "%6x%n", &rgb, &used) != 1 || used != 6)
            Fail(where, "must be a colour written #RRGGBB.");
        return engine::Color::FromHex(rgb);
    }
    std::string Kind(const json& j, const std::string& where, std::span<const std::string_view> kinds) const {
        std::string kind = Text(j, where);
        // The match is exact, case included: "Crate" is not "crate".
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            std::string known;
            for (auto k : kinds) known += (known.empty() ? "" : ", ") + std::string(k);
            Fail(where, "is '" + kind + "'; known: " + known + ".");
        }
        return kind;
    }
    // Hands back the same reference, so a check can be chained with reading. The result lives only
    // as long as the caller's JSON.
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
        // Tested first because operator[] on a const object must not be given a missing key.
        if (!j.contains(key)) Fail(where + "." + key, "is missing.");
        return j[key];
    }

    // An object with a position and an optional yaw (and a kind, for items) standing on the floor.
    LevelPlacement Placement(const json& j, const std::string& where, bool withKind, glm::vec2 ground) const {
        Object(j, where);
        LevelPlacement p;
        if (withKind) p.Kind = Kind(Member(j, "kind", where), where + ".kind", ItemKinds);
        p.Position = Point(Member(j, "position", where), where + ".position");
        // Point has bounded the numbers; this ties them to the floor of this level. It looks at
        // the position alone, not at the size of what stands there.
        OnGround(p.Position, where + ".position", ground);
        if (j.contains("yaw")) p.Yaw = Number(j["yaw"], where + ".yaw", -MaxYaw, MaxYaw);
        return p;
    }
    void OnGround(glm::vec3 p, const std::string& where, glm::vec2 ground) const {
        // On a floor 16 m wide x may run from -8.5 to 8.5. `ground` and `half` hold z in their y
        // component.
        const glm::vec2 half = ground * 0.5f + EdgeMargin;
        if (std::abs(p.x) > half.x || std::abs(p.z) > half.y)
            Fail(where, "lies off the floor (" + Show(ground.x) + " x " + Show(ground.y) + " m, centred on 0).");
        if (std::abs(p.y) > MaxStandHeight)
            Fail(where, "stands " + Show(std::abs(p.y)) + " m " + (p.y > 0.f ? "above" : "below") +
                            " the floor; things stand on it (height 0, within " + Show(MaxStandHeight) + " m).");
    }
    // What makes a level playable beyond its values: a tank wholly on the floor with room round
    // it, a floor a tank can turn on, a finish in the open that a joystick tank can reach.
    void Playable(const LevelFile& level) const {
        // The checks go from cheap to costly, and later ones build on earlier ones: the
        // reachability search expects a tank that is on the floor and clear of walls.
        const glm::vec2 tank(level.TankPosition.x, level.TankPosition.z);
        const glm::vec2 half = level.GroundSize * 0.5f;
        if (level.GroundSize.x < MinTurnFloor || level.GroundSize.y < MinTurnFloor)
            Fail("ground.size", "is " + Show(level.GroundSize.x) + " x " + Show(level.GroundSize.y) +
                                    " m; the tank needs at least " + Show(MinTurnFloor) + " x " + Show(MinTurnFloor) +
                                    " m to turn round.");
        // The footprint's farthest reach from the middle at the tank's yaw.
        const float a = glm::radians(level.TankYaw);
        // Half the size of the upright box round the turned footprint. At yaw 0 it is (1, 1.3), at
        // 90 degrees (1.3, 1), at 45 degrees about 1.63 both ways.
        const glm::vec2 reach(std::abs(std::cos(a)) * TankHalfSize.x + std::abs(std::sin(a)) * TankHalfSize.y,
                              std::abs(std::sin(a)) * TankHalfSize.x + std::abs(std::cos(a)) * TankHalfSize.y);
        if (std::abs(tank.x) + reach.x > half.x || std::abs(tank.y) + reach.y > half.y)
            Fail("tank.position", "puts part of the tank off the floor; its middle must keep " + Show(reach.x) +
                                      " m (x) and " + Show(reach.y) + " m (z) from the edges.");
        if (const auto [wall, distance] = NearestWall(level.Walls, tank); wall >= 0 && distance < TankClearance)
            Fail("tank.position", "is " + Show(distance) + " m from walls[" + std::to_string(wall) +
                                      "]; the tank needs " + Show(TankClearance) + " m of clear floor round it.");
        // A level without a finish is complete here; Parse has refused that for joystick levels
        // beforehand.
        if (!level.Finish) return;
        const glm::vec2 finish(level.Finish->Position.x, level.Finish->Position.z);
        // Distance 0 means on or inside the footprint. This tests the finish's middle; part of its
        // rectangle may overlap a wall.
        if (const auto [wall, distance] = NearestWall(level.Walls, finish); wall >= 0 && distance <= 0.f)
            Fail("finish.position", "lies inside walls[" + std::to_string(wall) + "].");
        if (level.Mode == LevelMode::Joystick && !CanReach(level, tank, *level.Finish))
            Fail("finish",
                 "cannot be reached: no way on the floor leads the tank from its start round the walls to it.");
    }
    std::string Effect(const json& j, const std::string& where) const {
        // A missing effect becomes the empty string, which LevelWall takes as none.
        return j.contains("effect") ? Kind(j["effect"], where + ".effect", EffectKinds) : std::string();
    }

private:
    static std::string Show(double v) {
        char text[32];
        // %g drops trailing zeros, so messages say "0.25" and "12" where std::to_string would give
        // "0.250000" and "12.000000".
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    std::string _name;
};

// "line L, column C" of the 1-based byte offset `byte` in `text` (where a syntax error was found).
std::string SyntaxPlace(std::string_view text, std::size_t byte) {
    const std::size_t at = std::min(byte > 0 ? byte - 1 : 0, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Components go out in the order in which Vector reads them. A float widens to double exactly, so
// the number itself loses nothing on the way.
json Vec(glm::vec3 v) { return json::array({v.x, v.y, v.z}); }
json Vec(glm::vec2 v) { return json::array({v.x, v.y}); }

std::string Hex(engine::Color c) {
    // Adding 0.5 rounds to the nearest step: 0.5 gives 128, written 80. The clamp keeps a channel
    // to two digits, so the seven characters and the terminator fill `text` exactly.
    auto byte = [](float f) { return int(std::clamp(f, 0.f, 1.f) * 255.f + 0.5f); };
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.R), byte(c.G), byte(c.B));
    return text;
}

}  // namespace

// These words must stay the ones Parse compares against, as ToJson writes them.
std::string_view LevelModeName(LevelMode mode) { return mode == LevelMode::Joystick ? "joystick" : "route"; }

glm::vec3 LevelFile::CameraPositionOrDefault() const {
    // The default scales with the floor's depth: 30 m gives (0, 25.5, -16.5), just behind the back
    // edge at z = -15. The matching target is (0, 0, 1.5).
    return CameraPosition.value_or(glm::vec3(0.f, 0.85f * GroundSize.y, -0.55f * GroundSize.y));
}

glm::vec3 LevelFile::CameraTargetOrDefault() const {
    return CameraTarget.value_or(glm::vec3(0.f, 0.f, 0.05f * GroundSize.y));
}

int LevelFile::BreakableCount() const { return int(Items.size() + Enemies.size()); }

LevelFile LevelFile::Parse(std::string_view text, std::string name) {
    // Takes a copy of the name, so errors can still name the file after `name` is moved into the
    // level below.
    Reader r(name);
    json j;
    try {
        engine::CheckJsonBounds(text);  // deep nesting would overflow the stack of what follows
        j = json::parse(text);
    } catch (const engine::FormatException& e) {
        r.Fail("the file", "is not valid JSON: " + e.Message() + ".");
    } catch (const json::parse_error& e) {
        // parse_error derives from json::exception, so this handler has to stand before the
        // general one; it alone has a byte offset to turn into a place. The exception Fail throws
        // from here leaves Parse and is not caught by the neighbouring handlers.
        r.Fail("the file", "is not valid JSON: " + SyntaxPlace(text, e.byte) + ".");
    } catch (const json::exception& e) {
        r.Fail("the file", "is not valid JSON: " + engine::TextExcerpt(e.what(), 200) + ".");
    }
    // From here on no library exception is translated any more, so each value's type must be
    // checked before it is read.
    r.Object(j, "the file");
    r.Keys(j, "",
           {"title", "mode", "config", "fuel", "theme", "ground", "tank", "camera", "items", "enemies", "stacks",
            "walls", "finish"});

    LevelFile level;
    level.Name = std::move(name);
    // A missing title arrives as null, which Text refuses; that is what makes this key required.
    // The mode below works the same way.
    level.Title = r.Text(j.value("title", json()), "title");
    if (level.Title.empty()) r.Fail("title", "must not be empty.");
    std::string mode = r.Text(j.value("mode", json()), "mode");
    if (mode == "route")
        level.Mode = LevelMode::Route;
    else if (mode == "joystick")
        level.Mode = LevelMode::Joystick;
    else
        r.Fail("mode", "is '" + mode + "'; known: route, joystick.");
    // Left out, the index stays -1, a value the range does not let a file state itself.
    if (j.contains("config")) level.ConfigIndex = r.Count(j["config"], "config", 0, MaxConfigIndex);
    if (j.contains("fuel")) level.Fuel = r.Number(j["fuel"], "fuel", MinFuel, MaxFuel);
    if (j.contains("theme")) level.Theme = r.Kind(j["theme"], "theme", ThemeKinds);

    if (j.contains("ground")) {
        const json& g = r.Object(j["ground"], "ground");
        r.Keys(g, "ground", {"size", "color"});
        if (g.contains("size"))
            level.GroundSize = r.Vector<2>(g["size"], "ground.size", glm::vec2(2.f), glm::vec2(MaxGroundSize));
        if (g.contains("color")) level.GroundColor = r.Colour(g["color"], "ground.color");
    }
    // Taken once the ground block is done, so placements see the final size, wherever "ground"
    // stands in the file.
    const glm::vec2 ground = level.GroundSize;
    // Without this block the tank keeps its default start at the floor's middle, and Playable
    // still checks that spot against the walls.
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
        // The camera is not bound to the floor: it may stand far outside it, and the negated bound
        // allows heights below 0 too.
        const glm::vec3 reach(MaxCoordinate, MaxCameraHeight, MaxCoordinate);
        if (c.contains("position")) level.CameraPosition = r.Vector<3>(c["position"], "camera.position", -reach, reach);
        if (c.contains("target")) level.CameraTarget = r.Vector<3>(c["target"], "camera.target", -reach, reach);
        // Compared with defaults filled in, so a file that sets one of the two exactly onto the
        // other's default is caught as well. Equal points would leave no viewing direction.
        if (level.CameraPositionOrDefault() == level.CameraTargetOrDefault())
            r.Fail("camera.target", "is where the camera stands; it must look somewhere else.");
        if (c.contains("follow")) {
            if (!c["follow"].is_boolean()) r.Fail("camera.follow", "must be true or false.");
            level.CameraFollow = c["follow"].get<bool>();
        }
    }
    // A missing list counts as an empty one. `read` gets each element with its path, such as
    // "items[2]", which goes in front of the names of its members in errors.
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
        // "kind" is not known here, so an enemy that states one is refused instead of having it
        // ignored.
        r.Keys(e, at, {"position", "yaw"});
        level.Enemies.push_back(r.Placement(e, at, false, ground));
    });
    each("stacks", [&](const json& e, const std::string& at) {
        r.Object(e, at);
        r.Keys(e, at, {"position", "yaw", "columns", "rows", "boxSize", "color"});
        // Reads the shared position and yaw; the keys that belong to a stack alone follow and keep
        // the LevelStack defaults when left out.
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
        // Each side needs at least MinSize, so no wall is flat; the height has its own, lower
        // upper limit.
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
    // Must come before Playable, which accepts a level without a finish and would let this one
    // through.
    if (level.Mode == LevelMode::Joystick && !level.Finish)
        r.Fail("finish", "is missing; a joystick level ends only when the tank reaches its finish.");
    // Stands last because it weighs the tank, the walls and the finish against each other and
    // needs them all read.
    r.Playable(level);
    return level;
}

std::string LevelFile::ToJson() const {
    auto placement = [](const LevelPlacement& p, bool kind) {
        // The kind is added for items alone, since Parse refuses that key on an enemy.
        json e = {{"position", Vec(p.Position)}, {"yaw", p.Yaw}};
        if (kind) e["kind"] = p.Kind;
        return e;
    };
    // The lists start as empty arrays: left null, a list without elements would be written as
    // null, which Parse refuses. The level's Name is not written, as Parse gets it from its
    // caller.
    json j = {{"title", Title},
              {"mode", std::string(LevelModeName(Mode))},
              {"fuel", Fuel},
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
        // Left out when empty, because the empty string is not among EffectKinds and would be
        // refused on reading.
        if (!w.Effect.empty()) e["effect"] = w.Effect;
        j["walls"].push_back(e);
    }
    // -1 lies outside the range Parse accepts, so an unset index is expressed by leaving the key
    // out.
    if (ConfigIndex >= 0) j["config"] = ConfigIndex;
    if (Finish) j["finish"] = {{"position", Vec(Finish->Position)}, {"size", Vec(Finish->Size)}};
    // Indents by two spaces. dump throws when a string such as the title is not valid UTF-8.
    return j.dump(2);
}

}  // namespace bexmoor
