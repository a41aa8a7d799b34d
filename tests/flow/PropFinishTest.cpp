// The level's finish, drawn by the real renderer through SDL's offscreen driver: every kind of
// prop shows its texture (planks, staves, wood grain, cloth) instead of one flat colour; the
// picture is written as props_<level>.png for people to look at.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "EndToEndFixture.h"
#include "GameWindow.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "support/GlRequirement.h"

namespace e2e {
namespace {

// The spread of brightness over a patch around screen pixel `p` (y down).
float Spread(const engine::Texture2D& frame, glm::vec3 p, int radius) {
    float sum = 0.f, sum2 = 0.f;
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = int(p.x) + dx, y = frame.Height() - 1 - (int(p.y) + dy);
            if (x < 0 || y < 0 || x >= frame.Width() || y >= frame.Height()) continue;
            const engine::Color c = frame.GetPixel(x, y);
            const float v = (c.R + c.G + c.B) / 3.f;
            sum += v;
            sum2 += v * v;
            ++n;
        }
    if (n == 0) return 0.f;
    const float mean = sum / float(n);
    return std::sqrt(std::max(0.f, sum2 / float(n) - mean * mean));
}

TEST_F(EndToEndTest, EveryKindOfPropInALevelShowsItsFinish) {
    std::string whyNot;
    auto window = OpenGameWindow(whyNot);
    BEX_REQUIRE_GL(window, whyNot);
    engine::GlRenderer renderer(window->IsGles());

    GameApp app(data, AllOpen(Live()), T0(), "GameLevel");
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
    const auto buttons = app.LevelButtons();
    int picked = -1;
    for (int i = 0; i < int(buttons.size()); ++i)
        if (app.Game()->_levels[std::size_t(i)].Name() == "Scrapyard") picked = i;
    ASSERT_GE(picked, 0) << "the shipped levels hold the scrapyard (barrels, crates, a fence, a stack)";
    app.Tap(*buttons[std::size_t(picked)]);
    ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
    app.Frames(30);
    renderer.RenderFrame(app.Engine(), window->DrawableSize());
    auto frame = renderer.ReadPixels(window->DrawableSize());
    auto png = frame->EncodeToPNG();
    std::ofstream("props_scrapyard.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    engine::Camera* camera = engine::Camera::Main(app.Engine());
    ASSERT_NE(camera, nullptr);
    int seen = 0;
    for (auto* item : app.Game()->CurrentLevel()->GetGameObject().GetComponentsInChildren<bexmoor::Item>()) {
        const glm::vec3 p = camera->WorldToScreenPoint(item->GetTransform().Position() + glm::vec3(0.f, 0.5f, 0.f));
        if (p.z <= 0.f || p.x < 10 || p.y < 300 || p.x > 530 || p.y > 950) continue;  // off screen or under the HUD
        ++seen;
        EXPECT_GT(Spread(*frame, p, 4), 0.03f)
            << item->GetGameObject().Name() << " at " << p.x << ", " << p.y << " looks flat";
    }
    EXPECT_GE(seen, 3);
}

}  // namespace
}  // namespace e2e
