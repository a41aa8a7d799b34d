#pragma once
// The configuration records: the game's balance values as the remote configuration carries
// them. Plain objects with public members; a member missing from a configuration keeps its
// default (zero, unless the member says otherwise). Each is read from the JSON text its configuration entry carries;
// what values a set must hold to be played with is progress/BalanceRules.h.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "progress/JsonRecord.h"

namespace bexmoor {

// Ident "Bexmoor": the tank and slow motion.
struct GameConfigs {
    float TankSpeed = 0;                  // route drive, units per second
    bool UseSlowMo = false;               // slow motion when an item breaks
    float SlowMoDuration = 0;             // seconds
    float SlowMoValue = 0;                // time scale during slow motion
    float SlowMoSwitchDuration = 0;       // seconds between normal and slow time
    float TankScrollerRotationSpeed = 0;  // joystick: degrees per second at full sideways deflection
    float TankScrollerMoveSpeed = 0;      // joystick: units per second at full deflection
    // Rewards of play (a configuration from before they existed pays these defaults).
    int KeysPerNewStar = 1;    // keys paid for each star a level earns beyond its best
    int RewardMultiplier = 3;  // a won level's coins times this, offered once on its result
    int ComboBonusCoins = 0;   // extra coins per step of a combo of quick breaks
};

struct LevelConfig {
    bool ShowBottomCamera = false;
};

// Ident "Levels": one record per level template, by level index.
struct LevelsConfigs {
    std::vector<LevelConfig> Levels;
};

struct SkinConfig {
    std::string Id;
    bool ExcludeFromRandomSkin = false;  // never drawn at random (gift-only skins)
    std::string IconName;
    int Probability = 0;  // relative weight in random draws
    int CoinsCost = 0;    // price of buying this skin directly
};

// Ident "skins".
struct SkinCollectionConfig {
    std::vector<SkinConfig> Skins;
    std::vector<int> RandomSkinBuyCostProgression;  // price of the k-th random purchase

    // The first skin whose Id equals `id` (case-sensitive), or null.
    const SkinConfig* GetByID(std::string_view id) const;
};

// Ident "chests".
struct ChestsConfig {
    int MinCoins = 0;  // included
    int MaxCoins = 0;  // excluded
    int GiveSkinInOpenedChestNumber = 0;
    int CountAdditionalKeysPerAdShow = 0;
    int CountShowAdPerOneChestsWindow = 0;
};

struct PeriodicGiftBoxConfig {
    std::string Id;
    float TimePeriodSeconds = 0;  // wait from the previous collection
    std::string SkinId;           // empty for none
    int CoinsCount = 0;           // 0 or less for none
};

// Ident "periodicGift".
struct PeriodicGiftConfig {
    std::vector<PeriodicGiftBoxConfig> GiftBoxs;

    // The first box whose Id equals `id`, or null.
    const PeriodicGiftBoxConfig* GetById(std::string_view id) const;
};

// The five records of one configuration answer; a record the answer lacks stays null.
struct ConfigSet {
    std::shared_ptr<bexmoor::GameConfigs> GameConfigs;
    std::shared_ptr<bexmoor::LevelsConfigs> LevelsConfigs;
    std::shared_ptr<SkinCollectionConfig> SkinCollection;
    std::shared_ptr<bexmoor::ChestsConfig> ChestsConfig;
    std::shared_ptr<bexmoor::PeriodicGiftConfig> PeriodicGiftConfig;
};

template <>
const JsonFields<GameConfigs>& JsonRecord<GameConfigs>::Fields();
template <>
const JsonFields<LevelConfig>& JsonRecord<LevelConfig>::Fields();
template <>
const JsonFields<LevelsConfigs>& JsonRecord<LevelsConfigs>::Fields();
template <>
const JsonFields<SkinConfig>& JsonRecord<SkinConfig>::Fields();
template <>
const JsonFields<SkinCollectionConfig>& JsonRecord<SkinCollectionConfig>::Fields();
template <>
const JsonFields<ChestsConfig>& JsonRecord<ChestsConfig>::Fields();
template <>
const JsonFields<PeriodicGiftBoxConfig>& JsonRecord<PeriodicGiftBoxConfig>::Fields();
template <>
const JsonFields<PeriodicGiftConfig>& JsonRecord<PeriodicGiftConfig>::Fields();

}  // namespace bexmoor
