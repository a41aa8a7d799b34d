// Path strings: separators, relative and full forms, joining and extensions.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Exceptions.h"
#include "framework/utils/internal/PathUtils.h"
#include "support/TempDir.h"

namespace {

using lumo::PathUtils;

TEST(PathUtilsTest, Normalize) {
    // After C++ escaping, the input holds three backslashes, then two slashes, then one backslash;
    // each run of separators of either kind becomes a single slash.
    EXPECT_EQ(PathUtils::Normalize("a\\\\\\b//c\\d"), "a/b/c/d");
    EXPECT_EQ(PathUtils::Normalize("//root///x"), "/root/x");
    EXPECT_EQ(PathUtils::Normalize("   "), "");
    EXPECT_EQ(PathUtils::Normalize(""), "");
}

TEST(PathUtilsTest, MakeRelative) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"/a/b", "/a/c/d.txt", "../c/d.txt"},
        {"/a", "/a/b/c", "b/c"},
        {"/a/", "/a/fake", "fake"},
        {"/a/b", "/a/b", "../b"},
        {"/a", "/a/", "./"},
        {"/a/b/c", "/x/y", "../../../x/y"},
        {"\\a\\b", "\\a\\b\\c.png", "c.png"},
        {"/a/b", "/a/./b/../c", "../c"},
        {"/a", "rel\\file", "rel/file"},
    };
    // The root always counts as a directory, with or without a trailing slash, while the last
    // segment of the path counts as a file name. That is why equal paths give "../b" and not ".",
    // and why "/a/" against "/a" gives "./". Dot segments are resolved first, and an already
    // relative path is only normalized.
    for (const auto& [root, path, expected] : cases) EXPECT_EQ(PathUtils::MakeRelative(root, path), expected) << path;
    try {
        PathUtils::MakeRelative("relative/root", "/x");
        // Reached only when the call above did not throw.
        FAIL();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "root path is not absolute : 'relative/root'");
    }
}

TEST(PathUtilsTest, MakeFullAndCombine) {
    EXPECT_EQ(PathUtils::MakeFull("/data\\", "logs\\a.log"), "/data/logs/a.log");
    // An absolute path ignores the base and is only normalized.
    EXPECT_EQ(PathUtils::MakeFull("/data", "/abs//b"), "/abs/b");
    // Empty parts add no separator, and a rooted part discards everything before it, as the next
    // check shows.
    EXPECT_EQ(PathUtils::Combine({"a", "", "b\\c", "d"}), "a/b/c/d");
    EXPECT_EQ(PathUtils::Combine({"a", "/root", "x"}), "/root/x");
    EXPECT_EQ(PathUtils::Combine({}), "");
    EXPECT_EQ(PathUtils::Combine({"", ""}), "");
}

TEST(PathUtilsTest, ReplaceExtension) {
    EXPECT_EQ(PathUtils::ReplaceExtension("notes.txt", "md"), "notes.md");
    // All leading dots of the new extension are dropped before one is put back.
    EXPECT_EQ(PathUtils::ReplaceExtension("notes.txt", "..md"), "notes.md");
    EXPECT_EQ(PathUtils::ReplaceExtension("notes.txt", ""), "notes");
    EXPECT_EQ(PathUtils::ReplaceExtension("notes", ".md"), "notes.md");
    // The dot in a directory name does not start an extension, so this file has none and gains
    // one.
    EXPECT_EQ(PathUtils::ReplaceExtension("dir.v1/notes", "md"), "dir.v1/notes.md");
    EXPECT_EQ(PathUtils::ReplaceExtension("a.tar.gz", "zip"), "a.tar.zip");
}

TEST(PathUtilsTest, ExistingDirectory) {
    bextest::TempDir dir;
    std::filesystem::create_directories(dir / "x");
    // Neither the file nor "missing" exists, so the search climbs to the nearest directory that
    // does.
    EXPECT_EQ(PathUtils::GetExistingDirectoryName((dir / "x" / "missing" / "file.txt").string()), (dir / "x").string());
    EXPECT_EQ(PathUtils::GetExistingDirectoryName(dir.Path().string()), dir.Path().string());
    // When no named parent exists either, the result is empty instead of an error.
    EXPECT_EQ(PathUtils::GetExistingDirectoryName("no-such-dir-here/sub"), "");
    EXPECT_EQ(PathUtils::GetExistingDirectoryName(""), "");
}

}  // namespace
