#pragma once
// Charts: small inline SVG plots for the dashboard (no script, no outside files): bars with an
// optional line over them, and horizontal bars. Every label is escaped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace liveops {

// Text safe inside HTML and SVG elements and attribute values.
std::string HtmlEscape(std::string_view text);

struct Series {
    std::string Name;
    std::string Colour;  // a CSS colour, e.g. "#3b82f6"
    std::vector<double> Values;
};

// Grouped vertical bars, one group per label, one bar per series; `id` names the <svg>.
std::string BarChart(const std::string& id, const std::vector<std::string>& labels, const std::vector<Series>& bars,
                     int width = 640, int height = 220);
// Horizontal bars with their values written beside them.
std::string HorizontalBars(const std::string& id, const std::vector<std::string>& labels,
                           const std::vector<double>& values, const std::string& colour, int width = 640);

}  // namespace liveops
