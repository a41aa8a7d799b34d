#pragma once
// Path strings: normalising separators, relative and full forms, joining, extensions. Only
// GetExistingDirectoryName looks at the file system. Paths use "/"; a path is rooted when it
// starts with "/".
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

class PathUtils {
public:
    PathUtils() = delete;

    // Backslashes become slashes and runs of slashes one slash; blank text gives "".
    static std::string Normalize(std::string_view path);
    // `path` as seen from the directory `root` ("../c/d.txt"); a relative `path` comes back
    // normalised. A `root` that is not rooted throws ArgumentException.
    static std::string MakeRelative(std::string_view root, std::string_view path);
    // `path` normalised, joined to the normalised `root` unless it is rooted itself.
    static std::string MakeFull(std::string_view root, std::string_view path);
    // The non-empty chunks joined in order (a rooted chunk starts again from itself), normalised.
    static std::string Combine(const std::vector<std::string>& chunks);
    // `file` with its extension (after the last dot of its last segment) replaced by `ext` (given
    // with or without its dot); a blank `ext` removes the extension and its dot.
    static std::string ReplaceExtension(std::string_view file, std::string_view ext);
    // `path` or the nearest of its parents that is an existing directory; "" when none is.
    static std::string GetExistingDirectoryName(std::string_view path);

    static bool IsRooted(std::string_view path) { return !path.empty() && path.front() == '/'; }
    // Two paths joined with one separator (the second wins when rooted; an empty one is skipped).
    static std::string Join(std::string_view first, std::string_view second);
};

}  // namespace lumo
