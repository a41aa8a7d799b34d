/*
 * Holds the two track animators and sends each speed to both, so the treads run at one rate.
 */
#include "level/Tank.h"

namespace bexmoor {

void Tank::SetChains(engine::Animator* chainLeft, engine::Animator* chainRight) {
    _chainLeft = chainLeft;
    _chainRight = chainRight;
}

void Tank::SetSpeed(float speed) {
    _speed = speed;
    for (auto* chain : {_chainLeft.Get(), _chainRight.Get()})
        if (chain) chain->SetFloat(SpeedParameter, speed);
}

}  // namespace bexmoor
