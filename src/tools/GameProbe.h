#pragma once
// GameProbe: what a test driving the game from outside (a browser test, a tool) needs to see, as
// one JSON document: the scene, where the session stands, where to press, the coin balance and the
// level in play. It reads the scene and changes nothing in it (it brings the UI's layout up to date,
// so that the points are where the next frame's presses land).
//
//   bexmoor::GameProbe probe(engine);
//   nlohmann::json state = probe.Snapshot();   // e.g. state["play"] is the Play button's centre
//
// The document:
//   "frame"     engine frames so far
//   "scene"     the active scene's name
//   "state"     "loading" (no session yet), "lobby" (Play takes input), "levels" (the level list
//               shows), "level" (a level is in play), "result" (its result dialog shows), "busy"
//               (a session scene between those: an indicator, a transition)
//   "screen"    {"width", "height"}: the drawable pixels every point is in (origin top-left)
//   "safeArea"  [x, y, width, height]: the part of the screen the UI keeps to
//   "coins"     the player's coin balance
//   "play"      [x, y] centre of the lobby's Play button while it takes input, else null
//   "levels"    [[x, y], ...] centres of the level list's buttons while it shows
//   "lobbyRefresh"  in the lobby: how its refresh of the configuration went ("running", "succeeded",
//               "failed"), else null
//   "buttons"   {name: [x, y]}: the centre of every button that takes a press now (interactable,
//               shown, and the topmost UI at its centre, so nothing a dialog covers), by its
//               object's name (a repeated name is followed by "#2", "#3", ...)
//   "continue"  [x, y] centre of the result dialog's Continue button while it shows, else null
//   "level"     null, or {"index", "title", "mode" ("route"/"joystick"), "items", "broken", "done",
//               "route"}: "route" is a stroke through the level's unbroken items in screen points
//               (the autoplay bot's plan from where the tank stands, through the camera as it is
//               now; the same seed gives the same plan for the same scene)
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace bexmoor {

class GameProbe {
public:
    // `seed` varies the planned routes as the bot's seed does.
    explicit GameProbe(engine::Engine& engine, std::uint64_t seed = 1);

    // The document above, as things stand now.
    nlohmann::json Snapshot();

private:
    engine::Engine& _engine;
    std::uint64_t _seed;
};

}  // namespace bexmoor
