#pragma once
// JoystickPilot: decides how a finger on the joystick should steer a joystick level's tank. It
// drives to the nearest unbroken item, then to the finish, along a way planned around the
// level's solid obstacles (static box colliders that are no item: the walls) and within the
// floor's edges, keeping off the
// finish while items are left. The tank cannot turn on the spot, so a tank that stops moving
// (caught on a corner) turns hard for a moment before it goes on; an item not reached within
// ItemTimeout seconds of game time is given up, so every level ends at its finish.
//
//   JoystickPilot pilot(random);
//   pilot.Reset();                                      // at the start of each level
//   glm::vec2 deflection = pilot.Deflection(level);     // each frame: x right, y down, length <= 1
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {
class Random;
}

namespace bexmoor {

class FloorPathFinder;
class Item;
class LevelLogic;

class JoystickPilot {
public:
    static constexpr double ItemTimeout = 15.0;  // seconds of game time per item
    static constexpr float Clearance = 1.3f;     // metres kept between the tank's middle and a wall

    // `random` (kept by reference; it must outlive the pilot) varies the aim within an item.
    explicit JoystickPilot(engine::Random& random) : _random(random) {}

    // Forgets the previous level's plan.
    void Reset();
    // The joystick deflection for this frame (screen axes: x right, y down, so ahead is -y; length at
    // most 1). Zero when the level has no tank, or neither an item nor a finish is left to drive to.
    glm::vec2 Deflection(LevelLogic& level);

private:
    Item* ChooseItem(LevelLogic& level, glm::vec2 from);
    void Plan(LevelLogic& level, glm::vec2 from, glm::vec2 to, bool avoidFinish);

    engine::Random& _random;
    engine::Ref<Item> _item;
    std::vector<const Item*> _givenUp;  // compared only, never followed
    glm::vec2 _aim{0.f};                // offset of the aim point from the item's middle
    double _itemDeadline = 0.0;
    bool _toFinish = false;
    std::vector<glm::vec2> _path;
    int _replanIn = 0;
    // Stuck detection.
    glm::vec2 _sampleAt{0.f};
    double _sampleTime = -1.0;
    double _escapeUntil = -1.0;
    float _escapeTurn = 1.f;
};

}  // namespace bexmoor
