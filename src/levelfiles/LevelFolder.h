#pragma once
// LevelFolder: the level files of a folder, read, checked and kept. Each file is parsed once per
// process and read again only when it changes, so entering the level scene again costs a look at
// the folder.
//
//   auto folder = LevelFolder::Find(resources);
//   auto levels = folder ? LevelFolder::Read(*folder) : std::vector<LevelFile>{};
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "levelfiles/LevelFile.h"

namespace engine {
class Resources;
}

namespace bexmoor {

class LevelFolder {
public:
    // The "levels" folder beside the first resource folder that has one (content/levels for the
    // shipped resources), or nothing.
    static std::optional<std::filesystem::path> Find(const engine::Resources& resources);
    // Every *.json of `folder`, parsed, in file-name order (so "NN-" prefixes set the order). A
    // file that cannot be read or is refused is logged as an error naming it and left out;
    // `errors`, when given, receives those messages. A missing folder gives no levels and one
    // error. A level without "config" gets its file's place among all the folder's files (those
    // left out included). Parsed files are kept for the life of the process and read again only
    // when their size or time of change differs.
    static std::vector<LevelFile> Read(const std::filesystem::path& folder, std::vector<std::string>* errors = nullptr);

    // Forgets every parsed file (tools and tests); the number of files kept.
    static void ClearCache();
    static std::size_t CachedCount();
};

}  // namespace bexmoor
