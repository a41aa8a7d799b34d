#pragma once
// Resources: the app's assets by name, read from resource folders — the shipped content
// (content/resources, found next to the executable or given by a setting) and the files the build
// generates ("BuildInfo", "UsedPacketsDump"). A name is a relative path without extension:
// "config" finds config.json (or .txt, .bytes, or the bare name). Earlier folders win.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

class PostQueue;

// A text asset being loaded asynchronously: done exactly once, on the main thread.
class ResourceRequest {
public:
    bool IsDone() const { return _done; }
    // The asset's text, or nothing when there is no such asset (valid once done).
    const std::optional<std::string>& Text() const { return _text; }
    // Raised once when the load is done.
    Event<const ResourceRequest&> Completed;

private:
    friend class Resources;
    bool _done = false;
    std::optional<std::string> _text;
};

class Resources {
public:
    // Extensions tried for a text asset, in order.
    static constexpr const char* TextExtensions[] = {".json", ".txt", ".bytes", ""};

    explicit Resources(std::vector<std::filesystem::path> roots);

    // The resource folders: `explicitRoot` when given, else the nearest "content/resources" up
    // from the executable's folder; then the nearest "generated/resources" (build output).
    static std::vector<std::filesystem::path> DefaultRoots(const std::filesystem::path& explicitRoot = {});
    // The folder holding the running executable.
    static std::filesystem::path ExecutableDir();

    // The text of the asset `name`, or nothing when no folder holds it. A name that is absolute
    // or climbs out of the folders ("..") throws ArgumentException.
    std::optional<std::string> LoadText(std::string_view name) const;
    // The file of asset `name` with one of `extensions`, or nothing.
    std::optional<std::filesystem::path> Find(std::string_view name, const std::vector<std::string>& extensions) const;
    // Loads on the next run of `queue` (the main thread's post queue) and completes the request
    // there; `done`, when given, is called with the request right before Completed is raised.
    std::shared_ptr<ResourceRequest> LoadTextAsync(std::string name, PostQueue& queue,
                                                   std::function<void(const ResourceRequest&)> done = nullptr) const;

    const std::vector<std::filesystem::path>& Roots() const { return _roots; }

private:
    std::vector<std::filesystem::path> _roots;
};

}  // namespace engine
