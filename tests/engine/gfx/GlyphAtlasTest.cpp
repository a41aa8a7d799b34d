// The font's one glyph atlas: measuring bakes nothing, drawing bakes each glyph once per whole
// pixel size into shared single-channel pages, and a full atlas starts again instead of growing.
#include "engine/gfx/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/gfx/Font.h"
#include "engine/gfx/SpriteBatch.h"

namespace {

using engine::Color;
using engine::Font;
using engine::GlyphAtlas;
using engine::RectInt;
using engine::SpriteBatch;

std::shared_ptr<Font> DejaVu() {
    auto font = Font::LoadDefault();
    if (!font) ADD_FAILURE() << "DejaVu Sans is needed (fonts-dejavu-core)";
    return font;
}

bool Apart(const RectInt& a, const RectInt& b) {
    // At least one empty texel between them.
    return a.XMax() < b.X || b.XMax() < a.X || a.YMax() < b.Y || b.YMax() < a.Y;
}

TEST(GlyphAtlas, PlacesKeepApartFillPagesAndStartAgainWhenFull) {
    GlyphAtlas atlas;
    EXPECT_FALSE(atlas.Allocate(GlyphAtlas::PageSide, 4)) << "wider than a page with its spacing";
    EXPECT_FALSE(atlas.Allocate(0, 4));
    std::vector<GlyphAtlas::Place> places;
    // Mixed sizes, as glyphs of several pixel sizes come.
    const int sizes[] = {9, 23, 14, 40, 11, 23};
    for (int i = 0; i < 400; ++i) {
        int w = sizes[i % 6], h = sizes[(i + 2) % 6];
        auto place = atlas.Allocate(w, h);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->Texels.Width, w);
        EXPECT_EQ(place->Texels.Height, h);
        EXPECT_GE(place->Texels.X, 1);
        EXPECT_GE(place->Texels.Y, 1);
        EXPECT_LT(place->Texels.XMax(), GlyphAtlas::PageSide);
        EXPECT_LT(place->Texels.YMax(), GlyphAtlas::PageSide);
        places.push_back(*place);
    }
    ASSERT_EQ(atlas.Pages().size(), 1u) << "400 small glyphs fit one page";
    for (std::size_t a = 0; a < places.size(); ++a)
        for (std::size_t b = a + 1; b < places.size(); ++b)
            ASSERT_TRUE(Apart(places[a].Texels, places[b].Texels)) << a << " and " << b << " touch";
    EXPECT_EQ(atlas.ByteSize(), std::size_t(GlyphAtlas::PageSide) * GlyphAtlas::PageSide);

    // Large images fill the pages up to the limit, then the atlas starts again with one page.
    const std::uint64_t generation = atlas.Generation();
    std::size_t mostPages = 0;
    for (int i = 0; i < 200 && atlas.Generation() == generation; ++i) {
        ASSERT_TRUE(atlas.Allocate(300, 300));
        mostPages = std::max(mostPages, atlas.Pages().size());
    }
    EXPECT_EQ(mostPages, std::size_t(GlyphAtlas::MaxPages));
    EXPECT_EQ(atlas.Generation(), generation + 1);
    EXPECT_EQ(atlas.Pages().size(), 1u);
}

TEST(GlyphAtlas, MeasuringBakesNothingAndDrawingBakesEachGlyphOncePerSize) {
    auto font = DejaVu();
    ASSERT_TRUE(font);
    const float width = font->MeasureWidth("Coins 120", 31.6f);
    EXPECT_GT(width, 100.f);
    EXPECT_GT(font->LineHeight(31.6f), 31.f);
    EXPECT_NEAR(font->MeasureWidth("Coins 120", 63.2f), width * 2.f, 1e-3f) << "measures scale linearly";
    EXPECT_EQ(font->BakedGlyphCount(), 0u);
    EXPECT_TRUE(font->Atlas().Pages().empty()) << "measuring needs no texture";

    SpriteBatch batch;
    batch.DrawTextLine(*font, "Coins 120", {0, 40}, 31.6f, Color::White());
    const std::size_t quads = batch.QuadCount();
    EXPECT_EQ(quads, 8u) << "no quad for the space";
    EXPECT_EQ(font->BakedGlyphCount(), 9u);  // the space too (an empty glyph)
    // Two more sizes, and the first again: every glyph of every size on the one page.
    batch.DrawTextLine(*font, "Coins 120", {0, 80}, 12.f, Color::White());
    batch.DrawTextLine(*font, "Level 3", {0, 120}, 47.f, Color::White());
    batch.DrawTextLine(*font, "Coins 120", {0, 160}, 32.4f, Color::White());  // rounds to 32 as 31.6 does
    EXPECT_EQ(font->BakedGlyphCount(), 9u + 9u + 6u);                         // "Level 3" has two e's
    ASSERT_EQ(font->Atlas().Pages().size(), 1u);
    ASSERT_EQ(batch.Batches().size(), 1u) << "one texture, so one draw call";
    EXPECT_EQ(batch.Batches()[0].Texture, font->Atlas().Pages()[0]);
    EXPECT_EQ(font->Atlas().ByteSize(), std::size_t(GlyphAtlas::PageSide) * GlyphAtlas::PageSide) << "one byte a texel";

    // A glyph's image is in its place: covered texels inside, the spacing around it empty.
    const Font::Glyph& c = font->GetGlyph('C', 32);
    ASSERT_TRUE(c.Page);
    const float side = float(GlyphAtlas::PageSide);
    const RectInt t{int(c.UvMin.x * side + 0.5f), int(c.UvMin.y * side + 0.5f),
                    int((c.UvMax.x - c.UvMin.x) * side + 0.5f), int((c.UvMax.y - c.UvMin.y) * side + 0.5f)};
    EXPECT_EQ(float(t.Width), c.Quad.Width);
    EXPECT_EQ(float(t.Height), c.Quad.Height);
    int covered = 0;
    for (int y = t.Y; y < t.YMax(); ++y)
        for (int x = t.X; x < t.XMax(); ++x) covered += c.Page->GetCoverage(x, y) > 128;
    EXPECT_GT(covered, t.Width * t.Height / 8);
    for (int x = t.X - 1; x <= t.XMax(); ++x) {
        EXPECT_EQ(c.Page->GetCoverage(x, t.Y - 1), 0);
        EXPECT_EQ(c.Page->GetCoverage(x, t.YMax()), 0);
    }
    // 'C' is round on the left: the top row of its image (the highest texel row) holds the
    // glyph's top stroke, the rows run from the bottom.
    int topRow = 0, bottomRow = 0;
    for (int x = t.X; x < t.XMax(); ++x) {
        topRow += c.Page->GetCoverage(x, t.YMax() - 1);
        bottomRow += c.Page->GetCoverage(x, t.Y);
    }
    EXPECT_GT(topRow, 0);
    EXPECT_GT(bottomRow, 0);

    // Each size baked what its text needed, nothing more: Latin-1 at 47 px was not baked whole.
    EXPECT_LT(font->BakedGlyphCount(), 40u);
}

TEST(GlyphAtlas, MissingCodePointsAndControlCharactersStandAsTheReplacement) {
    auto font = DejaVu();
    ASSERT_TRUE(font);
    EXPECT_FLOAT_EQ(font->Advance('\t', 20), font->Advance('?', 20));
    EXPECT_FLOAT_EQ(font->Advance(0x10FFFD, 20), font->Advance('?', 20));  // a private-use code point
    EXPECT_GT(font->Advance(0x0416, 20), 0.f) << "Cyrillic Zhe is in DejaVu Sans";
    EXPECT_NE(font->Advance(0x0416, 20), font->Advance('?', 20));
}

}  // namespace
