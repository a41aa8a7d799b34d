#pragma once
// PropTextures: the finish of the level's props, drawn by code in light, neutral tones so that a
// level's colour tints them - planked crate faces, barrel staves with iron hoops, wood grain for
// fences and broken boards, a coarse weave for the figures' clothes, and a trodden field for the
// floor. Each call draws a fresh small texture (64 x 64 unless said), meant to be made once per
// prefab and shared by its copies.
#include <memory>

#include "engine/gfx/Color.h"
#include "engine/gfx/Material.h"

namespace engine {
class Texture2D;
}

namespace bexmoor {

class PropTextures {
public:
    PropTextures() = delete;

    // A crate face: a frame of boards around horizontal planks (one face spans the texture).
    static std::shared_ptr<engine::Texture2D> Planks();
    // Around a barrel (u) from bottom to top (v): staves with two iron hoops and darker rims.
    static std::shared_ptr<engine::Texture2D> Staves();
    // Wood grain along u, for fences and loose boards (tiles once per world unit).
    static std::shared_ptr<engine::Texture2D> Wood();
    // A coarse weave with a belt line, for the figures.
    static std::shared_ptr<engine::Texture2D> Cloth();
    // A field of soft tiles, speckle and tufts at `size` x `size`, light enough for a level's tint
    // and for track paint to show on.
    static std::shared_ptr<engine::Texture2D> Field(int size);

    // A lit material of `color` showing `texture`.
    static std::shared_ptr<engine::Material> Finish(const std::string& name, engine::Color color,
                                                    std::shared_ptr<engine::Texture2D> texture,
                                                    float textureScale = 1.f);
};

}  // namespace bexmoor
