// Track marks: laid when a tread pad dips onto the ground, never by the tank's own tracks, and
// gone after their life time and fade; texture snapshots and PNG files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "LevelPropsFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Layers.h"
#include "engine/gfx/Decal.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/PlatformServices.h"
#include "level/GameLayers.h"
#include "level/Item.h"
#include "level/MoveController.h"
#include "level/PaintUtils.h"
#include "level/Tank.h"
#include "level/TraceRemover.h"
#include "level/internal/TextureSaverUtils.h"
#include "level/internal/TraceCreator.h"
#include "support/TempDir.h"

namespace levelprops {
namespace {

using bexmoor::LevelPrefabs;

// Follows track marks from a single mark's ageing, through a pad that lays one on touching the
// ground, to a whole tank whose marks are counted. A trace creator places copies of its template
// under a holder transform, so the tests count marks by looking below that holder. Contacts are
// only noticed while the world steps, which is why every move of the pad is followed by a few
// steps. The last test stands apart and checks texture pixels directly, including a round trip
// through a PNG file.
TEST_F(LevelPropsTest, ATrackMarkStaysItsLifeTimeFadesAndIsDestroyed) {
    auto* mark = Place(LevelPrefabs::TrackMark(1.f, 0.5f), glm::vec3(0.f));
    auto* decal = mark->GetComponent<engine::Decal>();
    // The raw pointers dangle once the mark destroys itself; this reference turns false instead,
    // so it is what the final check reads.
    engine::Ref<engine::GameObject> ref(mark);
    // Just short of the 1 s life; the 0.5 s fade then ends at 1.5 s.
    World.StepSeconds(0.95);
    EXPECT_FLOAT_EQ(decal->Fade, 1.f);
    World.StepSeconds(0.3);  // 1.25 s: half way through the fade (default ease, so not linear)
    EXPECT_GT(decal->Fade, 0.05f);
    EXPECT_LT(decal->Fade, 0.95f);
    World.StepSeconds(0.3);  // 1.55 s
    EXPECT_FALSE(ref);

    // Slow motion stretches a mark's life: it runs on game time.
    Engine().GetTime().SetTimeScale(0.5f);
    // At half speed the 1 s life takes 2 s of stepping and the fade another 1 s. So 1.9 s is 0.95
    // s of game time, still unfaded, and 3.1 s is 1.55 s, past the end.
    auto* slow = Place(LevelPrefabs::TrackMark(1.f, 0.5f), glm::vec3(0.f));
    engine::Ref<engine::GameObject> slowRef(slow);
    World.StepSeconds(1.9);
    EXPECT_FLOAT_EQ(slow->GetComponent<engine::Decal>()->Fade, 1.f);
    World.StepSeconds(1.2);
    EXPECT_FALSE(slowRef);
}

// Gives each test a floor, a pad held clear above it and an empty holder. Tests move the body and
// read the number of marks; the pad follows as its child.
class TraceCreatorTest : public LevelPropsTest {
protected:
    TraceCreatorTest() {
        PlaceFloor(20.f, 64);
        // A pad on a kinematic body, like the tank's: a small trigger with a trace creator.
        Body = Engine().CreateGameObject("body");
        Body->GetTransform().SetPosition({0.f, 1.f, 0.f});
        // The 10 degree pitch is there to be dropped: a mark should take over only the 30 degree
        // yaw.
        Body->GetTransform().SetEulerAngles({10.f, 30.f, 0.f});
        // Kinematic, so the body stays at the height a test gives it and does not fall onto the
        // floor.
        Body->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
        auto* pad = Body->CreateChild("pad");
        pad->AddComponent<engine::SphereCollider>()->SetIsTrigger(true);
        Creator = pad->AddComponent<bexmoor::TraceCreator>();
        Creator->SetTraceTemplate(LevelPrefabs::TrackMark());
        // Nothing else is put under the holder, so its child count is the number of marks.
        Holder = Root->CreateChild("Holder");
        Creator->SetTraceHolder(&Holder->GetTransform());
    }
    int Marks() const { return Holder->GetTransform().ChildCount(); }

    engine::GameObject* Body = nullptr;
    engine::GameObject* Holder = nullptr;
    bexmoor::TraceCreator* Creator = nullptr;
};

TEST_F(TraceCreatorTest, EachDipOntoTheGroundLaysOneMarkTurnedToTheHeadingOnly) {
    World.Step(3);
    EXPECT_EQ(Marks(), 0);
    Body->GetTransform().SetPosition({2.f, 0.3f, 1.f});
    World.Step(3);
    ASSERT_EQ(Marks(), 1);
    auto& mark = Holder->GetTransform().GetChild(0)->GetGameObject();
    EXPECT_EQ(mark.Name(), "TrackMark");
    // The mark appears at the pad's own position, height included, and is not moved down to the
    // floor.
    EXPECT_NEAR(glm::distance(mark.GetTransform().Position(), glm::vec3(2.f, 0.3f, 1.f)), 0.f, 1e-4f);
    EXPECT_NEAR(mark.GetTransform().Yaw(), 30.f, 1e-3f);
    // With the pad's pitch kept, the forward vector's y would be about 0.17 in size.
    EXPECT_NEAR(mark.GetTransform().Forward().y, 0.f, 1e-5f);

    // Lifted clear first, so that the next dip is a new contact; the mark is laid on touching, not
    // for each step spent on the ground.
    Body->GetTransform().SetPosition({2.f, 1.f, 1.f});
    World.Step(3);
    Body->GetTransform().SetPosition({3.f, 0.3f, 1.f});
    World.Step(3);
    EXPECT_EQ(Marks(), 2);
}

TEST_F(TraceCreatorTest, TheTanksOwnTracksAndOtherObjectsLayNothing) {
    auto* other = Engine().CreateGameObject("track");
    other->GetTransform().SetPosition({5.f, 1.f, 5.f});
    other->SetTag(bexmoor::Item::TrackTag);
    other->SetLayer(bexmoor::GameLayers::Ground);  // even on the ground's layer, a track is not ground
    other->AddComponent<engine::BoxCollider>()->SetIsTrigger(true);
    auto* crate = Engine().CreateGameObject("crate");
    crate->GetTransform().SetPosition({-5.f, 1.f, 5.f});
    crate->AddComponent<engine::BoxCollider>();
    // The pad stays at height 1, where it does not reach the floor, so a mark could only come from
    // the track or the crate.
    for (glm::vec3 at : {glm::vec3(5.f, 1.f, 5.f), glm::vec3(-5.f, 1.f, 5.f)}) {
        Body->GetTransform().SetPosition(at);
        World.Step(3);
    }
    EXPECT_EQ(Marks(), 0);
}

TEST_F(LevelPropsTest, ADrivingTankLaysMarksAtTheRateOfItsTracks) {
    PlaceFloor(30.f, 64);
    auto* tank = Place(LevelPrefabs::Tank(), {0.f, 0.f, -10.f});
    // All creators share the root as holder, so one search below it finds the marks of both
    // tracks.
    for (auto* creator : tank->GetComponentsInChildren<bexmoor::TraceCreator>())
        creator->SetTraceHolder(&Root->GetTransform());
    World.Step(5);
    // Pads already on the ground when the tank is placed may lay marks at once; these are the
    // baseline to subtract.
    const int standing = int(Root->GetComponentsInChildren<bexmoor::TraceRemover>().size());
    World.Step(30);
    EXPECT_EQ(int(Root->GetComponentsInChildren<bexmoor::TraceRemover>().size()), standing)
        << "a tank at rest lays nothing";

    tank->GetComponent<bexmoor::Tank>()->SetSpeed(4.f);
    DriveTo(*tank, {0.f, 0.f, 6.f}, 8.f);  // 2 s at 8 units a second, the tread at 8 cycles a second
    // Only marks still alive are counted, so the template's default life has to outlast the 2 s
    // drive.
    const int laid = int(Root->GetComponentsInChildren<bexmoor::TraceRemover>().size()) - standing;
    // 2 s at 8 cycles a second is 16 marks for each of two tracks, 32 in all; one more or less per
    // track is allowed for where the cycle starts and stops.
    EXPECT_GE(laid, 2 * 15);
    EXPECT_LE(laid, 2 * 17);
}

TEST(PaintTextures, ClearResizeSnapshotAndSaveTextures) {
    bextest::TestWorld world;
    bextest::TempDir data;
    engine::PlatformOptions options;
    options.DataDir = data.Path();
    // Keeps environment settings out of it, so files go to the temporary folder.
    options.ReadEnvironment = false;
    engine::PlatformServices::Install(world.Engine(), options);

    auto tex = engine::Texture2D::Create(4, 4, engine::Color::White());
    tex->SetPixel(0, 0, engine::Color::Red());
    bexmoor::PaintUtils::ClearTexture(*tex);
    EXPECT_EQ(tex->GetPixel(0, 0), engine::Color::Black());
    // The whole texture must be due for upload, not just the one texel set before.
    EXPECT_EQ(tex->PendingUploadRect(), (engine::RectInt{0, 0, 4, 4}));

    tex->SetPixel(3, 3, engine::Color::Red());
    // Resizing also switches the source texture itself to point filtering, a side effect callers
    // have to expect.
    auto big = bexmoor::PaintUtils::ResizeToTexture(*tex, 8);
    EXPECT_EQ(tex->Filter(), engine::FilterMode::Point);
    ASSERT_EQ(big->Width(), 8);
    EXPECT_EQ(big->GetPixel(7, 7), engine::Color::Red());
    // Doubling the size makes each texel a 2 by 2 block: 6 and 7 both come from source texel 3,
    // while 5 comes from texel 2.
    EXPECT_EQ(big->GetPixel(6, 6), engine::Color::Red());  // point sampling: whole texels
    EXPECT_EQ(big->GetPixel(5, 5), engine::Color::Black());

    engine::RenderTexture rt(4, 2);
    rt.Clear(engine::Color::Blue());
    // The 4 by 2 picture is copied unscaled into the larger texture, so x 3 is still blue and x 4
    // lies outside it. A size of 3 cannot hold the width of 4 and throws.
    auto snap = bexmoor::TextureSaverUtils::GetRenderTextureSnapshotToTexture2D(rt, 8);
    EXPECT_EQ(snap->Width(), 8);
    EXPECT_EQ(snap->Wrap(), engine::TextureWrapMode::Clamp);
    EXPECT_EQ(snap->GetPixel(3, 1), engine::Color::Blue());
    EXPECT_NE(snap->GetPixel(4, 1), engine::Color::Blue());
    EXPECT_THROW(bexmoor::TextureSaverUtils::GetRenderTextureSnapshotToTexture2D(rt, 3), engine::ArgumentException);

    const auto path = bexmoor::TextureSaverUtils::SaveTexture(world.Engine(), rt, 8, "Ground");
    EXPECT_EQ(path, std::filesystem::path(data.Path().string() + "/SavedScreenGround.png"));
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto back = engine::Texture2D::FromImage(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPixel(3, 1), engine::Color::Blue());
    // The slashes in the name lead to a folder that does not exist, so the file cannot be opened
    // and the failure must surface as an exception.
    EXPECT_THROW(bexmoor::TextureSaverUtils::SaveTexture(world.Engine(), *tex, "/missing/dir"), engine::IOException);
}

}  // namespace
}  // namespace levelprops
