/*
 * Keeps four on/off switches and announces their changes. Each setter writes its field and goes
 * through Changed, which saves first, so subscribers run after Save has returned.
 */
#include "progress/GameSettingsModel.h"

#include "progress/internal/ModelFields.h"

namespace bexmoor {

template class PersistentModel<GameSettingsModel>;

template <>
const JsonFields<GameSettingsModel>& JsonRecord<GameSettingsModel>::Fields() {
    static const auto fields = JsonFields<GameSettingsModel>()
                                   .Add("SoundEnabled", &GameSettingsModel::SoundEnabled)
                                   .Add("MusicEnabled", &GameSettingsModel::MusicEnabled)
                                   .Add("VibroEnabled", &GameSettingsModel::VibroEnabled)
                                   .Add("ShakeEnabled", &GameSettingsModel::ShakeEnabled);
    return fields;
}

// The member initialisers leave sound, music and vibration off; this method is what turns them on.
void GameSettingsModel::InitByDefaultValues() {
    SoundEnabled = true;
    MusicEnabled = true;
    VibroEnabled = true;
    ShakeEnabled = true;
}

// Like the other three setters, saves and raises the event even when newState equals the current
// value.
void GameSettingsModel::ChangeSound(bool newState) {
    SoundEnabled = newState;
    Changed();
}

void GameSettingsModel::ChangeMusic(bool newState) {
    MusicEnabled = newState;
    Changed();
}

void GameSettingsModel::ChangeVibro(bool newState) {
    VibroEnabled = newState;
    Changed();
}

void GameSettingsModel::ChangeShake(bool newState) {
    ShakeEnabled = newState;
    Changed();
}

void GameSettingsModel::Changed() {
    Save();
    if (SettingsUpdatedEvent.HasSubscribers()) SettingsUpdatedEvent.Raise();
}

}  // namespace bexmoor
