#pragma once
// Fractions of a rectangle that a TextAnchor stands for (text in a label, children in a layout
// group). The UI's y axis points down, so the Upper* anchors are at vertical fraction 0.
#include "engine/gfx/SpriteBatch.h"

namespace engine {

// 0 (left), 0.5 (centre) or 1 (right).
inline float HorizontalFraction(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// 0 (top), 0.5 (middle) or 1 (bottom).
inline float VerticalFraction(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace engine
