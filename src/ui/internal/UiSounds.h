#pragma once
// The screens' sounds: a click for every button press (ClickSound, which UiKit puts on each
// button it makes), and PlayUiSound for screen events such as the roulette's ticks, a chest
// opening or the gift's fanfare. Quiet when the engine has no audio or the player's sound is off.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

namespace engine {
class Engine;
}

namespace bexmoor {

inline constexpr const char* ClickSoundName = "ui_click";

// Plays the screen sound `name` (a file of the resources' sounds folder).
void PlayUiSound(engine::Engine& engine, std::string_view name, float volume = 0.7f);

// Clicks when the button on its object is pressed (and is interactable). It listens to the pointer
// itself, so screens that clear their buttons' listeners keep the click.
class ClickSound : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(engine::PointerEventData& eventData) override;
};

}  // namespace bexmoor
