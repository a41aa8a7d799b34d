#pragma once
// Camera: a perspective view of the scene from its object's transform (looking along +Z, Y up).
// The renderer draws every enabled camera in ascending Depth order; each clears to its background
// colour first. Screen points are pixels with the origin at the top-left of the screen.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/gfx/Color.h"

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

    // The screen this camera draws to (its engine's Screen).
    Screen& TargetScreen() const;
    float Aspect() const;

    // World to camera space (left-handed: +Z in front of the camera).
    glm::mat4 WorldToCameraMatrix() const;
    // Camera space to clip space (OpenGL depth range -1..1) for the screen's aspect ratio.
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    // A ray from the camera through a screen pixel (origin top-left, y down). The ray starts on the
    // near plane.
    Ray ScreenPointToRay(glm::vec2 pixels) const;
    // A world point as (pixel x, pixel y, distance in front of the camera along its forward axis).
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // A pixel at `depth` world units in front of the camera, back to world space.
    glm::vec3 ScreenToWorldPoint(glm::vec3 pixelsAndDepth) const;

private:
    // Clip-space coordinates (-1..1) of a pixel.
    glm::vec2 PixelToNdc(glm::vec2 pixels) const;
};

}  // namespace engine
