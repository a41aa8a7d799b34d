#pragma once
// TumbleLimit: keeps a light prop that a vehicle shoves from flying off. A box hit by an 8 m/s
// tank leaves at up to twice that speed and slides or bounces across the map; a real pile of
// boxes mostly tumbles where it stood. While the body on the same object is dynamic, every physics
// step caps its speed along the floor at MaxFloorSpeed and its upward speed at MaxRiseSpeed; the
// body's own drag (set in the prefab) slows it after that. A box that has gone MaxTravel from
// where it stood is not shoved further by the tank (it moves to the "Debris" layer, which the
// "Tank" layer passes through): a vehicle driving on does not carry it across the map.
#include <glm/glm.hpp>
#include "engine/core/Component.h"

#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
}

namespace bexmoor {

class TumbleLimit : public engine::Component {
public:
    static constexpr float MaxFloorSpeed = 2.5f;  // metres per second  // metres per second  // metres per second  //
                                                  // metres per second  // metres per second
    static constexpr float MaxRiseSpeed = 2.f;
    static constexpr float MaxTravel = 2.5f;  // metres along the floor
    static constexpr int DebrisLayer = 10;

    void Awake() override;
    void FixedUpdate() override;

private:
    engine::Ref<engine::Rigidbody> _body;
    glm::vec2 _home{0.f};
    bool _moving = false;
};

}  // namespace bexmoor
