#pragma once
// BuildInfo: the description of the build, written by the build as the resource "BuildInfo",
// with a text form for diagnostics.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"

namespace engine {
class Resources;
}

namespace bexmoor {

class BuildInfo {
public:
    static constexpr const char* BuildInfoPath = "BuildInfo";

    std::string BundleIdentifier;
    std::string BundleVersion;
    std::string SourceCodeVersion;
    std::string BuildJob;
    int BuildNumber = 0;
    std::vector<std::string> BuildDefines;
    std::string MilestoneCodename;

    // The resource "BuildInfo"; without it (or when unreadable, logged) the "Unknown" description.
    static BuildInfo Load(const engine::Resources& resources, bool developmentBuild);

    bool IsDevelopmentBuild() const { return _isDevelopmentBuild; }
    // The build time, as local time.
    engine::DateTime BuildTimestamp() const;
    void SetBuildTimestamp(const engine::DateTime& time);
    // "BundleIdentifier: ...\n...MilestoneCodename: ..." (no line break after the last).
    std::string ToString() const;

    std::int64_t _buildTimestamp = 0;  // Windows file time: 100 ns since 1601-01-01 UTC

private:
    bool _isDevelopmentBuild = false;
};

}  // namespace bexmoor
