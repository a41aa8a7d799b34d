/*
 * Runs one chest's button from closed through pressed to opened. Show hooks the button and resets
 * the look; a press locks the button and passes this chest to the handler given to Show. The press
 * itself reveals nothing: the contents appear only when OpenWithSkin or OpenWithCoins is called,
 * and both swap the icon, play particles and set the text.
 */
#include "ui/internal/ChestInChestsUI.h"

#include "framework/utils/StringUtils.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/internal/UiParticleBurst.h"

namespace bexmoor {

void ChestInChestsUI::Show(OpenHandler openChestHandler) {
    BaseUI::Show();
    _openChestHandler = std::move(openChestHandler);
    if (auto* b = button.Get())
        b->OnClick.AddListener(WhileAlive(this, [](ChestInChestsUI& chest) { chest.OnPressed(); }));
    SetContentText("");
    if (auto* i = icon.Get()) i->Sprite = closedSprite;
    // ShowOpened turns the disabled tint white, so a chest shown again needs the default tint back
    // to look disabled.
    if (auto* b = button.Get()) b->Colors.Disabled = engine::ColorBlock{}.Disabled;
    isOpened = false;
}

void ChestInChestsUI::Hide() {
    // Each Show adds a listener, so without this a chest shown twice would answer one press twice.
    if (auto* b = button.Get()) b->OnClick.RemoveAllListeners();
    BaseUI::Hide();
}

void ChestInChestsUI::SetAwailable(bool available) {
    if (auto* b = button.Get()) b->SetInteractable(available);
}

void ChestInChestsUI::SetContentText(std::string content) {
    if (auto* back = textBackground.Get()) back->SetActive(!content.empty());
    if (auto* t = text.Get()) t->SetText(std::move(content));
}

void ChestInChestsUI::OnPressed() {
    isOpened = true;
    // Locked before the handler runs, so a handler that calls SetAwailable has the last word.
    SetAwailable(false);
    if (_openChestHandler) _openChestHandler(*this);
}

void ChestInChestsUI::ShowOpened() {
    // An opened chest stays in full colour although its button is off for good.
    if (auto* b = button.Get()) b->Colors.Disabled = engine::Color::White();
}

void ChestInChestsUI::OpenWithSkin() {
    isOpened = true;
    ShowOpened();
    if (auto* p = toolParticles.Get()) p->Play();
    SetContentText("Skin!!!");
    if (auto* i = icon.Get()) i->Sprite = skinSprite;
}

void ChestInChestsUI::OpenWithCoins(int coins) {
    ShowOpened();
    if (auto* p = coinsParticles.Get()) p->Play();
    // Grouped like every other coin amount of the game (1 500, not 1500).
    SetContentText(lumo::StringUtils::CurrencyFormat(std::to_string(coins)));
    if (auto* i = icon.Get()) i->Sprite = coinsSprite;
}

}  // namespace bexmoor
