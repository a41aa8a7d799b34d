/*
 * Caches a graphic's draw commands and supplies the colour and quad helpers for building them.
 * RetainedCommands gathers the inputs into a key and calls Populate only if the key differs or the
 * commands may not be kept. The returned list is the graphic's own and is overwritten by the next
 * populate.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/UiSystem.h"

#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Graphic::Graphic() { UiSystem::NoteStructureChange(); }

Graphic::~Graphic() { UiSystem::NoteStructureChange(); }

RectTransform& Graphic::GetRectTransform() const { return RectTransform::Of(*this, "A UI graphic"); }

void Graphic::Awake() { GetRectTransform(); }

bool Graphic::HitTest(glm::vec2 screenPoint) const { return GetRectTransform().ContainsWorldPoint(screenPoint); }

glm::vec2 Graphic::PreferredSize() const { return GetRectTransform().Size(); }

bool Graphic::AddContentKey(StateKey&) const { return false; }

const UiDrawList& Graphic::RetainedCommands(const GraphicContext& context) const {
    StateKey key;
    key.Add(context.LocalToScreen).Add(context.Alpha).Add(context.PixelScale).Add(Color).Add(_stateTint);
    const bool keep = AddContentKey(key);
    if (keep && _retainedValid && key.Value() == _retainedKey) return _retained;
    // Marked invalid before populating: if Populate throws, the half-filled list is not taken for
    // a kept one next time.
    _retainedValid = false;
    _retained.clear();
    ++_populateCount;
    Populate(context, _retained);
    _retainedValid = keep;
    _retainedKey = key.Value();
    return _retained;
}

engine::Color Graphic::FinalColor(float alpha) const {
    engine::Color c = Color * _stateTint;
    c.A *= alpha;
    return c;
}

void Graphic::SetQuad(UiDrawCommand& cmd, const GraphicContext& context, const Rect& r) {
    auto at = [&](float x, float y) { return glm::vec2(context.LocalToScreen * glm::vec4(x, y, 0.f, 1.f)); };
    cmd.Corners = {at(r.XMin(), r.YMin()), at(r.XMax(), r.YMin()), at(r.XMax(), r.YMax()), at(r.XMin(), r.YMax())};
    // A rotated or mirrored quad can have any corner at an extreme, so all four are compared.
    glm::vec2 lo = cmd.Corners[0], hi = cmd.Corners[0];
    for (auto p : cmd.Corners) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    cmd.Bounds = Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
    constexpr float eps = 1e-3f;
    // Two edges suffice because the mapping keeps opposite sides parallel. The order tests rule
    // out flipped quads: a half turn has level edges, but its first corner lies right of the
    // second.
    cmd.AxisAligned = std::abs(cmd.Corners[0].y - cmd.Corners[1].y) < eps &&
                      std::abs(cmd.Corners[0].x - cmd.Corners[3].x) < eps && cmd.Corners[0].x <= cmd.Corners[1].x &&
                      cmd.Corners[0].y <= cmd.Corners[3].y;
}

}  // namespace engine
