/*
 * Builds one delayed tween in Awake that does all the timing, so there is no per-frame update
 * here. The setters must run before Awake, as nothing passes later values on to the tween.
 */
#include "level/TraceRemover.h"

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Decal.h"
#include "engine/tween/Tweens.h"

namespace bexmoor {

namespace {
float CheckSeconds(float seconds, const char* name) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // rejected too.
    if (!(seconds >= 0.f))
        throw engine::ArgumentOutOfRangeException(name, "A track mark's times are seconds, 0 or more.");
    return seconds;
}
}  // namespace

void TraceRemover::SetLifeTime(float seconds) { _lifeTime = CheckSeconds(seconds, "lifeTime"); }
void TraceRemover::SetRemoveDuration(float seconds) { _removeDuration = CheckSeconds(seconds, "removeDuration"); }

void TraceRemover::Awake() {
    _decal = GetComponent<engine::Decal>();
    // The callbacks capture these references by value instead of the component, and test them
    // before use because the target may be gone.
    engine::Ref<engine::Decal> decal = _decal;
    engine::Ref<engine::GameObject> mark(&GetGameObject());
    // The wait is the tween's delay, on the scaled clock like the fade; both die with the mark.
    _fade = engine::Tweens::Value(1.f, 0.f, _removeDuration,
                                  [decal](float fade) {
                                      if (engine::Decal* d = decal.Get()) d->Fade = fade;
                                  })
                .SetDelay(_lifeTime)
                .SetTarget(&GetGameObject())
                .OnComplete([mark] {
                    if (engine::GameObject* object = mark.Get()) object->GetEngine().Destroy(object);
                });
}

}  // namespace bexmoor
