/*
 * Derives strings used in statistics events and their delivery: the postfix of a money value, the
 * environment name for a platform, and the endpoints read from settings.
 */
#include "framework/analytics/AnalyticsConstants.h"

#include "engine/platform/Settings.h"
#include "framework/remotelog/TesselConsts.h"

namespace lumo {

const MoneyPrecision AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_1{1};
const MoneyPrecision AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_2{2};
const MoneyPrecision AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_3{3};
const MoneyPrecision AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_4{4};
const MoneyPrecision AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_5{5};
const MoneyPrecision AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_6{6};

std::string AnalyticsConstants::MoneyPostfix(const MoneyPrecision& precision) {
    // The digit count goes in as it is, without a range check: precision 2 gives the separator
    // followed by "m2".
    return std::string(PostfixSeparator) + "m" + std::to_string(precision.value);
}

std::string AnalyticsConstants::GetEnvironmentByRuntimePlatform(engine::RuntimePlatform platform) {
    using P = engine::RuntimePlatform;
    // Editors share the "Desktop" name with desktop players, so the two can't be told apart by
    // environment. A platform not listed here falls through to "Unknown".
    switch (platform) {
        case P::LinuxPlayer:
        case P::LinuxEditor:
        case P::WindowsPlayer:
        case P::WindowsEditor:
        case P::OSXPlayer:
        case P::OSXEditor:
            return "Desktop";
        case P::IPhonePlayer:
            return "IOS";
        case P::Android:
            return "Android";
        case P::WebGLPlayer:
            return "Canvas";
    }
    return "Unknown";
}

std::string AnalyticsConstants::StatsSendEndpointProd(const engine::Settings& settings) {
    return WithDefaultPath(settings.Get(StatsProductionSetting, "http://127.0.0.1:8782"), StatsEventPath);
}

std::string AnalyticsConstants::StatsSendEndpointDev(const engine::Settings& settings) {
    // Production is read first because it is the fallback for the development setting: with only
    // production configured, development events go to that same host, and with neither, to the
    // local default.
    auto production = settings.Get(StatsProductionSetting, "http://127.0.0.1:8782");
    return WithDefaultPath(settings.Get(StatsDevelopmentSetting, production), StatsEventPath);
}

}  // namespace lumo
