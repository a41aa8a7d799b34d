/*
 * Handles paths mostly as text, with one lookup that asks the file system which directory exists.
 * MakeRelative, MakeFull and Combine rely on Normalize to unify the slashes; it leaves dot
 * segments alone, so MakeRelative resolves them itself before comparing. A rooted path wins over
 * whatever it would be joined to, so MakeFull ignores the root for it and Combine drops the chunks
 * before it.
 */
#include "framework/utils/internal/PathUtils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "engine/core/Exceptions.h"

namespace lumo {

namespace {
bool IsBlank(std::string_view text) {
    // Empty text counts as blank. The cast is needed because isspace is undefined for negative
    // char values, which UTF-8 bytes can be.
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// An absolute path with "." and ".." segments resolved (".." above the root stays at the root);
// a trailing slash is kept, as it marks a directory.
std::string ResolveDots(const std::string& path) {
    std::vector<std::string_view> segments;
    std::string_view rest(path);
    bool trailing = !rest.empty() && rest.back() == '/';
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") {
            if (rest.empty() && segment == ".") trailing = true;
            continue;
        }
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
            // A final ".." names a directory, so the result gets a slash: /a/b/.. gives /a/.
            if (rest.empty()) trailing = true;
            continue;
        }
        segments.push_back(segment);
    }
    std::string out;
    for (auto segment : segments) {
        out += '/';
        out += segment;
    }
    if (out.empty() || trailing) out += '/';
    return out;
}
}  // namespace

std::string PathUtils::Normalize(std::string_view path) {
    if (IsBlank(path)) return "";
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        char s = c == '\\' ? '/' : c;
        if (s == '/' && !out.empty() && out.back() == '/') continue;
        out += s;
    }
    return out;
}

std::string PathUtils::MakeRelative(std::string_view root, std::string_view path) {
    std::string normalRoot = Normalize(root);
    if (!IsRooted(normalRoot))
        throw engine::ArgumentException("root path is not absolute : '" + std::string(root) + "'");
    std::string normalPath = Normalize(path);
    if (!IsRooted(normalPath)) return normalPath;

    // Compare the root as a directory (with its trailing slash) against the target, character by
    // character, as relative web addresses are made: the shared part ends at the last common
    // slash, each further directory of the root is one "../".
    std::string base = ResolveDots(normalRoot);
    if (base.back() != '/') base += '/';
    std::string target = ResolveDots(normalPath);
    // lastSlash keeps the cut on a whole name: /a/bc/ and /a/bd agree up to the b, but the shared
    // part ends at index 2.
    std::size_t i = 0, lastSlash = 0;
    for (; i < base.size() && i < target.size() && base[i] == target[i]; ++i)
        if (base[i] == '/') lastSlash = i;
    if (i == base.size() && i == target.size()) return "./";
    std::string relative;
    // For root /a/b and path /a/c/d the texts differ at i = 3; the one slash left in /a/b/ gives
    // one "../", and the result is ../c/d. The path /a/b without a trailing slash counts as an
    // entry of /a and gives ../b.
    for (std::size_t k = i; k < base.size(); ++k)
        if (base[k] == '/') relative += "../";
    if (relative.empty() && target.size() - 1 == lastSlash) return "./";
    return relative + target.substr(lastSlash + 1);
}

std::string PathUtils::Join(std::string_view first, std::string_view second) {
    if (second.empty()) return std::string(first);
    if (first.empty() || IsRooted(second)) return std::string(second);
    std::string out(first);
    // Either slash counts as a separator here, because Join does not normalize its arguments.
    if (out.back() != '/' && out.back() != '\\') out += '/';
    out += second;
    return out;
}

std::string PathUtils::MakeFull(std::string_view root, std::string_view path) {
    std::string normalPath = Normalize(path);
    if (IsRooted(normalPath)) return normalPath;
    return Join(Normalize(root), normalPath);
}

std::string PathUtils::Combine(const std::vector<std::string>& chunks) {
    std::string result;
    for (const auto& chunk : chunks)
        if (!chunk.empty()) result = Join(result, chunk);
    return Normalize(result);
}

std::string PathUtils::ReplaceExtension(std::string_view file, std::string_view ext) {
    while (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
    std::string out(file);
    auto lastSlash = out.find_last_of("/\\");
    auto dot = out.rfind('.');
    // A dot before the last slash belongs to a directory name, so a.b/file with txt becomes
    // a.b/file.txt; x.tar.gz loses just .gz.
    if (dot != std::string::npos && (lastSlash == std::string::npos || dot > lastSlash)) out.resize(dot);
    if (!IsBlank(ext)) {
        out += '.';
        out += ext;
    }
    return out;
}

std::string PathUtils::GetExistingDirectoryName(std::string_view path) {
    std::filesystem::path current{std::string(path)};
    std::error_code ec;
    while (!current.empty()) {
        // With an error_code a failed query returns false instead of throwing, so the search moves
        // on to the parent.
        if (std::filesystem::is_directory(current, ec)) return current.string();
        auto parent = current.parent_path();
        // A root is its own parent, so without this test the loop could run for ever; a relative
        // path ends as an empty one instead.
        if (parent == current) return "";
        current = parent;
    }
    return "";
}

}  // namespace lumo
