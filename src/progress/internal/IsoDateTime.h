#pragma once
// The date-time text of the stored documents: ISO 8601 local time with the zone offset,
// "2026-01-01T14:00:00.1234567+02:00" — up to seven fraction digits, trailing zeros dropped, no
// point when the fraction is zero.
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"

namespace bexmoor {

// `time` as local time with the machine's offset at that instant.
std::string FormatIsoDateTime(const engine::DateTime& time);
// Reads the text back as a local time. A text without an offset is taken as local time, "Z" as
// UTC. Throws engine::FormatException for anything else.
engine::DateTime ParseIsoDateTime(std::string_view text);

}  // namespace bexmoor
