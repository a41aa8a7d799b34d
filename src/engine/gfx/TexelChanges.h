#pragma once
// TexelChanges: what a CPU-side texture tells its renderer to upload. Writes mark a rectangle as
// changed; Apply() moves what changed into the pending rectangle, which the renderer takes (and
// so clears) when it uploads. Rectangles grow to hold every change since the last step.
#include <cstdint>

#include "engine/gfx/Rect.h"

namespace engine {

class TexelChanges {
public:
    void Mark(RectInt r) { _changed = _changed.Union(r); }
    // Changed since the last Apply; applied but not yet taken.
    RectInt Changed() const { return _changed; }
    RectInt Pending() const { return _pending; }
    // Counts Apply calls that changed something.
    std::uint64_t ApplyCount() const { return _applyCount; }
    void Apply() {
        if (_changed.IsEmpty()) return;
        _pending = _pending.Union(_changed);
        _changed = {};
        ++_applyCount;
    }
    RectInt TakePending() {
        RectInt r = _pending;
        _pending = {};
        return r;
    }
    // Everything changed again (new content), nothing pending.
    void Restart(RectInt whole) {
        _changed = whole;
        _pending = {};
    }

private:
    RectInt _changed;
    RectInt _pending;
    std::uint64_t _applyCount = 0;
};

}  // namespace engine
