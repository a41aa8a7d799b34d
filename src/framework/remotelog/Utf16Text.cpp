/*
 * Walks UTF-8 text by lead bytes to find a cut position, and joins the first two lines of a text.
 */
#include "framework/remotelog/Utf16Text.h"

namespace lumo {

std::size_t Utf16PrefixBytes(std::string_view text, std::size_t units) {
    std::size_t bytes = 0;
    std::size_t counted = 0;
    while (bytes < text.size()) {
        auto lead = static_cast<unsigned char>(text[bytes]);
        // A stray continuation byte (0x80 to 0xBF) takes the last case, so the walk still advances
        // on malformed text.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (bytes + length > text.size()) length = 1;  // a truncated sequence: its bytes count one each
        std::size_t weight = length == 4 ? 2 : 1;
        // With "a" followed by a four-byte character and units = 2, the second would make 3, so
        // the result is 1 byte.
        if (counted + weight > units) break;
        counted += weight;
        bytes += length;
    }
    return bytes;
}

}  // namespace lumo

namespace lumo {

std::string JoinFirstTwoLines(std::string_view text) {
    auto first = text.find('\n');
    if (first == std::string_view::npos) return std::string(text);
    auto second = text.find('\n', first + 1);
    std::string out(text.substr(0, first));
    // "a\nb\nc" gives "ab"; without a second line feed the rest of the text is taken.
    out += text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    return out;
}

}  // namespace lumo
