#pragma once
// LevelFeedback: what a level copy sounds and feels like. Attached to the copy's root once the
// level is initialised, it listens to every item's break: the item's sound (BreakFeel), a buzz, a
// puff of dust where it stood, a short camera shake on heavy breaks, and coins that fly from the
// break to the coin counter, each landing with the coin sound and a light buzz. While the copy
// lives the tank's engine hums, its pitch following the tank's speed; slow motion starts with a
// whoosh. Everything it starts ends with the copy.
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
    static constexpr int CoinsFlownPerBreak = 3;
    static constexpr float ShakeSeconds = 0.25f;
    static constexpr float ShakeStrength = 0.18f;  // world units at the start of a shake
    static constexpr float PuffSeconds = 1.5f;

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

    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnBreak(Item& item);
    void FlyCoins(glm::vec3 world);

    engine::Ref<LevelLogic> _level;
    engine::Ref<CoinsCounterUI> _counter;
    engine::Ref<Tank> _tank;
    engine::Prefab _dust;
    engine::VoiceHandle _hum;
    bool _wasSlowMo = false;
    float _shakeLeft = 0.f;
    glm::vec3 _shakeApplied{0.f};
    glm::vec3 _cameraLeftAt{0.f};
    engine::Random _random{0x5A4Eu};
    std::shared_ptr<int> _flightCounter;  // shared with the coins' arrival callbacks
};

}  // namespace bexmoor
