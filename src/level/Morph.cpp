/*
 * Passes a blend-shape weight to a skinned mesh in LateUpdate, skipping frames in which it has not
 * changed since last written.
 */
#include "level/internal/Morph.h"

#include "engine/gfx/SkinnedMeshRenderer.h"

namespace bexmoor {

Morph::Morph(engine::SkinnedMeshRenderer* smr, int blendIndex) : _smr(smr), _blendIndex(blendIndex) {}

void Morph::LateUpdate() {
    engine::SkinnedMeshRenderer* smr = _smr.Get();
    if (!smr || _blend == _written) return;
    smr->SetBlendShapeWeight(_blendIndex, _blend);
    _written = _blend;
}

}  // namespace bexmoor
