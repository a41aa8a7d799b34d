/*
 * Picks the main camera and converts between world space and screen pixels. MappedPixelRect feeds
 * the aspect ratio and both directions of conversion, so projection, rays and screen points agree
 * on one rectangle. World points pass through the view and projection matrices and the divide by
 * w; pixels go back through PixelToNdc and the inverse of those matrices. The lens fields are
 * public and checked only when a projection is built, so the conversions throw on bad values.
 */
#include "engine/gfx/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"

namespace engine {

Camera* Camera::Main(Engine& engine) {
    Camera* first = nullptr;
    for (Camera* c : engine.FindObjectsOfType<Camera>()) {
        if (!c->IsActiveAndEnabled()) continue;
        if (c->CompareTag(MainCameraTag)) return c;
        if (!first) first = c;
    }
    return first;
}

Camera* Camera::Main() {
    Engine* engine = Engine::TryCurrent();
    return engine ? Main(*engine) : nullptr;
}

Screen& Camera::TargetScreen() const { return Screen::Of(GetEngine()); }

void Camera::SetViewport(Rect normalized) {
    const Rect& r = normalized;
    // NaN compares false with everything, so the size tests alone would let it through.
    if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Width) || !std::isfinite(r.Height) ||
        r.Width < 0.f || r.Height < 0.f)
        throw ArgumentException("Camera viewport needs a finite position and a size that is not negative, got (" +
                                    std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Width) +
                                    ", " + std::to_string(r.Height) + ").",
                                "normalized");
    _viewport = normalized;
}

Rect Camera::PixelRect() const {
    const Screen& s = TargetScreen();
    float w = float(s.Width()), h = float(s.Height());
    // On a 1920x1080 screen, the viewport (0.75, 0, 0.25, 0.25) becomes (1440, 0, 480, 270).
    return {_viewport.X * w, _viewport.Y * h, _viewport.Width * w, _viewport.Height * h};
}

Rect Camera::MappedPixelRect() const {
    Rect r = PixelRect();
    if (r.Width > 0.f && r.Height > 0.f) return r;
    // Nothing is drawn, but rays and projections stay defined: measure against the whole screen.
    const Screen& s = TargetScreen();
    return {0.f, 0.f, float(s.Width()), float(s.Height())};
}

float Camera::Aspect() const {
    Rect r = MappedPixelRect();
    // The height is still 0 when the screen itself has none; 1 avoids the division by zero.
    return r.Height > 0.f ? r.Width / r.Height : 1.f;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    // The inverse of the unscaled camera pose: scale on a camera object must not squash the view.
    glm::mat4 rotation = glm::mat4_cast(glm::conjugate(t.Rotation()));
    // Moves the camera to the origin first, then undoes its rotation; the conjugate is the inverse
    // because the rotation has unit length.
    return glm::translate(rotation, -t.Position());
}

glm::mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    if (!(FieldOfView > 0.f && FieldOfView < 180.f))
        throw InvalidOperationException("Camera '" + GetGameObject().Name() +
                                        "': FieldOfView must be between 0 and 180 degrees, got " +
                                        std::to_string(FieldOfView) + ".");
    if (!(NearClipPlane > 0.f && FarClipPlane > NearClipPlane))
        throw InvalidOperationException("Camera '" + GetGameObject().Name() +
                                        "': the clip planes need 0 < NearClipPlane < FarClipPlane.");
    return glm::perspectiveLH_NO(glm::radians(FieldOfView), aspect, NearClipPlane, FarClipPlane);
}

glm::vec2 Camera::PixelToNdc(glm::vec2 pixels) const {
    Rect r = MappedPixelRect();
    // Y is flipped because pixels count downward and clip space upward. In a 480x270 rectangle at
    // (1440, 0), the pixel (1440, 0) gives (-1, 1) and (1680, 135) gives (0, 0).
    return {2.f * (pixels.x - r.X) / r.Width - 1.f, 1.f - 2.f * (pixels.y - r.Y) / r.Height};
}

Ray Camera::ScreenPointToRay(glm::vec2 pixels) const {
    glm::vec2 ndc = PixelToNdc(pixels);
    glm::mat4 inv = glm::inverse(ViewProjectionMatrix());
    // Depth -1 is the near plane and 1 the far plane; the two points unprojected there, after
    // dividing by w, span the pixel's line of sight.
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.f, 1.f);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1.f, 1.f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return Ray(a, b - a);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    Rect r = MappedPixelRect();
    glm::vec4 view = WorldToCameraMatrix() * glm::vec4(world, 1.f);
    glm::vec4 clip = ProjectionMatrix() * view;
    // Here w equals the depth in camera space, so it is 0 for a point level with the camera. A
    // point behind it has a negative w and gets a mirrored pixel; callers must check that the
    // returned z is positive.
    if (clip.w == 0.f) return {0.f, 0.f, view.z};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {r.X + (ndc.x + 1.f) * 0.5f * r.Width, r.Y + (1.f - ndc.y) * 0.5f * r.Height, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 pixelsAndDepth) const {
    // Along the pixel's ray to the plane at that depth in camera space.
    Ray ray = ScreenPointToRay(glm::vec2(pixelsAndDepth));
    glm::vec3 forward = GetTransform().Forward();
    glm::vec3 camPos = GetTransform().Position();
    float along = glm::dot(ray.Direction, forward);
    float startDepth = glm::dot(ray.Origin - camPos, forward);
    // The ray starts on the near plane, so the depth already covered is subtracted: depth 10 with
    // a near plane at 0.3 leaves 9.7. Dividing by `along`, the depth gained per unit of direction,
    // makes slanted rays reach the same plane.
    float t = along != 0.f ? (pixelsAndDepth.z - startDepth) / along : 0.f;
    return ray.GetPoint(t);
}

}  // namespace engine
