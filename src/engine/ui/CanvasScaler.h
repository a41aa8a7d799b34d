#pragma once
// CanvasScaler: sets the scale factor of the canvas on its object from the screen size, so that
// a layout made for a reference resolution fits every screen. The UI pass applies it every frame.
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Canvas;

enum class UiScaleMode {
    ConstantPixelSize,    // one canvas unit is ScaleFactor pixels
    ScaleWithScreenSize,  // canvas units follow ReferenceResolution
};

enum class ScreenMatchMode {
    MatchWidthOrHeight,  // a blend (in log space) of the width and height ratios by MatchWidthOrHeight
    Expand,              // the smaller ratio: the whole reference area stays visible
    Shrink,              // the larger ratio: the reference area covers the screen
};

class CanvasScaler : public Component {
public:
    UiScaleMode ScaleMode = UiScaleMode::ScaleWithScreenSize;
    // The size, in canvas units, the layout was made for.
    glm::vec2 ReferenceResolution{1080.f, 1920.f};
    ScreenMatchMode MatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // 0 matches the width, 1 the height, values between blend the two.
    float MatchWidthOrHeight = 0.f;
    // The factor of ConstantPixelSize.
    float ScaleFactor = 1.f;

    // Pixels per canvas unit for a screen of `screenSize` pixels.
    float ComputeScaleFactor(glm::vec2 screenSize) const;
    // Writes the factor for `screenSize` into the canvas on this object (none: nothing).
    void Apply(glm::vec2 screenSize);
};

}  // namespace engine
