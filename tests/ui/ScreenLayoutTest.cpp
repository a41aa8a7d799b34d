// Every screen and dialog at every shape the game meets - portrait phones from 16:9 to 21:9 with
// and without a notch, a 4:3 tablet, a landscape desktop window and a squat one - checked for
// what a player would stumble on: two controls over each other, a control or a picture outside
// the safe area, a number or title that does not show whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "ScreenCatalogue.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "ui/internal/ScreenFitting.h"
#include "ui/internal/UiParticleBurst.h"

namespace {

using screenstest::ScreenCase;
using screenstest::ScreenShape;

// One screen at one shape. Name() becomes the suffix of the test's name, and gtest wants those
// suffixes unique and made of letters, digits and underscores, so new shape and screen names must
// keep to that.
struct LayoutParam {
    ScreenShape Shape;
    ScreenCase Screen;
    std::string Name() const { return Screen.Name + "_" + Shape.Name; }
};

std::vector<ScreenShape> Shapes() {
    std::vector<ScreenShape> out;
    // Only the first entry spells out its type; the braced ones after it take theirs from it, so
    // the first entry must keep the explicit std::pair and glm::ivec2.
    for (auto [name, size] :
         {std::pair{"phone16x9", glm::ivec2(1080, 1920)}, {"phone21x9", {1080, 2520}}, {"tablet4x3", {1536, 2048}}}) {
        out.push_back({name, size, false});
        out.push_back({std::string(name) + "_notch", size, true});
    }
    out.push_back({"desktop1280x720", {1280, 720}, false});
    out.push_back({"window800x1280_notch", {800, 1280}, true});
    return out;
}

// Walks up the parents and puts each name in front, so a failure message reads from the root down,
// as in "Canvas/Panel/Button".
std::string Path(const engine::GameObject& o) {
    std::string path = o.Name();
    for (auto* p = o.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

// An object counts as being under itself, since the walk starts at `o`; a null `o` gives false.
bool Under(const engine::GameObject* o, const engine::GameObject& ancestor) {
    for (; o; o = o->Parent())
        if (o == &ancestor) return true;
    return false;
}

bool Inside(const engine::Rect& r, const engine::Rect& area) {
    // One pixel of slack for rounding in the layout: with the area starting at 0, a left edge at
    // -0.8 still passes and one at -1.5 fails.
    const float eps = 1.f;
    return r.XMin() >= area.XMin() - eps && r.YMin() >= area.YMin() - eps && r.XMax() <= area.XMax() + eps &&
           r.YMax() <= area.YMax() + eps;
}

float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
    float w = std::min(a.XMax(), b.XMax()) - std::max(a.XMin(), b.XMin());
    float h = std::min(a.YMax(), b.YMax()) - std::max(a.YMin(), b.YMin());
    // Both sides are tested before multiplying, because two rectangles apart in both directions
    // give two negative numbers whose product would look like an overlap. Sides of 10 and 50 give
    // 500; rectangles that merely touch give 0.
    return w > 0.f && h > 0.f ? w * h : 0.f;
}

// True when the object or a parent of it carries a ScreenCover. Such objects are left out of the
// checks below, so they may reach beyond the safe area.
bool Covers(const engine::GameObject& o) {
    for (auto* p = &o; p; p = p->Parent())
        if (p->GetComponent<bexmoor::ScreenCover>()) return true;
    return false;
}

// gtest names a case by its name, not by its bytes.
void PrintTo(const LayoutParam& p, std::ostream* os) { *os << p.Name(); }

class ScreenLayout : public screenstest::ScreensTest, public ::testing::WithParamInterface<LayoutParam> {};

TEST_P(ScreenLayout, ControlsApartInsideTheSafeAreaAndEveryLabelWhole) {
    const LayoutParam& p = GetParam();
    screenstest::BuildScreen(*this, p.Shape, p.Screen);
    engine::UiSystem& ui = engine::UiSystem::Of(Engine());
    // The rectangles and raycasts below read the laid-out positions, so the layout must be brought
    // up to date first.
    ui.UpdateLayout();
    const engine::Rect safe = engine::Screen::Of(Engine()).SafeArea();

    // The controls a finger can reach: the pointer meets them (or a child of theirs) first.
    struct Control {
        engine::Button* Button;
        engine::Rect At;
    };
    std::vector<Control> reachable;
    for (auto* button : Engine().FindObjectsOfType<engine::Button>()) {
        engine::GameObject& go = button->GetGameObject();
        if (!go.ActiveInHierarchy() || Covers(go)) continue;
        auto* rt = dynamic_cast<engine::RectTransform*>(&go.GetTransform());
        ASSERT_NE(rt, nullptr);
        engine::Rect at = rt->WorldRect();
        auto hit = ui.Raycaster().Raycast(at.Center());
        // A button whose centre meets something else, such as a dialog drawn over it, is not
        // reachable and may be overlapped. A hit on the button's own label still counts, as the
        // label is under it.
        if (!hit || !Under(hit->Object, go)) continue;
        reachable.push_back({button, at});
        EXPECT_TRUE(Inside(at, safe)) << Path(go) << " lies outside the safe area";
    }
    // Without this the checks on controls would pass with nothing checked, for example if every
    // raycast missed.
    EXPECT_FALSE(reachable.empty()) << "every screen has a control";

    // Each pair is compared once; less than one square pixel in common is taken as rounding.
    for (std::size_t i = 0; i < reachable.size(); ++i)
        for (std::size_t j = i + 1; j < reachable.size(); ++j)
            EXPECT_LT(OverlapArea(reachable[i].At, reachable[j].At), 1.f)
                << Path(reachable[i].Button->GetGameObject()) << " overlaps "
                << Path(reachable[j].Button->GetGameObject());

    for (const auto& v : ui.VisibleGraphics()) {
        engine::Graphic* g = v.Target.Get();
        // Graphics that are gone or fully transparent, by their own colour or their group's alpha,
        // show nothing to a player and are skipped.
        if (!g || v.Groups.Alpha <= 0.f || g->Color.A <= 0.f) continue;
        engine::GameObject& go = g->GetGameObject();
        if (Covers(go) || dynamic_cast<bexmoor::UiParticleBurst*>(g)) continue;
        const engine::Rect at = g->GetRectTransform().WorldRect();
        EXPECT_TRUE(Inside(at, safe)) << Path(go) << " shows outside the safe area";
        auto* text = dynamic_cast<engine::Text*>(g);
        if (!text || !text->BestFit || text->GetText().empty()) continue;
        // Ratio of the height on screen to the box's own height: a box 60 units high that covers
        // 90 pixels gives 1.5, so a font size of 40 is measured at 60. The lower bound keeps a box
        // of no height from dividing by zero.
        const float pixelScale = at.Height / std::max(g->GetRectTransform().Size().y, 1e-3f);
        auto lines = text->LayoutLines(at, text->FontSize * pixelScale);
        // The text may break only where it has a newline: "A\nB" must come out as two lines. One
        // more means it wrapped, one fewer that it was cut.
        ASSERT_EQ(lines.size(), std::size_t(std::count(text->GetText().begin(), text->GetText().end(), '\n') + 1))
            << Path(go) << " '" << text->GetText() << "' wraps or is cut";
        for (const auto& line : lines)
            EXPECT_LE(line.Width, at.Width + 1.f) << Path(go) << " '" << text->GetText() << "' is wider than its box";
    }
}

std::vector<LayoutParam> Params() {
    std::vector<LayoutParam> out;
    for (const auto& screen : screenstest::AllScreens())
        for (const auto& shape : Shapes()) out.push_back({shape, screen});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<LayoutParam>& info) { return info.param.Name(); });

}  // namespace
