#pragma once
// EventIngest: turns the body of POST /event into stored events. The body is a JSON array of
// event objects (the game sends one per request) whose member names are full parameter names
// ("session_id/ui64"); each member is checked with the framework's analytics rules for its
// type postfix — the same ranges, sizes, reserved and special names the game's validated
// events enforce — so the service stores nothing a validated event could not have carried.
// Values may arrive as numbers or, from the game's replayed queue, as decimal texts.
//
//   auto parsed = liveops::ParseEvents(body, nowMs);
//   if (!parsed.Error.empty()) answer 400 with parsed.Error;
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "liveops/Store.h"

namespace liveops {

struct ParsedEvents {
    std::vector<EventRecord> Events;
    std::string Error;  // why the body was refused ("" when every event passed)
};

inline constexpr std::size_t MaxEventsPerRequest = 100;
inline constexpr std::size_t MaxParametersPerEvent = 1000;

// Parses and checks every event of `body`; any refused event refuses the whole body.
ParsedEvents ParseEvents(std::string_view body, std::int64_t receivedAtMs);

// A Unix time in milliseconds as UTC text in the strftime `format` (default: "YYYY-MM-DD").
std::string UtcText(std::int64_t unixMs, const char* format = "%Y-%m-%d");

}  // namespace liveops
