#include "tools/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/input/InputSimulator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/GameLogic.h"
#include "flow/MainMenuLogic.h"
#include "level/FloorObstacles.h"
#include "level/GameLayers.h"
#include "level/Item.h"
#include "level/JoystickController.h"
#include "level/LevelLogic.h"
#include "level/MoveController.h"
#include "levelfiles/FloorPathFinder.h"
#include "progress/PlayerModelService.h"
#include "ui/ChooseLevelUI.h"
#include "ui/WinUI.h"

namespace bexmoor {

namespace {

constexpr float StrokeStep = 0.15f;     // metres of floor between two dragged points
constexpr float RouteOvershoot = 1.5f;  // metres driven past the last item
constexpr int SettleFrames = 20;        // frames to let a new screen lay itself out
// A long route is dragged in longer steps, so the drag ends within 15 s.
constexpr std::size_t MaxDragFrames = 900;
// The level's cameras place themselves in its first frames: the bot presses after them.
constexpr int CameraSettleFrames = 3;

glm::vec2 Centre(const engine::RectTransform& rect) {
    engine::Rect r = rect.WorldRect();
    return {r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f};
}

glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

constexpr float FloorEdgeMargin = 1.f;  // metres a planned way keeps from the floor's edges

// The unbroken items of a level, nearest first along a greedy walk from `from`.
std::vector<glm::vec3> WalkOrder(LevelLogic& level, glm::vec3 from, engine::Random& random) {
    std::vector<glm::vec3> left;
    for (Item* item : level.GetGameObject().GetComponentsInChildren<Item>())
        if (!item->IsBroken()) left.push_back(item->GetTransform().Position());
    std::vector<glm::vec3> order;
    glm::vec3 at = from;
    while (!left.empty()) {
        auto nearest = std::min_element(left.begin(), left.end(), [&](glm::vec3 a, glm::vec3 b) {
            return glm::distance(Flat(a), Flat(at)) < glm::distance(Flat(b), Flat(at));
        });
        glm::vec3 next = *nearest + glm::vec3(random.Range(-0.15f, 0.15f), 0.f, random.Range(-0.15f, 0.15f));
        order.push_back(next);
        at = *nearest;
        left.erase(nearest);
    }
    return order;
}

}  // namespace

AutoplayBot::AutoplayBot(engine::Engine& engine, engine::InputSimulator& input, std::uint64_t seed)
    : _engine(engine), _input(input), _random(seed), _pilot(_random) {}

void AutoplayBot::Click(const engine::Button& button) {
    glm::vec2 at = Centre(engine::RectTransform::Of(button, "AutoplayBot"));
    _input.MouseDown(at);
    _input.MouseUp(at);
    _cooldown = SettleFrames;
}

void AutoplayBot::Step() {
    if (_cooldown > 0) {
        --_cooldown;
        return;
    }
    if (auto* menu = _engine.FindObjectOfType<MainMenuLogic>()) {
        if (!menu->IsInputBlocked() && menu->_playButton) Click(*menu->_playButton);
        return;
    }
    auto* game = _engine.FindObjectOfType<GameLogic>();
    if (!game) return;

    if (auto* win = game->_winUI.Get(); win && win->GetGameObject().ActiveInHierarchy() && win->_continue) {
        if (_awaitingResult) OnResult();
        Click(*win->_continue);
        return;
    }
    if (auto* choose = game->_chooseLevelUI.Get(); choose && choose->IsShown() && choose->_layoutGroup) {
        auto& buttons = choose->_layoutGroup->GetGameObject().Children();
        if (buttons.empty()) return;
        int index = _nextLevel % int(buttons.size());
        if (auto* button = buttons[std::size_t(index)]->GetComponentInChildren<engine::Button>()) {
            Click(*button);
            _nextLevel = index + 1;
        }
        return;
    }
    LevelLogic* level = game->CurrentLevel();
    if (!level || !level->Task()) return;
    if (_level.Get() != level) {
        _level = level;
        _current = LevelResult{};
        _current.Index = game->LevelIndex();
        _current.Title = game->_levels[std::size_t(game->LevelIndex())].Name();
        _current.Mode = level->UseJoystick() ? LevelMode::Joystick : LevelMode::Route;
        _current.ItemsCount = level->ItemsCount();
        auto* players = _engine.FindObjectOfType<PlayerModelService>(true);
        _coinsAtStart = players && players->CoinsModel ? players->CoinsModel->CoinsCount : 0;
        _startTime = _engine.GetTime().UnscaledTime();
        _stroke.clear();
        _strokeAt = 0;
        _levelFrames = 0;
        _routeDrawn = false;
        _pilot.Reset();
        _awaitingResult = true;
        _boxes.clear();
        for (const auto& child : level->GetGameObject().Children())
            if (child->Name() == "TopplingStack")
                for (auto* body : child->GetComponentsInChildren<engine::Rigidbody>())
                    _boxes.emplace_back(&body->GetTransform(), body->GetTransform().Position());
        if (auto* tank = level->PlayerMoveController()) _tankStartY = tank->GetTransform().Position().y;
    }
    Watch(*level);
    if (level->Task()->Status() != lumo::LumoTaskStatus::Pending) {
        if (_fingerDown) {
            _input.TouchUp(0, _fingerHome);
            _fingerDown = false;
        }
        _current.ItemsBroken = level->ItemsBroken();
        return;
    }
    if (level->UseJoystick())
        Steer(*level);
    else
        PlanRoute(*level);
}

void AutoplayBot::Watch(LevelLogic& level) {
    if (auto* tank = level.PlayerMoveController())
        _current.HighestPoint = std::max(_current.HighestPoint, tank->GetTransform().Position().y - _tankStartY);
    for (const auto& [box, home] : _boxes)
        if (auto* t = box.Get())
            _current.FarthestBoxTravel =
                std::max(_current.FarthestBoxTravel, glm::distance(Flat(t->Position()), Flat(home)));
}

std::vector<glm::vec2> AutoplayBot::RouteStroke(engine::Engine& engine, LevelLogic& level, engine::Random& random,
                                                bool roundWalls) {
    engine::Camera* camera = engine::Camera::Main(engine);
    std::vector<glm::vec2> stroke;
    if (!camera) return stroke;
    for (const glm::vec3& p : RouteWay(level, random, roundWalls)) {
        glm::vec3 screen = camera->WorldToScreenPoint(p);
        stroke.push_back({screen.x, screen.y});
    }
    return stroke;
}

std::vector<glm::vec3> AutoplayBot::RouteWay(LevelLogic& level, engine::Random& random, bool roundWalls) {
    MoveController* tank = level.PlayerMoveController();
    std::vector<glm::vec3> way;
    if (!tank) return way;
    glm::vec3 start = tank->GetTransform().Position() + tank->GetTransform().Forward() * 1.4f;
    std::vector<glm::vec3> stops{start};
    for (glm::vec3 p : WalkOrder(level, start, random)) stops.push_back(p);
    if (stops.size() > 1) {
        glm::vec3 last = stops.back(), before = stops[stops.size() - 2];
        glm::vec3 dir = glm::length(Flat(last - before)) > 0.01f ? glm::normalize(last - before) : glm::vec3(0, 0, 1);
        stops.push_back(last + dir * RouteOvershoot);
    } else {
        stops.push_back(start + tank->GetTransform().Forward() * 4.f);
    }
    // Round the walls: each leg becomes a way on the floor that keeps the route's clearance.
    const std::vector<FloorBox> walls = FloorObstacles(level.GetGameObject());
    if (roundWalls && !walls.empty()) {
        // The way stays on the floor, a tank's half width in from its edges.
        glm::vec2 lo = Flat(stops.front()) - 20.f, hi = Flat(stops.front()) + 20.f;
        if (auto floor = FindFloor(level.GetGameObject())) {
            lo = floor->Min + FloorEdgeMargin;
            hi = floor->Max - FloorEdgeMargin;
        }
        FloorPathFinder floor(lo, hi, 0.25f);
        for (const FloorBox& w : walls) floor.AddBox(w.Centre, w.HalfSize, w.AxisX, LevelLogic::RouteClearance + 0.3f);
        std::vector<glm::vec3> around{stops.front()};
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            std::vector<glm::vec2> detour = floor.FindPath(Flat(around.back()), Flat(stops[i + 1]));
            if (detour.empty()) detour = {Flat(stops[i + 1])};
            for (glm::vec2 p : detour) around.push_back({p.x, 0.f, p.y});
        }
        stops = std::move(around);
    }
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        glm::vec3 a = stops[i], b = stops[i + 1];
        int steps = std::max(1, int(glm::distance(a, b) / StrokeStep));
        for (int s = 0; s < steps; ++s) {
            glm::vec3 p = a + (b - a) * (float(s) / float(steps));
            p.y = 0.f;
            way.push_back(p);
        }
    }
    return way;
}

std::vector<glm::vec3> AutoplayBot::RespacedOnScreen(const std::vector<glm::vec3>& way, const engine::Camera& camera,
                                                     float spacing) {
    if (way.size() < 2) return way;
    auto screen = [&camera](const glm::vec3& p) {
        glm::vec3 s = camera.WorldToScreenPoint(p);
        return glm::vec2(s.x, s.y);
    };
    // Respaced on the screen as the camera stands now; the floor points are found back by their
    // share of each segment's projection. The projection is straight, and a segment of the way
    // (StrokeStep) is short beside its distance from the camera, so the share on the floor is the
    // share on the screen to a small fraction of a pixel.
    std::vector<glm::vec2> onScreen;
    onScreen.reserve(way.size());
    for (const glm::vec3& p : way) onScreen.push_back(screen(p));
    std::vector<glm::vec3> out{way.front()};
    float carried = 0.f;
    for (std::size_t i = 1; i < way.size(); ++i) {
        const float length = glm::distance(onScreen[i - 1], onScreen[i]);
        float at = spacing - carried;
        for (; at <= length; at += spacing) out.push_back(way[i - 1] + (way[i] - way[i - 1]) * (at / length));
        carried = length - (at - spacing);
    }
    if (glm::distance(out.back(), way.back()) > 1e-4f) out.push_back(way.back());
    return out;
}

void AutoplayBot::PlanRoute(LevelLogic& level) {
    // The way is planned on the floor and each point projected when it is dragged through, so a
    // camera that places itself in the level's first frames (a following one) sees the stroke
    // where the floor is now.
    engine::Camera* camera = engine::Camera::Main(_engine);
    // The level's cameras place themselves in its first frames: press only once they have.
    if (!camera || ++_levelFrames < CameraSettleFrames) return;
    auto screen = [camera](const glm::vec3& p) {
        glm::vec3 s = camera->WorldToScreenPoint(p);
        return glm::vec2(s.x, s.y);
    };
    if (_stroke.empty() && !_routeDrawn) {
        _stroke = RouteWay(level, _random, _roundWalls);
        if (_fingerSpeed > 0.f) _stroke = RespacedOnScreen(_stroke, *camera, _fingerSpeed);
        if (_stroke.empty()) return;
        _input.MouseDown(screen(_stroke.front()));
        _strokeAt = 1;
        return;
    }
    if (_routeDrawn) return;
    if (_strokeAt < _stroke.size()) {
        _input.MouseMove(screen(_stroke[_strokeAt]));
        // A route of a big level is dragged in longer steps, so the drag ends in a player's time; a
        // set finger speed is kept as it is (its points are already that far apart).
        _strokeAt += _fingerSpeed > 0.f ? 1 : (_stroke.size() + MaxDragFrames - 1) / MaxDragFrames;
        return;
    }
    _input.MouseUp(screen(_stroke.back()));
    _routeDrawn = true;
}

void AutoplayBot::Steer(LevelLogic& level) {
    auto* game = _engine.FindObjectOfType<GameLogic>();
    JoystickController* joystick = game ? game->_joystickController.Get() : nullptr;
    if (!joystick) return;
    const glm::vec2 deflection = _pilot.Deflection(level);
    engine::Screen& screen = engine::Screen::Of(_engine);
    if (!_fingerDown) {
        _fingerHome = {float(screen.Width()) * 0.5f, float(screen.Height()) * 0.75f};
        _input.TouchDown(0, _fingerHome);
        _fingerDown = true;
        return;
    }
    // A full deflection is half the joystick's travel, measured in canvas units.
    const float unitsPerPixel = joystick->K() > 0.f ? joystick->K() : 1.f;
    const float reach = joystick->MaxSize() * 0.5f / unitsPerPixel;
    _input.TouchMove(0, _fingerHome + deflection * reach);
}

void AutoplayBot::OnResult() {
    _awaitingResult = false;
    auto* game = _engine.FindObjectOfType<GameLogic>();
    if (auto* level = _level.Get()) {
        _current.ItemsBroken = level->ItemsBroken();
        if (auto* move = level->PlayerMoveController(); move && !level->UseJoystick())
            _current.DriveOffset = move->LargestOffset();
        if (auto* route = level->RouteCreator()) _current.RouteLength = route->Length();
    }
    auto* players = _engine.FindObjectOfType<PlayerModelService>(true);
    _current.Coins = (players && players->CoinsModel ? players->CoinsModel->CoinsCount : 0) - _coinsAtStart;
    _current.Seconds = _engine.GetTime().UnscaledTime() - _startTime;
    if (game && game->_winUI) {
        const auto& stars = game->_winUI->_starImages;
        _current.StarCount = int(stars.size());
        for (const auto& star : stars)
            if (star && star->GetGameObject().ActiveSelf() && star->IsEnabled()) ++_current.Stars;
    }
    _results.push_back(_current);
}

}  // namespace bexmoor
