/*
 * Plays interface sounds through the engine's audio system, looked up on each call, so an engine
 * without one simply stays silent.
 */
#include "ui/internal/UiSounds.h"

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace bexmoor {

void PlayUiSound(engine::Engine& engine, std::string_view name, float volume) {
    if (auto* audio = engine::AudioSystem::Find(engine)) audio->PlaySound(name, volume, 0.04f);
}

void ClickSound::OnPointerClick(engine::PointerEventData&) {
    auto* button = GetComponent<engine::Button>();
    // Only a button that is present and not interactable mutes the click.
    if (button && !button->IsInteractable()) return;
    PlayUiSound(GetEngine(), ClickSoundName, 0.5f);
}

}  // namespace bexmoor
