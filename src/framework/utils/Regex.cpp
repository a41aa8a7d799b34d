/*
 * Compiles a pattern once with PCRE2 and runs searches and replacements on the compiled form. The
 * constructor fills a block holding the code and the table of group names, which it then publishes
 * as const. Every search goes through Find, which turns PCRE2's offset pairs into groups that own
 * their text. Matches and both Replace forms share one loop over successive matches, and the text
 * form of Replace expands its template for each match and hands the result to the callback form.
 */
#include "framework/utils/Regex.h"

// Must stand before the include: pcre2.h uses it to map the generic names to the 8-bit library, so
// lengths and offsets count bytes.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/core/Exceptions.h"

namespace lumo {

namespace {
std::string Pcre2Message(int code) {
    PCRE2_UCHAR buffer[256];
    int n = pcre2_get_error_message(code, buffer, sizeof buffer);
    return n < 0 ? "error " + std::to_string(code) : std::string(reinterpret_cast<const char*>(buffer));
}

// One static empty group lets the lookups return a reference even when they find nothing, and that
// reference stays valid after the match is gone.
const RegexGroup& NoGroup() {
    static const RegexGroup none;
    return none;
}
}  // namespace

// Owns the PCRE2 code and frees it with the last Regex copy. Names has its own shared pointer
// because matches hold it too, so lookup by name still works after the Regex is destroyed. Code is
// still null when compilation fails, which pcre2_code_free accepts.
struct Regex::Compiled {
    pcre2_code* Code = nullptr;
    std::shared_ptr<std::vector<std::pair<std::string, std::size_t>>> Names;
    ~Compiled() { pcre2_code_free(Code); }
};

const std::string& RegexMatch::Value() const { return Success() ? _groups[0].Value : NoGroup().Value; }

const RegexGroup& RegexMatch::Group(std::size_t number) const {
    return number < _groups.size() ? _groups[number] : NoGroup();
}

const RegexGroup& RegexMatch::Group(std::string_view name) const {
    if (_names)
        for (const auto& [groupName, number] : *_names)
            if (groupName == name) return Group(number);
    return NoGroup();
}

Regex::Regex(std::string_view pattern, RegexOptions options) : _pattern(pattern) {
    auto has = [options](RegexOptions o) { return (static_cast<unsigned>(options) & static_cast<unsigned>(o)) != 0; };
    // With PCRE2_MATCH_INVALID_UTF a subject holding broken UTF-8 is searched around the bad bytes
    // instead of being rejected with an error.
    std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (has(RegexOptions::IgnoreCase)) flags |= PCRE2_CASELESS;
    if (has(RegexOptions::Multiline)) flags |= PCRE2_MULTILINE;
    if (has(RegexOptions::Singleline)) flags |= PCRE2_DOTALL;
    if (has(RegexOptions::IgnorePatternWhitespace)) flags |= PCRE2_EXTENDED;

    int error = 0;
    PCRE2_SIZE offset = 0;
    auto compiled = std::make_shared<Compiled>();
    compiled->Code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error, &offset, nullptr);
    if (!compiled->Code)
        throw engine::ArgumentException("Invalid regular expression '" + _pattern + "' at offset " +
                                            std::to_string(offset) + ": " + Pcre2Message(error),
                                        "pattern");
    // The JIT is a speed-up only; the interpreter serves where it is unavailable.
    pcre2_jit_compile(compiled->Code, PCRE2_JIT_COMPLETE);

    std::uint32_t count = 0, entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(compiled->Code, PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info(compiled->Code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(compiled->Code, PCRE2_INFO_NAMETABLE, &table);
    compiled->Names = std::make_shared<std::vector<std::pair<std::string, std::size_t>>>();
    // Entries have a fixed size: two bytes of group number, high byte first, then the
    // zero-terminated name. Bytes 1 and 2 would give group 1 * 256 + 2 = 258.
    for (std::uint32_t i = 0; i < count; ++i) {
        PCRE2_SPTR entry = table + i * entrySize;
        std::size_t number = (static_cast<std::size_t>(entry[0]) << 8) | entry[1];
        compiled->Names->emplace_back(reinterpret_cast<const char*>(entry + 2), number);
    }
    _compiled = std::move(compiled);
}

int Regex::GroupNumber(std::string_view name) const {
    for (const auto& [groupName, number] : *_compiled->Names)
        if (groupName == name) return static_cast<int>(number);
    return -1;
}

bool Regex::Find(std::string_view input, std::size_t start, bool notEmptyAtStart, RegexMatch& out) const {
    // A start equal to the size is allowed, since a pattern such as "$" can match the empty text
    // at the end.
    if (start > input.size()) return false;
    std::unique_ptr<pcre2_match_data, void (*)(pcre2_match_data*)> data(
        pcre2_match_data_create_from_pattern(_compiled->Code, nullptr), pcre2_match_data_free);
    if (!data) throw std::bad_alloc();
    std::uint32_t flags = notEmptyAtStart ? PCRE2_NOTEMPTY_ATSTART : 0;
    int rc = pcre2_match(_compiled->Code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), start, flags,
                         data.get(), nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    // Other negative codes, such as an exceeded match limit, throw so that they are not mistaken
    // for "no match".
    if (rc < 0)
        throw engine::InvalidOperationException("Matching the regular expression '" + _pattern +
                                                "' failed: " + Pcre2Message(rc));
    std::uint32_t pairs = pcre2_get_ovector_count(data.get());
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    // One slot per group of the pattern plus the whole match, whether or not it took part, so
    // GroupCount is the same for every successful match.
    out._groups.assign(pairs, RegexGroup{});
    for (std::uint32_t i = 0; i < pairs; ++i) {
        PCRE2_SIZE begin = ovector[2 * i], end = ovector[2 * i + 1];
        // rc is one more than the highest group that was set. For (a)|(b) on "a" there are 3 pairs
        // and rc is 2, so group 2 keeps its unsuccessful default.
        if (begin == PCRE2_UNSET || i >= static_cast<std::uint32_t>(rc)) continue;
        if (end < begin) end = begin;  // \K can put the start after the end
        out._groups[i] = RegexGroup{true, begin, end - begin, std::string(input.substr(begin, end - begin))};
    }
    out._names = _compiled->Names;
    return true;
}

// Calls onMatch for successive matches, each search starting where the last match ended. After an
// empty match the search repeats at the same place but refuses another empty one there, which
// prevents an endless loop. For a* on "baa" it reports "" at 0, "aa" at 1 and "" at 3.
template <typename OnMatch>
void Regex::ForEachMatch(std::string_view input, OnMatch&& onMatch) const {
    std::size_t position = 0;
    bool lastWasEmpty = false;
    RegexMatch match;
    while (position <= input.size()) {
        if (!Find(input, position, lastWasEmpty, match)) {
            if (!lastWasEmpty || position >= input.size()) break;
            // After an empty match, step over one whole UTF-8 character and search again.
            ++position;
            while (position < input.size() && (static_cast<unsigned char>(input[position]) & 0xC0) == 0x80) ++position;
            lastWasEmpty = false;
            continue;
        }
        onMatch(match);
        position = match.Index() + match.Length();
        lastWasEmpty = match.Length() == 0;
    }
}

bool Regex::IsMatch(std::string_view input, std::size_t start) const {
    RegexMatch match;
    return Find(input, start, false, match);
}

RegexMatch Regex::Match(std::string_view input, std::size_t start) const {
    RegexMatch match;
    // The result can be ignored: Find writes to match only on success, so a failed search returns
    // the default, unsuccessful one.
    Find(input, start, false, match);
    return match;
}

std::vector<RegexMatch> Regex::Matches(std::string_view input) const {
    std::vector<RegexMatch> all;
    ForEachMatch(input, [&](const RegexMatch& m) { all.push_back(m); });
    return all;
}

std::string Regex::Replace(std::string_view input,
                           const std::function<std::string(const RegexMatch&)>& evaluator) const {
    std::string result;
    // End of the input already handled; the text between it and the next match is copied over
    // unchanged.
    std::size_t copied = 0;
    ForEachMatch(input, [&](const RegexMatch& m) {
        result.append(input.substr(copied, m.Index() - copied));
        result += evaluator(m);
        copied = m.Index() + m.Length();
    });
    // The rest after the last match, or the entire input when nothing matched.
    result.append(input.substr(copied));
    return result;
}

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void Expand(std::string_view replacement, const RegexMatch& m, std::string& out) {
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        char c = replacement[i];
        // A "$" in last place has nothing to introduce and is copied literally.
        if (c != '$' || i + 1 == replacement.size()) {
            out += c;
            continue;
        }
        char next = replacement[i + 1];
        if (next == '$') {
            out += '$';
            ++i;
        } else if (IsDigit(next)) {
            std::size_t number = static_cast<std::size_t>(next - '0');
            std::size_t used = 1;
            // A second digit counts only if that group exists: with GroupCount 3, "$12" is group 1
            // followed by a literal "2".
            if (i + 2 < replacement.size() && IsDigit(replacement[i + 2]) &&
                number * 10 + static_cast<std::size_t>(replacement[i + 2] - '0') < m.GroupCount()) {
                number = number * 10 + static_cast<std::size_t>(replacement[i + 2] - '0');
                used = 2;
            }
            out += m.Group(number).Value;
            i += used;
        } else if (next == '{') {
            auto close = replacement.find('}', i + 2);
            // Without a closing brace only the "$" is written here; the following rounds copy the
            // "{" and the rest.
            if (close == std::string_view::npos) {
                out += c;
                continue;
            }
            std::string_view name = replacement.substr(i + 2, close - i - 2);
            // At most nine digits keeps std::stoul within range. Longer digit runs are looked up
            // as a name instead.
            bool numeric =
                !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string_view::npos;
            out +=
                numeric ? m.Group(static_cast<std::size_t>(std::stoul(std::string(name)))).Value : m.Group(name).Value;
            i = close;
        } else {
            out += c;
        }
    }
}
}  // namespace

std::string Regex::Replace(std::string_view input, std::string_view replacement) const {
    return Replace(input, [replacement](const RegexMatch& m) {
        std::string text;
        Expand(replacement, m, text);
        return text;
    });
}

}  // namespace lumo
