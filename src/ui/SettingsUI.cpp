/*
 * Runs the settings dialog: four on/off toggles that write to GameSettingsModel, and a button that
 * opens the EULA page. Show reads each toggle's state from the model and gives it a handler for
 * the matching setter; a press flips the toggle's own state, redraws it and then calls that
 * handler. If the page cannot be opened, a note with the address appears over the dialog, and
 * BackButton closes that note first.
 */
#include "ui/SettingsUI.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "progress/GameSettingsModel.h"
#include "progress/PlayerModelService.h"
#include "ui/UiSprites.h"

namespace bexmoor {

// From here on the toggle keeps its own copy of the state and does not read the model again until
// the next Show. With initState true, the first press passes false to the handler.
void SettingsUI::SettingButton::Show(std::function<void(bool)> onPressHandler, bool initState) {
    _state = initState;
    if (auto* b = _button.Get()) {
        // The record lives inside its screen: the listener touches it only while the screen exists.
        b->OnClick.AddListener([this, owner = _owner, onPressHandler] {
            // Must stay ahead of any use of the members: once the owner is gone, this points into
            // freed memory.
            if (!owner.Get()) return;
            _state = !_state;
            Refresh();
            if (onPressHandler) onPressHandler(_state);
        });
    }
    Refresh();
}

void SettingsUI::SettingButton::Hide() {
    if (auto* b = _button.Get()) b->OnClick.RemoveAllListeners();
}

void SettingsUI::SettingButton::Refresh() {
    if (auto* t = _buttonText.Get()) t->SetText(_state ? "ON" : "OFF");
    if (auto* image = _buttonImage.Get())
        image->Sprite = UiSprites::Of(image->GetEngine()).Get(_state ? OnSprite : OffSprite);
}

void SettingsUI::Show(PlayerModelService& playerModelService) {
    BaseUI::Show();
    _playerModelService = &playerModelService;
    GameSettingsModel& model = *playerModelService.GameSettingsModel;
    engine::Ref<PlayerModelService> players(&playerModelService);
    // Builds a toggle's handler from a pointer to a setter of the model. The handler captures a
    // Ref to the service and not the model itself, so a press after the service is destroyed
    // changes nothing.
    auto change = [players](void (GameSettingsModel::*set)(bool)) {
        return [players, set](bool state) {
            if (auto* p = players.Get()) (p->GameSettingsModel.get()->*set)(state);
        };
    };
    // Has to precede the Show calls below: each listener copies _owner when it is created, and
    // with an unset owner it would ignore every press.
    for (SettingButton* toggle : {&_sound, &_music, &_vibro, &_shake})
        toggle->_owner = engine::Ref<engine::Object>(this);
    _sound.Show(change(&GameSettingsModel::ChangeSound), model.SoundEnabled);
    _music.Show(change(&GameSettingsModel::ChangeMusic), model.MusicEnabled);
    _vibro.Show(change(&GameSettingsModel::ChangeVibro), model.VibroEnabled);
    _shake.Show(change(&GameSettingsModel::ChangeShake), model.ShakeEnabled);
    if (auto* b = _closeButton.Get()) b->OnClick.AddListener(WhileAlive(this, [](SettingsUI& ui) { ui.Hide(); }));
    if (auto* b = _eulaButton.Get()) b->OnClick.AddListener(WhileAlive(this, [](SettingsUI& ui) { ui.OpenEula(); }));
    if (auto* b = _eulaFallbackClose.Get())
        b->OnClick.AddListener(WhileAlive(this, [](SettingsUI& ui) { ui.ShowEulaFallback(false); }));
    // Each showing starts without the note, even if it was left open earlier.
    ShowEulaFallback(false);
}

// While the note is visible, back dismisses only the note; the next back then closes the dialog.
engine::Button* SettingsUI::BackButton() const {
    if (auto* note = _eulaFallback.Get(); note && note->ActiveInHierarchy()) return _eulaFallbackClose.Get();
    return _closeButton.Get();
}

void SettingsUI::OpenEula() {
    auto& platform = engine::PlatformServices::Of(GetEngine());
    if (EulaHelper::OpenEula(platform, UrlOpener)) return;
    // No browser took the page: the player can still type the address somewhere else.
    std::string url = EulaHelper::Address(platform);
    if (auto* t = _eulaAddress.Get()) t->SetText(url.empty() ? "(no address configured)" : url);
    ShowEulaFallback(true);
}

void SettingsUI::ShowEulaFallback(bool shown) {
    if (auto* note = _eulaFallback.Get()) note->SetActive(shown);
}

void SettingsUI::Hide() {
    _sound.Hide();
    _music.Hide();
    _vibro.Hide();
    if (auto* b = _eulaButton.Get()) b->OnClick.RemoveAllListeners();
    if (auto* b = _closeButton.Get()) b->OnClick.RemoveAllListeners();
    if (auto* b = _eulaFallbackClose.Get()) b->OnClick.RemoveAllListeners();
    ShowEulaFallback(false);
    BaseUI::Hide();
}

}  // namespace bexmoor
