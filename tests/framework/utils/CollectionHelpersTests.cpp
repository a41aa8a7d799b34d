// Sequence, dictionary, mask, callback, clamp, flag and byte helpers.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "framework/utils/internal/ActionExtensions.h"
#include "framework/utils/internal/ByteArrayExtensions.h"
#include "framework/utils/internal/DictionaryExtensions.h"
#include "framework/utils/internal/EnumExtensions.h"
#include "framework/utils/internal/EnumerableExtensions.h"
#include "framework/utils/internal/Mask.h"
#include "framework/utils/internal/ObjectExtensions.h"

namespace {

using lumo::DictionaryExtensions;
using lumo::EnumerableExtensions;

// Walks the view from begin to end and copies what it yields, so a lazy view reads its source here
// and not when it was created. Both iterators must have the same type for the vector constructor
// to accept them.
template <typename View>
std::vector<int> Collect(const View& view) {
    return std::vector<int>(view.begin(), view.end());
}

TEST(EnumerableExtensionsTest, AppendAndPrependAreLazyViews) {
    std::vector<int> source = {1, 2};
    auto appended = EnumerableExtensions::Append(source, 3);
    auto prepended = EnumerableExtensions::Prepend(source, 0);
    // Growing the vector can reallocate it, which would leave iterators taken at creation
    // dangling. The views therefore have to reach the source again on each walk, and the source
    // must outlive them.
    source.push_back(9);  // the views read the source when walked
    EXPECT_EQ(Collect(appended), (std::vector<int>{1, 2, 9, 3}));
    EXPECT_EQ(Collect(prepended), (std::vector<int>{0, 1, 2, 9}));
    std::vector<int> empty;
    EXPECT_EQ(Collect(EnumerableExtensions::Append(empty, 5)), std::vector<int>{5});
    EXPECT_EQ(Collect(EnumerableExtensions::Prepend(empty, 5)), std::vector<int>{5});
}

TEST(EnumerableExtensionsTest, ShowAsString) {
    std::vector<int> numbers = {1, 2, 3};
    EXPECT_EQ(EnumerableExtensions::ShowAsString(numbers), "[1,2,3]");
    // Passing a separator alone also drops the square brackets of the default form; brackets must
    // then be given explicitly, as in the next check.
    EXPECT_EQ(EnumerableExtensions::ShowAsString(numbers, "; "), "1; 2; 3");
    EXPECT_EQ(EnumerableExtensions::ShowAsString(std::vector<std::string>{"a", "b"}, "|", "<", ">"), "<a|b>");
    EXPECT_EQ(EnumerableExtensions::ShowAsString(std::vector<int>{}), "[]");
    const std::vector<int>* absent = nullptr;
    // The pointer form returns an optional: a null collection has no text at all, unlike an empty
    // one, which gives "[]".
    EXPECT_FALSE(EnumerableExtensions::ShowAsString(absent).has_value());
    EXPECT_EQ(EnumerableExtensions::ShowAsString(&numbers).value(), "[1,2,3]");
}

TEST(DictionaryExtensionsTest, PrettyStringGetAndSum) {
    std::map<std::string, int> two = {{"a", 1}, {"b", 2}};
    EXPECT_EQ(DictionaryExtensions::ToPrettyString(two), "[('a', '1'), ('b', '2')]");
    EXPECT_EQ(DictionaryExtensions::ToPrettyString(std::map<std::string, int>{{"a", 1}}), "[('a', '1')]");
    EXPECT_EQ(DictionaryExtensions::ToPrettyString(std::map<std::string, int>{}), "[]");
    EXPECT_EQ(DictionaryExtensions::GetValue(two, "b"), 2);
    // A missing key reads as the value type's zero. The walk further down still yields only a and
    // b, so the lookup leaves no entry behind.
    EXPECT_EQ(DictionaryExtensions::GetValue(two, "z"), 0);
    EXPECT_EQ(DictionaryExtensions::ValuesSum(two), 3);
    // 0.5 and 0.25 are exact in binary, and a sum kept in an integer would lose both.
    EXPECT_DOUBLE_EQ(DictionaryExtensions::ValuesSum(std::map<int, double>{{1, 0.5}, {2, 0.25}}), 0.75);
    std::string walked;
    DictionaryExtensions::ForEach(two, [&](const std::string& k, int v) { walked += k + std::to_string(v); });
    EXPECT_EQ(walked, "a1b2");
}

TEST(DictionaryExtensionsTest, AddAndSubtract) {
    std::map<std::string, int> stock = {{"x", 5}};
    // Keys present on both sides are summed (5 + 2 = 7), and a key found only in the added map is
    // created with its value.
    DictionaryExtensions::AddValues(stock, std::map<std::string, int>{{"x", 2}, {"y", 1}});
    EXPECT_EQ(stock, (std::map<std::string, int>{{"x", 7}, {"y", 1}}));

    std::map<std::string, int> five = {{"x", 5}};
    // The last argument asks for entries that reach zero to be removed: 5 - 5 = 0, so x
    // disappears. No default is supplied, which is fine because x exists.
    DictionaryExtensions::SubtractValues(five, std::map<std::string, int>{{"x", 5}}, std::nullopt, true);
    EXPECT_TRUE(five.empty());

    std::map<std::string, int> withDefault = {{"x", 5}};
    // The default stands in for the missing starting value, so y becomes 10 - 1 = 9. x is not
    // named in the subtracted map and keeps its 5.
    DictionaryExtensions::SubtractValues(withDefault, std::map<std::string, int>{{"y", 1}}, 10);
    EXPECT_EQ(withDefault, (std::map<std::string, int>{{"x", 5}, {"y", 9}}));

    // A missing key without a default is refused before anything changes.
    std::map<std::string, int> partial = {{"a", 3}};
    // The map visits a before b, so subtracting while checking would already have lowered a to 2
    // when b turned out to be missing. The 3 checked below shows that all keys are checked first.
    EXPECT_THROW(DictionaryExtensions::SubtractValues(partial, std::map<std::string, int>{{"a", 1}, {"b", 1}}),
                 engine::KeyNotFoundException);
    EXPECT_EQ(partial.at("a"), 3);

    std::map<std::string, int> keepZero = {{"x", 1}};
    // Without the removal flag an entry that reaches zero stays in the map.
    DictionaryExtensions::SubtractValues(keepZero, std::map<std::string, int>{{"x", 1}});
    EXPECT_EQ(keepZero.at("x"), 0);
}

TEST(DictionaryExtensionsTest, EqualValues) {
    std::map<std::string, int> a = {{"x", 1}, {"y", 2}}, b = {{"y", 2}, {"x", 1}}, c = {{"x", 1}};
    EXPECT_TRUE(DictionaryExtensions::EqualValues(a, b));
    // Both directions are checked because every entry of c is also in a; a comparison that walked
    // only one side's keys would accept one of the two orders.
    EXPECT_FALSE(DictionaryExtensions::EqualValues(a, c));
    EXPECT_FALSE(DictionaryExtensions::EqualValues(c, a));
    const std::map<std::string, int>* none = nullptr;
    // Two null maps are equal, while a null map differs from a real one.
    EXPECT_TRUE(DictionaryExtensions::EqualValues(none, none));
    EXPECT_FALSE(DictionaryExtensions::EqualValues(&a, none));
    EXPECT_TRUE(DictionaryExtensions::EqualValues(&a, &b));

    // In doubles 0.1 + 0.2 comes out slightly above 0.3, so the exact comparison fails and the one
    // with a tolerance of 1e-9 passes.
    std::map<std::string, double> d1 = {{"x", 0.1 + 0.2}}, d2 = {{"x", 0.3}};
    EXPECT_FALSE(DictionaryExtensions::EqualValues(d1, d2));
    EXPECT_TRUE(DictionaryExtensions::EqualValues(d1, d2, 1e-9));
    std::map<std::string, float> f1 = {{"x", 1.0f}}, f2 = {{"x", 1.0f}};
    EXPECT_TRUE(DictionaryExtensions::EqualValues(f1, f2));
}

TEST(MaskTest, ContainsAndIntersects) {
    using lumo::Mask;
    // Containing means that every bit of the second mask is set in the first: 1011 & 0011 gives
    // 0011 back, while 0100 is absent from 1011.
    EXPECT_TRUE(Mask::CheckContainsInMask(0b1011, 0b0011));
    EXPECT_FALSE(Mask::CheckContainsInMask(0b1011, 0b0100));
    // The fraction is cut off, not rounded: 11.9 becomes 11 (1011), which holds both bits of 3.
    // Rounding to 12 (1100) would hold neither.
    EXPECT_TRUE(Mask::CheckContainsInMask(11.9f, 3));
    // NaN has no integer value and converting it is undefined in C++, so it must give false
    // without being cast.
    EXPECT_FALSE(Mask::CheckContainsInMask(NAN, 1));
    EXPECT_EQ(Mask::GetOrMask(0b1000, 0b0001), 0b1001);
    // The two values share only the sign bit. Their AND is negative as a signed number, which does
    // not count as an intersection, but the same bits are a positive number when unsigned, which
    // does.
    std::int32_t signOnlyA = INT32_MIN | 0b01, signOnlyB = INT32_MIN | 0b10;
    EXPECT_FALSE(Mask::CheckMasksIntersection(signOnlyA, signOnlyB));
    EXPECT_TRUE(
        Mask::CheckMasksIntersection(static_cast<std::uint32_t>(signOnlyA), static_cast<std::uint32_t>(signOnlyB)));
    EXPECT_TRUE(Mask::CheckMasksIntersection(0b0110, 0b0011));
}

// The fixed underlying type makes combined values such as 3 (A and B) valid even though no
// enumerator has that value.
enum class Flags : std::uint8_t { None = 0, A = 1, B = 2, C = 4 };

TEST(SmallHelpersTest, DispatchClampFlagsBytes) {
    int calls = 0;
    std::function<void(int, int)> add = [&](int a, int b) { calls += a + b; };
    lumo::ActionExtensions::Dispatch(add, 2, 3);
    // Calling an empty std::function directly throws std::bad_function_call; Dispatch skips it, so
    // the total stays at the 2 + 3 of the first call.
    lumo::ActionExtensions::Dispatch(std::function<void(int, int)>{}, 2, 3);
    std::function<void()> none;
    lumo::ActionExtensions::Dispatch(none);
    EXPECT_EQ(calls, 5);

    using lumo::ObjectExtensions;
    EXPECT_EQ(ObjectExtensions::Clamp(5, 0, 3), 3);
    EXPECT_EQ(ObjectExtensions::Clamp(-1, 0, 3), 0);
    EXPECT_EQ(ObjectExtensions::Clamp(2, 0, 3), 2);
    // Clamp works on any ordered type; strings compare alphabetically, so "m" lies above the upper
    // bound "k".
    EXPECT_EQ(ObjectExtensions::Clamp(std::string("m"), std::string("a"), std::string("k")), "k");

    using lumo::EnumExtensions;
    auto ab = static_cast<Flags>(3);
    EXPECT_TRUE(EnumExtensions::HasFlags(ab, Flags::A));
    EXPECT_TRUE(EnumExtensions::HasFlags(ab, static_cast<Flags>(3)));
    EXPECT_FALSE(EnumExtensions::HasFlags(ab, Flags::C));
    // None has no bits that could be missing, so any value has it.
    EXPECT_TRUE(EnumExtensions::HasFlags(ab, Flags::None));
    // An empty optional on the value side gives false.
    EXPECT_FALSE(EnumExtensions::HasFlags(std::optional<Flags>{}, std::optional<Flags>{Flags::A}));

    std::vector<std::uint8_t> bytes = {0x0A, 0xFF, 0x00};
    // Each byte becomes two lowercase hex digits with its leading zero kept and no separator, so
    // the text is twice as long as the data.
    EXPECT_EQ(lumo::ByteArrayExtensions::ToPrettyString(bytes), "0aff00");
    EXPECT_EQ(lumo::ByteArrayExtensions::ToPrettyString({}), "");
}

}  // namespace
