/*
 * The constructor does all the work: one comparison with the stored text, then at most one write
 * and commit, leaving VersionUpdated a plain read.
 */
#include "progress/ApplicationUpdatedService.h"

#include "engine/platform/PreferenceStore.h"

namespace bexmoor {

ApplicationUpdatedService::ApplicationUpdatedService(engine::PreferenceStore& store,
                                                     const std::string& currentVersion) {
    if (store.GetString(_prefsKey) == currentVersion) return;
    _isVersionUpdated = true;
    store.SetString(_prefsKey, currentVersion);
    store.Save();
}

}  // namespace bexmoor
