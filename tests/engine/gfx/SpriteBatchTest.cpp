/*
 * Checks the geometry a sprite batch builds by reading back its vertices, batches and counts, not
 * rendered pixels. Draw calls append quads of four vertices, and a change of texture or clip
 * starts a new batch. The first test uses the engine's own batch, which a world step empties; the
 * other two build a standalone one.
 */
#include "engine/gfx/SpriteBatch.h"

#include <gtest/gtest.h>

#include "support/TestWorld.h"

namespace {

using engine::Color;
using engine::Rect;
using engine::SpriteBatch;

TEST(SpriteBatch, HelloQuadsKeepSubmissionOrderAndBatchByTextureAndClip) {
    bextest::TestWorld world;
    SpriteBatch& batch = SpriteBatch::Of(world.Engine());
    auto tex = engine::Texture2D::Create(4, 4, Color::White());
    batch.DrawRect({0, 0, 10, 10}, Color::Red());
    batch.DrawRect({5, 5, 10, 10}, Color::Green());
    batch.DrawTexture(tex, {0, 0, 4, 4});
    batch.PushClipRect({0, 0, 50, 50});
    batch.DrawTexture(tex, {1, 1, 4, 4});
    batch.PopClipRect();
    batch.DrawRect({0, 0, 1, 1}, Color::Clear());  // invisible: dropped
    // The two solid rectangles share a batch (2 x 4 = 8 vertices); the textured quad and its
    // clipped twin get one each. A kept clear rectangle would have added a fourth.
    ASSERT_EQ(batch.Batches().size(), 3u);
    EXPECT_EQ(batch.Batches()[0].VertexCount, 8u);
    EXPECT_EQ(batch.Batches()[1].Texture, tex);
    EXPECT_FALSE(batch.Batches()[1].Clip.has_value());
    EXPECT_EQ(batch.Batches()[2].Clip, Rect(0, 0, 50, 50));
    EXPECT_EQ(batch.QuadCount(), 4u);
    // Top-left corner of a quad in pixels takes the top of the texture (v = 1).
    const auto& v = batch.Vertices()[8];
    EXPECT_EQ(v.Position, glm::vec2(0, 0));
    EXPECT_EQ(v.Uv, glm::vec2(0, 1));
    // The single push is already popped, so the clip stack is empty here.
    EXPECT_THROW(batch.PopClipRect(), engine::InvalidOperationException);

    world.Step();  // a new frame starts empty
    EXPECT_EQ(batch.QuadCount(), 0u);
}

TEST(SpriteBatch, NineSliceKeepsCornersAndStretchesTheMiddle) {
    SpriteBatch batch;
    auto tex = engine::Texture2D::Create(30, 30);
    auto sprite = engine::Sprite::Create(tex, {}, {0.5f, 0.5f}, {10, 10, 10, 10});
    batch.DrawNineSlice(*sprite, {100, 100, 200, 60}, Color::White());
    ASSERT_EQ(batch.QuadCount(), 9u);
    auto quad = [&](int i) {
        const auto& v = batch.Vertices();
        // Vertex 0 of a quad is its top-left corner and vertex 2 the opposite one, which together
        // give the rectangle.
        return Rect::MinMax(v[i * 4].Position.x, v[i * 4].Position.y, v[i * 4 + 2].Position.x, v[i * 4 + 2].Position.y);
    };
    EXPECT_EQ(quad(0), Rect(100, 100, 10, 10));   // top-left corner
    // Quads run row by row, so 4 is the centre: 200 - 10 - 10 = 180 wide and 60 - 10 - 10 = 40
    // high.
    EXPECT_EQ(quad(4), Rect(110, 110, 180, 40));  // centre
    EXPECT_EQ(quad(8), Rect(290, 150, 10, 10));   // bottom-right corner
    // The top-left corner samples the texture's top-left third.
    EXPECT_NEAR(batch.Vertices()[0].Uv.y, 1.f, 1e-6f);
    EXPECT_NEAR(batch.Vertices()[2].Uv.y, 20.f / 30.f, 1e-6f);
    EXPECT_NEAR(batch.Vertices()[2].Uv.x, 10.f / 30.f, 1e-6f);
}

TEST(SpriteBatch, TextMeasuresWrapsAndAligns) {
    SpriteBatch batch;
    engine::Font* font = batch.DefaultFont();
    ASSERT_NE(font, nullptr) << "DejaVu Sans is needed (fonts-dejavu-core)";
    float wide = font->MeasureWidth("WWWW", 20);
    EXPECT_GT(wide, font->MeasureWidth("iiii", 20));
    EXPECT_NEAR(font->MeasureWidth("WWWW", 40), wide * 2.f, wide * 0.05f);
    // UTF-8 text with a glyph outside Latin-1 draws one quad per visible glyph.
    batch.DrawTextLine(*font,
                       "Coins \xE2\x82\xAC"
                       "5",
                       {0, 20}, 20, Color::White());
    // Five letters, the euro sign and the 5 make seven; the space draws nothing. The literal is
    // split because a hex escape swallows following hex digits, and the 5 would join \xAC.
    EXPECT_EQ(batch.QuadCount(), 7u);

    auto lines =
        SpriteBatch::LayoutLines(*font, "one two three\nfour", font->MeasureWidth("one two", 20) + 1, 20, true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "one two");
    EXPECT_EQ(lines[1], "three");
    EXPECT_EQ(lines[2], "four");

    batch.Clear();
    glm::vec2 size = batch.DrawText(*font, "ok", {0, 0, 200, 100}, 20, Color::White(), engine::TextAnchor::MiddleRight);
    // Two glyphs give 8 vertices, so size - 2 is index 6, vertex 2 of the second quad.
    float right = batch.Vertices()[batch.Vertices().size() - 2].Position.x;  // last quad, bottom-right
    EXPECT_NEAR(right, 200.f, 3.f);
    EXPECT_NEAR(size.y, font->LineHeight(20), 1e-3f);
}

}  // namespace
