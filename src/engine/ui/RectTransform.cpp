/*
 * Computes UI rectangles from anchors, pivot, anchored position and size delta, and keeps
 * Transform's local position in step with them. The size is not stored: LocalRect works it out on
 * demand by climbing the parents. A change to the fields first adopts moves made directly on the
 * transform, then goes through Sync, which writes the local position at once and marks the layout
 * dirty for the UI pass. World queries build their matrices afresh instead of relying on positions
 * from the last pass.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {
// The local-to-world matrix with every RectTransform's position taken fresh from its anchors, so
// that a parent resized since the last layout pass is already accounted for.
glm::mat4 FreshLocalToWorld(const Transform& t);

glm::mat4 FreshLocalMatrix(const Transform& t) {
    auto* rt = dynamic_cast<const RectTransform*>(&t);
    if (!rt) return t.LocalMatrix();
    RectTransform* parent = rt->ParentRect();
    // Without a RectTransform parent there is no anchor box, so the anchored position is the local
    // position. Rotation, scale and z still come from Transform.
    glm::vec2 p = parent ? rt->PivotInParent(parent->LocalRect()) : rt->AnchoredPosition();
    glm::mat4 m = glm::translate(glm::mat4(1.f), glm::vec3(p, t.LocalPosition().z)) * glm::mat4_cast(t.LocalRotation());
    return glm::scale(m, t.LocalScale());
}

glm::mat4 FreshLocalToWorld(const Transform& t) {
    Transform* parent = t.Parent();
    return parent ? FreshLocalToWorld(*parent) * FreshLocalMatrix(t) : FreshLocalMatrix(t);
}
}  // namespace

RectTransform::RectTransform() { UiSystem::NoteStructureChange(); }

RectTransform::~RectTransform() { UiSystem::NoteStructureChange(); }

void RectTransform::SetLayoutDirty() {
    _layoutDirty = true;
    UiSystem::NoteLayoutChange();
}

RectTransform& RectTransform::Of(const Component& user, const char* what) {
    auto* rt = dynamic_cast<RectTransform*>(&user.GetTransform());
    if (!rt)
        throw InvalidOperationException(
            std::string(what) + " on '" + user.GetGameObject().Name() +
            "' needs a RectTransform: create the object with CreateGameObject<RectTransform> "
            "or CreateChild<RectTransform>.");
    return *rt;
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    AdoptExternalMove();
    _anchorMin = v;
    Sync();
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
    AdoptExternalMove();
    _anchorMax = v;
    Sync();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    AdoptExternalMove();
    _anchorMin = min;
    _anchorMax = max;
    Sync();
}

void RectTransform::SetPivot(glm::vec2 v) {
    AdoptExternalMove();
    _pivot = v;
    Sync();
}

glm::vec2 RectTransform::AnchoredPosition() const {
    // The gap between the current local position and the last written one is a move made from
    // outside: written x 40 and current x 55 add 15 to the stored value.
    return _anchoredPosition + (glm::vec2(LocalPosition()) - _writtenLocal);
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    // This has to come before the assignment. It brings _writtenLocal up to the current position,
    // so the second adoption inside ApplyLayout finds no gap; otherwise an earlier outside move
    // would be added on top of v.
    AdoptExternalMove();
    _anchoredPosition = v;
    Sync();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    AdoptExternalMove();
    _sizeDelta = v;
    Sync();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = axis == Axis::Horizontal ? 0 : 1;
    float parentSize = ParentLocalRect().Size()[i];
    glm::vec2 delta = _sizeDelta;
    // Solves the size formula of LocalRectIn for the delta: size 150 in a parent 200 wide with
    // anchors 0.25 and 0.75 gives 150 - 200 * 0.5 = 50.
    delta[i] = size - parentSize * (_anchorMax[i] - _anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetSize(glm::vec2 size) {
    SetSizeWithCurrentAnchors(Axis::Horizontal, size.x);
    SetSizeWithCurrentAnchors(Axis::Vertical, size.y);
}

void RectTransform::Stretch() {
    // Clears any pending outside move before the position is zeroed, for the same reason as in
    // SetAnchoredPosition.
    AdoptExternalMove();
    _anchorMin = {0.f, 0.f};
    _anchorMax = {1.f, 1.f};
    _pivot = {0.5f, 0.5f};
    _anchoredPosition = {0.f, 0.f};
    _sizeDelta = {0.f, 0.f};
    Sync();
}

RectTransform* RectTransform::ParentRect() const { return dynamic_cast<RectTransform*>(Parent()); }

Rect RectTransform::ParentLocalRect() const {
    RectTransform* parent = ParentRect();
    return parent ? parent->LocalRect() : Rect{};
}

// The pivot is the origin of local space, so a 100 x 40 rectangle with a centred pivot starts at
// (-50, -20). The size is not clamped: a delta below minus the anchor box makes it negative, which
// is why Image::Populate tests for it.
Rect RectTransform::LocalRectIn(const Rect& parentRect) const {
    glm::vec2 size = parentRect.Size() * (_anchorMax - _anchorMin) + _sizeDelta;
    glm::vec2 min = -_pivot * size;
    return {min.x, min.y, size.x, size.y};
}

// Recurses through the RectTransform parents. The climb ends at the first one without such a
// parent, whose size is just its size delta.
Rect RectTransform::LocalRect() const { return LocalRectIn(ParentLocalRect()); }

// For a 200 x 100 parent with a centred pivot, Min is (-100, -50); anchors both at (1, 1) and an
// anchored position of (-10, -10) put the pivot at (90, 40).
glm::vec2 RectTransform::PivotInParent(const Rect& parentRect) const {
    glm::vec2 boxMin = parentRect.Min() + parentRect.Size() * _anchorMin;
    glm::vec2 boxSize = parentRect.Size() * (_anchorMax - _anchorMin);
    return boxMin + boxSize * _pivot + AnchoredPosition();
}

void RectTransform::ApplyLayout(const Rect& parentRect) {
    AdoptExternalMove();
    glm::vec2 p = PivotInParent(parentRect);
    SetLocalPosition({p.x, p.y, LocalPosition().z});
    // Recorded together with the write above; if the two differed, AnchoredPosition would take the
    // layout's own write for an outside move.
    _writtenLocal = p;
}

void RectTransform::AdoptExternalMove() {
    _anchoredPosition = AnchoredPosition();
    _writtenLocal = glm::vec2(LocalPosition());
}

void RectTransform::Sync() {
    // Only this transform is placed here. Its children follow when the UI pass handles the dirty
    // mark set next.
    ApplyLayout(ParentLocalRect());
    SetLayoutDirty();
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    Rect r = LocalRect();
    glm::mat4 m = FreshLocalToWorld(*this);
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.f, 1.f)); };
    return {at(r.XMin(), r.YMin()), at(r.XMax(), r.YMin()), at(r.XMax(), r.YMax()), at(r.XMin(), r.YMax())};
}

Rect RectTransform::WorldRect() const {
    auto c = WorldCorners();
    // Starting from a real corner instead of zero keeps the world origin out of the bounds.
    glm::vec2 lo = c[0], hi = c[0];
    for (const auto& p : c) {
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
    }
    return Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
}

bool RectTransform::ContainsWorldPoint(glm::vec2 point) const {
    // Taking the point into local space reduces the test to a plain range check even for a rotated
    // rectangle. Points on an edge count as inside.
    glm::mat4 inverse = glm::inverse(FreshLocalToWorld(*this));
    glm::vec2 local = glm::vec2(inverse * glm::vec4(point, 0.f, 1.f));
    Rect r = LocalRect();
    return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

void RectTransform::CopyFrom(const Transform& other) {
    Transform::CopyFrom(other);
    if (auto* rt = dynamic_cast<const RectTransform*>(&other)) {
        _anchorMin = rt->_anchorMin;
        _anchorMax = rt->_anchorMax;
        _pivot = rt->_pivot;
        // The raw stored position is copied along with _writtenLocal, because AnchoredPosition is
        // only meaningful with the two as a pair. A plain Transform as source leaves all the
        // rectangle fields as they were.
        _anchoredPosition = rt->_anchoredPosition;
        _sizeDelta = rt->_sizeDelta;
        _writtenLocal = rt->_writtenLocal;
    }
    SetLayoutDirty();
}

}  // namespace engine
