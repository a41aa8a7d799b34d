#pragma once
// What SDL's "disk" audio driver wrote: interleaved stereo 16-bit samples, read back for checks.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace bextest {

inline std::vector<std::int16_t> ReadRawAudio(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// The loudest sample between two times (seconds of output at `rate` frames per second).
inline int PeakBetween(const std::vector<std::int16_t>& s, int rate, double from, double to) {
    const std::size_t end = std::min(s.size(), std::size_t(std::max(0.0, to) * rate) * 2);
    int peak = 0;
    for (std::size_t i = std::size_t(std::max(0.0, from) * rate) * 2; i < end; ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

}  // namespace bextest
