// Builders of the dialogs between levels and of the settings screen.
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/ChooseLevelUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/ScreenBuilders.h"
#include "ui/SettingsUI.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"
#include "ui/WinUI.h"

namespace bexmoor {

// Builds the level list with an empty grid and a button template; ChooseLevelUI::Show fills the
// grid from that template on every showing.
ChooseLevelUI* BuildChooseLevelUI(engine::Transform& canvas) {
    UiKit kit(UiSprites::Of(canvas.GetEngine()));
    UiDialog d = kit.Dialog(canvas, "ChooseLevelUI", {880, 1320}, "Choose level");
    // Two columns, so ten levels and more fit the panel.
    engine::RectTransform* grid = kit.Rect(*d.Panel, "Levels", {800, 1080}, {0, 60});
    auto* layout = grid->GetGameObject().AddComponent<engine::GridLayoutGroup>();
    // Two cells of 385 and a gap of 30 fill the grid's width of 800 exactly. Six rows of 140 with
    // five gaps of 34 take 1010 of the 1060 left under the top padding; a seventh row would need
    // 1184, and then FitRows shrinks the rows.
    layout->CellSize = {385.f, 140.f};
    layout->Spacing = {30.f, 34.f};
    // FitRows returns without fitting anything under any other constraint mode. On its first run
    // it also stores the cell size, spacing and column count set here as the design it works from.
    layout->ConstraintMode = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    layout->ConstraintCount = 2;
    layout->ChildAlignment = engine::TextAnchor::UpperCenter;
    layout->Padding.Top = 20.f;
    auto* ui = d.Root->GetGameObject().AddComponent<ChooseLevelUI>();
    ui->_layoutGroup = layout;
    ui->_closeButton = kit.CloseButton(*d.Panel).Button;
    // The template's function runs after this builder has returned and its local kit is gone. It
    // therefore captures the sprites by pointer and makes a new kit from them; the sprites must
    // outlive the template.
    UiSprites* sprites = &kit.Sprites();
    ui->_levelButtonTemplate = engine::Prefab("LevelButton", [sprites](engine::GameObject& root) {
        auto* rt = root.AddComponent<engine::RectTransform>();
        rt->SetSizeDelta({385, 140});
        auto* image = root.AddComponent<engine::Image>();
        image->Sprite = sprites->Get("button_blue");
        image->Type = engine::ImageType::Sliced;
        root.AddComponent<engine::Button>();
        // The label is 30 narrower than the cell, the same margin OneTitleSize subtracts. Its text
        // stays empty until Show writes the title, the stars or the locked mark.
        UiKit(*sprites).FittedLabel(*rt, "Label", "", 46, palette::Light, {355, 120});
    });
    // Built switched off; BaseUI::Show activates the object.
    d.Root->GetGameObject().SetActive(false);
    return ui;
}

WinUI* BuildWinUI(engine::Transform& canvas) {
    UiKit kit(UiSprites::Of(canvas.GetEngine()));
    UiDialog d = kit.Dialog(canvas, "WinUI", {900, 1400}, "Level complete!");
    auto* ui = d.Root->GetGameObject().AddComponent<WinUI>();
    for (int i = 0; i < 3; ++i) {
        // The middle star stands higher and larger, as result screens usually show them.
        float size = i == 1 ? 250.f : 200.f;
        // The three stars stand at x -250, 0 and 250; y grows downward, so the middle one at -270
        // is the higher.
        glm::vec2 at{float(i - 1) * 250.f, i == 1 ? -270.f : -220.f};
        engine::Image* dark = kit.Picture(*d.Panel, "Star" + std::to_string(i), "star_dark", {size, size}, at);
        // The lit star is a child of the dark one at the same size, so it covers it when visible.
        // The list is filled from left to right, so an index into it is the star's position.
        ui->_starImages.emplace_back(kit.Picture(dark->GetTransform(), "Lit", "star_lit", {size, size}));
    }
    ui->_title = d.Title;
    ui->_message = kit.FittedLabel(*d.Panel, "Subtitle", "Great driving!", 56, palette::Body, {800, 90}, {0, 0});
    ui->_earned = kit.FittedLabel(*d.Panel, "Earned", "", 60, palette::Title, {800, 90}, {0, 110});
    UiButton multiply =
        kit.MakeButton(*d.Panel, "Multiply", "button_orange", "x3 coins", {460, 120}, {0, 240}, {0.5f, 0.5f}, 52);
    ui->_multiply = multiply.Button;
    ui->_multiplyLabel = multiply.Label;
    // The lower two buttons are 380 wide at x -200 and 200, so they span -390 to 390 with a gap of
    // 20: together exactly as wide as this 780 button above them.
    ui->_nextLevel =
        kit.MakeButton(*d.Panel, "NextLevel", "button_green", "Next level", {780, 160}, {0, -300}, {0.5f, 1.f}, 64)
            .Button;
    ui->_tryAgain =
        kit.MakeButton(*d.Panel, "TryAgain", "button_orange", "Try again", {380, 160}, {-200, -110}, {0.5f, 1.f}, 56)
            .Button;
    ui->_continue =
        kit.MakeButton(*d.Panel, "Continue", "button_blue", "Levels", {380, 160}, {200, -110}, {0.5f, 1.f}, 56).Button;
    d.Root->GetGameObject().SetActive(false);
    return ui;
}

RewardMultiplyerUI* BuildRewardMultiplyerUI(engine::Transform& canvas) {
    UiKit kit(UiSprites::Of(canvas.GetEngine()));
    UiDialog d = kit.Dialog(canvas, "RewardMultiplyerUI", {900, 1100}, "Big reward!");
    auto* ui = d.Root->GetGameObject().AddComponent<RewardMultiplyerUI>();
    kit.Picture(*d.Panel, "Coin", "coin", {260, 260}, {0, -230});
    ui->_multiplyedRewardText =
        kit.FittedLabel(*d.Panel, "MultipliedReward", "+ 0", 110, palette::Title, {820, 140}, {0, -20});
    UiButton multiplied = kit.MakeButton(*d.Panel, "ClaimMultiplied", "button_green", "Claim", {560, 170}, {0, 170});
    // Moves the caption left to make room for the badge, which covers x 95 to 245 of a button
    // reaching from -280 to 280.
    multiplied.Label->GetRectTransform().SetAnchoredPosition({-60, 0});
    engine::Image* badge = kit.Picture(multiplied.Image->GetTransform(), "Badge", "panel_dark", {150, 110}, {170, 0});
    // The badge hangs under the button's image, so it moves and hides with the button.
    ui->_multyplyerText = kit.FittedLabel(badge->GetTransform(), "Multiplier", "x2", 64, palette::Gold, {140, 100});
    ui->_claimWithMultiplyerButton = multiplied.Button;
    UiButton plain =
        kit.MakeButton(*d.Panel, "Claim", "button_blue", "Claim 0", {480, 130}, {0, 360}, {0.5f, 0.5f}, 48);
    ui->_rewardText = plain.Label;
    ui->_claimWithoutMultiplyerButton = plain.Button;
    d.Root->GetGameObject().SetActive(false);
    return ui;
}

SettingsUI* BuildSettingsUI(engine::Transform& canvas) {
    UiKit kit(UiSprites::Of(canvas.GetEngine()));
    UiDialog d = kit.Dialog(canvas, "SettingsUI", {880, 1100}, "Settings");
    auto* ui = d.Root->GetGameObject().AddComponent<SettingsUI>();
    const char* names[] = {"Sound", "Music", "Vibration", "Screen shake"};
    // Paired by index with the names above: a new setting needs an entry at the same place in both
    // arrays and a higher loop count.
    SettingsUI::SettingButton* toggles[] = {&ui->_sound, &ui->_music, &ui->_vibro, &ui->_shake};
    for (int i = 0; i < 4; ++i) {
        // Rows land at y -290, -140, 10 and 160; toggles 130 high at a step of 150 leave 20
        // between them.
        float y = -290.f + float(i) * 150.f;
        kit.FittedLabel(*d.Panel, std::string(names[i]) + "Label", names[i], 64, palette::Title, {420, 120}, {-150, y},
                        engine::TextAnchor::MiddleLeft);
        // The label ends at x 60 and the toggle starts at 110, so the two never overlap. Every
        // toggle starts with the off look, whatever the stored setting is.
        UiButton toggle = kit.MakeButton(*d.Panel, names[i], SettingsUI::OffSprite, "OFF", {260, 130}, {240, y});
        toggles[i]->_button = toggle.Button;
        toggles[i]->_buttonText = toggle.Label;
        toggles[i]->_buttonImage = toggle.Image;
    }
    ui->_eulaButton = kit.MakeButton(*d.Panel, "Eula", "button_orange", "Terms of use", {560, 150}, {0, 360}).Button;
    ui->_closeButton = kit.CloseButton(*d.Panel).Button;
    // The note shown when no browser opens the licence page: the address to type elsewhere.
    UiDialog note = kit.Dialog(*d.Root, "EulaFallback", {860, 760}, "Terms of use");
    engine::Text* why = kit.Label(*note.Panel, "Why", "The page could not be opened. Its address is:", 52,
                                  palette::Body, {760, 200}, {0, -170});
    why->LineSpacing = 1.1f;
    // Left empty here; the field gives the screen access to the label so the address can be
    // written later.
    ui->_eulaAddress = kit.FittedLabel(*note.Panel, "Address", "", 52, palette::Title, {780, 110}, {0, 0});
    ui->_eulaFallbackClose = kit.MakeButton(*note.Panel, "Ok", "button_green", "OK", {360, 150}, {0, 220}).Button;
    // The note sits under the settings root, so it disappears with the settings screen.
    ui->_eulaFallback = &note.Root->GetGameObject();
    // The note needs its own switch turned off: with only the root off, activating the settings
    // would bring up the note as well.
    note.Root->GetGameObject().SetActive(false);
    d.Root->GetGameObject().SetActive(false);
    return ui;
}

}  // namespace bexmoor
