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
    MoveController* tank = level.PlayerMoveController();
    std::vector<glm::vec2> stroke;
    if (!camera || !tank) return stroke;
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
            std::vector<glm::vec2> way = floor.FindPath(Flat(around.back()), Flat(stops[i + 1]));
            if (way.empty()) way = {Flat(stops[i + 1])};
            for (glm::vec2 p : way) around.push_back({p.x, 0.f, p.y});
        }
        stops = std::move(around);
    }
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        glm::vec3 a = stops[i], b = stops[i + 1];
        int steps = std::max(1, int(glm::distance(a, b) / StrokeStep));
        for (int s = 0; s < steps; ++s) {
            glm::vec3 p = a + (b - a) * (float(s) / float(steps));
            p.y = 0.f;
            glm::vec3 screen = camera->WorldToScreenPoint(p);
            stroke.push_back({screen.x, screen.y});
        }
    }
    return stroke;
}

std::vector<glm::vec2> AutoplayBot::Respaced(const std::vector<glm::vec2>& stroke, float spacing) {
    if (stroke.size() < 2 || !(spacing > 0.f)) return stroke;
    std::vector<glm::vec2> out{stroke.front()};
    float carried = 0.f;  // pixels walked since the last point put out
    for (std::size_t i = 1; i < stroke.size(); ++i) {
        const glm::vec2 a = stroke[i - 1], b = stroke[i];
        const float length = glm::distance(a, b);
        float at = spacing - carried;
        for (; at <= length; at += spacing) out.push_back(a + (b - a) * (at / length));
        carried = length - (at - spacing);
    }
    if (glm::distance(out.back(), stroke.back()) > 1e-3f) out.push_back(stroke.back());
    return out;
}

void AutoplayBot::PlanRoute(LevelLogic& level) {
    if (_stroke.empty() && !_routeDrawn) {
        _stroke = Respaced(RouteStroke(_engine, level, _random, _roundWalls), _fingerSpeed);
        if (_stroke.empty()) return;
        _input.MouseDown(_stroke.front());
        _strokeAt = 1;
        return;
    }
    if (_routeDrawn) return;
    if (_strokeAt < _stroke.size()) {
        _input.MouseMove(_stroke[_strokeAt++]);
        return;
    }
    _input.MouseUp(_stroke.back());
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
