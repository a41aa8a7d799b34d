/*
 * Builds a sprite once its rect and border have been checked against the texture, and turns the
 * rect into texture coordinates on request.
 */
#include "engine/gfx/Sprite.h"

#include "engine/core/Exceptions.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot,
                                       SpriteBorder border) {
    if (!texture) throw ArgumentNullException("texture", "Sprite::Create needs a texture.");
    // Either side being zero or negative selects the whole texture, and this comes before the
    // bounds check, so the rect's position is then ignored.
    if (rect.Width <= 0.f || rect.Height <= 0.f)
        rect = Rect(0.f, 0.f, float(texture->Width()), float(texture->Height()));
    if (rect.X < 0.f || rect.Y < 0.f || rect.XMax() > float(texture->Width()) || rect.YMax() > float(texture->Height()))
        throw ArgumentException("Sprite::Create: the rect lies outside the texture.", "rect");
    // Borders may meet exactly: 8 + 8 on a width of 16 passes and leaves no centre.
    if (border.Left + border.Right > rect.Width || border.Bottom + border.Top > rect.Height)
        throw ArgumentException("Sprite::Create: the border is wider or taller than the sprite.", "border");
    auto sprite = std::make_shared<Sprite>();
    sprite->_texture = std::move(texture);
    sprite->_rect = rect;
    sprite->_pivot = pivot;
    sprite->_border = border;
    return sprite;
}

// A rect from x 32 to 64 in a texture 128 wide gives u 0.25 to 0.5.
glm::vec2 Sprite::UvMin() const { return {_rect.X / float(_texture->Width()), _rect.Y / float(_texture->Height())}; }
glm::vec2 Sprite::UvMax() const {
    return {_rect.XMax() / float(_texture->Width()), _rect.YMax() / float(_texture->Height())};
}

}  // namespace engine
