/*
 * Binds the configuration records to the JSON member names they are read from, and looks up skins
 * and gift boxes by id. Each Fields() builds its list once, on the first call, and returns a
 * reference that stays valid until the program ends. The quoted names are the document format:
 * renaming a C++ member is harmless, while changing a string makes existing configurations miss
 * that field, which then silently keeps its default.
 */
#include "progress/ConfigRecords.h"
#include "progress/internal/JsonFields.h"

namespace bexmoor {

// Linear search in list order, so with duplicate ids the earlier skin wins. The pointer refers
// into Skins and dangles once that vector is changed or destroyed.
const SkinConfig* SkinCollectionConfig::GetByID(std::string_view id) const {
    for (const auto& skin : Skins)
        if (skin.Id == id) return &skin;
    return nullptr;
}

// Works as GetByID does: the result points into GiftBoxs and must not outlive it.
const PeriodicGiftBoxConfig* PeriodicGiftConfig::GetById(std::string_view id) const {
    for (const auto& box : GiftBoxs)
        if (box.Id == id) return &box;
    return nullptr;
}

// Most members default to zero, but a configuration without "RewardMultiplier" leaves 3 and one
// without "KeysPerNewStar" leaves 1, so older documents still pay rewards.
template <>
const JsonFields<GameConfigs>& JsonRecord<GameConfigs>::Fields() {
    static const auto fields = JsonFields<GameConfigs>()
                                   .Add("TankSpeed", &GameConfigs::TankSpeed)
                                   .Add("UseSlowMo", &GameConfigs::UseSlowMo)
                                   .Add("SlowMoDuration", &GameConfigs::SlowMoDuration)
                                   .Add("SlowMoValue", &GameConfigs::SlowMoValue)
                                   .Add("SlowMoSwitchDuration", &GameConfigs::SlowMoSwitchDuration)
                                   .Add("TankScrollerRotationSpeed", &GameConfigs::TankScrollerRotationSpeed)
                                   .Add("TankScrollerMoveSpeed", &GameConfigs::TankScrollerMoveSpeed)
                                   .Add("KeysPerNewStar", &GameConfigs::KeysPerNewStar)
                                   .Add("RewardMultiplier", &GameConfigs::RewardMultiplier)

                                   .Add("ComboBonusCoins", &GameConfigs::ComboBonusCoins);
    return fields;
}

template <>
const JsonFields<LevelConfig>& JsonRecord<LevelConfig>::Fields() {
    static const auto fields = JsonFields<LevelConfig>().Add("ShowBottomCamera", &LevelConfig::ShowBottomCamera);
    return fields;
}

// The position in the array is the level index, as the records carry no id of their own;
// reordering them reassigns the settings to other levels.
template <>
const JsonFields<LevelsConfigs>& JsonRecord<LevelsConfigs>::Fields() {
    static const auto fields = JsonFields<LevelsConfigs>().Add("Levels", &LevelsConfigs::Levels);
    return fields;
}

// Id is what gift boxes refer to through their SkinId, so changing one in a configuration means
// changing both.
template <>
const JsonFields<SkinConfig>& JsonRecord<SkinConfig>::Fields() {
    static const auto fields = JsonFields<SkinConfig>()
                                   .Add("Id", &SkinConfig::Id)
                                   .Add("ExcludeFromRandomSkin", &SkinConfig::ExcludeFromRandomSkin)
                                   .Add("IconName", &SkinConfig::IconName)
                                   .Add("Probability", &SkinConfig::Probability)
                                   .Add("CoinsCost", &SkinConfig::CoinsCost);
    return fields;
}

template <>
const JsonFields<SkinCollectionConfig>& JsonRecord<SkinCollectionConfig>::Fields() {
    static const auto fields =
        JsonFields<SkinCollectionConfig>()
            .Add("Skins", &SkinCollectionConfig::Skins)
            .Add("RandomSkinBuyCostProgression", &SkinCollectionConfig::RandomSkinBuyCostProgression);
    return fields;
}

// The chest dealing passes MinCoins and MaxCoins to a random range whose upper end is excluded: 10
// and 20 pay 10 to 19 coins.
template <>
const JsonFields<ChestsConfig>& JsonRecord<ChestsConfig>::Fields() {
    static const auto fields = JsonFields<ChestsConfig>()
                                   .Add("MinCoins", &ChestsConfig::MinCoins)
                                   .Add("MaxCoins", &ChestsConfig::MaxCoins)
                                   .Add("GiveSkinInOpenedChestNumber", &ChestsConfig::GiveSkinInOpenedChestNumber)
                                   .Add("CountAdditionalKeysPerAdShow", &ChestsConfig::CountAdditionalKeysPerAdShow)
                                   .Add("CountShowAdPerOneChestsWindow", &ChestsConfig::CountShowAdPerOneChestsWindow);
    return fields;
}

// SkinId and CoinsCount are independent, so a box may carry either or both.
template <>
const JsonFields<PeriodicGiftBoxConfig>& JsonRecord<PeriodicGiftBoxConfig>::Fields() {
    static const auto fields = JsonFields<PeriodicGiftBoxConfig>()
                                   .Add("Id", &PeriodicGiftBoxConfig::Id)
                                   .Add("TimePeriodSeconds", &PeriodicGiftBoxConfig::TimePeriodSeconds)
                                   .Add("SkinId", &PeriodicGiftBoxConfig::SkinId)
                                   .Add("CoinsCount", &PeriodicGiftBoxConfig::CoinsCount);
    return fields;
}

// The key is spelled "GiftBoxs" in the documents too and has to match exactly.
template <>
const JsonFields<PeriodicGiftConfig>& JsonRecord<PeriodicGiftConfig>::Fields() {
    static const auto fields = JsonFields<PeriodicGiftConfig>().Add("GiftBoxs", &PeriodicGiftConfig::GiftBoxs);
    return fields;
}

}  // namespace bexmoor
