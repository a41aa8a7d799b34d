// The way out of the level list and what the result dialog promises, played through the real
// session loop: the list's close control takes the player back to the lobby and ends the loop
// without an error; "Try again" plays the same level once more; the headline follows the stars.
#include <gtest/gtest.h>

#include "EndToEndFixture.h"
#include "engine/ui/Text.h"
#include "ui/ChooseLevelUI.h"
#include "ui/WinUI.h"

using namespace bexmoor;

namespace e2e {
namespace {

// Counts the console's errors and exceptions while it lives.
struct ErrorWatch {
    ErrorWatch() {
        _id = engine::Console::Global().LogMessageReceived.Subscribe(
            [this](const std::string& message, const std::string&, engine::LogType type) {
                if (type == engine::LogType::Error || type == engine::LogType::Exception) Messages.push_back(message);
            });
    }
    ~ErrorWatch() { engine::Console::Global().LogMessageReceived.Unsubscribe(_id); }
    std::vector<std::string> Messages;

private:
    engine::SubscriptionId _id = 0;
};

void IntoTheLevelList(GameApp& app) {
    ASSERT_TRUE(app.Until(
        [&] { return app.Menu() && !app.Menu()->IsInputBlocked() && app.Menu()->RefreshesEnded() >= 1; }, 600));
    app.Tap(app.Menu()->_playButton);
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120)) << "no level list after Play";
}

TEST_F(EndToEndTest, TheLevelListsCloseControlReturnsToTheLobbyAndEndsTheSessionQuietly) {
    GameApp app(data, Live(), T0());
    IntoTheLevelList(app);
    engine::Ref<GameLogic> game = app.Game();
    lumo::TaskPtr<> session = game->ProcessTask();
    ASSERT_TRUE(game->_chooseLevelUI->_closeButton);
    ErrorWatch errors;
    app.Tap(game->_chooseLevelUI->_closeButton);
    ASSERT_TRUE(app.Until([&] { return app.Menu() != nullptr; }, 10)) << "the lobby after the close control";
    app.Frames(30);
    EXPECT_FALSE(game.IsAlive());
    EXPECT_NE(session->Status(), lumo::LumoTaskStatus::Pending) << "the session loop ended";
    EXPECT_TRUE(errors.Messages.empty()) << errors.Messages.front();
    // And the way in still works.
    IntoTheLevelList(app);
}

TEST_F(EndToEndTest, TryAgainPlaysTheSameLevelAgainAndTheHeadlineFollowsTheStars) {
    GameApp app(data, Live(), T0());
    IntoTheLevelList(app);
    GameLogic* game = app.Game();
    app.Tap(*app.LevelButtons()[0]);
    ASSERT_TRUE(app.Until([&] { return game->CurrentLevel() && game->CurrentLevel()->Task(); }, 120));
    app.Frames(20);
    auto items = app.ItemsInWalkOrder();
    ASSERT_GE(items.size(), 2u);
    ASSERT_TRUE(app.PlayToResult({items[0]}));
    const int count = int(game->_winUI->_starImages.size()), lit = app.LitStars();
    ASSERT_TRUE(game->_winUI->_title);
    EXPECT_EQ(game->_winUI->_title->GetText(), WinUI::Headline(lit, count));
    EXPECT_EQ(game->_winUI->_message->GetText(), WinUI::Message(lit, count));

    app.Tap(game->_winUI->_tryAgain);
    bool listShown = false;
    ASSERT_TRUE(app.Until(
        [&] {
            listShown = listShown || app.ChoiceShown();
            return game->CurrentLevel() && game->CurrentLevel()->Task() && !app.ResultShown();
        },
        120));
    EXPECT_FALSE(listShown) << "try again skips the level list";
    EXPECT_EQ(game->LevelIndex(), 0) << "the same level";
    EXPECT_EQ(game->CurrentLevel()->ItemsBroken(), 0) << "a fresh copy of it";

    app.Frames(20);
    ASSERT_TRUE(app.PlayToResult(app.ItemsInWalkOrder()));
    EXPECT_EQ(app.LitStars(), count);
    EXPECT_EQ(game->_winUI->_title->GetText(), "Perfect!");
    app.Tap(game->_winUI->_continue);
    EXPECT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 60)) << "continue goes to the list";
}

}  // namespace
}  // namespace e2e
