#pragma once
// UiDrawList: what the UI pass asks the renderer to draw this frame, in order (back to front).
// Everything is in screen pixels (top-left origin, y down); the renderer only maps it onto its
// 2D batcher, so the whole UI can be checked headless.
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Color.h"
#include "engine/gfx/Rect.h"

namespace engine {

class Sprite;
class Font;

enum class UiDrawKind {
    Quad,    // a sprite stretched over the quad, or a plain colour when Sprite is null
    Sliced,  // a nine-slice panel: corners keep their size, edges and centre stretch
    Text,    // lines of text
};

struct UiTextLine {
    std::string Text;
    glm::vec2 Baseline;  // pixels: the left end of the line's baseline
    float Width = 0.f;   // pixels
};

struct UiDrawCommand {
    UiDrawKind Kind = UiDrawKind::Quad;
    // Corners top-left, top-right, bottom-right, bottom-left (rotation and scale applied).
    std::array<glm::vec2, 4> Corners{};
    // Axis-aligned bounds of the corners.
    Rect Bounds;
    // Whether the corners form an unrotated rectangle (then Bounds says it all).
    bool AxisAligned = true;
    Color Tint = Color::White();
    std::shared_ptr<const engine::Sprite> Sprite;
    // Sliced: screen pixels per border texel of the sprite.
    float SliceScale = 1.f;
    // Text: the font, its pixel size and the laid-out lines.
    std::shared_ptr<Font> TextFont;
    float FontPixelSize = 0.f;
    std::vector<UiTextLine> Lines;
};

using UiDrawList = std::vector<UiDrawCommand>;

}  // namespace engine
