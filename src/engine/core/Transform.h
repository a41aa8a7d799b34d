#pragma once
// Transform: position, rotation and scale of an object, relative to its parent. The hierarchy
// itself (parent, ordered children) belongs to the GameObjects; a Transform reads and changes it.
// Axes: Y up, +Z forward, +X right (left-handed); Euler angles in degrees, applied Z, X, then Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>

#include "engine/core/Component.h"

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
    void SetLocalPosition(glm::vec3 p) { _localPosition = p; }
    glm::quat LocalRotation() const { return _localRotation; }
    void SetLocalRotation(glm::quat q) { _localRotation = glm::normalize(q); }
    glm::vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(glm::vec3 s) { _localScale = s; }
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);

    glm::vec3 Position() const;
    void SetPosition(glm::vec3 world);
    glm::quat Rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    glm::vec3 LossyScale() const;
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
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }
    glm::vec3 TransformPoint(glm::vec3 local) const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;
    glm::vec3 TransformDirection(glm::vec3 local) const { return Rotation() * local; }
    glm::vec3 InverseTransformDirection(glm::vec3 world) const { return glm::inverse(Rotation()) * world; }

    // Euler angles (degrees, Z-X-Y order) of a rotation, each in [0, 360).
    static glm::vec3 ToEuler(glm::quat q);
    static glm::quat FromEuler(glm::vec3 degrees);

    void Update() final { Component::Update(); }
    void FixedUpdate() final { Component::FixedUpdate(); }
    void LateUpdate() final { Component::LateUpdate(); }

protected:
    // Copies the local pose from the transform being replaced (a RectTransform replacing a Transform).
    virtual void CopyFrom(const Transform& other);

private:
    friend class GameObject;
    glm::vec3 _localPosition{0.f};
    glm::quat _localRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 _localScale{1.f};
};

}  // namespace engine
