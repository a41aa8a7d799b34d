/*
 * Checks configuration texts and returns readable problem messages, with an empty list when no
 * check failed. ValidateConfigAnswer unpacks a whole answer into texts by ident, ValidateConfigSet
 * looks for missing idents and checks links between records, and ValidateConfigData reads a single
 * text and hands the record to its Check function. Problems are collected instead of stopping at
 * the first, except that an unreadable text skips its value checks and a malformed answer yields a
 * single message.
 */
#include "progress/ConfigValidation.h"

#include <cmath>
#include <set>

#include "progress/ConfigRecords.h"
#include "progress/StaticConfigs.h"
#include "progress/internal/JsonFields.h"

namespace bexmoor {

namespace {

using Problems = std::vector<std::string>;

// Shortens the six decimals of std::to_string for messages: 1.500000 becomes 1.5. Stripping ends
// at the point, so 10.000000 becomes 10 and not 1. Text without a point, such as nan or inf, is
// left alone, and a positive value below half a millionth prints as 0.
std::string Number(double v) {
    std::string s = std::to_string(v);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    return s;
}

// Callers build `what` whether or not the check holds, so the message expression must be valid for
// good values too.
void Require(Problems& out, bool ok, std::string_view ident, const std::string& what) {
    if (!ok) out.push_back(std::string(ident) + ": " + what);
}

// The comparison already fails for NaN; isfinite is what rejects positive infinity.
void CheckPositive(Problems& out, std::string_view ident, const char* name, float v) {
    Require(out, std::isfinite(v) && v > 0, ident,
            std::string(name) + " must be a finite number above 0 (got " + Number(v) + ")");
}

// Takes a double so that int fields arrive exactly; a float would round whole numbers above 2^24
// in the message.
void CheckNotNegative(Problems& out, std::string_view ident, const std::string& name, double v) {
    Require(out, std::isfinite(v) && v >= 0, ident,
            name + " must be a finite number of 0 or more (got " + Number(v) + ")");
}

void CheckGame(Problems& out, std::string_view ident, const GameConfigs& c) {
    CheckPositive(out, ident, "TankSpeed", c.TankSpeed);
    CheckPositive(out, ident, "TankScrollerMoveSpeed", c.TankScrollerMoveSpeed);
    CheckPositive(out, ident, "TankScrollerRotationSpeed", c.TankScrollerRotationSpeed);
    CheckNotNegative(out, ident, "SlowMoDuration", c.SlowMoDuration);
    CheckNotNegative(out, ident, "SlowMoSwitchDuration", c.SlowMoSwitchDuration);
    CheckNotNegative(out, ident, "ComboBonusCoins", c.ComboBonusCoins);
    // The time scale matters only while slow motion is in use, so a configuration with it off may
    // leave the value at 0. With it on, 0 is refused and 1, normal speed, is still accepted.
    if (c.UseSlowMo)
        Require(out, std::isfinite(c.SlowMoValue) && c.SlowMoValue > 0 && c.SlowMoValue <= 1, ident,
                "SlowMoValue must lie in (0, 1] when UseSlowMo is on (got " + Number(c.SlowMoValue) + ")");
}

void CheckLevels(Problems& out, std::string_view ident, const LevelsConfigs& c, const ConfigValidationOptions& o) {
    Require(out, !c.Levels.empty(), ident, "Levels must hold at least one level record");
    // A template count of 0 or less turns this comparison off. Surplus records pass: with 30
    // templates, 28 records are reported and 35 are not.
    if (o.LevelTemplates > 0)
        Require(out, int(c.Levels.size()) >= o.LevelTemplates, ident,
                "Levels holds " + std::to_string(c.Levels.size()) + " records but the game ships " +
                    std::to_string(o.LevelTemplates) + " levels");
}

void CheckSkins(Problems& out, std::string_view ident, const SkinCollectionConfig& c) {
    Require(out, !c.Skins.empty(), ident, "Skins must hold at least one skin");
    std::set<std::string> ids;
    int drawable = 0;
    for (std::size_t i = 0; i < c.Skins.size(); ++i) {
        const SkinConfig& s = c.Skins[i];
        std::string at = "Skins[" + std::to_string(i) + "]";
        Require(out, !s.Id.empty(), ident, at + ".Id must not be empty");
        // An empty id is never inserted, so two skins without ids are each reported as empty but
        // not as duplicates.
        Require(out, s.Id.empty() || ids.insert(s.Id).second, ident, at + ".Id \"" + s.Id + "\" is used twice");
        CheckNotNegative(out, ident, at + ".Probability", s.Probability);
        CheckNotNegative(out, ident, at + ".CoinsCost", s.CoinsCost);
        // Counts the skins a random draw could return; a weight of 0 excludes a skin just as the
        // flag does.
        if (!s.ExcludeFromRandomSkin && s.Probability > 0) ++drawable;
    }
    // An empty list was already reported above, so it does not earn a second message here.
    Require(out, c.Skins.empty() || drawable > 0, ident,
            "at least one skin must be drawable at random (Probability above 0, not excluded)");
    Require(out, !c.RandomSkinBuyCostProgression.empty(), ident,
            "RandomSkinBuyCostProgression must hold at least one price");
    for (std::size_t i = 0; i < c.RandomSkinBuyCostProgression.size(); ++i)
        CheckNotNegative(out, ident, "RandomSkinBuyCostProgression[" + std::to_string(i) + "]",
                         c.RandomSkinBuyCostProgression[i]);
}

void CheckChests(Problems& out, std::string_view ident, const ChestsConfig& c) {
    CheckNotNegative(out, ident, "MinCoins", c.MinCoins);
    // The range must hold at least one amount: 5 and 5 is refused because the upper end is
    // excluded, while 5 and 6 always pays 5.
    Require(out, c.MaxCoins > c.MinCoins, ident,
            "MaxCoins (excluded) must be above MinCoins (got " + std::to_string(c.MinCoins) + " and " +
                std::to_string(c.MaxCoins) + ")");
    CheckNotNegative(out, ident, "GiveSkinInOpenedChestNumber", c.GiveSkinInOpenedChestNumber);
    CheckNotNegative(out, ident, "CountAdditionalKeysPerAdShow", c.CountAdditionalKeysPerAdShow);
    CheckNotNegative(out, ident, "CountShowAdPerOneChestsWindow", c.CountShowAdPerOneChestsWindow);
}

void CheckGifts(Problems& out, std::string_view ident, const PeriodicGiftConfig& c) {
    Require(out, !c.GiftBoxs.empty(), ident, "GiftBoxs must hold at least one box");
    std::set<std::string> ids;
    for (std::size_t i = 0; i < c.GiftBoxs.size(); ++i) {
        const PeriodicGiftBoxConfig& b = c.GiftBoxs[i];
        std::string at = "GiftBoxs[" + std::to_string(i) + "]";
        Require(out, !b.Id.empty(), ident, at + ".Id must not be empty");
        Require(out, b.Id.empty() || ids.insert(b.Id).second, ident, at + ".Id \"" + b.Id + "\" is used twice");
        // The temporary string behind c_str() lives until the call returns, which is long enough
        // because CheckPositive copies the name into its message.
        CheckPositive(out, ident, (at + ".TimePeriodSeconds").c_str(), b.TimePeriodSeconds);
        // Either reward is enough; a box with a skin may have a coin count of 0 or less.
        Require(out, !b.SkinId.empty() || b.CoinsCount > 0, ident, at + " gives nothing (no SkinId and no coins)");
    }
}

// Turns a reading exception into a message. On false the record may be partly filled, so callers
// must not check its values.
template <typename Record>
bool Read(Problems& out, std::string_view ident, std::string_view jsonData, Record& record) {
    try {
        JsonRecord<Record>::Fields().ReadText(jsonData, record);
        return true;
    } catch (const std::exception& e) {
        out.push_back(std::string(ident) + ": unreadable: " + e.what());
        return false;
    }
}

// The idents whose absence ValidateConfigSet reports; each also has its own branch in
// ValidateConfigData, and a new required record needs both.
const char* const RequiredIdents[] = {
    StaticConfigs::SERVER_MAIN_CONFIG_IDENT, StaticConfigs::SERVER_LEVELS_CONFIG_IDENT,
    StaticConfigs::SERVER_SKINS_CONFIG_IDENT, StaticConfigs::SERVER_CHESTS_CONFIG_IDENT,
    StaticConfigs::SERVER_PERIODIC_GIFT_CONFIG_IDENT};

}  // namespace

// Fields missing from the text are judged by their defaults: an empty object for the chests leaves
// MaxCoins at 0, which is not above MinCoins 0 and is reported.
std::vector<std::string> ValidateConfigData(std::string_view ident, std::string_view jsonData,
                                            const ConfigValidationOptions& options) {
    Problems out;
    if (ident == StaticConfigs::SERVER_MAIN_CONFIG_IDENT) {
        GameConfigs r;
        if (Read(out, ident, jsonData, r)) CheckGame(out, ident, r);
    } else if (ident == StaticConfigs::SERVER_LEVELS_CONFIG_IDENT) {
        LevelsConfigs r;
        if (Read(out, ident, jsonData, r)) CheckLevels(out, ident, r, options);
    } else if (ident == StaticConfigs::SERVER_SKINS_CONFIG_IDENT) {
        SkinCollectionConfig r;
        if (Read(out, ident, jsonData, r)) CheckSkins(out, ident, r);
    } else if (ident == StaticConfigs::SERVER_CHESTS_CONFIG_IDENT) {
        ChestsConfig r;
        if (Read(out, ident, jsonData, r)) CheckChests(out, ident, r);
    } else if (ident == StaticConfigs::SERVER_PERIODIC_GIFT_CONFIG_IDENT) {
        PeriodicGiftConfig r;
        if (Read(out, ident, jsonData, r)) CheckGifts(out, ident, r);
    } else {
        // An ident without a record type only has to parse as JSON; its content is not judged.
        try {
            (void)json::Parse(jsonData);
        } catch (const std::exception& e) {
            out.push_back(std::string(ident) + ": unreadable: " + e.what());
        }
    }
    return out;
}

// The transparent comparator lets the lookups take the ident constants without building a
// std::string.
std::vector<std::string> ValidateConfigSet(const std::map<std::string, std::string, std::less<>>& dataByIdent,
                                           const ConfigValidationOptions& options) {
    Problems out;
    for (const char* ident : RequiredIdents)
        if (dataByIdent.find(ident) == dataByIdent.end())
            out.push_back(std::string(ident) + ": missing (the game needs this configuration)");
    for (const auto& [ident, data] : dataByIdent) {
        auto own = ValidateConfigData(ident, data, options);
        out.insert(out.end(), own.begin(), own.end());
    }
    auto skins = dataByIdent.find(StaticConfigs::SERVER_SKINS_CONFIG_IDENT);
    auto gifts = dataByIdent.find(StaticConfigs::SERVER_PERIODIC_GIFT_CONFIG_IDENT);
    if (skins != dataByIdent.end() && gifts != dataByIdent.end()) {
        SkinCollectionConfig s;
        PeriodicGiftConfig g;
        // Both texts were read in the loop above, which reported any failure, so messages from
        // this second reading are dropped. The link check runs only when both records are
        // readable.
        Problems ignored;
        if (Read(ignored, skins->first, skins->second, s) && Read(ignored, gifts->first, gifts->second, g))
            for (const auto& box : g.GiftBoxs)
                Require(out, box.SkinId.empty() || s.GetByID(box.SkinId), gifts->first,
                        "gift box \"" + box.Id + "\" gives the skin \"" + box.SkinId + "\", which \"" + skins->first +
                            "\" does not hold");
    }
    return out;
}

// A structural fault ends the work at once with that one message, because without a complete map
// the set check would report misleading gaps.
std::vector<std::string> ValidateConfigAnswer(std::string_view rawJson, const ConfigValidationOptions& options) {
    std::map<std::string, std::string, std::less<>> byIdent;
    try {
        json::Document answer = json::Parse(rawJson);
        const json::Document* data = answer.is_object() ? json::FindMember(answer, "data") : nullptr;
        if (!data || !data->is_object()) return {"the answer has no 'data' object of configurations"};
        // The object key serves only to name a faulty entry; the configuration is filed under the
        // entry's own "ident" member.
        for (const auto& [key, entry] : data->items()) {
            if (!entry.is_object()) return {"the entry '" + key + "' is not an object"};
            std::string ident, text;
            if (const auto* v = json::FindMember(entry, "ident")) json::ReadValue(*v, ident);
            if (const auto* v = json::FindMember(entry, "data")) json::ReadValue(*v, text);
            byIdent[ident] = text;  // later entries win, as the game reads them
        }
    } catch (const std::exception& e) {
        return {std::string("the answer is unreadable: ") + e.what()};
    }
    return ValidateConfigSet(byIdent, options);
}

}  // namespace bexmoor
