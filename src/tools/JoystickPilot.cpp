#include "tools/JoystickPilot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "level/FloorObstacles.h"
#include "level/Item.h"
#include "level/LevelLogic.h"
#include "level/MoveController.h"
#include "levelfiles/FloorPathFinder.h"
#include "progress/RemoteConfigsService.h"

namespace bexmoor {

namespace {

constexpr float CellSize = 0.25f;        // metres per planning cell
constexpr int ReplanFrames = 10;         // frames between two plans (items get pushed about)
constexpr float WaypointReached = 0.8f;  // metres from a corner of the way that count as there
constexpr float FullTurnAngle = 35.f;    // degrees off course that ask for a full sideways push
constexpr double StuckSampleSeconds = 0.75;
constexpr float StuckDistance = 0.3f;  // metres moved per sample below which the tank is stuck
constexpr double EscapeSeconds = 0.6;
constexpr float BoundsMargin = 4.f;  // metres of floor planned around everything of interest

glm::vec2 Flat(glm::vec3 v) { return FloorPoint(v); }

// The level's finish trigger object, if it has one.
engine::GameObject* FindFinish(LevelLogic& level) {
    for (const auto& child : level.GetGameObject().Children())
        if (child->Name() == "Finish") return child.get();
    return nullptr;
}

// The smallest radius the tank can turn on: it turns only while it drives.
float TurnRadius(engine::Engine& engine) {
    auto* configs = engine.FindObjectOfType<RemoteConfigsService>(true);
    if (configs && configs->GameConfigs && configs->GameConfigs->TankScrollerRotationSpeed > 0.f)
        return configs->GameConfigs->TankScrollerMoveSpeed /
               glm::radians(configs->GameConfigs->TankScrollerRotationSpeed);
    return 3.f;
}

}  // namespace

void JoystickPilot::Reset() {
    _item = nullptr;
    _givenUp.clear();
    _toFinish = false;
    _path.clear();
    _replanIn = 0;
    _sampleTime = -1.0;
    _escapeUntil = -1.0;
}

Item* JoystickPilot::ChooseItem(LevelLogic& level, glm::vec2 from) {
    Item* best = nullptr;
    float bestDistance = 0.f;
    for (Item* item : level.GetGameObject().GetComponentsInChildren<Item>()) {
        if (item->IsBroken() || std::find(_givenUp.begin(), _givenUp.end(), item) != _givenUp.end()) continue;
        const float d = glm::distance(Flat(item->GetTransform().Position()), from);
        if (!best || d < bestDistance) {
            best = item;
            bestDistance = d;
        }
    }
    return best;
}

void JoystickPilot::Plan(LevelLogic& level, glm::vec2 from, glm::vec2 to, bool avoidFinish) {
    std::vector<FloorBox> boxes = FloorObstacles(level.GetGameObject());
    engine::GameObject* finish = avoidFinish ? FindFinish(level) : nullptr;
    if (finish)
        if (auto* trigger = finish->GetComponentInChildren<engine::BoxCollider>(true))
            boxes.push_back(Footprint(*trigger));

    glm::vec2 lo = glm::min(from, to), hi = glm::max(from, to);
    for (const FloorBox& b : boxes) {
        const float r = glm::length(b.HalfSize);
        lo = glm::min(lo, b.Centre - r);
        hi = glm::max(hi, b.Centre + r);
    }
    lo -= BoundsMargin;
    hi += BoundsMargin;
    // The floor's edges are solid: the way keeps the clearance from them too.
    if (auto edges = FindFloor(level.GetGameObject())) {
        const FloorRect inside = edges->Inset(Clearance);
        lo = inside.Min;
        hi = inside.Max;
    }
    FloorPathFinder floor(lo, hi, CellSize);
    for (const FloorBox& b : boxes) floor.AddBox(b.Centre, b.HalfSize, b.AxisX, Clearance);
    _path = floor.FindPath(from, to);
}

glm::vec2 JoystickPilot::Deflection(LevelLogic& level) {
    MoveController* tank = level.PlayerMoveController();
    if (!tank) return glm::vec2(0.f);
    engine::Engine& engine = level.GetEngine();
    const double now = engine.GetTime().TimeSinceStart();
    const glm::vec2 from = Flat(tank->GetTransform().Position());
    glm::vec2 forward = Flat(tank->GetTransform().Forward());
    forward = glm::length(forward) > 1e-4f ? glm::normalize(forward) : glm::vec2(0.f, 1.f);

    // What to drive to: the item in hand while it stands and time is left, else the next one,
    // else the finish.
    Item* item = _item.Get();
    if (item && item->IsBroken()) item = nullptr;
    if (item && now > _itemDeadline) {
        _givenUp.push_back(item);
        item = nullptr;
    }
    if (!item && (item = ChooseItem(level, from))) {
        _aim = {_random.Range(-0.15f, 0.15f), _random.Range(-0.15f, 0.15f)};
        _itemDeadline = now + ItemTimeout;
        _replanIn = 0;
    }
    _item = item;
    glm::vec2 target;
    if (item) {
        target = Flat(item->GetTransform().Position()) + _aim;
    } else if (engine::GameObject* finish = FindFinish(level)) {
        target = Flat(finish->GetTransform().Position());
        if (!_toFinish) _replanIn = 0;
        _toFinish = true;
    } else {
        return glm::vec2(0.f);
    }

    if (--_replanIn <= 0) {
        Plan(level, from, target, item != nullptr);
        _replanIn = ReplanFrames;
    }
    while (_path.size() > 1 && glm::distance(from, _path.front()) < WaypointReached) _path.erase(_path.begin());
    // No way found (the target stands in a wall): head straight at it until its time runs out.
    const glm::vec2 waypoint = _path.empty() ? target : _path.front();

    glm::vec2 d = waypoint - from;
    if (glm::length(d) < 0.01f) return glm::vec2(0.f, -0.2f);
    d = glm::normalize(d);
    // Positive: the waypoint lies to the right (+x from +z), which a push to the right turns to.
    const float angle = glm::degrees(std::atan2(forward.y * d.x - forward.x * d.y, glm::dot(forward, d)));

    // Caught on a corner: turn hard for a moment, to the waypoint's side (or the other way than
    // last time when it lies dead ahead).
    if (_sampleTime < 0.0 || now - _sampleTime >= StuckSampleSeconds) {
        if (_sampleTime >= 0.0 && now >= _escapeUntil && glm::distance(from, _sampleAt) < StuckDistance) {
            _escapeTurn = angle > 5.f ? 1.f : angle < -5.f ? -1.f : -_escapeTurn;
            _escapeUntil = now + EscapeSeconds;
            _replanIn = 0;
        }
        _sampleAt = from;
        _sampleTime = now;
    }
    if (now < _escapeUntil) return glm::normalize(glm::vec2(_escapeTurn, -0.15f));

    float x = std::clamp(angle / FullTurnAngle, -1.f, 1.f);
    // A waypoint inside the circle the tank turns on cannot be reached by turning: drive on
    // straight until it lies outside.
    const float radius = TurnRadius(engine);
    const glm::vec2 right(forward.y, -forward.x);
    const glm::vec2 turnCentre = from + right * (angle >= 0.f ? radius : -radius);
    if (std::abs(angle) > 30.f && glm::distance(waypoint, turnCentre) < radius * 0.95f) x = 0.f;
    const float speed = std::abs(angle) > 75.f ? 0.6f : 1.f;
    return glm::vec2(x, -std::sqrt(std::max(0.f, 1.f - x * x))) * speed;
}

}  // namespace bexmoor
