#pragma once
// GameSettingsModel (key "GameSettingsModel"): sound, music and vibration switches.
#include "engine/core/Event.h"
#include "progress/BaseModel.h"

namespace bexmoor {

class GameSettingsModel : public PersistentModel<GameSettingsModel> {
public:
    static constexpr const char* PrefsKey = "GameSettingsModel";

    bool SoundEnabled = false;
    bool MusicEnabled = false;
    bool VibroEnabled = false;

    // Raised after a change has been saved.
    engine::Event<> SettingsUpdatedEvent;

    explicit GameSettingsModel(engine::PreferenceStore& store) : PersistentModel(store) {}

    // Each sets its switch, saves, then raises SettingsUpdatedEvent.
    void ChangeSound(bool newState);
    void ChangeMusic(bool newState);
    void ChangeVibro(bool newState);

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
