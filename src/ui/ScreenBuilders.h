#pragma once
// The game's screens built by code, laid out for the 1080 x 1920 reference canvas with the game's
// sprite set. Each builder makes the screen's widget tree under `canvas` (normally the safe-area
// rectangle of a game canvas), wires the screen component's fields and returns the component.
// Dialogs come with a dimmed backdrop that takes the pointer and start hidden; call their Show.
// The counters and the gift widget start hidden too, until shown with their services.
//
//   GameCanvas hud = BuildGameCanvas(engine.ActiveScene());
//   CoinsCounterUI* coins = BuildCoinsCounterUI(*hud.SafeArea);
//   WinUI* win = BuildWinUI(*hud.SafeArea);
//   DialogResult r = co_await win->Show(0.75f);
#include <string>

namespace engine {
class Canvas;
class RectTransform;
class Scene;
class Transform;
}  // namespace engine

namespace bexmoor {

class ChooseLevelUI;
class CoinsCounterUI;
class FPSCounter;
class OpenChestsUI;
class OpenPeriodicGiftUI;
class PeriodicGiftUI;
class RewardMultiplyerUI;
class SafeScreenHelper;
class SettingsUI;
class SkinsShopUI;
class ThreeKeysTopUI;
class WinUI;

struct GameCanvas {
    engine::Canvas* Canvas = nullptr;
    SafeScreenHelper* Helper = nullptr;
    // The child kept inside the screen's safe area: the parent for the screens.
    engine::RectTransform* SafeArea = nullptr;
    // The frame counter in the safe area's bottom-left corner.
    FPSCounter* FrameCounter = nullptr;
};

// A screen-overlay canvas (1080 x 1920 reference, the whole of it shown on every screen shape)
// with a SafeScreenHelper, its safe-area rectangle and the frame counter.
GameCanvas BuildGameCanvas(engine::Scene& scene, const std::string& name = "Canvas", int sortingOrder = 0);

// Top counters.
CoinsCounterUI* BuildCoinsCounterUI(engine::Transform& canvas);
ThreeKeysTopUI* BuildThreeKeysTopUI(engine::Transform& canvas);
// The frame counter label, in the bottom-left corner of `parent` (drawn by the immediate-mode
// pass over the rectangle of its object).
FPSCounter* BuildFPSCounter(engine::Transform& parent);

// Dialogs between levels.
ChooseLevelUI* BuildChooseLevelUI(engine::Transform& canvas);
WinUI* BuildWinUI(engine::Transform& canvas);
RewardMultiplyerUI* BuildRewardMultiplyerUI(engine::Transform& canvas);

// Meta-game screens.
SkinsShopUI* BuildSkinsShopUI(engine::Transform& canvas);
OpenChestsUI* BuildOpenChestsUI(engine::Transform& canvas);
// The gift widget and its window (the widget is wired to the window).
struct GiftScreens {
    PeriodicGiftUI* Widget = nullptr;
    OpenPeriodicGiftUI* Window = nullptr;
};
GiftScreens BuildPeriodicGiftScreens(engine::Transform& canvas);
SettingsUI* BuildSettingsUI(engine::Transform& canvas);

}  // namespace bexmoor
