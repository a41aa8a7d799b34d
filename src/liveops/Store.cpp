/*
 * Turns arbitrary bytes into valid UTF-8 that the stores can hold, and picks the store class from
 * the prefix of a location.
 */
#include "liveops/Store.h"

#include "liveops/PostgresStore.h"
#include "liveops/SqliteStore.h"

namespace liveops {

std::string StorableText(std::string_view text) {
    static constexpr const char* Replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so 2 bytes; a stray
        // continuation byte such as 0x80 gives 0 and is refused.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // 0xC0 and 0xC1 could only start overlong forms of ASCII, hence the bound 0xC2.
        bool ok = n > 0 && c != 0 && i + n <= text.size() && !(n == 2 && c < 0xC2);
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok && n == 3) {
            auto c1 = static_cast<unsigned char>(text[i + 1]);
            ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);  // overlong, surrogates
        } else if (ok && n == 4) {
            auto c1 = static_cast<unsigned char>(text[i + 1]);
            ok = c <= 0xF4 && !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
        }
        if (ok) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += Replacement;
            // Only one byte is skipped, so a valid character after a broken one survives: E2 82 41
            // gives two U+FFFD and an A.
            i += 1;
        }
    }
    return out;
}

// What matches no prefix is taken as a SQLite path. The URI forms are passed on whole because
// libpq parses them itself.
std::unique_ptr<IStore> OpenStore(const std::string& location) {
    auto starts = [&](const char* prefix) { return location.rfind(prefix, 0) == 0; };
    if (starts("postgresql://") || starts("postgres://")) return std::make_unique<PostgresStore>(location);
    if (starts("pg:")) return std::make_unique<PostgresStore>(location.substr(3));
    if (starts("sqlite:")) return std::make_unique<SqliteStore>(location.substr(7));
    if (location.empty()) throw StoreError("no store given");
    return std::make_unique<SqliteStore>(location);
}

}  // namespace liveops
