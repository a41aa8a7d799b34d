#pragma once
// Bit-mask tests for layer masks and flag sets.
#include <cmath>
#include <cstdint>
#include <limits>

namespace lumo {

class Mask {
public:
    Mask() = delete;

    // Whether every bit of `value` is set in `mask`.
    static constexpr bool CheckContainsInMask(std::int32_t mask, std::int32_t value) { return mask == (mask | value); }
    // The same with the mask given as a float, truncated to a whole number first (saturating at
    // the int range; NaN counts as 0).
    static bool CheckContainsInMask(float mask, std::int32_t value) {
        return CheckContainsInMask(Truncate(mask), value);
    }
    static constexpr std::int32_t GetOrMask(std::int32_t mask, std::int32_t value) { return mask | value; }
    // Whether the masks share a bit, read as a positive number: a shared sign bit alone is no intersection.
    static constexpr bool CheckMasksIntersection(std::int32_t mask1, std::int32_t mask2) { return (mask1 & mask2) > 0; }
    // Whether the masks share any bit.
    static constexpr bool CheckMasksIntersection(std::uint32_t mask1, std::uint32_t mask2) {
        return (mask1 & mask2) != 0;
    }

private:
    static std::int32_t Truncate(float mask) {
        if (std::isnan(mask)) return 0;
        if (mask >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
        if (mask <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(mask);
    }
};

}  // namespace lumo
