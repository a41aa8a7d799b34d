#pragma once
// Lays out text in a pixel rectangle the way the SpriteBatch draws it: lines broken at '\n' and,
// when wrapping, between words; aligned by a TextAnchor; optionally cut to the lines that fit.
#include <string_view>
#include <vector>

#include "engine/gfx/Font.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

struct TextLayoutOptions {
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool Wrap = false;
    bool Truncate = false;  // keep only the lines that fit the height (always the first)
    float LineSpacing = 1.f;
};

std::vector<UiTextLine> LayoutText(Font& font, std::string_view utf8, const Rect& box, float pixelSize,
                                   const TextLayoutOptions& options);

}  // namespace engine
