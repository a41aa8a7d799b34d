#pragma once
// MainMenuLogic: the lobby. It refreshes the remote configuration on its first frame and on the
// refresh button, blocking input behind a shaking busy indicator until the download ends: the
// indicator then settles, turns green (or red on a failure) over 1 s, and a second later input is
// free again - 2.3 s after the answer either way. A refresh ends within the configuration
// service's time-out whatever the server does, and a failed refresh is absorbed: play goes on
// with the records in memory. The play button loads the game-level scene at once; leaving the
// lobby cancels a refresh still running. The back key asks before leaving the game.
//
// The lobby is the player's hub: it shows the coin balance, the keys and the periodic gift (with
// its countdown), and opens the skins shop, the settings and - while the player holds the keys
// it takes - the chests. Coins and keys come only from play, the chests and the gift here; the
// feature-demonstration scene's button (free coins and keys) is built in development builds only.
#include "engine/core/CancellationToken.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "flow/BaseSceneLogic.h"
#include "flow/MetaScreens.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine

namespace bexmoor {

class LeaveQuestionUI;

class MainMenuLogic : public BaseSceneLogic {
public:
    // The seconds of each step after the answer: rotate back, colour, wait.
    static constexpr float RotateBackSeconds = 0.3f;
    static constexpr float ColourSeconds = 1.f;
    static constexpr int UnblockDelayMs = 1000;

    void Awake() override;
    void Start() override;
    // The back key (as every scene), and the chests button shown while the player holds the keys
    // the chests screen takes.
    void Update() override;
    void OnDestroy() override;
    // The back key with no screen open: the leave question (not while a refresh blocks input).
    void OnBack() override;

    // Starts a refresh with the busy indicator (bound to the refresh button).
    void RefreshConfigs();
    // Loads "GameLevel" (bound to the play button); it does not wait for a running refresh.
    void PlayLastLevel();
    // The hub's screens (bound to their buttons). The chests open only with the keys they take,
    // and make no offer of further keys.
    void OpenSkinsShop();
    void OpenChests();
    void OpenSettings();

    // Whether the input blocker is up.
    bool IsInputBlocked() const;
    // How many refreshes have ended (either way) and the last one's outcome.
    int RefreshesEnded() const { return _refreshesEnded; }
    bool LastRefreshSucceeded() const { return _lastRefreshSucceeded; }

    // Scene-assigned.
    engine::Ref<engine::Button> _playButton;
    engine::Ref<engine::Button> _refreshConfigsButton;
    engine::Ref<engine::GameObject> _inputBloker;
    engine::Ref<engine::Image> _strobber;
    // Scene-assigned (optional): the hub's buttons and screens.
    engine::Ref<engine::Button> _skinsButton;
    engine::Ref<engine::Button> _chestsButton;
    engine::Ref<engine::Button> _settingsButton;
    MetaScreens _screens;
    // Scene-assigned (optional; development builds): opens the feature-demonstration scene.
    engine::Ref<engine::Button> _featuresButton;
    // Scene-assigned (optional): asked on the back key.
    engine::Ref<LeaveQuestionUI> _leaveQuestion;

private:
    static void Settle(engine::Ref<MainMenuLogic> self, bool succeeded);
    void ShowChestsButtonWhenOpenable();

    engine::Tween _shake;
    engine::CancellationTokenSource _refreshCancellation;
    int _refreshesEnded = 0;
    bool _lastRefreshSucceeded = false;
};

}  // namespace bexmoor
