// Analytics events: parameter order, postfixes, validation and its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/analytics/AnalyticsErrors.h"
#include "framework/analytics/ValidatedAnalyticsEvent.h"

namespace {

using namespace lumo;

// Checks how analytics events are built and what they refuse. Each test adds parameters to an
// event, then compares the full keys (name plus postfix), the text dump or the message of the
// exception raised. FullKeys and ErrorOf turn an event and a failure into plain values that can be
// compared and printed. A refused add must leave the event as it was, so several tests look at the
// parameters again after the failures. The custom rule hook is static and outlives an event, so a
// test that subscribes to it has to unsubscribe.
std::vector<std::string> FullKeys(const IAnalyticsEvent& e) {
    std::vector<std::string> keys;
    for (const auto& p : e.EventParameters()) keys.push_back(p.GetFullKey());
    return keys;
}

// Runs `f` and turns its outcome into text. The "no error" result makes a missing exception show
// up as a readable mismatch instead of an empty string. Only types derived from std::exception are
// caught.
template <typename F>
std::string ErrorOf(F f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(AnalyticsEvent, HelloANewEventHoldsTypeAndVersionThenTheRequiredParameters) {
    ValidatedAnalyticsEvent e("login");
    EXPECT_EQ(FullKeys(e), (std::vector<std::string>{"type", "v"}));
    EXPECT_EQ(e.ToString(), "ValidatedAnalyticsEvent type:login;v:2;");
    // Of the three required parameters, project carries no postfix while version and env are typed
    // as pd16 and pd32.
    e.SetRequiredParamerters("ab12", "Android", "1.2");
    EXPECT_EQ(FullKeys(e), (std::vector<std::string>{"type", "v", "project", "version/pd16", "env/pd32"}));
    // The whole sentence sits where the exception normally prints a parameter name, hence the odd
    // nesting of the expected text.
    EXPECT_EQ(ErrorOf([] { ValidatedAnalyticsEvent(""); }),
              "Value cannot be null. (Parameter 'type can not be null or emprty!')");
}

TEST(AnalyticsEvent, ProjectNamesTakeLettersDigitsAndUnderscores) {
    // The empty name passes because the rule looks for forbidden characters and finds none; a
    // leading digit is fine too.
    for (std::string good : {"ab12", "123", "Kavu_bexmoor", ""})
        EXPECT_NO_THROW(AnalyticsValidationRules::ValidateProjectName(good)) << good;
    // The é is a letter, but it lies outside the ASCII ranges that the rule accepts.
    for (std::string bad : {"kavu-bexmoor", "kavu bexmoor", "café"})
        EXPECT_EQ(ErrorOf([&] { AnalyticsValidationRules::ValidateProjectName(bad); }),
                  "Project name has unsupported char!!! Supported only 0-9 a-z A-Z _")
            << bad;
}

TEST(AnalyticsEvent, IntegerRangesFollowTheChosenType) {
    struct Case {
        std::int64_t Value;
        bool Long;
        // Cast to the limit enum that Long selects, so one number means two things: type 0 is
        // unsigned 8 bit for an int and unsigned 32 bit for a long.
        int Type;
        std::string Error;  // "" passes
    };
    // The rows sit on or just past a limit: 255 fits type 0 and 256 does not, -128 fits type 2 and
    // -129 does not. For longs, -1 is refused by type 0 but accepted by type 1, so a negative
    // number does not fail there.
    for (const Case& c : std::vector<Case>{{255, false, 0, ""},
                                           {256, false, 0, "Value 256 not unsigned int 8. Event:t parameter:k"},
                                           {-128, false, 2, ""},
                                           {-129, false, 2, "Value -129 not int 8. Event:t parameter:k"},
                                           {65536, false, 1, "Value 65536 not unsigned int 16. Event:t parameter:k"},
                                           {-32769, false, 3, "Value -32769 not int 16. Event:t parameter:k"},
                                           {-1, true, 1, ""},
                                           {-1, true, 0, "Value -1 not unsigned int 32. Event:t parameter:k"},
                                           {4294967295LL, true, 0, ""},
                                           {2147483648LL, true, 2, "Value 2147483648 not int 32. Event:t parameter:k"},
                                           {INT64_MIN, true, 3, ""}}) {
        ValidatedAnalyticsEvent e("t");
        std::string error = ErrorOf([&] {
            if (c.Long)
                e.AddLongParameter("k", c.Value, static_cast<LongPostfixTypeLimit>(c.Type));
            else
                e.AddIntParameter("k", static_cast<std::int32_t>(c.Value), static_cast<IntPostfixTypeLimit>(c.Type));
        });
        EXPECT_EQ(error, c.Error.empty() ? "no error" : c.Error) << c.Value;
        // A new event already holds type and v, so an accepted value makes three parameters and a
        // refused one leaves two.
        EXPECT_EQ(e.EventParameters().size(), c.Error.empty() ? 3u : 2u);
    }
    ValidatedAnalyticsEvent e("t");
    // A number outside the enum fails the lookup of the limit itself, which gives a different
    // exception from a value out of range.
    EXPECT_THROW(e.AddIntParameter("k", 1, static_cast<IntPostfixTypeLimit>(9)), engine::KeyNotFoundException);
    e.AddLongParameter("session_id", 3, LongPostfixTypeLimit::ui64);
    // The limit applies to the elements one by one: 1 and 255 pass here, while the 256 in the
    // second array below makes the whole add fail. The postfix of an array is the element postfix
    // with arr in front.
    e.AddIntArray("a", {1, 255}, IntPostfixTypeLimit::ui8);
    EXPECT_EQ(FullKeys(e), (std::vector<std::string>{"type", "v", "session_id/ui64", "a/arrui8"}));
    EXPECT_THROW(e.AddIntArray("b", {1, 256}, IntPostfixTypeLimit::ui8), AnalyticsEventValidationException);
}

TEST(AnalyticsEvent, TextsAreLimitedInBytes) {
    std::string twoByte;
    // In UTF-8 é takes two bytes, so 500 characters make 1000 bytes. Counted in characters the
    // text would just fit the limit of 500.
    for (int i = 0; i < 500; ++i) twoByte += "é";
    ValidatedAnalyticsEvent e("t");
    EXPECT_EQ(ErrorOf([&] { e.AddStringParameter("s", twoByte, StringPostfixTypeLimit::Pd16); }),
              "Value too long 1000 bytes. Limit 500 bytes. EventType:t EventParameter:s Value:" + twoByte);
    e.AddStringParameter("s", twoByte, StringPostfixTypeLimit::LongString);
    EXPECT_EQ(e.EventParameters().back().GetFullKey(), "s/longs");
    // 10001 bytes are already too many, so the 10kb of the message is not 10 * 1024 = 10240 bytes.
    EXPECT_NE(ErrorOf([&] {
                  e.AddStringParameter("l", std::string(10001, 'x'), StringPostfixTypeLimit::LongString);
              }).find("Limit 10kb."),
              std::string::npos);

    // These elements are also too long at 600 bytes each, yet the expected error is about the
    // count: the number of elements is checked before their lengths.
    std::vector<std::string> eleven(11, std::string(600, 'x'));
    EXPECT_EQ(ErrorOf([&] { e.AddStringArray("arr", eleven, StringArrayPostfixTypeLimit::arrpd8); }),
              "String array elements count is 11, but maximum 10. EventType:t EventParameter:arr postfix:arrpd8");
    // Ten elements are still allowed, so the length check is reached and fails by a single byte.
    std::vector<std::string> ten(10, std::string(501, 'y'));
    EXPECT_NE(ErrorOf([&] {
                  e.AddStringArray("arr", ten, StringArrayPostfixTypeLimit::arrpd8);
              }).find("Value too long 501 bytes"),
              std::string::npos);
}

TEST(AnalyticsEvent, SpecialAndReservedNamesAreRefused) {
    ValidatedAnalyticsEvent e("t");
    // Special names have a setter of their own and are refused in the general add functions.
    // Reserved names, tried next, are derived from another parameter such as date or regdate.
    EXPECT_EQ(ErrorOf([&] { e.AddIntParameter("Level", 1, IntPostfixTypeLimit::ui8); }),
              "Attempt to use a special event parameter Level for event t! This parameter must be added by special for "
              "this parameter function ");
    EXPECT_EQ(
        ErrorOf([&] { e.AddIntParameter("Hour", 1, IntPostfixTypeLimit::ui8); }),
        "Attempt to use a reserved event parameter Hour for event t! This field authocalculated from date parameter");
    EXPECT_EQ(ErrorOf([&] { e.AddBoolParameter("regage", true); }),
              "Attempt to use a reserved event parameter regage for event t! This field authocalculated from regdate "
              "parameter");
    EXPECT_THROW(e.AddStringParameter("geo_city", "x", StringPostfixTypeLimit::String),
                 AnalyticsWrongUseReservedParameterNameException);
    // Pins the size of the list, so adding or removing a special name has to be matched here.
    EXPECT_EQ(AnalyticsValidationRules::SpecialParameterNames().size(), 19u);
    EXPECT_EQ(e.EventParameters().size(), 2u);
}

TEST(AnalyticsEvent, SettersStoreTheirTypesAndDuplicatesNeedOverride) {
    ValidatedAnalyticsEvent e("t");
    e.SetUid("u1");
    // Without the override flag a second value is refused, and the message quotes the value that
    // stays.
    EXPECT_EQ(ErrorOf([&] { e.SetUid("u2"); }), "Event already has parameter Key:uid and value: u1");
    auto t0 = engine::DateTime(2026, 1, 1, 0, 0, 0, 0, engine::DateTimeKind::Utc);
    e.SetEventDate(t0);
    e.SetLevel(7);
    // The override replaces the value in place: date still comes before level in the dump,
    // although it was set again after it. The start of 2026 in UTC is 1767225600 in Unix seconds,
    // so five seconds later gives 1767225605.
    e.SetEventDate(t0.AddSeconds(5), true);
    // The precision sets both the padding, 12.5 becoming 12.50, and the postfix m2.
    e.AddMoneyParameter("cash", 12.5, AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_2);
    e.AddBoolParameter("flag", true);
    e.AddIpParameter("addr", "10.0.0.1");
    e.AddIpParameter("addr", "::ffff:10.0.0.2", true);
    e.SetSex(SexTypeLimit::Male);
    EXPECT_EQ(ErrorOf([&] { e.SetSex(static_cast<SexTypeLimit>(3)); }), "Sex has invalid value 3");
    EXPECT_EQ(ErrorOf([&] { e.SetAge(300); }), "Value 300 not unsigned int 8. Event:t parameter:age");
    EXPECT_THROW(e.SetIp("not an ip"), engine::FormatException);
    // The refused sex, age and ip left no trace: sex is still 2, and neither age nor ip appears.
    EXPECT_EQ(e.ToString(),
              "ValidatedAnalyticsEvent "
              "type:t;v:2;uid:u1;date:1767225605;level:7;cash:12.50;flag:1;addr:::ffff:10.0.0.2;sex:2;");
    EXPECT_EQ(FullKeys(e),
              (std::vector<std::string>{"type", "v", "uid", "date", "level", "cash/m2", "flag/b", "addr/ip", "sex"}));
    // The level is passed as an int but must be stored as a 64-bit integer; reading it as another
    // alternative of the variant would fail.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(e.FindParameter("level")->Value()));
}

TEST(AnalyticsEvent, ACustomRuleStopsOnlyTheAddItRefuses) {
    auto id = AnalyticsValidationRules::OnValidate().Subscribe(
        [](ValidatedAnalyticsEvent&, const std::string& key, const AnalyticsValue&, const std::string& postfix) {
            // Throwing is how a rule refuses. It happens before the parameter is stored, so the
            // event keeps fair and never gets cheat. The postfix arrives with its slash.
            if (key == "cheat") throw AnalyticsEventValidationException("no cheats " + postfix);
        });
    ValidatedAnalyticsEvent e("t");
    e.AddIntParameter("fair", 1, IntPostfixTypeLimit::ui8);
    EXPECT_EQ(ErrorOf([&] { e.AddIntParameter("cheat", 1, IntPostfixTypeLimit::ui16); }), "no cheats /ui16");
    // The hook is shared by the whole process; left in place, the rule would go on refusing this
    // key in later tests.
    AnalyticsValidationRules::OnValidate().Unsubscribe(id);
    EXPECT_EQ(FullKeys(e), (std::vector<std::string>{"type", "v", "fair/ui8"}));
}

TEST(AnalyticsEvent, RawEventsKeepWhatAReplayBrought) {
    RawAnalitycsEvent e("Resend");
    // The override flag replaces the type given to the constructor.
    e.AddEventParameter("type", std::string("session_end"), "", true);
    e.AddEventParameter("project", std::string("Old"), "");
    // Unlike a validated event, a raw one neither throws nor overwrites when project is already
    // there: Old stays, and only the absent version and env are added.
    e.SetRequiredParamerters("New", "Desktop", "2.0");
    EXPECT_EQ(e.ToString(), "RawAnalitycsEvent type:session_end;v:2;project:Old;version:2.0;env:Desktop;");
}

TEST(AnalyticsEvent, PlatformsMapToEnvironments) {
    using P = engine::RuntimePlatform;
    EXPECT_EQ(AnalyticsConstants::GetEnvironmentByRuntimePlatform(P::LinuxPlayer), "Desktop");
    EXPECT_EQ(AnalyticsConstants::GetEnvironmentByRuntimePlatform(P::WindowsEditor), "Desktop");
    EXPECT_EQ(AnalyticsConstants::GetEnvironmentByRuntimePlatform(P::OSXPlayer), "Desktop");
    EXPECT_EQ(AnalyticsConstants::GetEnvironmentByRuntimePlatform(P::IPhonePlayer), "IOS");
    EXPECT_EQ(AnalyticsConstants::GetEnvironmentByRuntimePlatform(P::Android), "Android");
    EXPECT_EQ(AnalyticsConstants::GetEnvironmentByRuntimePlatform(P::WebGLPlayer), "Canvas");
    // A platform value outside the enum falls back to a name instead of throwing.
    EXPECT_EQ(AnalyticsConstants::GetEnvironmentByRuntimePlatform(static_cast<P>(99)), "Unknown");
    EXPECT_EQ(AnalyticsConstants::MoneyPostfix(AnalyticsConstants::MoneyPrecisions::CountSymbolsAfterDot_6), "/m6");
}

}  // namespace
