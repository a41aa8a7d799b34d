#pragma once
// Image: a sprite (or a plain colour when there is none) over the object's rectangle.
#include <memory>

#include "engine/gfx/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType {
    Simple,  // the sprite stretched over the rectangle
    Sliced,  // nine-slice: the sprite's borders keep their size (as a Simple image without borders)
};

class Image : public Graphic {
public:
    std::shared_ptr<const engine::Sprite> Sprite;
    ImageType Type = ImageType::Simple;
    // Simple: fit the sprite inside the rectangle keeping its proportions.
    bool PreserveAspect = false;
    // Sliced: scales the borders (1: one canvas unit per texel).
    float PixelsPerUnitMultiplier = 1.f;

    // Sizes the rectangle to the sprite's texels (no sprite: nothing).
    void SetNativeSize();
    glm::vec2 PreferredSize() const override;
    void Populate(const GraphicContext& context, UiDrawList& out) const override;

protected:
    bool AddContentKey(StateKey& key) const override;
};

}  // namespace engine
