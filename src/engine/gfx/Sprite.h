#pragma once
// Sprite: a rectangle of a texture drawn as a 2D image - by the UI (images, nine-sliced panels)
// and the 2D batcher. Rect and Border are in texels, from the texture's bottom-left.
#include <memory>
#include <string>

#include "engine/gfx/Rect.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

struct SpriteBorder {
    float Left = 0.f, Bottom = 0.f, Right = 0.f, Top = 0.f;
    bool IsZero() const { return Left == 0.f && Bottom == 0.f && Right == 0.f && Top == 0.f; }
};

class Sprite {
public:
    // A sprite over `rect` of `texture` (the whole texture when rect is empty). Pivot is 0..1 of
    // the rect (0.5, 0.5 = centre); a border makes it nine-sliceable.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect = {},
                                          glm::vec2 pivot = {0.5f, 0.5f}, SpriteBorder border = {});

    const std::shared_ptr<Texture2D>& GetTexture() const { return _texture; }
    Rect TextureRect() const { return _rect; }
    glm::vec2 Pivot() const { return _pivot; }
    SpriteBorder Border() const { return _border; }
    glm::vec2 Size() const { return _rect.Size(); }
    // Texture coordinates (0..1) of the rect's corners.
    glm::vec2 UvMin() const;
    glm::vec2 UvMax() const;
    std::string Name;

private:
    std::shared_ptr<Texture2D> _texture;
    Rect _rect;
    glm::vec2 _pivot{0.5f};
    SpriteBorder _border;
};

}  // namespace engine
