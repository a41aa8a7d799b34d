// Ground painting: clip rectangles, brush stamps, gap filling along the way, one apply per frame,
// and the wiring of a level copy's painters to the scene's paint source.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "LevelPropsFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/gfx/MeshRenderer.h"
#include "level/PaintController.h"
#include "level/PaintUtils.h"
#include "level/Painter.h"

namespace levelprops {
namespace {

using bexmoor::PaintUtils;
using engine::Color;
using engine::RectInt;
using engine::Texture2D;

TEST(PaintClip, BrushRectanglesAreCutToTheTextureTheWayTheGroundAlwaysWas) {
    const Texture2D ground(4096, 4096);
    struct Case {
        RectInt In, Out;
    };
    const Case cases[] = {
        {{-22, -22, 64, 64}, {0, 0, 42, 42}},          // brush at texel (10, 10)
        {{4058, 68, 64, 64}, {4058, 68, 37, 64}},      // at (4090, 100): the last column stays out
        {{68, 4058, 64, 64}, {68, 4058, 64, 38}},      // at (100, 4090): the last row is painted
        {{100, 100, 64, 64}, {100, 100, 64, 64}},      // inside: unchanged
        {{4032, 4032, 64, 64}, {4032, 4032, 63, 64}},  // flush with both far edges
    };
    for (const Case& c : cases) EXPECT_EQ(PaintUtils::ClipBounds(c.In, ground), c.Out) << c.In.X << "," << c.In.Y;
}

// A brush whose only covering texel is (cx, cy), at alpha `alpha`.
std::shared_ptr<Texture2D> DotBrush(int size, int cx, int cy, float alpha = 1.f) {
    auto brush = Texture2D::Create(size, size, Color::Clear());
    brush->SetPixel(cx, cy, Color(1.f, 1.f, 1.f, alpha));
    return brush;
}

// The texels of `ground` that are no longer white.
std::set<std::pair<int, int>> Painted(const Texture2D& ground) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < ground.Height(); ++y)
        for (int x = 0; x < ground.Width(); ++x)
            if (ground.GetPixel(x, y) != Color::White()) out.insert({x, y});
    return out;
}

TEST(PaintStamp, AClippedStampReadsTheBrushFromItsFarCornerAndBlendsByAlpha) {
    Texture2D ground(256, 256, Color::White());
    // Clipped at (10, 10) the block comes from brush texel (22, 22): only that texel covers.
    auto brush = DotBrush(64, 22, 22);
    const Color red(1.f, 0.f, 0.f, 1.f);
    EXPECT_EQ(PaintUtils::PaintBrushTexture(ground, 10, 10, 64, *brush, red), (RectInt{0, 0, 42, 42}));
    EXPECT_EQ(Painted(ground), (std::set<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(ground.GetPixel(0, 0), red);
    EXPECT_EQ(ground.ChangedRect(), (RectInt{0, 0, 42, 42}));

    // Half coverage goes half way; no coverage leaves the texel as it was.
    Texture2D grey(64, 64, Color::FromBytes(200, 100, 0, 255));
    auto half = Texture2D::Create(8, 8, Color::Clear());
    half->SetPixel(4, 4, Color(0.f, 0.f, 0.f, 128.f / 255.f));
    PaintUtils::PaintBrushTexture(grey, 20, 20, 8, *half, Color::FromBytes(0, 200, 255, 255));
    EXPECT_EQ(grey.GetPixels32(20, 20, 1, 1)[0], (engine::Color32{100, 150, 128, 255}));
    EXPECT_EQ(grey.GetPixels32(19, 20, 1, 1)[0], (engine::Color32{200, 100, 0, 255}));

    // Wholly outside the texture: nothing; a brush smaller than the stamp: refused.
    EXPECT_TRUE(PaintUtils::PaintBrushTexture(ground, 400, 10, 64, *brush, red).IsEmpty());
    EXPECT_THROW(PaintUtils::PaintBrushTexture(ground, 10, 10, 128, *brush, red), engine::ArgumentException);
}

// Every coverage from 0 to 255, at several starting and paint values, lands on the nearest byte of
// from + (paint - from) * coverage / 255 - the blend rounds, never truncates or overflows.
TEST(PaintStamp, EveryCoverageRoundsToTheNearestByte) {
    auto brush = Texture2D::Create(16, 16, Color::Clear());
    std::vector<engine::Color32> coverage(256);
    for (int a = 0; a < 256; ++a) coverage[std::size_t(a)] = {255, 255, 255, std::uint8_t(a)};
    brush->SetPixels32(coverage);
    const std::uint8_t values[] = {0, 1, 127, 128, 200, 254, 255};
    for (std::uint8_t from : values)
        for (std::uint8_t to : values) {
            Texture2D ground(64, 64, Color::FromBytes(from, from, from, from));
            PaintUtils::PaintBrushTexture(ground, 32, 32, 16, *brush, Color::FromBytes(to, to, to, to));
            const auto block = ground.GetPixels32(24, 24, 16, 16);
            for (int a = 0; a < 256; ++a) {
                const double exact = from + (double(to) - double(from)) * a / 255.0;
                const int got = block[std::size_t(a)].R;
                ASSERT_LE(std::abs(got - exact), 0.5) << "from " << int(from) << " to " << int(to) << " at " << a;
                ASSERT_EQ(block[std::size_t(a)].A, got);
            }
        }
}

class PainterTest : public LevelPropsTest {
protected:
    static constexpr float FloorSize = 10.f;
    static constexpr int Texels = 512;

    PainterTest() {
        PlaceFloor(FloorSize, Texels);
        Source = std::make_shared<bexmoor::PaintSource>();
        Source->GroundTex = Ground;
        Source->BrushTex = DotBrush(64, 32, 32);  // each stamp paints exactly its centre texel
        Source->BrushColor = Color::Black();
        auto* object = Engine().CreateGameObject("painter");
        Painter = object->AddComponent<bexmoor::Painter>();
        Painter->SetPaintSource(Source);
    }
    // The world point above the centre of texel (x, y), at `height`.
    static glm::vec3 AtTexel(int x, int y, float height = 0.02f) {
        const float unit = FloorSize / float(Texels);
        return {-FloorSize * 0.5f + (float(x) + 0.5f) * unit, height, -FloorSize * 0.5f + (float(y) + 0.5f) * unit};
    }
    void PutPainter(glm::vec3 at) { Painter->GetTransform().SetPosition(at); }

    std::shared_ptr<bexmoor::PaintSource> Source;
    bexmoor::Painter* Painter = nullptr;
};

TEST_F(PainterTest, TwoFramesAHundredTexelsApartStampTheNewPointAndFillTheGapEveryHalfBrush) {
    PutPainter(AtTexel(100, 200));
    World.Step();
    EXPECT_EQ(Painted(*Ground), (std::set<std::pair<int, int>>{{100, 200}}));
    EXPECT_TRUE(Painter->IsPrevGroundDetected());

    const auto appliesBefore = Ground->ApplyCount();
    Ground->TakePendingUpload();  // as the renderer does at the end of a frame
    PutPainter(AtTexel(200, 200));
    World.Step();
    EXPECT_EQ(Painted(*Ground),
              (std::set<std::pair<int, int>>{{100, 200}, {132, 200}, {164, 200}, {196, 200}, {200, 200}}));
    EXPECT_EQ(Ground->ApplyCount(), appliesBefore + 1) << "one apply per frame, however many stamps";
    // What the renderer uploads is the bounding box of this frame's stamp blocks only.
    EXPECT_EQ(Ground->PendingUploadRect(), (RectInt{100 - 32, 200 - 32, 200 + 32 - (100 - 32), 64}));
    EXPECT_EQ(Painter->PrevGroundCoords(), glm::ivec2(200, 200));

    // Standing still: one stamp on the same texel, no gap to fill.
    World.Step();
    EXPECT_EQ(Painted(*Ground).size(), 5u);
}

TEST_F(PainterTest, DiagonalGapsAreFilledAlongTheLineWithTruncatedTexels) {
    PutPainter(AtTexel(300, 300));
    World.Step();
    PutPainter(AtTexel(240, 220));  // 100 texels away: (-0.6, -0.8) per texel
    World.Step();
    EXPECT_EQ(Painted(*Ground),
              (std::set<std::pair<int, int>>{{300, 300}, {280, 274}, {261, 248}, {242, 223}, {240, 220}}));
}

TEST_F(PainterTest, APainterTooHighOrOffTheFloorEndsItsStroke) {
    PutPainter(AtTexel(100, 100, 0.15f));  // more than 0.1 above the ground
    World.Step();
    EXPECT_TRUE(Painted(*Ground).empty());
    EXPECT_FALSE(Painter->IsPrevGroundDetected());

    PutPainter(AtTexel(100, 100, 0.05f));
    World.Step();
    PutPainter(glm::vec3(FloorSize, 0.f, 0.f));  // off the floor
    World.Step();
    EXPECT_FALSE(Painter->IsPrevGroundDetected());
    PutPainter(AtTexel(300, 100));
    World.Step();
    // A new, unconnected stroke: no stamps between the two points.
    EXPECT_EQ(Painted(*Ground), (std::set<std::pair<int, int>>{{100, 100}, {300, 100}}));
}

TEST_F(PainterTest, APainterWithoutSourcePaintsNothingAndASourceMustBeComplete) {
    Painter->SetPaintSource(nullptr);
    PutPainter(AtTexel(100, 100));
    World.Step();
    EXPECT_TRUE(Painted(*Ground).empty());

    auto oblong = std::make_shared<bexmoor::PaintSource>(*Source);
    oblong->BrushTex = Texture2D::Create(64, 32);
    EXPECT_THROW(Painter->SetPaintSource(oblong), engine::ArgumentException);
    auto noGround = std::make_shared<bexmoor::PaintSource>(*Source);
    noGround->GroundTex = nullptr;
    EXPECT_THROW(Painter->SetPaintSource(noGround), engine::ArgumentException);
}

TEST_F(LevelPropsTest, WiringALevelCopyGivesBothTankPaintersTheSourceAndTheFloorItsTexture) {
    auto* floor = Place(bexmoor::LevelPrefabs::Floor(20.f, 20.f), glm::vec3(0.f));
    auto* tank = Place(bexmoor::LevelPrefabs::Tank(), {0.f, 0.f, -5.f});
    auto source = std::make_shared<bexmoor::PaintSource>();
    source->GroundTex = Texture2D::Create(256, 256, Color::White());
    source->BrushTex = Texture2D::Create(8, 8, Color::White());
    source->BrushColor = Color(0.3f, 0.25f, 0.2f, 1.f);

    EXPECT_EQ(bexmoor::PaintController::WirePainters(*Root, source), 2);
    EXPECT_EQ(floor->GetComponent<engine::MeshRenderer>()->SharedMaterial->MainTexture, source->GroundTex);
    auto* controller = tank->GetComponent<bexmoor::PaintController>();
    ASSERT_NE(controller->PainterLeft(), nullptr);
    EXPECT_EQ(controller->PainterLeft()->Source(), source);
    EXPECT_EQ(controller->PainterRight()->Source(), source);

    // A drive north paints two parallel strokes, a track's width apart either side of x = 0.
    DriveTo(*tank, {0.f, 0.f, 5.f});
    const auto painted = Painted(*source->GroundTex);
    const int left = int(std::floor((10.f - 0.82f) / 20.f * 256.f)),
              right = int(std::floor((10.f + 0.82f) / 20.f * 256.f));
    for (int y : {80, 128, 176}) {
        EXPECT_TRUE(painted.count({left, y})) << y;
        EXPECT_TRUE(painted.count({right, y})) << y;
        EXPECT_FALSE(painted.count({128, y})) << y;
    }
}

}  // namespace
}  // namespace levelprops
