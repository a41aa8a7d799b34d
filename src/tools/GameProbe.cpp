/*
 * Turns the running scene into one JSON document in a single pass. The UI layout is refreshed
 * first, because button centres and cover tests both read laid-out rectangles. The pass then goes
 * from the general to the particular: screen and buttons, then the lobby or the session, then the
 * level in play, returning early where a stage does not exist. Nothing is remembered between calls
 * except the engine reference and the seed.
 */
#include "tools/GameProbe.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "flow/GameLogic.h"
#include "flow/MainMenuLogic.h"
#include "level/LevelLogic.h"
#include "progress/CoinsModel.h"
#include "progress/PlayerModelService.h"
#include "tools/AutoplayBot.h"
#include "ui/ChooseLevelUI.h"
#include "ui/WinUI.h"

namespace bexmoor {

namespace {

nlohmann::json Point(glm::vec2 p) { return nlohmann::json::array({p.x, p.y}); }

// The middle of the component's rectangle: X 100 with Width 80 gives 140.
nlohmann::json Centre(const engine::Component& c) {
    engine::Rect r = engine::RectTransform::Of(c, "GameProbe").WorldRect();
    return Point({r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f});
}

bool Showing(const engine::Component& c) { return c.GetGameObject().ActiveInHierarchy(); }

// A press at the button's centre reaches it: the topmost UI there is the button's object or one of
// its children (a dialog or a blocker drawn over it takes the press instead).
bool Pressable(engine::UiSystem* ui, const engine::Button& button) {
    // The cheap tests come first, so hidden or disabled buttons never cost a raycast.
    if (!button.IsInteractable() || !Showing(button)) return false;
    // Without a UI system there is nothing to test for cover, so a shown, interactable button
    // counts as pressable.
    if (!ui) return true;
    engine::Rect r = engine::RectTransform::Of(button, "GameProbe").WorldRect();
    auto hit = ui->Raycaster().Raycast({r.X + r.Width * 0.5f, r.Y + r.Height * 0.5f});
    // The hit may be a label or image inside the button, so the walk climbs from it through its
    // parents. When nothing is hit the loop does not run and the answer is false.
    for (const engine::GameObject* o = hit ? hit->Object : nullptr; o; o = o->Parent())
        if (o == &button.GetGameObject()) return true;
    return false;
}

}  // namespace

GameProbe::GameProbe(engine::Engine& engine, std::uint64_t seed) : _engine(engine), _seed(seed) {}

nlohmann::json GameProbe::Snapshot() {
    // Rectangles as the next frame will lay them out (a screen shown this frame is laid out at once).
    if (auto* ui = _engine.GetSystem<engine::UiSystem>()) ui->UpdateLayout();
    const engine::Screen& screen = engine::Screen::Of(_engine);
    // These defaults stand wherever a later step returns early or finds nothing. The four plain
    // numbers of the safe area become an array, while the name and value pairs become objects.
    nlohmann::json out = {
        {"frame", _engine.GetTime().FrameCount()},
        {"scene", _engine.ActiveScene().Name()},
        {"state", "loading"},
        {"screen", {{"width", screen.Width()}, {"height", screen.Height()}}},
        {"safeArea", {screen.SafeArea().X, screen.SafeArea().Y, screen.SafeArea().Width, screen.SafeArea().Height}},
        {"coins", 0},
        {"play", nullptr},
        {"levels", nlohmann::json::array()},
        {"continue", nullptr},
        {"level", nullptr}};
    // Every button that takes a press now, by its object's name (a repeated name gets "#2", "#3", ...).
    nlohmann::json buttons = nlohmann::json::object();
    for (auto* button : _engine.FindObjectsOfType<engine::Button>()) {
        if (!Pressable(_engine.GetSystem<engine::UiSystem>(), *button)) continue;
        std::string name = button->GetGameObject().Name();
        // With three pressable buttons of one name, the third tries the bare name, then "#2", and
        // settles on "#3". Only pressable buttons are numbered, so a suffix can move to another
        // button when one of them gets covered.
        for (int n = 2; buttons.contains(name); ++n) name = button->GetGameObject().Name() + "#" + std::to_string(n);
        buttons[name] = Centre(*button);
    }
    out["buttons"] = std::move(buttons);
    auto* players = _engine.FindObjectOfType<PlayerModelService>(true);
    if (players && players->CoinsModel) out["coins"] = players->CoinsModel->CoinsCount;

    // The lobby wins over any session: this branch always returns, leaving "level" null.
    if (auto* menu = _engine.FindObjectOfType<MainMenuLogic>()) {
        // The lobby takes input once its first refresh of the configuration has ended (it starts behind
        // the input blocker on the lobby's first frame).
        const bool open =
            menu->RefreshesEnded() > 0 && !menu->IsInputBlocked() && menu->_playButton && Showing(*menu->_playButton);
        out["state"] = open ? "lobby" : "busy";
        // A failed refresh still counts as ended, so "lobby" and "failed" can appear together.
        out["lobbyRefresh"] = menu->RefreshesEnded() == 0    ? "running"
                              : menu->LastRefreshSucceeded() ? "succeeded"
                                                             : "failed";
        if (open) out["play"] = Centre(*menu->_playButton);
        return out;
    }
    auto* game = _engine.FindObjectOfType<GameLogic>();
    if (!game) return out;
    out["state"] = "busy";
    // The result dialog is tested before the level list, so it decides the state if both show.
    // Neither branch returns, so the level's details are still added below.
    if (auto* win = game->_winUI.Get(); win && Showing(*win) && win->_continue) {
        out["state"] = "result";
        out["continue"] = Centre(*win->_continue);
    } else if (auto* choose = game->_chooseLevelUI.Get(); choose && choose->IsShown() && choose->_layoutGroup) {
        out["state"] = "levels";
        // A child without a button is skipped, so positions in "levels" match the children only
        // while each has one.
        for (const auto& child : choose->_layoutGroup->GetGameObject().Children())
            if (auto* button = child->GetComponentInChildren<engine::Button>())
                out["levels"].push_back(Centre(*button));
    }
    LevelLogic* level = game->CurrentLevel();
    if (!level || !level->Task()) return out;
    // Any status but pending counts as done, however the task ended.
    const bool done = level->Task()->Status() != lumo::LumoTaskStatus::Pending;
    // Only an unclaimed "busy" becomes "level", so a dialog or list found above keeps its state. A
    // finished level whose dialog is not up yet stays "busy".
    if (!done && out["state"] == "busy") out["state"] = "level";
    const int index = game->LevelIndex();
    nlohmann::json route = nlohmann::json::array();
    if (!level->UseJoystick()) {
        // A fresh generator for each snapshot keeps the jitter repeatable; a stored one would move
        // on with every call. Seed 1 at index 3 always starts from 4.
        engine::Random random(_seed + std::uint64_t(index));
        for (glm::vec2 p : AutoplayBot::RouteStroke(_engine, *level, random)) route.push_back(Point(p));
    }
    // An index outside the level list gives an empty title instead of a bad access, and a joystick
    // level gets an empty route.
    out["level"] = {
        {"index", index},
        {"title", index >= 0 && std::size_t(index) < game->_levels.size() ? game->_levels[std::size_t(index)].Name()
                                                                          : std::string()},
        {"mode", level->UseJoystick() ? "joystick" : "route"},
        {"items", level->ItemsCount()},
        {"broken", level->ItemsBroken()},
        {"done", done},
        {"route", std::move(route)}};
    return out;
}

}  // namespace bexmoor
