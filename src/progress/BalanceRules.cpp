/*
 * Judges configuration texts and gathers everything wrong with them as sentences, instead of
 * stopping at the first fault. FindBalanceProblems takes the whole set and hands each text to
 * FindRecordProblems, which picks by ident a pair of functions for ReadAndCheck: one compares the
 * raw JSON's member names with the fields the reader knows, the other checks the values of the
 * typed record. Both add to one Problems list through Require, so an empty list means the text
 * passed. Rules spanning two records run last, on records read a second time. ReadAnswerTexts
 * comes before all this: it splits a downloaded answer into texts by ident and throws on a wrong
 * shape instead of listing problems.
 */
#include "progress/BalanceRules.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/NearestName.h"
#include "progress/ConfigRecords.h"
#include "progress/SkinsModel.h"
#include "progress/StaticConfigs.h"
#include "progress/internal/JsonFields.h"

namespace bexmoor {

namespace {

using Problems = std::vector<std::string>;

// Where a number may lie, and why there.
struct Range {
    double Least;
    // Whether Least itself passes. Most has no such flag because CheckNumber always lets it pass.
    bool LeastIncluded;
    double Most;
    // CheckNumber puts this after the colon of its message, so it is written to be read by whoever
    // edits the value.
    const char* Why;
};

// ---- "Bexmoor" ----
constexpr Range TankSpeed{0, false, 20,
                          "metres per second along the route (shipped 8); faster than 20 the tank moves a third of a "
                          "metre per physics step and drives through small items without breaking them"};
// Checks the field TankScrollerMoveSpeed. A third of a metre per step at 20 m/s means 60 physics
// steps a second, so the bound holds only for that step rate.
constexpr Range JoystickMoveSpeed{0, false, 20,
                                  "metres per second at full deflection (shipped 6); the same physics limit as "
                                  "TankSpeed"};
constexpr Range JoystickTurnSpeed{0, false, 720,
                                  "degrees per second at full sideways deflection (shipped 120); beyond two turns a "
                                  "second the tank cannot be steered"};
constexpr Range SlowMoDuration{0, true, 5,
                               "seconds of slow motion after a break (shipped 0.6; 0 for none); longer than 5 s it "
                               "outlasts most drives"};
constexpr Range SlowMoSwitchDuration{0, true, 2,
                                     "seconds to ease into and out of slow motion (shipped 0.15; 0 switches at once)"};
// Least is excluded here, unlike in the two durations above: a duration of 0 just means no effect,
// while a time scale of 0 would halt the game.
constexpr Range SlowMoValue{0, false, 1,
                            "the time scale during slow motion while UseSlowMo is on (shipped 0.3); 0 stops the "
                            "world, above 1 is not slow"};
constexpr Range KeysPerNewStar{0, true, 10,
                               "keys a level pays for each star beyond its best (shipped 1; 0 for none); three keys "
                               "open the chests, so more than 10 a star makes keys worthless"};
constexpr Range RewardMultiplier{1, true, 100,
                                 "the factor the result's one-time offer multiplies a won level's coins by (shipped "
                                 "3); below 1 it takes coins away"};
constexpr Range ComboBonusCoins{0, true, 1000,
                                "extra coins per step of a combo of quick breaks (shipped 5; 0 for none); a break "
                                "pays 10, so more than 1000 a step outweighs everything else a level pays"};
// ---- "skins" ----
constexpr Range SkinWeight{0, true, 1000000,
                           "a skin's relative weight in random draws (shipped 0 to 30); all weights must add up "
                           "within a 32-bit count"};
// Serves both a skin's own CoinsCost and each step of RandomSkinBuyCostProgression.
constexpr Range Price{0, true, 10000000,
                      "coins (shipped 500 to 8000); beyond ten million no player can pay it, and sums near the "
                      "32-bit limit of the balance"};
// Caps the sum as well as each weight, since many weights that pass alone can add up to too much:
// 1000 skins at 1000000 each give exactly 1e9, which still passes, and lies below the signed
// 32-bit maximum of 2147483647.
constexpr double MaxWeightSum = 1e9;
// ---- "chests" ----
constexpr Range ChestCoins{0, true, 1000000,
                           "coins a chest gives, MaxCoins excluded (shipped 50 to 200); beyond a million one chest "
                           "outweighs any amount of play"};
constexpr Range ChestSkinNumber{0, true, 1000, "the opened chest that gives a skin, counted from 1 (0 for none)"};
constexpr Range KeysPerAd{0, true, 100, "keys one advert gives (shipped 3)"};
constexpr Range AdsPerWindow{0, true, 100, "adverts offered per chests window (shipped 2)"};
// ---- "periodicGift" ----
constexpr Range GiftWait{1, true, 30 * 86400,
                         "seconds from one collection of the gift to the next (shipped 300 to 86400); under a second "
                         "it is no wait, beyond 30 days no player sees it"};
constexpr Range GiftCoins{0, true, 1000000, "coins the gift gives (shipped 150 to 1500; 0 for none)"};

// Writes a number for a message without the padding of std::to_string, which gives six decimals:
// 0.15 comes as "0.150000" and leaves as "0.15". Digits past the sixth decimal are rounded away in
// the text only; the checks compare the full value.
std::string Number(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    std::string s = std::to_string(v);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
        // Zeros are dropped only while a dot is left, so "20.000000" shrinks to "20." and then to
        // "20", keeping the zero that belongs to the number.
        bool dot = s.back() == '.';
        s.pop_back();
        if (dot) break;
    }
    return s;
}

// The caller builds `what` before the call even when `ok` is true, so its parts must be valid to
// evaluate in the passing case too.
void Require(Problems& out, bool ok, std::string_view ident, const std::string& what) {
    if (!ok) out.push_back(std::string(ident) + ": " + what);
}

// Takes a double so that whole and fractional fields share one check. For SlowMoValue 0 the strict
// comparison 0 > 0 fails and the text reads "above 0 and at most 1 (got 0)"; for KeysPerNewStar 0
// the bound is included and nothing is added.
void CheckNumber(Problems& out, std::string_view ident, const std::string& path, double v, const Range& r) {
    const bool ok = std::isfinite(v) && (r.LeastIncluded ? v >= r.Least : v > r.Least) && v <= r.Most;
    const std::string range =
        (r.LeastIncluded ? "from " + Number(r.Least) + " to " : "above " + Number(r.Least) + " and at most ") +
        Number(r.Most);
    Require(out, ok, ident, path + " must be a finite number " + range + " (got " + Number(v) + "): " + r.Why);
}

// Refuses each member of `object` (at `at`) that no field of `Record` reads, naming the field it
// probably meant. A member the reader matches without regard to case is read, so it is known.
template <typename Record>
void CheckKeys(Problems& out, std::string_view ident, const json::Document& object, const std::string& at) {
    if (!object.is_object()) return;
    // These names come from the same field table that Read fills the record from, so a field added
    // there is known here without a second list to maintain.
    const std::vector<std::string_view> names = JsonRecord<Record>::Fields().Names();
    for (const auto& item : object.items()) {
        // The key by name: clang 14 lets no lambda capture a structured binding.
        const std::string& key = item.key();
        // Comparing lengths first spares the distance computation for names that cannot be equal.
        const bool known = std::any_of(names.begin(), names.end(), [&](std::string_view n) {
            return n.size() == key.size() && engine::EditDistance(n, key) == 0;
        });
        if (known) continue;
        std::string guess = engine::NearestName(key, names);
        std::string list;
        for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
        // The key comes from the document and may be of any length, so only an excerpt goes into
        // the message.
        const std::string shown = engine::TextExcerpt(key, 60);
        // `at` is empty for the record's own members and a path such as "Skins[2]" for an
        // element's, which turns an unknown member Foo into "Skins[2].Foo". Without a near name
        // the message lists all the known ones instead.
        Require(out, false, ident,
                (at.empty() ? shown : at + "." + shown) + " is not a known key" +
                    (guess.empty() ? "; known here: " + list : " (did you mean '" + guess + "'?)"));
    }
}

// Each object of the array member `field` of `object`, checked with CheckKeys<Element>.
template <typename Element>
void CheckElementKeys(Problems& out, std::string_view ident, const json::Document& object, const char* field) {
    // A missing member or one that is not an array is passed over silently, because this function
    // judges only names; the value checks report an empty list.
    const json::Document* array = object.is_object() ? json::FindMember(object, field) : nullptr;
    if (!array || !array->is_array()) return;
    for (std::size_t i = 0; i < array->size(); ++i)
        CheckKeys<Element>(out, ident, (*array)[i], std::string(field) + "[" + std::to_string(i) + "]");
}

// The options go unused here, but every check function needs this signature to fit the pointer
// that ReadAndCheck takes.
void CheckGame(Problems& out, std::string_view ident, const GameConfigs& c, const BalanceOptions&) {
    CheckNumber(out, ident, "TankSpeed", c.TankSpeed, TankSpeed);
    CheckNumber(out, ident, "TankScrollerMoveSpeed", c.TankScrollerMoveSpeed, JoystickMoveSpeed);
    CheckNumber(out, ident, "TankScrollerRotationSpeed", c.TankScrollerRotationSpeed, JoystickTurnSpeed);
    CheckNumber(out, ident, "SlowMoDuration", c.SlowMoDuration, SlowMoDuration);
    CheckNumber(out, ident, "SlowMoSwitchDuration", c.SlowMoSwitchDuration, SlowMoSwitchDuration);
    // Checked only while slow motion is on, so a record that turns it off may leave the scale out
    // or at 0. The two durations above are checked either way.
    if (c.UseSlowMo) CheckNumber(out, ident, "SlowMoValue", c.SlowMoValue, SlowMoValue);
    CheckNumber(out, ident, "KeysPerNewStar", c.KeysPerNewStar, KeysPerNewStar);
    CheckNumber(out, ident, "RewardMultiplier", c.RewardMultiplier, RewardMultiplier);
    CheckNumber(out, ident, "ComboBonusCoins", c.ComboBonusCoins, ComboBonusCoins);
}

void CheckLevels(Problems& out, std::string_view ident, const LevelsConfigs& c, const BalanceOptions& o) {
    Require(out, !c.Levels.empty(), ident, "Levels must hold at least one level record");
    // Only too few records are a problem: with 16 templates, 15 records fail while 16 or 20 pass.
    // The test for a positive count also keeps a negative one from turning into a huge size_t in
    // the cast.
    if (o.LevelTemplates > 0)
        Require(out, c.Levels.size() >= std::size_t(o.LevelTemplates), ident,
                "Levels holds " + std::to_string(c.Levels.size()) + " records but the game ships " +
                    std::to_string(o.LevelTemplates) + " levels");
}

// One pass checks each skin and gathers three facts about the whole list (the ids seen, the skins
// that can be drawn, the sum of weights), which the rules after the loop need.
void CheckSkins(Problems& out, std::string_view ident, const SkinCollectionConfig& c, const BalanceOptions&) {
    Require(out, !c.Skins.empty(), ident, "Skins must hold at least one skin");
    std::set<std::string, std::less<>> ids;
    int drawable = 0;
    double weights = 0;
    for (std::size_t i = 0; i < c.Skins.size(); ++i) {
        const SkinConfig& s = c.Skins[i];
        std::string at = "Skins[" + std::to_string(i) + "]";
        Require(out, !s.Id.empty(), ident, at + ".Id must not be empty");
        // insert reports false when the id is already held, so the second and each later use is
        // named, at its own index. An empty id is not inserted; it gets only the message above.
        Require(out, s.Id.empty() || ids.insert(s.Id).second, ident, at + ".Id \"" + s.Id + "\" is used twice");
        CheckNumber(out, ident, at + ".Probability", s.Probability, SkinWeight);
        CheckNumber(out, ident, at + ".CoinsCost", s.CoinsCost, Price);
        // Skips just the tallies below. It must stay after the number checks, so that a skin kept
        // out of the draws still needs a valid weight and price.
        if (s.ExcludeFromRandomSkin || s.Probability <= 0) continue;
        weights += s.Probability;
        // The default skin's weight counts towards the sum but does not make it a prize, since
        // every player already has it. With default at 30 and all others at 0, weights is 30 and
        // drawable stays 0, so the set is refused.
        if (s.Id != SkinsModel::DefaultSkinId) ++drawable;
    }
    // An empty list was reported before the loop; the empty() test here and in the next rule keeps
    // that one mistake from being reported three times.
    Require(out, c.Skins.empty() || ids.count(SkinsModel::DefaultSkinId) > 0, ident,
            std::string("the skin \"") + SkinsModel::DefaultSkinId +
                "\", which every player owns from the start, is missing");
    Require(out, c.Skins.empty() || drawable > 0, ident,
            std::string("at least one skin besides \"") + SkinsModel::DefaultSkinId +
                "\" must be drawable at random (Probability above 0, not excluded), or the roulette and the "
                "chests have nothing to give");
    Require(out, weights <= MaxWeightSum, ident,
            "the weights of the skins drawn at random add up to " + Number(weights) + ", more than " +
                Number(MaxWeightSum));
    Require(out, !c.RandomSkinBuyCostProgression.empty(), ident,
            "RandomSkinBuyCostProgression must hold at least one price");
    for (std::size_t i = 0; i < c.RandomSkinBuyCostProgression.size(); ++i)
        CheckNumber(out, ident, "RandomSkinBuyCostProgression[" + std::to_string(i) + "]",
                    c.RandomSkinBuyCostProgression[i], Price);
}

void CheckChests(Problems& out, std::string_view ident, const ChestsConfig& c, const BalanceOptions&) {
    CheckNumber(out, ident, "MinCoins", c.MinCoins, ChestCoins);
    CheckNumber(out, ident, "MaxCoins", c.MaxCoins, ChestCoins);
    // Equal bounds are refused too, because the upper one is excluded: 50 and 50 leave no amount
    // to give, while 50 and 51 always give 50. It also follows that MinCoins can never be 1000000,
    // although ChestCoins alone would allow it.
    Require(out, c.MaxCoins > c.MinCoins, ident,
            "MaxCoins (excluded) must be above MinCoins (got " + std::to_string(c.MinCoins) + " and " +
                std::to_string(c.MaxCoins) + ")");
    CheckNumber(out, ident, "GiveSkinInOpenedChestNumber", c.GiveSkinInOpenedChestNumber, ChestSkinNumber);
    CheckNumber(out, ident, "CountAdditionalKeysPerAdShow", c.CountAdditionalKeysPerAdShow, KeysPerAd);
    CheckNumber(out, ident, "CountShowAdPerOneChestsWindow", c.CountShowAdPerOneChestsWindow, AdsPerWindow);
}

// Sees one record only, so it cannot tell whether a box's SkinId exists; FindBalanceProblems
// checks that once it has the skins as well.
void CheckGifts(Problems& out, std::string_view ident, const PeriodicGiftConfig& c, const BalanceOptions&) {
    Require(out, !c.GiftBoxs.empty(), ident, "GiftBoxs must hold at least one box");
    std::set<std::string, std::less<>> ids;
    for (std::size_t i = 0; i < c.GiftBoxs.size(); ++i) {
        const PeriodicGiftBoxConfig& b = c.GiftBoxs[i];
        std::string at = "GiftBoxs[" + std::to_string(i) + "]";
        Require(out, !b.Id.empty(), ident, at + ".Id must not be empty");
        Require(out, b.Id.empty() || ids.insert(b.Id).second, ident, at + ".Id \"" + b.Id + "\" is used twice");
        CheckNumber(out, ident, at + ".TimePeriodSeconds", b.TimePeriodSeconds, GiftWait);
        CheckNumber(out, ident, at + ".CoinsCount", b.CoinsCount, GiftCoins);
        // CoinsCount 0 is within GiftCoins and fine for a box that gives a skin; this rule refuses
        // it when there is no skin either.
        Require(out, !b.SkinId.empty() || b.CoinsCount > 0, ident, at + " gives nothing (no SkinId and no coins)");
    }
}

void KeysOfGame(Problems& out, std::string_view ident, const json::Document& doc) {
    CheckKeys<GameConfigs>(out, ident, doc, "");
}
// CheckKeys does not descend into members, so a record that holds an array of objects needs a
// second call with the element's own type.
void KeysOfLevels(Problems& out, std::string_view ident, const json::Document& doc) {
    CheckKeys<LevelsConfigs>(out, ident, doc, "");
    CheckElementKeys<LevelConfig>(out, ident, doc, "Levels");
}
void KeysOfSkins(Problems& out, std::string_view ident, const json::Document& doc) {
    CheckKeys<SkinCollectionConfig>(out, ident, doc, "");
    CheckElementKeys<SkinConfig>(out, ident, doc, "Skins");
}
void KeysOfChests(Problems& out, std::string_view ident, const json::Document& doc) {
    CheckKeys<ChestsConfig>(out, ident, doc, "");
}
void KeysOfGifts(Problems& out, std::string_view ident, const json::Document& doc) {
    CheckKeys<PeriodicGiftConfig>(out, ident, doc, "");
    CheckElementKeys<PeriodicGiftBoxConfig>(out, ident, doc, "GiftBoxs");
}

// Reads the record of `text`; on failure adds why and gives nothing.
template <typename Record>
std::optional<Record> Read(Problems& out, std::string_view ident, std::string_view text,
                           void (*keys)(Problems&, std::string_view, const json::Document&)) {
    // The order decides what gets reported. Text that cannot be parsed or read into the record
    // throws before `keys` runs and yields the single "unreadable" problem. Unknown names only add
    // problems and the record is still returned, so a misspelt "TankSpeeed" is named here, and
    // TankSpeed, left at 0, then fails its range as well.
    try {
        json::Document doc = json::Parse(text);
        Record record;
        JsonRecord<Record>::Fields().Read(doc, record);
        keys(out, ident, doc);
        return record;
    } catch (const std::exception& e) {
        out.push_back(std::string(ident) + ": unreadable: " + e.what());
        return std::nullopt;
    }
}

template <typename Record>
void ReadAndCheck(Problems& out, std::string_view ident, std::string_view text, const BalanceOptions& options,
                  void (*keys)(Problems&, std::string_view, const json::Document&),
                  void (*check)(Problems&, std::string_view, const Record&, const BalanceOptions&)) {
    // Without a record the value checks are skipped, so an unreadable text does not also bring
    // range messages about fields that were never filled.
    if (auto record = Read<Record>(out, ident, text, keys)) check(out, ident, *record, options);
}

// Goes together with the branches of FindRecordProblems: an ident listed here without a branch
// would only be checked for being JSON, and one with a branch but not listed could be absent
// without a problem.
const char* const RequiredIdents[] = {
    StaticConfigs::SERVER_MAIN_CONFIG_IDENT, StaticConfigs::SERVER_LEVELS_CONFIG_IDENT,
    StaticConfigs::SERVER_SKINS_CONFIG_IDENT, StaticConfigs::SERVER_CHESTS_CONFIG_IDENT,
    StaticConfigs::SERVER_PERIODIC_GIFT_CONFIG_IDENT};

}  // namespace

std::vector<std::string> FindRecordProblems(std::string_view ident, std::string_view jsonText,
                                            const BalanceOptions& options) {
    Problems out;
    if (ident == StaticConfigs::SERVER_MAIN_CONFIG_IDENT) {
        ReadAndCheck<GameConfigs>(out, ident, jsonText, options, &KeysOfGame, &CheckGame);
    } else if (ident == StaticConfigs::SERVER_LEVELS_CONFIG_IDENT) {
        ReadAndCheck<LevelsConfigs>(out, ident, jsonText, options, &KeysOfLevels, &CheckLevels);
    } else if (ident == StaticConfigs::SERVER_SKINS_CONFIG_IDENT) {
        ReadAndCheck<SkinCollectionConfig>(out, ident, jsonText, options, &KeysOfSkins, &CheckSkins);
    } else if (ident == StaticConfigs::SERVER_CHESTS_CONFIG_IDENT) {
        ReadAndCheck<ChestsConfig>(out, ident, jsonText, options, &KeysOfChests, &CheckChests);
    } else if (ident == StaticConfigs::SERVER_PERIODIC_GIFT_CONFIG_IDENT) {
        ReadAndCheck<PeriodicGiftConfig>(out, ident, jsonText, options, &KeysOfGifts, &CheckGifts);
    } else {
        // An ident with no rules of its own is parsed only to learn whether that throws; the
        // document is dropped.
        try {
            (void)json::Parse(jsonText);
        } catch (const std::exception& e) {
            out.push_back(std::string(ident) + ": unreadable: " + e.what());
        }
    }
    return out;
}

std::vector<std::string> FindBalanceProblems(const ConfigTexts& texts, const BalanceOptions& options) {
    Problems out;
    // Missing records come first, in the order of RequiredIdents; the problems of those present
    // follow in the map's ident order, so the same set always gives the same list.
    for (const char* ident : RequiredIdents)
        if (texts.find(ident) == texts.end())
            out.push_back(std::string(ident) + ": missing (the game needs this configuration)");
    for (const auto& [ident, text] : texts) {
        auto own = FindRecordProblems(ident, text, options);
        out.insert(out.end(), own.begin(), own.end());
    }
    auto skins = texts.find(StaticConfigs::SERVER_SKINS_CONFIG_IDENT);
    auto gifts = texts.find(StaticConfigs::SERVER_PERIODIC_GIFT_CONFIG_IDENT);
    if (skins != texts.end() && gifts != texts.end()) {
        // Reading both records again would add their unreadable and unknown-key messages a second
        // time, so those go into a list nobody looks at.
        Problems ignored;  // each record's own problems are named above
        auto s = Read<SkinCollectionConfig>(ignored, skins->first, skins->second, &KeysOfSkins);
        auto g = Read<PeriodicGiftConfig>(ignored, gifts->first, gifts->second, &KeysOfGifts);
        // Both records must be readable for the comparison to mean anything. Values out of range
        // do not prevent it, as Read does not check them.
        if (s && g)
            for (const auto& box : g->GiftBoxs)
                Require(out, box.SkinId.empty() || s->GetByID(box.SkinId), gifts->first,
                        "gift box \"" + box.Id + "\" gives the skin \"" + box.SkinId + "\", which \"" + skins->first +
                            "\" does not hold");
    }
    return out;
}

// Unlike the functions above it throws at the first wrong part, since an answer of the wrong shape
// gives no set to judge. Whether the texts themselves are valid is left to FindBalanceProblems.
ConfigTexts ReadAnswerTexts(std::string_view rawJson) {
    json::Document answer = json::Parse(rawJson);
    if (!answer.is_object()) json::ThrowType(answer, "a configuration answer object");
    const json::Document* data = json::FindMember(answer, "data");
    // A null 'data' is treated like an absent one, with the same message; any other value that is
    // not an object is reported as a type error.
    if (!data || data->is_null()) throw engine::FormatException("The configuration answer has no 'data' member.");
    if (!data->is_object()) json::ThrowType(*data, "a map of configurations");
    ConfigTexts texts;
    for (const auto& [key, entry] : data->items()) {
        if (!entry.is_object()) json::ThrowType(entry, "a configuration entry");
        // Declared inside the loop so that an entry lacking "ident" or "data" gets an empty string
        // and not the previous entry's value.
        std::string ident, text;
        try {
            if (const auto* v = json::FindMember(entry, "ident")) json::ReadValue(*v, ident);
            if (const auto* v = json::FindMember(entry, "data")) json::ReadValue(*v, text);
        } catch (const engine::FormatException& e) {
            // The inner message does not say which entry failed, so the entry's key is added, cut
            // to 60 because it comes from the answer.
            throw engine::FormatException(e.Message() + " Path 'data." + engine::TextExcerpt(key, 60) + "'.");
        }
        // Filed under the entry's own ident, not the key it had in 'data'; the key serves only the
        // error path. Two entries with the same ident therefore leave one text, that of the entry
        // visited last.
        texts[ident] = std::move(text);
    }
    return texts;
}

}  // namespace bexmoor
