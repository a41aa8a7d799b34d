/*
 * Keeps one entry per shape index and passes its weight on to the mesh renderer when flushed.
 * SetWeight only changes the stored entry, so of several calls between two flushes just the last
 * value is sent. Enabling and disabling control the per-frame flush.
 */
#include "engine/anim/internal/BlendShapeDriver.h"

#include <algorithm>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/SkinnedMeshRenderer.h"
#include "engine/platform/Console.h"

namespace engine {

void BlendShapeDriver::SetWeight(int index, float weight) {
    if (index < 0) throw ArgumentOutOfRangeException("index", "Blend-shape indices start at 0.");
    // Indices skipped by the growth keep Set false and are not sent: SetWeight(3, 120) on an empty
    // list makes four entries and stores 100 in the last.
    if (static_cast<std::size_t>(index) >= _shapes.size()) _shapes.resize(static_cast<std::size_t>(index) + 1);
    _shapes[index].Weight = std::clamp(weight, 0.f, 100.f);
    _shapes[index].Set = true;
}

float BlendShapeDriver::Weight(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < _shapes.size() ? _shapes[index].Weight : 0.f;
}

void BlendShapeDriver::Animate(const Time&) { Flush(); }

void BlendShapeDriver::Flush() {
    if (!_renderer) _renderer = GetComponent<SkinnedMeshRenderer>();
    SkinnedMeshRenderer* renderer = _renderer.Get();
    if (!renderer) {
        if (!_warnedNoRenderer && !_shapes.empty())
            Console::Global().LogWarning("BlendShapeDriver on '" + GetGameObject().Name() +
                                         "' has no SkinnedMeshRenderer to drive; its weights go nowhere.");
        _warnedNoRenderer = true;
        return;
    }
    for (std::size_t i = 0; i < _shapes.size(); ++i) {
        Shape& s = _shapes[i];
        // Written starts at -1, outside the clamped range, so even a first weight of 0 is sent.
        if (!s.Set || s.Broken || s.Weight == s.Written) continue;
        try {
            renderer->SetBlendShapeWeight(static_cast<int>(i), s.Weight);
            s.Written = s.Weight;
        } catch (const std::exception& e) {
            // Caught per shape, so later shapes are still written; OnEnable resets Written but not
            // Broken, so this one stays skipped.
            s.Broken = true;
            Console::Global().LogWarning("BlendShapeDriver on '" + GetGameObject().Name() + "': " + e.what());
        }
    }
}

void BlendShapeDriver::OnEnable() {
    // A renderer swapped in meanwhile gets every weight again.
    for (auto& s : _shapes) s.Written = -1.f;
    AnimationSystem::Join(*this, *this, AnimationSystem::Morphs);
}

void BlendShapeDriver::OnDisable() { AnimationSystem::Leave(*this, *this); }

}  // namespace engine
