/*
 * Reads the build description from a JSON resource into one record and renders it as text. Load
 * goes through the field list and falls back to fixed placeholders when the resource is absent or
 * does not parse. The build time is kept as a raw tick count from 1601, and two methods convert it
 * to and from the engine's DateTime.
 */
#include "progress/internal/BuildInfo.h"

#include "engine/platform/Console.h"
#include "engine/platform/Resources.h"
#include "progress/internal/JsonFields.h"

namespace bexmoor {

template <>
const JsonFields<BuildInfo>& JsonRecord<BuildInfo>::Fields() {
    static const auto fields = JsonFields<BuildInfo>()
                                   .Add("BundleIdentifier", &BuildInfo::BundleIdentifier)
                                   .Add("BundleVersion", &BuildInfo::BundleVersion)
                                   .Add("SourceCodeVersion", &BuildInfo::SourceCodeVersion)
                                   .Add("BuildJob", &BuildInfo::BuildJob)
                                   .Add("BuildNumber", &BuildInfo::BuildNumber)
                                   .Add("BuildDefines", &BuildInfo::BuildDefines)
                                   .Add("MilestoneCodename", &BuildInfo::MilestoneCodename)
                                   .Add("_buildTimestamp", &BuildInfo::_buildTimestamp);
    return fields;
}

namespace {
// 1601-01-01 in the engine's ticks (from 0001-01-01).
constexpr std::int64_t FileTimeEpochTicks = 504'911'232'000'000'000LL;

// The placeholder record for a build without a usable description; the build timestamp is not set
// here and keeps its default.
BuildInfo Unknown() {
    BuildInfo info;
    info.BundleIdentifier = info.BundleVersion = info.SourceCodeVersion = info.MilestoneCodename = "Unknown";
    info.BuildNumber = -1;
    info.BuildJob = "Manual build";
    info.BuildDefines = {"UNKNOWN", "UNKNOWN", "UNKNOWN"};
    return info;
}
}  // namespace

BuildInfo BuildInfo::Load(const engine::Resources& resources, bool developmentBuild) {
    BuildInfo info;
    auto text = resources.LoadText(BuildInfoPath);
    if (!text) {
        info = Unknown();
    } else {
        try {
            JsonRecord<BuildInfo>::Fields().ReadText(*text, info);
        } catch (const std::exception& e) {
            engine::Console::Global().LogError(std::string("The BuildInfo resource is unreadable: ") + e.what());
            // Replaces the whole record, so no field filled before the exception survives beside
            // the placeholders.
            info = Unknown();
        }
    }
    // Set after both branches because assigning Unknown() would overwrite it. The flag is not in
    // the field list, so the resource cannot supply it.
    info._isDevelopmentBuild = developmentBuild;
    return info;
}

// Shifts the stored count to the engine's epoch: 864'000'000'000 ticks, one day, give 1601-01-02
// UTC, which is then returned as local time.
engine::DateTime BuildInfo::BuildTimestamp() const {
    return engine::DateTime(FileTimeEpochTicks + _buildTimestamp, engine::DateTimeKind::Utc).ToLocalTime();
}

// The inverse of BuildTimestamp. Converting to UTC first keeps the local offset out of the stored
// count.
void BuildInfo::SetBuildTimestamp(const engine::DateTime& time) {
    _buildTimestamp = time.ToUniversalTime().Ticks() - FileTimeEpochTicks;
}

std::string BuildInfo::ToString() const {
    std::string defines;
    for (std::size_t i = 0; i < BuildDefines.size(); ++i) defines += (i ? ", " : "") + BuildDefines[i];
    return "BundleIdentifier: " + BundleIdentifier + "\nBundleVersion: " + BundleVersion +
           "\nSourceCodeVersion: " + SourceCodeVersion + "\nBuildJob: " + BuildJob +
           "\nIsDevelopmentBuild: " + (_isDevelopmentBuild ? "True" : "False") +
           "\nBuildNumber: " + std::to_string(BuildNumber) + "\nBuildDefines: " + defines +
           "\nMilestoneCodename: " + MilestoneCodename;
}

}  // namespace bexmoor
