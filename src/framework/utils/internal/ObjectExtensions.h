#pragma once
// Clamping of any comparable value.
namespace lumo {

class ObjectExtensions {
public:
    ObjectExtensions() = delete;
    // `max` when value > max, else `min` when value < min, else value (also when min > max,
    // where it never fails: the upper bound wins).
    template <typename T>
    static T Clamp(const T& value, const T& min, const T& max) {
        if (max < value) return max;
        if (value < min) return min;
        return value;
    }
};

}  // namespace lumo
