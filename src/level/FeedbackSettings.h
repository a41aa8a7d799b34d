#pragma once
// FeedbackSettings: ties the player's switches (GameSettingsModel) to the engine's audio and
// haptics for one scene: sound off silences effects at once, music off fades the music out,
// vibration off stops the buzzing; each change applies the moment it is saved. It also starts the
// game's music. Engines without audio or haptics installed are left alone.
//
//   object->AddComponent<bexmoor::FeedbackSettings>()->Bind(*players->GameSettingsModel);
#include "engine/core/Component.h"

namespace bexmoor {

class GameSettingsModel;

class FeedbackSettings : public engine::Component {
public:
    static constexpr const char* MusicName = "music_loop";

    // Applies `settings` now and after every change (call once). The component listens through a
    // weak handle, so either it or the model may go first (both belong to the same scene).
    void Bind(GameSettingsModel& settings);

private:
    void Apply(const GameSettingsModel& settings);

    bool _bound = false;
};

}  // namespace bexmoor
