#pragma once
// SettingsUI: the sound, music and vibration toggles bound to the settings model, the licence
// button and the close button. Every showing reads the model again.
#include <functional>

#include "engine/core/Ref.h"
#include "ui/BaseUI.h"
#include "ui/EulaHelper.h"

namespace engine {
class GameObject;
class Button;
class Text;
}  // namespace engine

namespace bexmoor {

class PlayerModelService;

class SettingsUI : public BaseUI {
public:
    // One toggle: a button whose label reads "ON" or "OFF".
    struct SettingButton {
        // Shows `initState`; each press flips it, relabels, then calls `onPressHandler(newState)`.
        void Show(std::function<void(bool)> onPressHandler, bool initState);
        // Removes the press listener.
        void Hide();
        bool State() const { return _state; }

        // Scene-assigned.
        engine::Ref<engine::Button> _button;
        engine::Ref<engine::Text> _buttonText;

    private:
        friend class SettingsUI;
        void Refresh();
        bool _state = false;
        engine::Ref<engine::Object> _owner;  // the screen holding this record
    };

    using BaseUI::Show;
    void Show(PlayerModelService& playerModelService);
    void Hide() override;

    // Scene-assigned.
    SettingButton _sound;
    SettingButton _music;
    SettingButton _vibro;
    engine::Ref<engine::Button> _eulaButton;
    engine::Ref<engine::Button> _closeButton;
    // Optional: shown when the licence page cannot be opened - a note with the page's address
    // (`_eulaAddress`) and a button that closes the note.
    engine::Ref<engine::GameObject> _eulaFallback;
    engine::Ref<engine::Text> _eulaAddress;
    engine::Ref<engine::Button> _eulaFallbackClose;
    // How the licence page is opened (null: the platform's browser opener).
    EulaHelper::UrlOpener UrlOpener;

private:
    void OpenEula();
    void ShowEulaFallback(bool shown);
    engine::Ref<PlayerModelService> _playerModelService;
};

}  // namespace bexmoor
