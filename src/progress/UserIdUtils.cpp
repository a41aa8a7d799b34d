/*
 * Returns the stored id when there is one, and reads the device identifier only on first use,
 * writing it back before returning.
 */
#include "progress/UserIdUtils.h"

#include "engine/platform/Application.h"
#include "engine/platform/PreferenceStore.h"

namespace bexmoor {

std::string UserIdUtils::UserId(engine::PreferenceStore& store, const engine::Application& application) {
    if (auto stored = store.TryGetString(IdKey)) return *stored;
    std::string id = application.DeviceUniqueIdentifier();
    store.SetString(IdKey, id);
    store.Save();
    return id;
}

}  // namespace bexmoor
