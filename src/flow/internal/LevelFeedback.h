#pragma once
// LevelFeedback: what a level copy sounds and feels like. Attached to the copy's root once the
// level is initialised, it listens to every item's break: the item's sound (BreakFeel), a buzz, a
// puff of dust and a burst of chips in the item's colour where it stood, a short camera shake
// scaled to what broke (unless the player switched screen shake off), a number popping from the
// item with the coins it paid, and coins that fly from the break to the coin counter, each landing
// with the coin sound and a light buzz. Breaks in quick succession make a combo (LevelLogic): from
// the second on, a rising combo chime, a heavy buzz, a harder shake and "COMBO x N" over the play
// field. While the copy lives the tank's engine hums, its pitch following the tank's speed; slow
// motion starts with a whoosh. Everything it starts ends with the copy.
//
//   bexmoor::LevelFeedback::Attach(*level, coinsCounterUI);
//   bexmoor::LevelFeedback::PlayStars(engine, 3);  // the result dialog's chimes
#include <memory>

#include <glm/glm.hpp>

#include "engine/audio/Mixer.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"

namespace engine {
class Engine;
class GameObject;
class RectTransform;
class Transform;
}  // namespace engine

namespace bexmoor {

class CoinsCounterUI;
class Item;
class LevelLogic;
class Tank;

class LevelFeedback : public engine::Component {
public:
    static constexpr const char* HumSound = "engine_hum";
    static constexpr const char* CoinSound = "coin";
    static constexpr const char* SlowMoSound = "slowmo_whoosh";
    static constexpr const char* ComboSound = "combo";
    static constexpr int CoinsFlownPerBreak = 3;
    static constexpr float ShakeSeconds = 0.3f;
    // World units at the start of the hardest single break's shake (BreakFeel::Shake 1); each
    // combo step adds ComboShakeStep of it, up to four steps.
    static constexpr float ShakeStrength = 0.5f;
    static constexpr float ComboShakeStep = 0.2f;
    static constexpr float PuffSeconds = 1.5f;
    static constexpr float ComboShownSeconds = 1.2f;

    // Adds the feedback to `level`'s copy; `counter` (may be null: no coins fly) is where the
    // coins go.
    static LevelFeedback* Attach(LevelLogic& level, CoinsCounterUI* counter);
    // The chimes of a result of `stars` stars (1 to 3; 0 plays nothing) and a buzz.
    static void PlayStars(engine::Engine& engine, int stars);

    // The hum's pitch for a tread speed (0 standing: a low idle; rising with speed).
    static float HumPitch(float treadSpeed);
    engine::VoiceHandle Hum() const { return _hum; }
    int CoinsInFlight() const;
    bool IsShaking() const { return _shakeLeft > 0.f; }
    // The strength of the running shake at its start (world units; 0 when none runs).
    float ShakePower() const { return IsShaking() ? _shakePower : 0.f; }
    // The combo shown over the play field (0: none).
    int ComboShown() const { return _comboShownLeft > 0.f ? _comboShown : 0; }
    // Combo chimes played so far.
    int CombosPlayed() const { return _combosPlayed; }

    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnBreak(Item& item);
    void Shake(float power);
    void ShowCombo(int streak);
    // The root overlay canvas the coin counter sits on (null: no counter, or none shown).
    engine::RectTransform* OverlayRoot() const;
    void FlyCoins(glm::vec3 world, engine::RectTransform& overlay);

    engine::Ref<LevelLogic> _level;
    engine::Ref<CoinsCounterUI> _counter;
    engine::Ref<Tank> _tank;
    engine::Prefab _dust;
    engine::Prefab _debris;
    engine::Ref<engine::GameObject> _comboLabel;
    int _comboShown = 0;
    float _comboShownLeft = 0.f;
    int _combosPlayed = 0;
    float _shakePower = 0.f;
    engine::VoiceHandle _hum;
    bool _wasSlowMo = false;
    float _shakeLeft = 0.f;
    glm::vec3 _shakeApplied{0.f};
    glm::vec3 _cameraLeftAt{0.f};
    engine::Random _random{0x5A4Eu};
    std::shared_ptr<int> _flightCounter;  // shared with the coins' arrival callbacks
};

}  // namespace bexmoor
