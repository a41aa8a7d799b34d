#pragma once
// Checks of configuration documents before they are believed: the shape each record reads
// (types the JSON reader accepts) and the values the game can play with (a positive tank speed,
// a slow-motion scale in (0, 1], chest coins with MinCoins < MaxCoins, unique skin and gift ids,
// gift skins that exist, enough level records). The live-ops editor refuses an edit that fails
// them, and the configuration download can refuse an answer that fails them.
//
//   auto problems = bexmoor::ValidateConfigData("Bexmoor", R"({"TankSpeed":-1})");
//   // problems == {"Bexmoor: TankSpeed must be a finite number above 0 (got -1)"}
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bexmoor {

struct ConfigValidationOptions {
    // The level templates the game ships; the "Levels" record needs one entry per template
    // (0: not checked).
    int LevelTemplates = 0;
};

// Problems of one configuration's JSON text, each a sentence naming the ident and the field;
// empty when it is fine. An ident the game does not read only has to be valid JSON.
std::vector<std::string> ValidateConfigData(std::string_view ident, std::string_view jsonData,
                                            const ConfigValidationOptions& options = {});

// Problems of a whole set of configurations (ident -> JSON text): each one's own problems, the
// five configurations the game needs all present, and references between them (a gift box's
// SkinId names a skin of "skins").
std::vector<std::string> ValidateConfigSet(const std::map<std::string, std::string, std::less<>>& dataByIdent,
                                           const ConfigValidationOptions& options = {});

// Problems of a configuration answer text ({"data": {key: {"ident", "projectIdent", "data"}}}),
// as ValidateConfigSet sees the entries it carries.
std::vector<std::string> ValidateConfigAnswer(std::string_view rawJson, const ConfigValidationOptions& options = {});

}  // namespace bexmoor
