/*
 * Turns a rendered picture into a pass or fail against a PNG kept in the source tree. The golden
 * is decoded into a texture and both pictures are walked pixel by pixel in one pass, which counts
 * the differences and paints the diff picture at the same time. In update mode the check ends
 * after writing, so nothing is compared.
 */
#include "support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/gfx/Texture2D.h"
#include "engine/platform/Resources.h"

namespace bextest {

namespace {

void WritePng(const engine::Texture2D& picture, const std::filesystem::path& path) {
    auto png = picture.EncodeToPNG();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

}  // namespace

std::filesystem::path SourceFolder(const std::filesystem::path& relative) {
    // The build folder's content/ links to the source tree's.
    auto content = std::filesystem::canonical(engine::Resources::DefaultRoots().front()).parent_path();
    // Resolving the link first makes the parents those of the source tree: a root resolving to
    // /src/content/x gives /src/content, then /src.
    return content.parent_path() / relative;
}

void CheckGolden(const engine::Texture2D& taken, const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path golden = folder / (name + ".png");
    // Handled before the golden is opened, so a golden that doesn't exist yet can be made. Values
    // other than exactly "1" leave the comparison on.
    if (const char* update = std::getenv("BEXMOOR_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::filesystem::create_directories(golden.parent_path());
        WritePng(taken, golden);
        std::printf("wrote %s\n", golden.c_str());
        return;
    }
    std::ifstream in(golden, std::ios::binary);
    ASSERT_TRUE(in) << "no golden picture " << golden << "; make it with BEXMOOR_UPDATE_GOLDENS=1";
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    engine::Texture2D expected(1, 1);
    ASSERT_TRUE(expected.LoadImage(bytes)) << golden << " is no picture";
    // Equal sizes let one index address the same pixel in both arrays below.
    ASSERT_EQ(expected.Width(), taken.Width()) << golden << " has another size";
    ASSERT_EQ(expected.Height(), taken.Height()) << golden << " has another size";

    auto want = expected.Pixels(), got = taken.Pixels();
    std::vector<engine::Color32> marks(want.size());
    std::size_t different = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const engine::Color32 a = want[i], b = got[i];
        // Alpha is not compared. A channel off by 16 still passes, one off by 17 marks the pixel.
        const bool off = std::abs(a.R - b.R) > PixelTolerance || std::abs(a.G - b.G) > PixelTolerance ||
                         std::abs(a.B - b.B) > PixelTolerance;
        different += off;
        // Fading maps 0 to 150 and 255 to 235, so it fits a byte and stays pale beside the red.
        marks[i] = off ? engine::Color32{255, 0, 0, 255}
                       : engine::Color32{std::uint8_t(a.R / 3 + 150), std::uint8_t(a.G / 3 + 150),
                                         std::uint8_t(a.B / 3 + 150), 255};
    }
    const double share = double(different) / double(want.size());
    // At 640x480 (307200 pixels), 307 differing pixels pass and 308 fail.
    if (share > MaxDifferentShare) {
        engine::Texture2D diff(expected.Width(), expected.Height());
        diff.SetPixels32(marks);
        WritePng(taken, "golden_" + name + "_actual.png");
        WritePng(diff, "golden_" + name + "_diff.png");
        // Non-fatal, so the calling test goes on to its later checks.
        ADD_FAILURE() << name << ": " << different << " of " << want.size() << " pixels differ (" << share * 100.0
                      << "%) from " << golden << "; see golden_" << name << "_diff.png and golden_" << name
                      << "_actual.png in the working folder";
    }
}

}  // namespace bextest
