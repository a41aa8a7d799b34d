#include "progress/ConfigRecords.h"
#include "progress/internal/JsonFields.h"

#include <cmath>

namespace bexmoor {

namespace {

void RequirePositive(std::vector<std::string>& problems, const char* record, const char* name, float value) {
    if (!std::isfinite(value) || value <= 0)
        problems.push_back(std::string(record) + "." + name + " must be a positive number, not " +
                           std::to_string(value));
}

void RequireNotNegative(std::vector<std::string>& problems, const std::string& what, long value) {
    if (value < 0) problems.push_back(what + " must not be negative, not " + std::to_string(value));
}

void CheckGame(const GameConfigs& game, std::vector<std::string>& problems) {
    RequirePositive(problems, "Bexmoor", "TankSpeed", game.TankSpeed);
    RequirePositive(problems, "Bexmoor", "SlowMoDuration", game.SlowMoDuration);
    RequirePositive(problems, "Bexmoor", "SlowMoValue", game.SlowMoValue);
    RequirePositive(problems, "Bexmoor", "SlowMoSwitchDuration", game.SlowMoSwitchDuration);
    RequirePositive(problems, "Bexmoor", "TankScrollerRotationSpeed", game.TankScrollerRotationSpeed);
    RequirePositive(problems, "Bexmoor", "TankScrollerMoveSpeed", game.TankScrollerMoveSpeed);
    RequireNotNegative(problems, "Bexmoor.ComboBonusCoins", game.ComboBonusCoins);
}

void CheckSkins(const SkinCollectionConfig& skins, std::vector<std::string>& problems) {
    bool drawable = false, anyRandom = false;
    for (const auto& skin : skins.Skins) {
        RequireNotNegative(problems, "skins: the Probability of '" + skin.Id + "'", skin.Probability);
        if (skin.ExcludeFromRandomSkin) continue;
        anyRandom = true;
        drawable = drawable || skin.Probability > 0;
    }
    if (anyRandom && !drawable)
        problems.push_back("skins: no skin that can be drawn at random has a positive Probability");
}

void CheckChests(const ChestsConfig& chests, std::vector<std::string>& problems) {
    if (chests.MinCoins > chests.MaxCoins)
        problems.push_back("chests: MinCoins (" + std::to_string(chests.MinCoins) + ") is above MaxCoins (" +
                           std::to_string(chests.MaxCoins) + ")");
}

void CheckGifts(const PeriodicGiftConfig& gifts, std::vector<std::string>& problems) {
    for (const auto& box : gifts.GiftBoxs)
        if (!std::isfinite(box.TimePeriodSeconds) || box.TimePeriodSeconds <= 0)
            problems.push_back("periodicGift: the TimePeriodSeconds of '" + box.Id +
                               "' must be a positive number, not " + std::to_string(box.TimePeriodSeconds));
}

}  // namespace

std::vector<std::string> FindConfigProblems(const ConfigSet& set, std::size_t requiredLevels) {
    std::vector<std::string> problems;
    auto missing = [&](const char* ident) {
        problems.push_back(std::string("the configuration '") + ident + "' is missing");
    };
    if (set.GameConfigs)
        CheckGame(*set.GameConfigs, problems);
    else
        missing("Bexmoor");
    if (!set.LevelsConfigs)
        missing("Levels");
    else if (set.LevelsConfigs->Levels.size() < requiredLevels)
        problems.push_back("Levels holds " + std::to_string(set.LevelsConfigs->Levels.size()) +
                           " level records, the game has " + std::to_string(requiredLevels) + " levels");
    if (set.SkinCollection)
        CheckSkins(*set.SkinCollection, problems);
    else
        missing("skins");
    if (set.ChestsConfig)
        CheckChests(*set.ChestsConfig, problems);
    else
        missing("chests");
    if (set.PeriodicGiftConfig)
        CheckGifts(*set.PeriodicGiftConfig, problems);
    else
        missing("periodicGift");
    return problems;
}

const SkinConfig* SkinCollectionConfig::GetByID(std::string_view id) const {
    for (const auto& skin : Skins)
        if (skin.Id == id) return &skin;
    return nullptr;
}

const PeriodicGiftBoxConfig* PeriodicGiftConfig::GetById(std::string_view id) const {
    for (const auto& box : GiftBoxs)
        if (box.Id == id) return &box;
    return nullptr;
}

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
                                   .Add("ComboBonusCoins", &GameConfigs::ComboBonusCoins);
    return fields;
}

template <>
const JsonFields<LevelConfig>& JsonRecord<LevelConfig>::Fields() {
    static const auto fields = JsonFields<LevelConfig>().Add("ShowBottomCamera", &LevelConfig::ShowBottomCamera);
    return fields;
}

template <>
const JsonFields<LevelsConfigs>& JsonRecord<LevelsConfigs>::Fields() {
    static const auto fields = JsonFields<LevelsConfigs>().Add("Levels", &LevelsConfigs::Levels);
    return fields;
}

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

template <>
const JsonFields<PeriodicGiftBoxConfig>& JsonRecord<PeriodicGiftBoxConfig>::Fields() {
    static const auto fields = JsonFields<PeriodicGiftBoxConfig>()
                                   .Add("Id", &PeriodicGiftBoxConfig::Id)
                                   .Add("TimePeriodSeconds", &PeriodicGiftBoxConfig::TimePeriodSeconds)
                                   .Add("SkinId", &PeriodicGiftBoxConfig::SkinId)
                                   .Add("CoinsCount", &PeriodicGiftBoxConfig::CoinsCount);
    return fields;
}

template <>
const JsonFields<PeriodicGiftConfig>& JsonRecord<PeriodicGiftConfig>::Fields() {
    static const auto fields = JsonFields<PeriodicGiftConfig>().Add("GiftBoxs", &PeriodicGiftConfig::GiftBoxs);
    return fields;
}

}  // namespace bexmoor
