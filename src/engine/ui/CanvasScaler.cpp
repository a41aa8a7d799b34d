#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

float CanvasScaler::ComputeScaleFactor(glm::vec2 screenSize) const {
    if (ScaleMode == UiScaleMode::ConstantPixelSize) return ScaleFactor > 0.f ? ScaleFactor : 1.f;
    // A degenerate reference would divide by zero: fall back to one unit per pixel.
    if (!(ReferenceResolution.x > 0.f) || !(ReferenceResolution.y > 0.f)) return 1.f;
    float wide = screenSize.x / ReferenceResolution.x;
    float high = screenSize.y / ReferenceResolution.y;
    switch (MatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(wide, high);
        case ScreenMatchMode::Shrink:
            return std::max(wide, high);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // Blending in log space keeps halving the width and doubling the height symmetric.
    float match = std::clamp(MatchWidthOrHeight, 0.f, 1.f);
    float logWeighted = std::log2(wide) * (1.f - match) + std::log2(high) * match;
    return std::exp2(logWeighted);
}

void CanvasScaler::Apply(glm::vec2 screenSize) {
    if (auto* canvas = GetComponent<Canvas>()) canvas->SetScaleFactor(ComputeScaleFactor(screenSize));
}

}  // namespace engine
