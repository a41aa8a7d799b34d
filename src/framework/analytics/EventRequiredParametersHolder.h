#pragma once
// The three parameters the manager stamps on every event.
#include <string>

#include "engine/core/Exceptions.h"

namespace lumo {

class EventRequiredParametersHolder {
public:
    // Empty values throw ArgumentNullException "<name> can not be null or empty!" (project,
    // environment, buildVersion, in that order).
    EventRequiredParametersHolder(std::string project, std::string environment, std::string buildVersion)
        : _project(std::move(project)), _environment(std::move(environment)), _buildVersion(std::move(buildVersion)) {
        if (_project.empty()) throw engine::ArgumentNullException("project can not be null or empty!");
        if (_environment.empty()) throw engine::ArgumentNullException("environment can not be null or empty!");
        if (_buildVersion.empty()) throw engine::ArgumentNullException("buildVersion can not be null or empty!");
    }
    const std::string& Project() const { return _project; }
    const std::string& Environment() const { return _environment; }
    const std::string& BuildVersion() const { return _buildVersion; }

private:
    std::string _project;
    std::string _environment;
    std::string _buildVersion;
};

}  // namespace lumo
