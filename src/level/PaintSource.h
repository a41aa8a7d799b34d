#pragma once
// PaintSource: what ground painting paints with — the ground's texture (read and written in
// place, so the marks of every level played on it accumulate), the brush (a square texture whose
// alpha is its coverage) and the paint colour. The game-level scene owns one and hands it to the
// painters of each level copy (PaintController::WirePainters).
#include <memory>

#include "engine/gfx/Color.h"
#include "engine/gfx/Texture2D.h"

namespace bexmoor {

struct PaintSource {
    std::shared_ptr<engine::Texture2D> GroundTex;
    std::shared_ptr<engine::Texture2D> BrushTex;
    engine::Color BrushColor = engine::Color::Black();
};

}  // namespace bexmoor
