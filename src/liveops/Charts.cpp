/*
 * Turns numbers and labels into standalone SVG charts, returned as text ready to be placed in an
 * HTML page. Both chart functions work the same way: they find the largest value, scale the bars
 * to it, and append elements to one string from the opening tag to the closing one. Text from the
 * caller goes through HtmlEscape on its way in, so a label or colour cannot break the markup.
 * Nothing is kept between calls.
 */
#include "liveops/internal/Charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "liveops/Store.h"

namespace liveops {

// Both kinds of quote are replaced too, so the result also fits inside an attribute value. Escape
// a text once only: a second pass would turn &lt; into &amp;lt; and show the entity itself.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

std::string Count(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.0f", v);
    return b;
}

}  // namespace

std::string BarChart(const std::string& id, const std::vector<std::string>& labels, const std::vector<Series>& bars,
                     int width, int height) {
    const double left = 40, right = 10, top = 24, bottom = 40;
    const double plotW = width - left - right, plotH = height - top - bottom;
    // Starting at 1 keeps the division below defined when there are no values or all are zero.
    double maxValue = 1;
    for (const auto& s : bars)
        for (double v : s.Values) maxValue = std::max(maxValue, v);
    std::string svg = "<svg id=\"" + HtmlEscape(id) +
                      "\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" role=\"img\">";
    svg += "<line x1=\"" + Num(left) + "\" y1=\"" + Num(top + plotH) + "\" x2=\"" + Num(left + plotW) + "\" y2=\"" +
           Num(top + plotH) + "\" stroke=\"#888\"/>";
    svg += "<text x=\"4\" y=\"" + Num(top + 4) + "\" font-size=\"11\" fill=\"#555\">" + Count(maxValue) + "</text>";
    svg += "<text x=\"4\" y=\"" + Num(top + plotH) + "\" font-size=\"11\" fill=\"#555\">0</text>";
    if (labels.empty()) {
        svg += "<text x=\"" + Num(left + plotW / 2 - 30) + "\" y=\"" + Num(top + plotH / 2) +
               "\" font-size=\"13\" fill=\"#777\">no data yet</text>";
    }
    const double group = labels.empty() ? plotW : plotW / double(labels.size());
    // Bars share 80% of a group. With width 640, plotW is 590; 10 labels and 2 series give groups
    // of 59 and bars of 23.6. The floor of 2 leaves something to see after the 1 unit gap is taken
    // off.
    const double barW = std::clamp((group * 0.8) / double(std::max<std::size_t>(1, bars.size())), 2.0, 36.0);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        double x0 = left + group * double(i) + group * 0.1;
        for (std::size_t s = 0; s < bars.size(); ++s) {
            // A series shorter than the labels counts as zero for the rest.
            double v = i < bars[s].Values.size() ? bars[s].Values[i] : 0;
            // SVG y grows downwards, so a bar starts at the baseline less its height. With height
            // 240, plotH is 176; a value of 5 under a maximum of 10 gives h 88 and y 112.
            double h = plotH * v / maxValue;
            svg += "<rect class=\"bar\" x=\"" + Num(x0 + barW * double(s)) + "\" y=\"" + Num(top + plotH - h) +
                   "\" width=\"" + Num(barW - 1) + "\" height=\"" + Num(h) + "\" fill=\"" + HtmlEscape(bars[s].Colour) +
                   "\"><title>" + HtmlEscape(bars[s].Name) + " " + HtmlEscape(labels[i]) + ": " + Count(v) +
                   "</title></rect>";
        }
        svg += "<text x=\"" + Num(x0) + "\" y=\"" + Num(top + plotH + 14) + "\" font-size=\"10\" fill=\"#333\">" +
               HtmlEscape(labels[i]) + "</text>";
    }
    double legendX = left;
    for (const auto& s : bars) {
        svg += "<rect x=\"" + Num(legendX) + "\" y=\"" + Num(height - 14) + "\" width=\"10\" height=\"10\" fill=\"" +
               HtmlEscape(s.Colour) + "\"/><text x=\"" + Num(legendX + 14) + "\" y=\"" + Num(height - 5) +
               "\" font-size=\"11\">" + HtmlEscape(s.Name) + "</text>";
        // The text width is estimated at 7 units a byte: "sessions" moves the next entry by 24 +
        // 56 = 80.
        legendX += 24 + 7.0 * double(s.Name.size());
    }
    return svg + "</svg>";
}

std::string HorizontalBars(const std::string& id, const std::vector<std::string>& labels,
                           const std::vector<double>& values, const std::string& colour, int width) {
    const double rowH = 22, left = 150, right = 60;
    // No labels still count as one row, which leaves room for the "no data yet" text: 30 high,
    // against 74 for three labels.
    const int height = int(std::max<std::size_t>(1, labels.size()) * rowH + 8);
    double maxValue = 1;
    for (double v : values) maxValue = std::max(maxValue, v);
    std::string svg = "<svg id=\"" + HtmlEscape(id) +
                      "\" class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" role=\"img\">";
    if (labels.empty()) svg += "<text x=\"10\" y=\"18\" font-size=\"13\" fill=\"#777\">no data yet</text>";
    for (std::size_t i = 0; i < labels.size(); ++i) {
        double v = i < values.size() ? values[i] : 0;
        double y = 4 + rowH * double(i);
        double w = (width - left - right) * v / maxValue;
        // The label is shortened before it is escaped; the other way round, the cut could fall
        // inside an entity.
        std::string label = labels[i].size() > 22 ? Utf8Prefix(labels[i], 21) + "…" : labels[i];
        svg += "<text x=\"4\" y=\"" + Num(y + 15) + "\" font-size=\"12\">" + HtmlEscape(label) + "</text>";
        // A zero value still gets a bar 1 unit wide, while the number after it is placed from the
        // unrounded width w.
        svg += "<rect class=\"bar\" x=\"" + Num(left) + "\" y=\"" + Num(y + 3) + "\" width=\"" + Num(std::max(1.0, w)) +
               "\" height=\"" + Num(rowH - 6) + "\" fill=\"" + HtmlEscape(colour) + "\"/>";
        svg +=
            "<text x=\"" + Num(left + w + 6) + "\" y=\"" + Num(y + 15) + "\" font-size=\"12\">" + Count(v) + "</text>";
    }
    return svg + "</svg>";
}

}  // namespace liveops
