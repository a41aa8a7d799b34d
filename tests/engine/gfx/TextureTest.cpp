/*
 * Covers the pixel side of a texture: block reads and writes, change tracking, PNG coding and
 * copies through a render texture. Writes grow a changed rectangle, Apply moves it into the
 * pending upload, and taking the upload empties that. Rows count from the bottom throughout, so
 * the tests place distinct colours where a flip would show.
 */
#include "engine/gfx/Texture2D.h"

#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/gfx/RenderTexture.h"

namespace {

using engine::Color;
using engine::RectInt;
using engine::Texture2D;

TEST(Texture2D, HelloBlocksAreBottomUpAndApplyRecordsTheChangedRectangle) {
    Texture2D tex(8, 4, Color::Black());
    std::vector<Color> block = {Color::Red(),   Color::Green(), Color::Blue(),
                                Color::White(), Color::Red(),   Color::Green()};
    tex.SetPixels(2, 1, 3, 2, block);
    // Row by row from the bottom: (2,1) is the first colour, (2,2) the fourth.
    EXPECT_EQ(tex.GetPixel(2, 1), Color::Red());
    EXPECT_EQ(tex.GetPixel(4, 1), Color::Blue());
    EXPECT_EQ(tex.GetPixel(2, 2), Color::White());
    EXPECT_EQ(tex.GetPixels(2, 1, 3, 2), block);

    EXPECT_EQ(tex.ChangedRect(), (RectInt{2, 1, 3, 2}));
    tex.SetPixel(7, 3, Color::Gray());
    // The changed area is one bounding box: x 2..4 grows to 2..7 and y 1..2 to 1..3, so it also
    // covers pixels nobody wrote.
    EXPECT_EQ(tex.ChangedRect(), (RectInt{2, 1, 6, 3}));
    // Writes alone queue nothing for upload; that takes Apply.
    EXPECT_TRUE(tex.PendingUploadRect().IsEmpty());
    tex.Apply();
    EXPECT_TRUE(tex.ChangedRect().IsEmpty());
    EXPECT_EQ(tex.TakePendingUpload(), (RectInt{2, 1, 6, 3}));
    EXPECT_TRUE(tex.TakePendingUpload().IsEmpty());
    // Applying twice before an upload merges; applying nothing adds nothing.
    tex.SetPixel(0, 0, Color::White());
    tex.Apply();
    tex.SetPixel(1, 0, Color::White());
    tex.Apply();
    tex.Apply();
    EXPECT_EQ(tex.PendingUploadRect(), (RectInt{0, 0, 2, 1}));
    // Four calls but a count of three: the last Apply found no changes and is not counted.
    EXPECT_EQ(tex.ApplyCount(), 3u);
}

TEST(Texture2D, BlocksOutsideTheTextureOrOfTheWrongSizeAreRefused) {
    Texture2D tex(4, 4);
    struct Case {
        int x, y, w, h;
    };
    // Two cases start below zero, two run past the edge (3 + 2 = 5 on a side of 4), and one has a
    // negative width.
    for (Case c : {Case{-1, 0, 1, 1}, Case{0, -1, 1, 1}, Case{3, 0, 2, 1}, Case{0, 3, 1, 2}, Case{0, 0, -1, 1}}) {
        EXPECT_THROW(tex.GetPixels(c.x, c.y, c.w, c.h), engine::ArgumentException) << c.x << "," << c.y;
        EXPECT_THROW(tex.SetPixels(c.x, c.y, c.w, c.h, std::vector<Color>(4)), engine::ArgumentException);
    }
    EXPECT_THROW(tex.SetPixels(0, 0, 2, 2, std::vector<Color>(3)), engine::ArgumentException);
    // A refused write must leave no trace, or a later Apply would queue pixels that never changed.
    EXPECT_TRUE(tex.ChangedRect().IsEmpty());
    EXPECT_THROW(Texture2D(0, 4), engine::ArgumentOutOfRangeException);
}

TEST(Texture2D, PngRoundTripKeepsOrientationAndBadBytesAreRefused) {
    Texture2D tex(3, 2, Color::Clear());
    tex.SetPixel(0, 0, Color::Red());          // bottom-left
    tex.SetPixel(2, 1, Color(0, 0, 1, 0.5f));  // top-right, half transparent
    auto png = tex.EncodeToPNG();
    // Stops the test before png[1] is read from a result that is too short. A PNG signature is 8
    // bytes long, with the letters PNG from the second byte on.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    auto back = Texture2D::FromImage(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 3);
    EXPECT_EQ(back->Height(), 2);
    // Compared as 8-bit colours, because the half alpha need not survive as exactly 0.5f once
    // stored in a byte.
    EXPECT_EQ(back->GetPixels32(), tex.GetPixels32());

    std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
    EXPECT_FALSE(tex.LoadImage(junk));
    EXPECT_EQ(tex.Width(), 3);  // unchanged
    EXPECT_EQ(Texture2D::FromFile("/nonexistent/definitely.png"), nullptr);
}

TEST(Texture2D, BlitScalesAndReadPixelsCopiesBack) {
    Texture2D src(2, 2);
    std::vector<Color> four = {Color::Red(), Color::Green(), Color::Blue(), Color::White()};
    src.SetPixels(four);
    // Point filtering turns each source texel into a solid 2 x 2 block. With bilinear filtering,
    // pixel (1, 1) would sample at 1.5 / 4 = 0.375, between the texel centres 0.25 and 0.75, and
    // come out mixed.
    src.SetFilter(engine::FilterMode::Point);
    auto rt = engine::RenderTexture::Create(4, 4);
    engine::Graphics::Blit(src, *rt);
    Texture2D dst(4, 4);
    dst.ReadPixels(*rt, {0, 0, 4, 4}, 0, 0);
    EXPECT_EQ(dst.GetPixel(0, 0), Color::Red());
    EXPECT_EQ(dst.GetPixel(1, 1), Color::Red());
    EXPECT_EQ(dst.GetPixel(3, 0), Color::Green());
    EXPECT_EQ(dst.GetPixel(0, 3), Color::Blue());
    EXPECT_EQ(dst.GetPixel(3, 3), Color::White());
    EXPECT_THROW(dst.ReadPixels(*rt, {0, 0, 5, 4}, 0, 0), engine::ArgumentException);
    // Bilinear sampling halfway between two texels mixes them.
    Color mid = src.GetPixelBilinear(0.5f, 0.25f);
    // u = 0.5 lies midway between the two columns, while v = 0.25 is the centre of the bottom row,
    // so red and green mix equally and the upper row adds nothing.
    EXPECT_NEAR(mid.R, 0.5f, 1e-3f);
    EXPECT_NEAR(mid.G, 0.5f, 1e-3f);
}

}  // namespace
