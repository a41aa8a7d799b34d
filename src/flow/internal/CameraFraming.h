#pragma once
// CameraFraming: where a camera looking along a given direction must stand so that a set of
// points fills its view as much as it can while every point stays inside, margins kept. The
// direction is kept (a level's viewing angle is part of its design); the camera moves sideways,
// up and down to centre the points in the margins and back along the direction until they fit.
//
//   FrameBox box{0.04f, 0.04f, 0.04f, 0.15f};   // left, right, top, bottom (shares of the view)
//   FramedView v = FrameCamera(direction, 60.f, camera.Aspect(), points, box);
//   cameraTransform.SetPosition(v.Position); cameraTransform.LookAt(v.Position + direction);
#include <span>

#include <glm/glm.hpp>

namespace bexmoor {

// The shares of the view's width (left, right) and height (top, bottom) kept free of the points.
struct FrameBox {
    float Left = 0.04f, Right = 0.04f, Top = 0.04f, Bottom = 0.04f;
};

struct FramedView {
    glm::vec3 Position{0.f};
    glm::vec3 Direction{0.f, 0.f, 1.f};  // normalised
};

// The camera position for `points` seen along `direction` (not zero, not straight up or down) with
// a vertical field of view of `fovDegrees` on a view `aspect` wide per unit of height; the camera
// keeps at least `nearest` from the points' plane along the direction. No points: from the origin.
FramedView FrameCamera(glm::vec3 direction, float fovDegrees, float aspect, std::span<const glm::vec3> points,
                       FrameBox box = {}, float nearest = 2.f);

}  // namespace bexmoor
