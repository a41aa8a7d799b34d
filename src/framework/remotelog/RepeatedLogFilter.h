#pragma once
// RepeatedLogFilter: keeps a flood of one message from becoming a flood of reports. The first
// message with a key goes out at once and opens a window; equal messages within the window are
// held back and counted; when the window closes, one summary with the count of repeats is due.
// Time is whatever monotonic seconds the caller passes (the engine's unscaled time).
//
//   lumo::RepeatedLogFilter filter(5.0);
//   if (filter.Admit(kind + message, now, trace)) Send(...);
//   for (auto& summary : filter.TakeClosed(now)) SendSummary(summary.Key, summary.Detail, summary.Repeats);
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumo {

class RepeatedLogFilter {
public:
    struct Summary {
        std::string Key;
        std::string Detail;  // as given with the first message of the window
        int Repeats = 0;     // equal messages held back within the window
    };

    // `windowSeconds` > 0; at most `maxTracked` keys have an open window at once (a message whose
    // key finds no room goes out unfiltered). Bad values throw ArgumentOutOfRangeException.
    explicit RepeatedLogFilter(double windowSeconds, std::size_t maxTracked = 256);

    // Whether the message with `key` at `now` goes out: true for the first of its window, false
    // for a repeat (counted for the window's summary).
    bool Admit(const std::string& key, double now, const std::string& detail = {});
    // The windows closed by `now` that held repeats back, oldest first (windows without repeats
    // close silently). Closed windows are forgotten.
    std::vector<Summary> TakeClosed(double now);

    double WindowSeconds() const { return _window; }
    std::size_t OpenWindows() const { return _open.size(); }
    // Every repeat held back so far.
    std::size_t HeldBack() const { return _heldBack; }

private:
    struct Window {
        double Start = 0;
        std::string Detail;
        int Repeats = 0;
    };
    struct Closed {
        double Start = 0;
        Summary Item;
    };
    double _window;
    std::size_t _maxTracked;
    std::unordered_map<std::string, Window> _open;
    std::vector<Closed> _closed;  // closed by a new message before their summary was taken
    std::size_t _heldBack = 0;
};

}  // namespace lumo
