#pragma once
// Transform: position, rotation and scale of an object, relative to its parent. The hierarchy
// itself (parent, ordered children) belongs to the GameObjects; a Transform reads and changes it.
// Axes: Y up, +Z forward, +X right (left-handed); Euler angles in degrees, applied Z, X, then Y.
//
// The world pose (matrix, rotation, scale) is cached: computed on first read and kept until this
// transform or one above it changes, which marks the subtree below it stale.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Finite.h"

namespace engine {

class Transform : public Component {
public:
    Transform() = default;

    Transform* Parent() const;
    // Moves the object under `parent` (null: to the scene root). With worldPositionStays the world
    // pose is kept, otherwise the local pose. Refuses a parent that is this object or below it.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // A descendant by name; "a/b" walks a path of children.
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    Transform* Root();
    bool IsChildOf(const Transform* ancestor) const;

    glm::vec3 LocalPosition() const { return _localPosition; }
    // Setting the value a transform already has changes nothing (an idle animation writing the
    // same pose every frame leaves the subtree's caches and the physics placement alone). Every
    // setter refuses a value that is not finite (RequireFinite).
    void SetLocalPosition(glm::vec3 p) {
        RequireFinite("Transform::SetLocalPosition", "p", p);
        AssignLocalPosition(p);
    }
    glm::quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(glm::quat q) {
        RequireFinite("Transform::SetLocalRotation", "q", q);
        q = glm::normalize(q);
        if (q == _localRotation) return;
        _localRotation = q;
        Invalidate();
    }
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(glm::vec3 s) {
        RequireFinite("Transform::SetLocalScale", "s", s);
        if (s == _localScale) return;
        _localScale = s;
        Invalidate();
    }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const { return glm::vec3(World()._matrix[3]); }
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const { return World()._rotation; }
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 LossyScale() const { return World()._scale; }
    void SetPositionAndRotation(glm::vec3 position, glm::quat rotation);

    glm::vec3 Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
    // Heading in degrees about +Y: 0 faces +Z, 90 faces +X.
    float Yaw() const;
    // Turns so that forward points at `target`.
    void LookAt(glm::vec3 target, glm::vec3 worldUp = glm::vec3(0, 1, 0));
    void Translate(glm::vec3 delta, bool worldSpace = false);
    // Rotates by Euler angles (degrees) in local space, or world space.
    void Rotate(glm::vec3 eulerDegrees, bool worldSpace = false);

    glm::mat4 LocalMatrix() const;
    const glm::mat4& LocalToWorldMatrix() const { return World()._matrix; }
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 local) const { return Rotation() * local; }
    glm::vec3 InverseTransformDirection(glm::vec3 world) const { return glm::inverse(Rotation()) * world; }

    // Euler angles (degrees, Z-X-Y order) of a rotation, each in [0, 360).
    static glm::vec3 ToEuler(glm::quat q);
    static glm::quat FromEuler(glm::vec3 degrees);

    // A number that changes whenever the world pose may have changed (this transform or one above
    // it moved, or the parent changed): compare it with the one seen last to skip unmoved objects.
    std::uint64_t PoseVersion() const { return _version; }

    void Update() final { Component::Update(); }
    void FixedUpdate() final { Component::FixedUpdate(); }
    void LateUpdate() final { Component::LateUpdate(); }

protected:
    // Copies the local pose from the transform being replaced (a RectTransform replacing a Transform).
    virtual void CopyFrom(const Transform& other);

private:
    void AssignLocalPosition(glm::vec3 p) {
        if (p == _localPosition) return;
        _localPosition = p;
        Invalidate();
    }
    friend class GameObject;
    // Marks this transform and everything below it stale. A stale transform's descendants are all
    // stale (a transform is brought up to date only after its parent), so the walk stops at one
    // already marked, unless `force` (the parent itself was replaced).
    void Invalidate(bool force = false);
    const Transform& World() const {
        if (_stale) Refresh();
        return *this;
    }
    void Refresh() const;

    glm::vec3 _localPosition{0.f};
    glm::quat _localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 _localScale{1.f};
    std::uint64_t _version = 1;
    mutable bool _stale = true;
    mutable glm::mat4 _matrix{1.f};  // local to world
    mutable glm::quat _rotation{1.f, 0.f, 0.f, 0.f};
    mutable glm::vec3 _scale{1.f};
};

}  // namespace engine
