#pragma once
// UserIdUtils: the installation's user id — the device identifier stored under "AppId" on first
// use, kept even if the device identifier later changes.
#include <string>

namespace engine {
class Application;
class PreferenceStore;
}  // namespace engine

namespace bexmoor {

struct UserIdUtils {
    static constexpr const char* IdKey = "AppId";

    // The stored id; stored (and saved) from the device identifier when missing.
    static std::string UserId(engine::PreferenceStore& store, const engine::Application& application);
};

}  // namespace bexmoor
