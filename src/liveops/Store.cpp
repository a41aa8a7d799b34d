/*
 * Checks and cuts text by its UTF-8 lead and continuation bytes, and keeps the latest write's
 * failure text under a mutex.
 */
#include "liveops/Store.h"

namespace liveops {

std::string StorableText(std::string_view text) {
    static constexpr const char* Replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The size check must precede the loop's reads of text[i + k]; leads 0xC0 and 0xC1 could
        // only start overlong ASCII.
        bool ok = n > 0 && c != 0 && i + n <= text.size() && !(n == 2 && c < 0xC2);
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok && n == 3) {
            auto c1 = static_cast<unsigned char>(text[i + 1]);
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogates
        } else if (ok && n == 4) {
            auto c1 = static_cast<unsigned char>(text[i + 1]);
            // Refuses overlong forms below U+10000 and values above U+10FFFF.
            ok = c <= 0xF4 && !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (ok) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += Replacement;
            // Skipping one byte keeps a valid character after a broken lead: E2 41 becomes U+FFFD,
            // then A.
            i += 1;
        }
    }
    return out;
}

std::string WriteHealth::LastFailure() const {
    std::lock_guard lock(_mutex);
    return _failure;
}

void WriteHealth::Note(std::string failure) {
    std::lock_guard lock(_mutex);
    _failure = std::move(failure);
}

std::string Utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // This indexes the first byte left out, in range since text is longer; 61 C3 A9 cut at 2 backs
    // up to 1, keeping 61.
    std::size_t end = maxBytes;
    // Back over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

}  // namespace liveops
