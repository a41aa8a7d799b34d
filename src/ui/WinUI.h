#pragma once
// WinUI: the result dialog after a level. Show lights a leading run of stars for the share of
// items broken and resolves its task with the button pressed; the dialog then closes itself.
// Destroying the dialog while its task is pending rejects the task (TaskRejectedException), so an
// awaiting session loop goes on.
//
// With an outcome it also shows what the level paid ("+40 coins  +1 key"), offers the next level
// when there is one, and offers the reward multiplier once: its button hides after one press.
//
// Star rule: star i of n (from 0) is lit when the share reaches (i + 1) / n, so a full clear
// lights every star, 0 lights none, and a share that is not a number lights none. The headline
// and the message below the stars say what the stars say: no star is no success.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "framework/tasks/LumoTask.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace bexmoor {

// Continue: back to the level list.
enum class DialogResult : int { RestartLevel = 0, Continue = 1, NextLevel = 2 };

class WinUI : public engine::Component {
public:
    // What a level paid and what comes next.
    struct Outcome {
        int Coins = 0;              // coins the level paid
        int Keys = 0;               // keys its new stars paid
        bool HasNextLevel = false;  // the Next level button shows
        int Multiplier = 0;         // with `Multiply`: the factor on the multiplier's button
        // Null: no multiplier offer. Called on the (only) press of the multiplier's button.
        std::function<void()> Multiply;
    };

    // Opens the dialog for a share of `percentage` (0 to 1) of the items broken.
    lumo::TaskPtr<DialogResult> Show(float percentage);
    lumo::TaskPtr<DialogResult> Show(float percentage, Outcome outcome);
    // "+40 coins  +1 key" ("" when the level paid nothing).
    static std::string EarnedText(int coins, int keys);
    // Whether star i of n is lit for `percentage`: star i needs (i + 1) / n of the items, so the
    // last one needs every item.
    static bool IsStarLit(int index, int count, float percentage);
    // The headline and the message for `lit` of `count` stars.
    static std::string Headline(int lit, int count);
    static std::string Message(int lit, int count);

    void OnRestartClick();
    void OnContinueClick();
    void OnNextLevelClick();
    void OnMultiplyClick();
    void OnDestroy() override;

    // Scene-assigned.
    engine::Ref<engine::Button> _tryAgain;
    engine::Ref<engine::Button> _continue;
    std::vector<engine::Ref<engine::Image>> _starImages;
    // Optional: the headline and the message, set by Show.
    engine::Ref<engine::Text> _title;
    engine::Ref<engine::Text> _message;
    // Optional: the next level, what the level paid, and the multiplier's offer and its label.
    engine::Ref<engine::Button> _nextLevel;
    engine::Ref<engine::Text> _earned;
    engine::Ref<engine::Button> _multiply;
    engine::Ref<engine::Text> _multiplyLabel;

private:
    void Close();
    void RemoveListeners();

    lumo::OwnedTaskPtr<DialogResult> _task;
    engine::SubscriptionId _tryAgainListener = 0;
    engine::SubscriptionId _continueListener = 0;
    engine::SubscriptionId _nextLevelListener = 0;
    engine::SubscriptionId _multiplyListener = 0;
    std::function<void()> _onMultiply;
};

}  // namespace bexmoor
