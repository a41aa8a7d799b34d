#pragma once
// Regular expressions over PCRE2, compiled once and shared by copies. Patterns are written as
// the system quotes them: named groups (?<name>...), the multi-line option for ^ and $ at line
// breaks, and so on. Text is UTF-8; invalid byte sequences in a subject never make a match fail
// with an error, they simply do not match as characters.
//
//   static const lumo::Regex header(R"(^\[(?<time>[^\]]+)\] )", lumo::RegexOptions::Multiline);
//   if (auto m = header.Match(line)) use(m.Group("time").Value, m.Index() + m.Length());
//   std::string masked = lumo::Regex(R"("password":"[^"]*")").Replace(body, R"("password":"***")");
//   std::string upper = re.Replace(text, [](const lumo::RegexMatch& m) { return Upper(m.Value()); });
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

enum class RegexOptions : unsigned {
    None = 0,
    IgnoreCase = 1u << 0,
    Multiline = 1u << 1,               // ^ and $ also match at line breaks
    Singleline = 1u << 2,              // . also matches a line break
    IgnorePatternWhitespace = 1u << 3  // blanks and # comments in the pattern are ignored
};
constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) {
    return static_cast<RegexOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// One capture group of a match; Success is false for a group that took no part in it.
struct RegexGroup {
    bool Success = false;
    std::size_t Index = 0;  // byte offset in the subject
    std::size_t Length = 0;
    std::string Value;
};

class RegexMatch {
public:
    RegexMatch() = default;
    bool Success() const { return !_groups.empty() && _groups[0].Success; }
    explicit operator bool() const { return Success(); }
    // The whole match: byte offset, byte length, text.
    std::size_t Index() const { return Success() ? _groups[0].Index : 0; }
    std::size_t Length() const { return Success() ? _groups[0].Length : 0; }
    const std::string& Value() const;
    // Group by number (0 = the whole match) or by name; an unknown group reads as unsuccessful.
    const RegexGroup& Group(std::size_t number) const;
    const RegexGroup& Group(std::string_view name) const;
    std::size_t GroupCount() const { return _groups.size(); }

private:
    friend class Regex;
    std::vector<RegexGroup> _groups;
    std::shared_ptr<const std::vector<std::pair<std::string, std::size_t>>> _names;
};

class Regex {
public:
    // Compiles `pattern`; a malformed one throws ArgumentException with PCRE2's reason and offset.
    explicit Regex(std::string_view pattern, RegexOptions options = RegexOptions::None);

    // Whether the pattern matches anywhere in `input` from byte `start` on.
    bool IsMatch(std::string_view input, std::size_t start = 0) const;
    // The first match from byte `start` on (unsuccessful when there is none).
    RegexMatch Match(std::string_view input, std::size_t start = 0) const;
    // Every non-overlapping match, left to right.
    std::vector<RegexMatch> Matches(std::string_view input) const;
    // Every match replaced by `replacement`, in which $0..$99, ${number} and ${name} stand for
    // groups and $$ for a dollar sign; anything else is copied as it stands.
    std::string Replace(std::string_view input, std::string_view replacement) const;
    // Every match replaced by what `evaluator` returns for it.
    std::string Replace(std::string_view input, const std::function<std::string(const RegexMatch&)>& evaluator) const;

    const std::string& Pattern() const { return _pattern; }
    // The number of a named group, or -1.
    int GroupNumber(std::string_view name) const;

private:
    struct Compiled;
    // Searches from `start`; `notEmptyAtStart` refuses an empty match right at `start`.
    bool Find(std::string_view input, std::size_t start, bool notEmptyAtStart, RegexMatch& out) const;
    template <typename OnMatch>
    void ForEachMatch(std::string_view input, OnMatch&& onMatch) const;

    std::string _pattern;
    std::shared_ptr<const Compiled> _compiled;
};

}  // namespace lumo
