#pragma once
// Sequence helpers: one element added lazily before or after a range, a range shown as text,
// a random element.
//
//   for (int x : EnumerableExtensions::Append(levels, 99)) ...   // no copy of `levels`
//   EnumerableExtensions::ShowAsString(std::vector{1, 2, 3})     // "[1,2,3]"
#include <cstddef>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/Random.h"

namespace lumo {

namespace detail {
// The items of a range with one extra element before (Prepend) or after (Append) them. The view
// refers to the range, which must outlive it; the element is held by value.
template <typename Range, bool ElementFirst>
class WithOneMore {
    using Inner = std::ranges::iterator_t<const Range>;

public:
    using value_type = std::ranges::range_value_t<Range>;

    WithOneMore(const Range& source, value_type element) : _source(&source), _element(std::move(element)) {}

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = WithOneMore::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = const value_type&;
        using pointer = const value_type*;

        iterator() = default;
        reference operator*() const { return _onElement ? _owner->_element : *_inner; }
        pointer operator->() const { return &**this; }
        iterator& operator++() {
            if (_onElement) {
                _onElement = false;
                _done = !ElementFirst || _inner == std::ranges::end(*_owner->_source);
            } else if (++_inner == std::ranges::end(*_owner->_source)) {
                _onElement = !ElementFirst;
                _done = ElementFirst;
            }
            return *this;
        }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const iterator& o) const {
            if (_done || o._done) return _done == o._done;
            return _onElement == o._onElement && (_onElement || _inner == o._inner);
        }

    private:
        friend class WithOneMore;
        const WithOneMore* _owner = nullptr;
        Inner _inner{};
        bool _onElement = false;
        bool _done = false;
    };

    iterator begin() const {
        iterator it;
        it._owner = this;
        it._inner = std::ranges::begin(*_source);
        bool empty = it._inner == std::ranges::end(*_source);
        it._onElement = ElementFirst || empty;
        return it;
    }
    iterator end() const {
        iterator it;
        it._owner = this;
        it._done = true;
        return it;
    }

private:
    const Range* _source;
    value_type _element;
};

template <typename T>
std::string ItemText(const T& item) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>)
        return std::string(std::string_view(item));
    else
        return fmt::format("{}", item);
}
}  // namespace detail

class EnumerableExtensions {
public:
    EnumerableExtensions() = delete;

    // The items of `source`, then `element`, produced as they are walked.
    template <typename Range>
    static detail::WithOneMore<Range, false> Append(const Range& source, std::ranges::range_value_t<Range> element) {
        return {source, std::move(element)};
    }
    // `element`, then the items of `source`.
    template <typename Range>
    static detail::WithOneMore<Range, true> Prepend(const Range& source, std::ranges::range_value_t<Range> element) {
        return {source, std::move(element)};
    }

    // ShowAsString(source, ",", "[", "]").
    template <std::ranges::range Range>
    static std::string ShowAsString(const Range& source) {
        return ShowAsString(source, ",", "[", "]");
    }
    // `bgn` (when given), the items' texts separated by `sep`, then `end` (when given).
    template <std::ranges::range Range>
    static std::string ShowAsString(const Range& source, std::string_view sep,
                                    std::optional<std::string_view> bgn = std::nullopt,
                                    std::optional<std::string_view> end = std::nullopt) {
        std::string text(bgn.value_or(""));
        bool first = true;
        for (const auto& item : source) {
            if (!first) text += sep;
            first = false;
            text += detail::ItemText(item);
        }
        text += end.value_or("");
        return text;
    }
    // As above for a range that may be absent: absent gives nothing.
    template <typename Range>
    static std::optional<std::string> ShowAsString(const Range* source, std::string_view sep = ",",
                                                   std::optional<std::string_view> bgn = "[",
                                                   std::optional<std::string_view> end = "]") {
        if (!source) return std::nullopt;
        return ShowAsString(*source, sep, bgn, end);
    }

    // An element at a uniformly drawn position; the default value for an empty range.
    template <typename Range>
    static std::ranges::range_value_t<Range> GetRandomElement(const Range& source,
                                                              engine::Random& random = engine::Random::Global()) {
        auto count = static_cast<int>(std::ranges::distance(source));
        if (count == 0) return {};
        auto it = std::ranges::begin(source);
        std::advance(it, random.Range(0, count));
        return *it;
    }
};

}  // namespace lumo
