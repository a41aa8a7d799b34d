/*
 * Scans JSON text once, without parsing it, and names the first breach of the depth or width
 * limit, or returns nullopt; it does not judge whether the text is valid.
 */
#include "liveops/internal/JsonLimits.h"

#include <vector>

namespace liveops {

std::optional<std::string> JsonShapeProblem(std::string_view text, const JsonLimits& limits) {
    // Per open container: the commas seen in it (members - 1 once it holds any).
    std::vector<std::size_t> commas;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (int(commas.size()) >= limits.Depth)
                return "nested deeper than " + std::to_string(limits.Depth) + " levels";
            commas.push_back(0);
        } else if (c == ']' || c == '}') {
            if (!commas.empty()) commas.pop_back();
        } else if (c == ',' && !commas.empty()) {
            // With Members at 3, the third comma announces a fourth member and is refused.
            if (++commas.back() >= limits.Members)
                return "more than " + std::to_string(limits.Members) + " members in one array or object";
        }
    }
    return std::nullopt;
}

}  // namespace liveops
