/*
 * Pushes the saved switches into the scene's audio and haptics, once at Bind and again on each
 * settings event, with Apply as the common path. Both systems are looked up anew every time, and
 * one that is not found is skipped.
 */
#include "level/FeedbackSettings.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/haptics/Haptics.h"
#include "progress/GameSettingsModel.h"

namespace bexmoor {

void FeedbackSettings::Bind(GameSettingsModel& settings) {
    // A second Bind would add a second subscription and apply every change twice, so it is refused
    // before anything is touched.
    if (_bound) throw engine::InvalidOperationException("FeedbackSettings::Bind: this component is bound already.");
    _bound = true;
    engine::Ref<FeedbackSettings> self(this);
    GameSettingsModel* model = &settings;
    // The model raises its event from its own calls, so it is alive whenever the handler runs.
    settings.SettingsUpdatedEvent.Subscribe([self, model] {
        if (auto* binder = self.Get()) binder->Apply(*model);
    });
    // The subscription covers later changes only, so the current values are applied by hand, and
    // before PlayMusic, so that the music switch is already set when the track is requested.
    Apply(settings);
    if (auto* audio = engine::AudioSystem::Find(GetEngine())) audio->PlayMusic(MusicName);
}

void FeedbackSettings::Apply(const GameSettingsModel& settings) {
    if (auto* audio = engine::AudioSystem::Find(GetEngine())) {
        audio->SetSoundEnabled(settings.SoundEnabled);
        audio->SetMusicEnabled(settings.MusicEnabled);
    }
    if (auto* haptics = engine::Haptics::Find(GetEngine())) haptics->SetEnabled(settings.VibroEnabled);
}

}  // namespace bexmoor
