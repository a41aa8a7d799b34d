#pragma once
// Golden pictures: a picture taken by the real renderer compared with the one kept in the source
// tree. A pixel counts as different when a channel is off by more than PixelTolerance; the
// picture fails when more than MaxDifferentShare of its pixels differ. On a failure the picture
// taken (golden_<name>_actual.png) and a diff (golden_<name>_diff.png: differing pixels red over a
// faded copy of the golden) are written to the working folder.
//
// The goldens change only on purpose: with BEXMOOR_UPDATE_GOLDENS=1 the picture taken is written
// over the golden instead (look at it before committing).
#include <filesystem>
#include <string>

namespace engine {
class Texture2D;
}

namespace bextest {

inline constexpr int PixelTolerance = 16;           // of 255, per channel
inline constexpr double MaxDifferentShare = 0.001;  // of all pixels

// The folder `relative` (such as "tests/ui/goldens") in the source tree.
std::filesystem::path SourceFolder(const std::filesystem::path& relative);

// Compares `taken` with `folder`/`name`.png (or writes it there, see above); adds a test failure
// naming the share of pixels that differ.
void CheckGolden(const engine::Texture2D& taken, const std::filesystem::path& folder, const std::string& name);

}  // namespace bextest
