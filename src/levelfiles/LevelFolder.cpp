#include "levelfiles/LevelFolder.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "engine/platform/Resources.h"

namespace bexmoor {

std::optional<std::filesystem::path> LevelFolder::Find(const engine::Resources& resources) {
    for (const auto& root : resources.Roots()) {
        std::error_code ec;
        auto folder = root.parent_path() / "levels";
        if (std::filesystem::is_directory(folder, ec)) return folder;
    }
    return std::nullopt;
}

namespace {

// One file as last read: what it was (size and time of change) and what it gave.
struct CachedFile {
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Written;
    std::optional<LevelFile> Level;
    std::string Error;  // when it gave no level
};

// Level files parsed in this process, by path. Entering the level scene reads the folder again;
// a file whose size and time of change are unchanged is not read or parsed again. Main thread only.
std::map<std::filesystem::path, CachedFile>& FileCache() {
    static std::map<std::filesystem::path, CachedFile> cache;
    return cache;
}

CachedFile ReadLevelFile(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    const auto written = ec ? std::filesystem::file_time_type() : std::filesystem::last_write_time(file, ec);
    auto& cache = FileCache();
    if (auto it = cache.find(file);
        it != cache.end() && !ec && it->second.Size == size && it->second.Written == written)
        return it->second;

    CachedFile entry;
    entry.Size = size;
    entry.Written = written;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (ec || !in) {
        entry.Error = "Levels: cannot read '" + file.string() + "'; the level is left out.";
        return entry;  // not kept: the next look tries again
    }
    try {
        entry.Level = LevelFile::Parse(text.str(), file.stem().string());
    } catch (const engine::Exception& e) {
        entry.Error = "Levels: '" + file.string() + "' is refused: " + e.what() + " The level is left out.";
    }
    cache[file] = entry;
    return entry;
}

}  // namespace

std::vector<LevelFile> LevelFolder::Read(const std::filesystem::path& folder, std::vector<std::string>* errors) {
    auto report = [errors](const std::string& message) {
        engine::Console::Global().LogError(message);
        if (errors) errors->push_back(message);
    };
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    if (ec) {
        report("Levels: cannot read the level folder '" + folder.string() + "': " + ec.message());
        return {};
    }
    std::sort(files.begin(), files.end());
    std::vector<LevelFile> levels;
    for (std::size_t place = 0; place < files.size(); ++place) {
        const CachedFile read = ReadLevelFile(files[place]);
        if (!read.Level) {
            report(read.Error);
            continue;
        }
        levels.push_back(*read.Level);
        // A file left out does not move the records of the files after it.
        if (levels.back().ConfigIndex < 0) levels.back().ConfigIndex = int(place);
    }
    return levels;
}

void LevelFolder::ClearCache() { FileCache().clear(); }

std::size_t LevelFolder::CachedCount() { return FileCache().size(); }

}  // namespace bexmoor
