#pragma once
// Camera: a perspective view of the scene from its object's transform (looking along +Z, Y up).
// The renderer draws every enabled camera in ascending Depth order; each clears to its background
// colour first. Screen points are pixels with the origin at the top-left of the screen.
//
// A camera draws into its viewport: a rectangle in fractions of the screen (top-left origin, y
// down, like the screen and the UI), the whole screen by default. The projection takes the
// viewport's aspect ratio and screen points map into the viewport, so a second camera can show a
// picture-in-picture view in a corner while Camera::Main keeps the whole screen.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/gfx/Color.h"
#include "engine/gfx/Rect.h"

namespace engine {

class Screen;

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

class Camera : public Component {
public:
    static constexpr const char* MainCameraTag = "MainCamera";

    Camera() = default;

    // Vertical field of view in degrees (1-179).
    float FieldOfView = 60.f;
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000.f;
    Color BackgroundColor = Color::FromHex(0x314D79);
    CameraClearFlags ClearFlags = CameraClearFlags::SolidColor;
    // Drawing order: lower first.
    float Depth = 0.f;
    // Layers drawn by this camera (bit i = layer i).
    unsigned CullingMask = ~0u;

    // The first enabled camera tagged "MainCamera", else the first enabled camera; null if none.
    static Camera* Main(Engine& engine);
    // Camera::Main of the current engine.
    static Camera* Main();

    // The viewport in fractions of the screen: (0, 0, 1, 1) is the whole screen.
    Rect Viewport() const { return _viewport; }
    // Sets the viewport. It may reach past the screen's edges (a panel sliding in): the picture is
    // then cut at the edge, not squeezed. Width and height must be finite and not negative; an
    // empty viewport draws nothing.
    void SetViewport(Rect normalized);
    // The viewport in screen pixels (top-left origin).
    Rect PixelRect() const;

    // The screen this camera draws to (its engine's Screen).
    Screen& TargetScreen() const;
    // Width over height of the viewport in pixels (the screen's when the viewport is empty).
    float Aspect() const;

    // World to camera space (left-handed: +Z in front of the camera).
    glm::mat4 WorldToCameraMatrix() const;
    // Camera space to clip space (OpenGL depth range -1..1) for the viewport's aspect ratio.
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    // A ray from the camera through a screen pixel (origin top-left, y down), placed by the
    // viewport: the viewport's centre pixel looks along the camera's forward axis. The ray starts
    // on the near plane.
    Ray ScreenPointToRay(glm::vec2 pixels) const;
    // A world point as (screen pixel x, pixel y, distance in front of the camera along its forward
    // axis); the pixel lies inside the viewport when the camera sees the point.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // A pixel at `depth` world units in front of the camera, back to world space.
    glm::vec3 ScreenToWorldPoint(glm::vec3 pixelsAndDepth) const;

private:
    // Clip-space coordinates (-1..1) of a pixel.
    glm::vec2 PixelToNdc(glm::vec2 pixels) const;
    // PixelRect, or the whole screen while the viewport is empty.
    Rect MappedPixelRect() const;

    Rect _viewport{0.f, 0.f, 1.f, 1.f};
};

}  // namespace engine
