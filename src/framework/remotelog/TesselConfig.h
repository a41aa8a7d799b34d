#pragma once
// TesselConfig: where the remote error log lives and which project the records belong to.
#include <string>

#include "engine/core/Exceptions.h"

namespace lumo {

class TesselConfig {
public:
    // Empty values throw ArgumentNullException ("TesselURI can not be null or empty!", then
    // "ProjectName can not be null or empty!").
    TesselConfig(std::string tesselUri, std::string projectName)
        : TesselURI(std::move(tesselUri)), ProjectName(std::move(projectName)) {
        if (TesselURI.empty()) throw engine::ArgumentNullException("TesselURI can not be null or empty!");
        if (ProjectName.empty()) throw engine::ArgumentNullException("ProjectName can not be null or empty!");
    }

    // The add endpoint (a full URL whose path is /addlog).
    std::string TesselURI;
    // The project identifier the service files the records under.
    std::string ProjectName;
};

}  // namespace lumo
