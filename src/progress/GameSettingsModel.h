#pragma once
// GameSettingsModel (key "GameSettingsModel"): sound, music, vibration and screen-shake switches.
// A stored document without a switch (an older one) keeps that switch on.
#include "engine/core/Event.h"
#include "progress/BaseModel.h"

namespace bexmoor {

class GameSettingsModel : public PersistentModel<GameSettingsModel> {
public:
    static constexpr const char* PrefsKey = "GameSettingsModel";

    bool SoundEnabled = false;
    bool MusicEnabled = false;
    bool VibroEnabled = false;
    // The camera shakes on heavy breaks (off for players who prefer less motion).
    bool ShakeEnabled = true;

    // Raised after a change has been saved.
    engine::Event<> SettingsUpdatedEvent;

    explicit GameSettingsModel(engine::PreferenceStore& store) : PersistentModel(store) {}

    // Each sets its switch, saves, then raises SettingsUpdatedEvent.
    void ChangeSound(bool newState);
    void ChangeMusic(bool newState);
    void ChangeVibro(bool newState);
    void ChangeShake(bool newState);

protected:
    std::string GetPrefsKey() const override { return PrefsKey; }
    void InitByDefaultValues() override;

private:
    void Changed();
};

template <>
const JsonFields<GameSettingsModel>& JsonRecord<GameSettingsModel>::Fields();

extern template class PersistentModel<GameSettingsModel>;

}  // namespace bexmoor
