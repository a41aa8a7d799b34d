/*
 * Tracks one time window per key in _open and counts the repeats that fall inside it. Admit
 * decides on each message, and TakeClosed hands out the summaries and is the one place that frees
 * keys. It therefore has to be called regularly, or _open stays full and new keys pass unfiltered.
 */
#include "framework/remotelog/RepeatedLogFilter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Exceptions.h"

namespace lumo {

RepeatedLogFilter::RepeatedLogFilter(double windowSeconds, std::size_t maxTracked)
    : _window(windowSeconds), _maxTracked(maxTracked) {
    // The finite check also catches NaN, which would pass the comparison with zero.
    if (!std::isfinite(windowSeconds) || windowSeconds <= 0)
        throw engine::ArgumentOutOfRangeException("windowSeconds", "A repeat window must be a positive time.");
    if (maxTracked == 0) throw engine::ArgumentOutOfRangeException("maxTracked", "At least one key must be tracked.");
}

bool RepeatedLogFilter::Admit(const std::string& key, double now, const std::string& detail) {
    auto it = _open.find(key);
    // The end is exclusive: with a window of 5 opened at 10, a repeat at 14.9 is held back and one
    // at 15 goes out.
    if (it != _open.end() && now - it->second.Start < _window) {
        ++it->second.Repeats;
        ++_heldBack;
        return false;
    }
    if (it != _open.end()) {
        // Its window has closed and nobody took its summary yet: keep that, open a new window.
        if (it->second.Repeats > 0)
            _closed.push_back(Closed{it->second.Start, Summary{key, it->second.Detail, it->second.Repeats}});
        it->second = Window{now, detail, 0};
        return true;
    }
    if (_open.size() < _maxTracked) _open.emplace(key, Window{now, detail, 0});
    return true;
}

std::vector<RepeatedLogFilter::Summary> RepeatedLogFilter::TakeClosed(double now) {
    std::vector<Closed> closed = std::exchange(_closed, {});
    for (auto it = _open.begin(); it != _open.end();) {
        if (now - it->second.Start < _window) {
            ++it;
            continue;
        }
        if (it->second.Repeats > 0)
            closed.push_back(
                Closed{it->second.Start, Summary{it->first, std::move(it->second.Detail), it->second.Repeats}});
        it = _open.erase(it);
    }
    // The hash map has no time order, and summaries set aside by Admit are mixed in, so one key
    // can appear twice.
    std::sort(closed.begin(), closed.end(), [](const Closed& a, const Closed& b) { return a.Start < b.Start; });
    std::vector<Summary> out;
    out.reserve(closed.size());
    for (auto& c : closed) out.push_back(std::move(c.Item));
    return out;
}

}  // namespace lumo
