// The server's reading of posted events: what a validated event can carry passes, whatever the
// game's analytics rules refuse is refused with the rule's message.
#include <gtest/gtest.h>

#include "liveops/internal/EventIngest.h"

namespace {

// An event as the game sends it (a session start with the common parameters), with `extra`
// members spliced in before the closing brace.
std::string GameEvent(const std::string& extra = "") {
    // `extra` must begin with a comma, because the last fixed member ends without one; the empty
    // default closes the object right after last_played_level_id. A case that splices in one bad
    // member leaves the rest of the event as it is here, so the refusal can be put down to that
    // member.
    return R"([{"type":"session_start","v":"2","last_visit/datetime":"1767268800","session_id/ui64":3,)"
           R"("user_status/pd8":"online","project":"Kavu_bexmoor","version/pd16":"0.1.0","env/pd32":"Desktop",)"
           R"("uid":"d9ff3091b079f7fce98282d7d4a30671","advertising_id/s":"empty","payer/pd8":"0",)"
           R"("cash_paid/m1":"0.0",)"
           R"("regdate":"1767268800","visits":3,"last_played_level_name/pd16":"0","last_played_level_id/ui32":0)" +
           extra + "}]";
}

TEST(EventIngestTest, AGameEventPassesWithItsColumnsTakenOut) {
    // The event has no `date`, so its day comes from the time of receipt in milliseconds:
    // 1767312000123 is 0.123 s past midnight UTC on 2026-01-02. The datetime and regdate members
    // lie on 2026-01-01 and must not decide the day.
    auto parsed = liveops::ParseEvents(GameEvent(R"(,"event_id/s":"0123456789abcdef0123456789abcdef")"), 1767312000123);
    ASSERT_EQ(parsed.Error, "");
    ASSERT_EQ(parsed.Events.size(), 1u);
    const auto& e = parsed.Events[0];
    EXPECT_EQ(e.Type, "session_start");
    EXPECT_EQ(e.Uid, "d9ff3091b079f7fce98282d7d4a30671");
    EXPECT_EQ(e.EventId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(e.SessionId, 3);
    EXPECT_EQ(e.Day, "2026-01-02");
    // Money sent as text stays text in the stored body, quotes and trailing zero included.
    EXPECT_NE(e.Body.find("\"cash_paid/m1\":\"0.0\""), std::string::npos);
}

TEST(EventIngestTest, AReplayedQueueEntryWithNumbersAsTextsPasses) {
    // The offline queue replays every value as text, with user_status offline and a date.
    std::string replay = R"([{"type":"session_end","v":"2","session_id/ui64":"1","session_duration/ui64":"600",)"
                         R"("user_status/pd8":"offline","project":"Kavu_bexmoor","version/pd16":"0.1.0",)"
                         R"("env/pd32":"Desktop","uid":"u","visits":"1","last_played_level_id/ui32":"0",)"
                         R"("date":"1767269400"}])";
    // The receipt time is midnight UTC on 2026-01-03, while the event's `date` of 1767269400 is
    // 12:10 UTC on 2026-01-01. The date wins when the two disagree.
    auto parsed = liveops::ParseEvents(replay, 1767398400000);  // two days later
    EXPECT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Events.at(0).SessionId, 1);
    EXPECT_EQ(parsed.Events.at(0).Day, "2026-01-01");  // counted on the day it was queued
}

// The 900-byte stack head is well over the 500 bytes at which the TextTooLong case below refuses
// name/pd16, so this parameter has to be let off that limit. The description of 500 bytes sits
// exactly on it.
TEST(EventIngestTest, TheGamesErrorEventPassesWithALongStackHead) {
    // The stack head is added unchecked on the device: two trace lines can pass 500 bytes.
    std::string body = R"([{"type":"errors","v":"2","subenv":"NullReferenceException","stack_head/pd32":")" +
                       std::string(900, 's') + R"(","descr/longs":")" + std::string(500, 'd') +
                       R"(","project":"Kavu_bexmoor","version/pd16":"0.1.0","env/pd32":"Desktop","uid":"u"}])";
    auto parsed = liveops::ParseEvents(body, 0);
    EXPECT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Events.size(), 1u);
}

// Name becomes part of the test's name, so it must be unique and hold just letters, digits and
// underscores. Reason must not be empty, as an empty text is found in any message.
struct Refusal {
    const char* Name;
    std::string Body;
    const char* Reason;  // a part of the refusal's text
};

class EventRefusalTest : public testing::TestWithParam<Refusal> {};

// A refusal leaves no events and a message. The receipt time of 0 has no bearing here, since no
// day is looked at.
TEST_P(EventRefusalTest, IsRefusedWithItsReason) {
    auto parsed = liveops::ParseEvents(GetParam().Body, 0);
    EXPECT_TRUE(parsed.Events.empty());
    EXPECT_NE(parsed.Error.find(GetParam().Reason), std::string::npos) << parsed.Error;
}

// Several cases stand one step past a limit: 256 for ui8 (largest 255), 4294967296 for ui32 (2^32,
// sent as text), 501 bytes of text, 11 array texts and 101 events. Moving a limit in the parser
// means moving its case here.
INSTANTIATE_TEST_SUITE_P(
    Bodies, EventRefusalTest,
    testing::Values(
        Refusal{"NotJson", "[{\"type\":", "not JSON"}, Refusal{"EmptyArray", "[]", "JSON array of event objects"},
        Refusal{"NoType", R"([{"v":"2"}])", "non-empty text \"type\""},
        Refusal{"WrongVersion", R"([{"type":"a","v":"1"}])", "\"v\": \"2\""},
        Refusal{"Ui8OutOfRange", GameEvent(R"(,"stars/ui8":256)"), "Value 256 not unsigned int 8"},
        Refusal{"Ui32OutOfRange", GameEvent(R"(,"weight/ui32":"4294967296")"), "not unsigned int 32"},
        Refusal{"NegativeUi64", GameEvent(R"(,"n/ui64":-1)"), "unsigned 64-bit"},
        Refusal{"TextTooLong", GameEvent(R"(,"name/pd16":")" + std::string(501, 'x') + "\""), "Limit 500 bytes"},
        Refusal{"ReservedName", GameEvent(R"(,"Hour/ui8":3)"), "authocalculated from date"},
        Refusal{"SpecialNameOutsideItsSetter", GameEvent(R"(,"level/ui32":3)"), "special event parameter level"},
        Refusal{"BadProjectName", R"([{"type":"a","v":"2","project":"Kavu bexmoor"}])", "Project name"},
        Refusal{"UnknownPostfix", GameEvent(R"(,"x/zz":1)"), "unknown type postfix"},
        Refusal{"NoPostfix", GameEvent(R"(,"x":1)"), "no type postfix"},
        Refusal{"TextWhereNumber", GameEvent(R"(,"x/i16":"twelve")"), "must be an integer"},
        Refusal{"BadMoney", GameEvent(R"(,"paid/m2":"1.5")"), "2 digits after the point"},
        Refusal{"TooManyArrayTexts", GameEvent(R"(,"tags/arrpd8":["a","b","c","d","e","f","g","h","i","j","k"])"),
                "String array elements count is 11"},
        Refusal{"MalformedEventId", GameEvent(R"(,"event_id/s":"ABC")"), "32 lower-case hexadecimal"},
        Refusal{"SexOutOfRange", GameEvent(R"(,"sex":7)"), "Sex has invalid value 7"},
        Refusal{"TooManyEvents",
                "[" + std::string(200, ' ') +
                    [] {
                        std::string s;
                        // Writes 101 events, i from 0 to 100, with a comma before each but the
                        // first. The event itself is acceptable, so the count alone is at fault.
                        for (int i = 0; i < 101; ++i) s += std::string(i ? "," : "") + R"({"type":"a","v":"2"})";
                        return s;
                    }() +
                    "]",
                "at most 100 events"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The batch is all or nothing: event 0 is good but is not returned either. Events are numbered
// from 0, so the second one, whose 300 does not fit ui8, is reported as event 1.
TEST(EventIngestTest, OneBadEventRefusesTheWholeBatch) {
    auto parsed = liveops::ParseEvents(R"([{"type":"a","v":"2"},{"type":"b","v":"2","x/ui8":300}])", 0);
    EXPECT_TRUE(parsed.Events.empty());
    EXPECT_NE(parsed.Error.find("event 1 refused"), std::string::npos) << parsed.Error;
}

}  // namespace
