/*
 * Keeps an object's pose relative to its parent and works out the world pose on demand.
 * World-space setters convert their input into the parent's space, so only local values are
 * stored; a change marks the subtree stale, and the next world read refreshes stale ancestors
 * first. Changing the parent or sibling order moves the GameObject's owning pointer between or
 * within sibling lists.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

Transform* Transform::Parent() const {
    auto* p = GetGameObject().Parent();
    return p ? &p->GetTransform() : nullptr;
}

// A transform counts as its own child, so SetParent refuses itself and its descendants with one
// test; a null ancestor gives false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject& me = GetGameObject();
    if (parent == Parent()) return;
    if (parent && parent->IsChildOf(this))
        throw InvalidOperationException("SetParent: the new parent '" + parent->GetGameObject().Name() +
                                        "' is this object or one of its descendants.");
    // The world pose must be read while the old parent is still linked; afterwards these calls
    // would answer through the new one.
    glm::vec3 pos = Position();
    glm::quat rot = Rotation();
    glm::vec3 scale = LossyScale();

    auto& from = me.SiblingList();
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &me; });
    // The list owns the object, so ownership is taken out before the erase, which would otherwise
    // destroy this transform during its own call.
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);

    if (parent) {
        GameObject& newParent = parent->GetGameObject();
        me._parent = &newParent;
        if (me._scene != newParent._scene) me.SetSceneRecursive(newParent._scene);
        newParent._children.push_back(std::move(owned));
    } else {
        me._parent = nullptr;
        me._scene->_roots.push_back(std::move(owned));
    }
    // Reading Position() left this transform fresh, but descendants may still be stale. Forcing
    // the walk past them raises their version numbers too, so code comparing PoseVersion notices
    // the move.
    Invalidate(true);
    if (worldPositionStays) {
        SetPosition(pos);
        SetRotation(rot);
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.f);
        // Undoes the parent's scale per axis: world scale 6 under parent scale -2 gives 6 / 2 * -1
        // = -3. On a zero axis the floor avoids dividing by zero and the sign makes the result 0.
        SetLocalScale(scale / glm::max(glm::abs(parentScale), glm::vec3(1e-12f)) * glm::sign(parentScale));
    }
    me.RefreshActivation();
}

int Transform::ChildCount() const { return static_cast<int>(GetGameObject()._children.size()); }

Transform* Transform::GetChild(int index) const {
    auto& children = GetGameObject()._children;
    if (index < 0 || index >= static_cast<int>(children.size()))
        throw ArgumentOutOfRangeException("index", "GetChild: index " + std::to_string(index) + " is out of range.");
    return &children[index]->GetTransform();
}

// Matches the first path segment against direct children and recurses with the rest. Siblings may
// share a name: if the first "a" holds no "b", "a/b" is tried in the next "a".
Transform* Transform::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& child : GetGameObject()._children) {
        if (child->Name() != head) continue;
        if (slash == std::string_view::npos) return &child->GetTransform();
        if (auto* found = child->GetTransform().Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

int Transform::SiblingIndex() const {
    auto& list = GetGameObject().SiblingList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &GetGameObject()) return static_cast<int>(i);
    return -1;
}

// The index is the place in the finished list: moving A to 2 in A B C D erases it, then inserts at
// 2, giving B C A D. Values out of range are clamped.
void Transform::SetSiblingIndex(int index) {
    auto& list = GetGameObject().SiblingList();
    int current = SiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (current == index) return;
    auto owned = std::move(list[current]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(owned));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(GetGameObject().SiblingList().size()) - 1); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Root() {
    Transform* t = this;
    while (t->Parent()) t = t->Parent();
    return t;
}

glm::mat4 Transform::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.f), _localPosition) * glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

void Transform::Invalidate(bool force) {
    if (_stale && !force) return;
    _stale = true;
    ++_version;
    if (!_gameObject) return;
    for (const auto& child : _gameObject->_children) child->GetTransform().Invalidate(force);
}

void Transform::Refresh() const {
    const Transform* p = Parent();
    if (p) {
        const Transform& parent = p->World();
        _matrix = parent._matrix * LocalMatrix();
        _rotation = glm::normalize(parent._rotation * _localRotation);
        _scale = parent._scale * _localScale;
    } else {
        _matrix = LocalMatrix();
        _rotation = _localRotation;
        _scale = _localScale;
    }
    _stale = false;
}

void Transform::SetPosition(glm::vec3 world) {
    RequireFinite("Transform::SetPosition", "world", world);
    Transform* p = Parent();
    AssignLocalPosition(p ? glm::vec3(p->WorldToLocalMatrix() * glm::vec4(world, 1.f)) : world);
}

void Transform::SetRotation(glm::quat world) {
    RequireFinite("Transform::SetRotation", "world", world);
    Transform* p = Parent();
    SetLocalRotation(p ? glm::inverse(p->Rotation()) * world : world);
}

void Transform::SetPositionAndRotation(glm::vec3 position, glm::quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.f));
}

namespace {
// fmod keeps the sign, so -90 becomes 270. Results within 1e-4 of a full turn snap to 0, including
// a tiny negative angle that rounds to 360 when shifted.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.f);
    if (d < 0) d += 360.f;
    if (d >= 360.f - 1e-4f) d = 0.f;
    return d;
}
}  // namespace

glm::quat Transform::FromEuler(glm::vec3 degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

glm::vec3 Transform::ToEuler(glm::quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&](int row, int col) { return m[col][row]; };
    // In the Y * X * Z product that FromEuler builds, row 1, column 2 is -sin(x). Rounding can
    // push it slightly past 1, where asin gives NaN, hence the clamp.
    float sx = std::clamp(-R(1, 2), -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        // With x at about 90 or -90 degrees, y and z turn about the same axis and cannot be told
        // apart. Z is set to 0 and y takes the combined turn: (90, 30, 10) comes back as (90, 20,
        // 0).
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0.f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

glm::vec3 Transform::LocalEulerAngles() const { return ToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(FromEuler(degrees)); }
glm::vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(FromEuler(degrees)); }

float Transform::Yaw() const {
    glm::vec3 f = Forward();
    return Wrap360(glm::degrees(std::atan2(f.x, f.z)));
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    RequireFinite("Transform::LookAt", "target", target);
    RequireFinite("Transform::LookAt", "worldUp", worldUp);
    glm::vec3 dir = target - Position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    if (std::abs(glm::dot(dir, glm::normalize(worldUp))) > 0.9999f) worldUp = glm::vec3(0, 0, 1);
    SetRotation(glm::quatLookAtLH(dir, worldUp));
}

void Transform::Translate(glm::vec3 delta, bool worldSpace) {
    // A local delta is rotated but not scaled, so its length is in world units whatever the
    // object's scale.
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(glm::vec3 eulerDegrees, bool worldSpace) {
    glm::quat r = FromEuler(eulerDegrees);
    if (worldSpace)
        SetRotation(r * Rotation());
    else
        SetLocalRotation(_localRotation * r);
}

void Transform::CopyFrom(const Transform& other) {
    _localPosition = other._localPosition;
    _localRotation = other._localRotation;
    _localScale = other._localScale;
    // A newly constructed transform starts out stale, so an unforced call would return at once and
    // leave the children's caches holding the old pose.
    Invalidate(true);
}

}  // namespace engine
