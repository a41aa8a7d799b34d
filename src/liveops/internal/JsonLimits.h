#pragma once
// JsonLimits: the shape limits the service holds outside JSON to before it parses it. The
// parser itself keeps its own stack, but what is done with a parsed value afterwards (dumping,
// copying, comparing) recurses once per level: a value nested tens of thousands deep would end
// the process. Texts are therefore measured first, in one pass without recursion.
//
//   if (auto problem = liveops::JsonShapeProblem(body, {.Depth = 8})) refuse(*problem);
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace liveops {

struct JsonLimits {
    int Depth = 32;                // arrays and objects inside each other
    std::size_t Members = 100000;  // members of one object or elements of one array
};

// Why `text` exceeds `limits` ("nested deeper than 8 levels", ...); nullopt when it keeps to
// them (or is no JSON at all: the parser says so then).
std::optional<std::string> JsonShapeProblem(std::string_view text, const JsonLimits& limits);

}  // namespace liveops
