/*
 * Turns asset names into file contents by probing an ordered list of root folders. Each lookup
 * goes to the disk afresh, with no cache, so a file changed between two calls is seen by the
 * second. The asynchronous load posts the same synchronous lookup to a queue, so its file reading
 * happens in the queue's run.
 */
#include "engine/platform/Resources.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "engine/core/Exceptions.h"
#include "engine/core/PostQueue.h"

namespace engine {
namespace {

// Tests `start` and at most five folders above it. From /g/build/bin, a match in /g is found on
// the third pass. The root folder is its own parent, which ends the climb early.
std::optional<std::filesystem::path> NearestUp(const std::filesystem::path& start, const std::filesystem::path& sub) {
    std::filesystem::path dir = start;
    for (int i = 0; i < 6 && !dir.empty(); ++i) {
        std::error_code ec;
        if (std::filesystem::is_directory(dir / sub, ec)) return dir / sub;
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

void CheckName(std::string_view name) {
    std::filesystem::path p{std::string(name)};
    bool climbs = false;
    // Compares whole path components: "a..b" passes, while "a/../b" is refused even though it
    // would stay inside the folder.
    for (const auto& part : p)
        if (part == "..") climbs = true;
    if (name.empty() || p.is_absolute() || climbs)
        throw ArgumentException(
            "A resource name is a relative path inside the resource folders, not '" + std::string(name) + "'", "name");
}

// An empty file yields an empty string; nullopt means only that the file could not be opened.
std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

Resources::Resources(std::vector<std::filesystem::path> roots) : _roots(std::move(roots)) {}

std::filesystem::path Resources::ExecutableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link, the working directory stands in for the executable's folder.
    return ec ? std::filesystem::current_path() : exe.parent_path();
}

std::vector<std::filesystem::path> Resources::DefaultRoots(const std::filesystem::path& explicitRoot) {
    std::vector<std::filesystem::path> roots;
    std::filesystem::path exeDir = ExecutableDir();
    // An explicit root is taken without checking that it exists, and it replaces only the shipped
    // folder; the generated one is still searched for below.
    if (!explicitRoot.empty())
        roots.push_back(explicitRoot);
    else if (auto shipped = NearestUp(exeDir, std::filesystem::path("content") / "resources"))
        roots.push_back(*shipped);
    if (auto generated = NearestUp(exeDir, std::filesystem::path("generated") / "resources"))
        roots.push_back(*generated);
    return roots;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view name,
                                                     const std::vector<std::string>& extensions) const {
    CheckName(name);
    // Folders are the outer loop, so a .txt in an earlier folder beats a .json in a later one.
    for (const auto& root : _roots)
        for (const auto& ext : extensions) {
            std::filesystem::path file = root / (std::string(name) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(file, ec)) return file;
        }
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
    static const std::vector<std::string> extensions(std::begin(TextExtensions), std::end(TextExtensions));
    auto file = Find(name, extensions);
    if (!file) return std::nullopt;
    return ReadFile(*file);
}

std::shared_ptr<ResourceRequest> Resources::LoadTextAsync(std::string name, PostQueue& queue,
                                                          std::function<void(const ResourceRequest&)> done) const {
    // Checked here as well so that a bad name throws to the caller, not later inside the queue's
    // run.
    CheckName(name);
    auto request = std::make_shared<ResourceRequest>();
    // The roots are copied so the request does not depend on this object living until the run.
    queue.Post([roots = _roots, name = std::move(name), request, done = std::move(done)] {
        // Text is set before the done flag, and both before the callbacks, so handlers see a
        // finished request.
        request->_text = Resources(roots).LoadText(name);
        request->_done = true;
        if (done) done(*request);
        request->Completed.Raise(*request);
    });
    return request;
}

}  // namespace engine
