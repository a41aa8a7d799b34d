#pragma once
// ApplicationUpdatedService: whether the app version changed since the last check (a first start
// counts as a change). The check rewrites the stored version, so only the first check after an
// update reports true.
#include <string>

namespace engine {
class PreferenceStore;
}

namespace bexmoor {

class ApplicationUpdatedService {
public:
    static constexpr const char* _prefsKey = "lastBuildVersionKey";

    // Compares the stored version with `currentVersion`; on a difference stores it and saves.
    ApplicationUpdatedService(engine::PreferenceStore& store, const std::string& currentVersion);

    bool VersionUpdated() const { return _isVersionUpdated; }

private:
    bool _isVersionUpdated = false;
};

}  // namespace bexmoor
