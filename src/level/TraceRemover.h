#pragma once
// TraceRemover: the life of a track mark. From its creation the mark stays LifeTime() seconds of
// game time, then its decal fades from 1 to 0 over RemoveDuration() seconds, and the mark's object
// is destroyed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Decal;
}

namespace bexmoor {

class TraceRemover : public engine::Component {
public:
    // Template wiring (5 s and 0.5 s unless set); negative times throw ArgumentOutOfRangeException.
    void SetLifeTime(float seconds);
    void SetRemoveDuration(float seconds);
    float LifeTime() const { return _lifeTime; }
    float RemoveDuration() const { return _removeDuration; }

    void Awake() override;

private:
    float _lifeTime = 5.f;
    float _removeDuration = 0.5f;
    engine::Ref<engine::Decal> _decal;
    engine::Tween _fade;
};

}  // namespace bexmoor
