#pragma once
// The one set of rules a configuration set must pass before anyone plays with it: the game's check
// of a downloaded answer, its check of the cached answer at start and the live-ops editor's check
// before saving an edit all ask FindBalanceProblems, so an edit the editor saves is one every game
// takes, and an answer a game refuses is one the editor would not have saved.
//
// The rules, record by record (each number's range and why it is there is in BalanceRules.cpp):
// - the five records "Bexmoor", "Levels", "skins", "chests" and "periodicGift" are all present,
//   each a JSON object whose members have the types the game reads (a member left out reads as 0,
//   false or empty);
// - a member name the game does not read is refused, with the known name it probably meant
//   ("TankSpeeed" is not a known key (did you mean 'TankSpeed'?));
// - every number lies in a range the game can play with (a tank speed above 0 and at most 20 m/s,
//   a slow-motion scale in (0, 1] while slow motion is on, chest coins with MinCoins < MaxCoins,
//   a gift's wait from 1 s to 30 days, ...);
// - ids of skins and of gift boxes are not empty and not used twice, every gift box gives coins or
//   a skin, and the skins of gift boxes exist;
// - the skin every player owns from the start ("default") exists, and at least one other skin can
//   be drawn at random (not excluded, a positive weight), so the roulette and the chests always
//   have something to give;
// - "Levels" holds a record for each level the game ships.
//
//   auto problems = bexmoor::FindBalanceProblems({{"Bexmoor", R"({"TankSpeed":-1})"}, ...}, {16});
//   // includes "Bexmoor: TankSpeed must be a finite number above 0 and at most 20 (got -1): ..."
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bexmoor {

// The JSON text of each configuration, by ident.
using ConfigTexts = std::map<std::string, std::string, std::less<>>;

struct BalanceOptions {
    // The level templates the game ships; the "Levels" record needs one entry per template
    // (0: not checked).
    int LevelTemplates = 0;
};

// The problems of one configuration's JSON text, each a sentence starting with the ident; empty
// when it is fine. An ident the game does not read only has to be JSON (within the reader's bounds).
std::vector<std::string> FindRecordProblems(std::string_view ident, std::string_view jsonText,
                                            const BalanceOptions& options = {});

// The problems of a whole set: each record's own, the five records present and the references
// between records (gift skins that "skins" holds).
std::vector<std::string> FindBalanceProblems(const ConfigTexts& texts, const BalanceOptions& options = {});

// The configuration texts an answer ({"data": {key: {"ident", "projectIdent", "data"}}}) carries,
// as the game reads them: by ident, a later entry replacing an earlier one. Throws
// engine::FormatException when the answer is not of that shape (the message names the part).
ConfigTexts ReadAnswerTexts(std::string_view rawJson);

}  // namespace bexmoor
