#pragma once
// AutoplayBot: plays the game through simulated input, as a player would: it presses Play in the
// lobby, taps the next level in the level list, draws a route through the items of a route level
// (nearest item first, from the tank, round the walls), steers a joystick level with a finger (JoystickPilot:
// round the walls to each item, then to the finish), and presses Continue on the result dialog.
// It reads the scene to decide and acts only through the input simulator, so the whole session
// loop runs for real.
//
//   auto& input = engine::InputSimulator::Install(engine);
//   AutoplayBot bot(engine, input, seed);
//   while (bot.Results().size() < 10) { bot.Step(); clock.Advance(1 / 60.); engine.Frame(); }
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "levelfiles/LevelFile.h"
#include "tools/JoystickPilot.h"

namespace engine {
class Engine;
class InputSimulator;
class Button;
}  // namespace engine

namespace bexmoor {

class LevelLogic;

class AutoplayBot {
public:
    struct LevelResult {
        int Index = 0;
        std::string Title;
        LevelMode Mode = LevelMode::Route;
        int ItemsBroken = 0;
        int ItemsCount = 0;
        int Coins = 0;                  // coins earned in the level
        int Stars = 0;                  // lit on the result dialog
        int StarCount = 0;              // shown on the result dialog
        double Seconds = 0;             // simulated seconds from the level's start to its result dialog
        float HighestPoint = 0.f;       // the tank's highest point above where it started (metres)
        float FarthestBoxTravel = 0.f;  // the farthest any stack box went along the floor (metres)
        float DriveOffset = 0.f;        // the route drive's largest distance from the drawn line (metres)
        float RouteLength = 0.f;        // the length of the route drawn (metres; its fuel)
    };

    // `seed` varies the route through the items (the order of ties and a small sideways jitter).
    AutoplayBot(engine::Engine& engine, engine::InputSimulator& input, std::uint64_t seed = 1);

    // Looks at the scene and queues this frame's input; call once before each frame.
    void Step();

    const std::vector<LevelResult>& Results() const { return _results; }
    // Whether route levels are drawn round the walls (the default) or straight from item to item,
    // as a careless player would: a wall then cuts the route and leaves items standing.
    void SetRoundWalls(bool roundWalls) { _roundWalls = roundWalls; }
    // The stroke the bot drags for a route level, in screen points: from just ahead of the tank
    // through the unbroken items (nearest first, jittered by `random`), a little past the last one,
    // round the walls when `roundWalls`. Empty when the scene has no main camera or the level no tank.
    static std::vector<glm::vec2> RouteStroke(engine::Engine& engine, LevelLogic& level, engine::Random& random,
                                              bool roundWalls = true);
    // How far the finger moves between two frames while it draws a route, in screen pixels
    // (default 0: the stroke's own 0.15 m of floor, about 5 px at 540 x 960); the stroke's line is
    // the same at every speed.
    void SetFingerSpeed(float pixelsPerFrame) { _fingerSpeed = pixelsPerFrame; }
    // `stroke` again, with points `spacing` pixels apart along it (its first and last points kept).
    static std::vector<glm::vec2> Respaced(const std::vector<glm::vec2>& stroke, float spacing);
    // The level the bot picks next (it goes round the list in order, starting with `first`).
    void SetFirstLevel(int first) { _nextLevel = first; }

private:
    void Click(const engine::Button& button);
    void PlanRoute(LevelLogic& level);
    void Steer(LevelLogic& level);
    void OnResult();
    void Watch(LevelLogic& level);

    engine::Engine& _engine;
    engine::InputSimulator& _input;
    engine::Random _random;
    JoystickPilot _pilot;
    std::vector<LevelResult> _results;
    int _nextLevel = 0;
    bool _roundWalls = true;
    float _fingerSpeed = 0.f;  // 0: the stroke's own spacing
    int _cooldown = 0;         // frames to wait after an action before the next one

    // The level in play.
    engine::Ref<LevelLogic> _level;
    LevelResult _current;
    int _coinsAtStart = 0;
    double _startTime = 0;
    std::vector<glm::vec2> _stroke;  // screen points still to drag through
    std::size_t _strokeAt = 0;
    bool _routeDrawn = false;
    bool _fingerDown = false;
    glm::vec2 _fingerHome{0.f};
    bool _awaitingResult = false;
    // What the level's physics did: the tank's start height and the stack boxes' start places.
    float _tankStartY = 0.f;
    std::vector<std::pair<engine::Ref<engine::Transform>, glm::vec3>> _boxes;
};

}  // namespace bexmoor
