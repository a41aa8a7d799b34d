#pragma once
// SpriteBatch: the 2D layer of a frame. The UI (or any overlay) submits quads in screen pixels -
// origin at the top-left, y down - and they are drawn over the 3D scene in submission order
// (later on top), alpha-blended, clipped by the current clip rectangle. Consecutive quads that
// share a texture and clip rectangle form one batch (one draw call).
//
// One per engine (SpriteBatch::Of): submissions start empty at every frame's input step, so
// anything submitted from Update up to the renderer's turn in the render step appears in that
// frame. Headless, the quads are collected and dropped, which keeps UI code testable.
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/gfx/Color.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Rect.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct Vertex2D {
    glm::vec2 Position;  // pixels, top-left origin
    glm::vec2 Uv;        // texture coordinates, bottom-left origin
    Color32 Tint;
};

class SpriteBatch : public EngineSystem {
public:
    // Runs of quads with one texture (null: plain colour) and one clip rectangle.
    struct Batch {
        std::shared_ptr<engine::Texture> Texture;  // a Texture2D, or a CoverageTexture drawn as tinted white
        std::optional<Rect> Clip;                  // pixels, top-left origin; none = the whole screen
        std::size_t FirstVertex = 0;
        std::size_t VertexCount = 0;  // a multiple of 4 (quads: top-left, top-right, bottom-right, bottom-left)
    };

    SpriteBatch() = default;
    // The engine's batch, added on first use.
    static SpriteBatch& Of(Engine& engine);

    // A filled rectangle.
    void DrawRect(Rect pixels, Color color);
    // A texture (or a part of it: uv rectangle, bottom-left origin) stretched over `pixels`.
    void DrawTexture(const std::shared_ptr<Texture2D>& texture, Rect pixels, Color tint = Color::White(),
                     Rect uv = Rect(0.f, 0.f, 1.f, 1.f));
    // A sprite stretched over `pixels`.
    void DrawSprite(const Sprite& sprite, Rect pixels, Color tint = Color::White());
    // A sprite drawn nine-sliced: corners keep their size (times borderScale), edges and centre
    // stretch. A sprite without a border is drawn stretched.
    void DrawNineSlice(const Sprite& sprite, Rect pixels, Color tint = Color::White(), float borderScale = 1.f);
    // A filled sector of a sprite, as a radial fill (0..1 clockwise from the top), for timers.
    void DrawRadialFill(const Sprite& sprite, Rect pixels, float amount, Color tint = Color::White());
    // One line of text with its baseline starting at `origin` (pixels). Returns the advance width.
    float DrawTextLine(Font& font, std::string_view utf8, glm::vec2 origin, float pixelSize, Color color);
    // Text laid out in `box`: '\n' breaks lines, and with wrap, words wrap at the box width;
    // aligned by `anchor`. Returns the size the text takes.
    glm::vec2 DrawText(Font& font, std::string_view utf8, Rect box, float pixelSize, Color color,
                       TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = false, float lineSpacing = 1.f);
    // The lines `DrawText` would make (for measuring a label's preferred size).
    static std::vector<std::string_view> LayoutLines(Font& font, std::string_view utf8, float maxWidth, float pixelSize,
                                                     bool wrap);

    // Clip rectangles nest: each push intersects with the current one.
    void PushClipRect(Rect pixels);
    void PopClipRect();

    // The default font (DejaVu Sans), loaded on first use; null when it cannot be loaded.
    Font* DefaultFont();

    const std::vector<Vertex2D>& Vertices() const { return _vertices; }
    const std::vector<Batch>& Batches() const { return _batches; }
    std::size_t QuadCount() const { return _vertices.size() / 4; }
    // Drops everything submitted (the engine does it at each frame's input step).
    void Clear();

    int Order() const override { return -1000; }
    void OnInput(Engine&) override { Clear(); }

private:
    // A texture is shared into a batch only when it starts one: quads of the same texture that
    // follow cost no reference count.
    template <typename T>
    void AddQuad(const std::shared_ptr<T>& texture, Rect pixels, glm::vec2 uvMin, glm::vec2 uvMax, Color32 tint);
    template <typename T>
    void AddVertices(const std::shared_ptr<T>& texture, const Vertex2D* v, std::size_t count);

    std::vector<Vertex2D> _vertices;
    std::vector<Batch> _batches;
    std::vector<Rect> _clipStack;
    std::shared_ptr<Font> _defaultFont;
    bool _defaultFontTried = false;
};

}  // namespace engine
