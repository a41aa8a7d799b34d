#pragma once
// SettingsUI: the sound, music, vibration and screen-shake toggles bound to the settings model,
// the licence button and the close button. Every showing reads the model again. A toggle that is
// on is green and reads "ON"; off, it is grey and reads "OFF".
#include <functional>

#include "engine/core/Ref.h"
#include "ui/BaseUI.h"
#include "ui/EulaHelper.h"

namespace engine {
class GameObject;
class Button;
class Image;
class Text;
}  // namespace engine

namespace bexmoor {

class PlayerModelService;

class SettingsUI : public BaseUI {
public:
    static constexpr const char* OnSprite = "button_green";
    static constexpr const char* OffSprite = "button_grey";

    // One toggle: a button whose label reads "ON" or "OFF" on a green or a grey face.
    struct SettingButton {
        // Shows `initState`; each press flips it, relabels, then calls `onPressHandler(newState)`.
        void Show(std::function<void(bool)> onPressHandler, bool initState);
        // Removes the press listener.
        void Hide();
        bool State() const { return _state; }

        // Scene-assigned.
        engine::Ref<engine::Button> _button;
        engine::Ref<engine::Text> _buttonText;
        engine::Ref<engine::Image> _buttonImage;  // optional: the face that turns green or grey

    private:
        friend class SettingsUI;
        void Refresh();
        bool _state = false;
        engine::Ref<engine::Object> _owner;  // the screen holding this record
    };

    using BaseUI::Show;
    void Show(PlayerModelService& playerModelService);
    void Hide() override;
    // The licence note's OK while the note shows, else the close button.
    engine::Button* BackButton() const override;

    // Scene-assigned.
    SettingButton _sound;
    SettingButton _music;
    SettingButton _vibro;
    SettingButton _shake;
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
