// The service over HTTP, in the test process: the game's three endpoints as the game judges
// them, the dashboard behind its token, the checked editor, the limits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "liveops/ServiceFixture.h"
#include "liveops/internal/RemoteLogIngest.h"
#include "progress/ConfigValidation.h"

namespace {

using liveopstest::ServiceFixture;

// The event_id is what lets a resend be recognised, so posting this text twice stands for a client
// that did not see the first answer.
const std::string SessionStart = R"([{"type":"session_start","v":"2","session_id/ui64":1,"uid":"u1",)"
                                 R"("event_id/s":"00000000000000000000000000000001"}])";

// The client's own test of success: either word anywhere in the body, in any case, with the status
// ignored. A refusal must therefore avoid both, even inside a longer word: "unsuccessful" would
// count as delivered.
bool ClientCountsLogDelivered(const std::string& body) {
    std::string lower = body;
    // tolower is undefined for negative values, which a plain char above 127 may be, hence the
    // cast.
    for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("success") != std::string::npos || lower.find("accepted") != std::string::npos;
}

class LiveopsServerTest : public ServiceFixture {
protected:
    // Runs before each test with the default options, so counts in the store begin at 0.
    void SetUp() override { Start(); }
};

TEST_F(LiveopsServerTest, BothConfigurationPathsServeTheHeldAnswerWithAnETag) {
    auto dev = Client->Get("/configapi/get/Bexmoor");
    auto prod = Client->Get("/prodconfig/download/?projectIdent=Bexmoor");
    ASSERT_TRUE(dev && prod);
    ASSERT_EQ(dev->status, 200);
    EXPECT_EQ(dev->body, prod->body);
    // The validator returns the problems it finds, so an empty result means a valid answer. Its 10
    // agrees with the "game ships 10 levels" refusal further down.
    EXPECT_TRUE(bexmoor::ValidateConfigAnswer(dev->body, {10}).empty());
    auto etag = dev->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    EXPECT_EQ(prod->get_header_value("ETag"), etag);

    // The tag is sent back exactly as received, quotes included, which is why the stale one below
    // is written with quotes too. A match gives 304 without a body, anything else the full answer.
    auto again = Client->Get("/configapi/get/Bexmoor", httplib::Headers{{"If-None-Match", etag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    auto stale = Client->Get("/configapi/get/Bexmoor", httplib::Headers{{"If-None-Match", "\"old\""}});
    EXPECT_EQ(stale->status, 200);

    // A project the service does not hold is 404, while a request that names no project is 400.
    EXPECT_EQ(Client->Get("/configapi/get/Other")->status, 404);
    EXPECT_EQ(Client->Get("/prodconfig/download/")->status, 400);
}

TEST_F(LiveopsServerTest, AnEventIsAcknowledgedOnceStoredAndItsResendIsNotStoredAgain) {
    auto first = Client->Post("/event", SessionStart, "text/plain; charset=utf-8");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(nlohmann::json::parse(first->body)["stored"], 1);
    EXPECT_EQ(Store->CountEvents("session_start"), 1);  // stored before the answer was sent

    auto resend = Client->Post("/event", SessionStart, "text/plain; charset=utf-8");
    EXPECT_EQ(resend->status, 200);  // the sender may drop it from its queue
    // The resend is reported as a duplicate, not as an error. Were it refused, the sender would
    // keep the event and send it again.
    EXPECT_EQ(nlohmann::json::parse(resend->body)["duplicates"], 1);
    EXPECT_EQ(Store->CountEvents(""), 1);
}

TEST_F(LiveopsServerTest, RefusedEventsAreNotStoredAndSayWhy) {
    auto bad = Client->Post("/event", R"([{"type":"x","v":"2","stars/ui8":999}])", "text/plain");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_NE(bad->body.find("not unsigned int 8"), std::string::npos) << bad->body;
    // 2 MiB of blanks would also fail as JSON. The 413 shows that the size is judged before the
    // content.
    auto huge = Client->Post("/event", std::string(2u << 20, ' '), "text/plain");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->status, 413);
    EXPECT_EQ(Store->CountEvents(""), 0);
}

TEST_F(LiveopsServerTest, ErrorLogsOfBothVersionsAreStoredAndAnsweredAsTheClientCountsSuccess) {
    // Version 2 carries its fields in the query and the log as the plain body, so line breaks
    // arrive untouched. Version 1 below puts everything in a form body, where + stands for a space
    // and %3C and %3E for the angle brackets.
    auto v2 = Client->Post("/addlog?uid=u7&project=Kavu_bexmoor&type=Error&v=2",
                           "type:Error cond:boom trace:at Game.Step()\nat Main()", "text/plain; charset=utf-8");
    ASSERT_TRUE(v2);
    EXPECT_TRUE(ClientCountsLogDelivered(v2->body)) << v2->body;
    auto v1 = Client->Post("/addlog", "project=Kavu_bexmoor&type=exception&log=Null+reference+%3Cx%3E",
                           "application/x-www-form-urlencoded; charset=utf-8");
    ASSERT_TRUE(v1);
    EXPECT_TRUE(ClientCountsLogDelivered(v1->body)) << v1->body;

    auto logs = Store->LatestLogs(10);
    ASSERT_EQ(logs.size(), 2u);
    // The newest log comes first, so the version 1 log, posted second, is at index 0.
    EXPECT_EQ(logs[0].ProtocolVersion, "1");
    EXPECT_EQ(logs[0].Log, "Null reference <x>");
    EXPECT_EQ(logs[1].ProtocolVersion, "2");
    EXPECT_EQ(logs[1].Uid, "u7");
    EXPECT_EQ(logs[1].Log, "type:Error cond:boom trace:at Game.Step()\nat Main()");

    // A refusal must never read as success to the client.
    for (const char* target : {"/addlog?type=Error&v=2", "/addlog?project=P&v=2", "/addlog"}) {
        // The targets lack in turn the project, the type, and both.
        auto refused = Client->Post(target, "text", "text/plain");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << target;
        EXPECT_FALSE(ClientCountsLogDelivered(refused->body)) << refused->body;
    }
    // Still the two logs from above: none of the refused requests was stored.
    EXPECT_EQ(Store->CountLogs(), 2);
}

TEST_F(LiveopsServerTest, TheDashboardAndItsDataNeedTheToken) {
    auto page = Client->Get("/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("Log in"), std::string::npos);
    EXPECT_EQ(page->body.find("chart-activity"), std::string::npos);
    // Dropping the first character and adding one at the end gives a token of the right length but
    // the wrong value, as "abc1" would become "bc10".
    auto wrong = Client->Post("/login", httplib::Params{{"token", Token.substr(1) + "0"}});
    EXPECT_EQ(wrong->status, 403);
    EXPECT_EQ(wrong->get_header_value("Set-Cookie"), "");
    EXPECT_EQ(Client->Get("/export/events.csv")->status, 403);
    // The last argument, false, leaves out the anti-forgery value. There is no session yet either,
    // so this edit has neither of the two things it needs.
    EXPECT_EQ(Edit("main", "{}", 1, false)->status, 403);

    LogIn();
    auto dashboard = Client->Get("/", httplib::Headers{{"Cookie", Cookie}});
    EXPECT_NE(dashboard->body.find("chart-activity"), std::string::npos);
    EXPECT_NE(dashboard->get_header_value("Content-Security-Policy").find("nonce-"), std::string::npos);
    // The session cookie alone cannot change anything: a forged form has no anti-forgery value.
    EXPECT_EQ(Edit("main", R"({"TankSpeed":9})", 1, false)->status, 403);

    // The token file keeps only a hash, readable by its owner alone.
    struct stat st {};
    ASSERT_EQ(::stat((Dir / "token.sha256").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions; 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(liveopstest::ReadFile(Dir / "token.sha256").find(Token), std::string::npos);
    // A second DashboardAuth on the same file stands for a restart: it finds the hash, makes no
    // new token, and still accepts the old one.
    liveops::DashboardAuth again(Dir / "token.sha256");
    EXPECT_FALSE(again.NewToken());
    EXPECT_TRUE(again.CheckToken(Token));
}

TEST_F(LiveopsServerTest, AnInvalidEditIsRefusedWithItsReasonAndChangesNothing) {
    LogIn();
    auto before = Client->Get("/configapi/get/Bexmoor");
    struct Case {
        std::string Key, Data, Reason;
    };
    // Each edit names revision 1, which stays current because none of them is saved, so the
    // refusals come from the data or the key and not from a stale revision. In the chests case the
    // upper bound is excluded, so 100 to 100 would leave no number of coins to draw.
    for (const Case& c : std::vector<Case>{
             {"main", R"({"TankSpeed":-1,"UseSlowMo":false,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":120})",
              "TankSpeed must be a finite number above 0"},
             {"main", R"({"TankSpeed":"fast"})", "unreadable"},
             {"main", "{not json", "not JSON"},
             {"chests", R"({"MinCoins":100,"MaxCoins":100})", "MaxCoins (excluded) must be above MinCoins"},
             {"levels", R"({"Levels":[{"ShowBottomCamera":true}]})", "game ships 10 levels"},
             {"periodicGift", R"({"GiftBoxs":[{"Id":"g","TimePeriodSeconds":60,"SkinId":"nope"}]})",
              "skins\\\" does not hold"},
             {"unknown", "{}", "there is no configuration"}}) {
        auto res = Edit(c.Key, c.Data, 1);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 422) << c.Data;
        auto answer = nlohmann::json::parse(res->body);
        EXPECT_FALSE(answer["saved"].get<bool>());
        // The reason is searched for in the problems written out as JSON, where a quote becomes
        // \". That is why the periodicGift reason holds a backslash before its quote.
        EXPECT_NE(answer["problems"].dump().find(c.Reason), std::string::npos) << answer.dump();
    }
    // Both the body and the tag must be unchanged; a new tag alone would make each client download
    // the same configuration again.
    auto after = Client->Get("/configapi/get/Bexmoor");
    EXPECT_EQ(after->body, before->body);
    EXPECT_EQ(after->get_header_value("ETag"), before->get_header_value("ETag"));
}

TEST_F(LiveopsServerTest, AValidEditIsServedAtOnceAndAStaleEditorIsRefused) {
    LogIn();
    auto etag = Client->Get("/configapi/get/Bexmoor")->get_header_value("ETag");
    const std::string faster =
        R"({"TankSpeed":12.5,"UseSlowMo":true,"SlowMoDuration":0.6,"SlowMoValue":0.3,)"
        R"("SlowMoSwitchDuration":0.15,"TankScrollerRotationSpeed":120,"TankScrollerMoveSpeed":6})";
    // The editor names the revision it started from. It matches the stored 1, so the edit is saved
    // as revision 2.
    auto saved = Edit("main", faster, 1);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    EXPECT_EQ(nlohmann::json::parse(saved->body)["revision"], 2);

    auto served = Client->Get("/prodconfig/download/?projectIdent=Bexmoor");
    EXPECT_NE(served->get_header_value("ETag"), etag);
    // Each configuration travels as a JSON text inside the answer's JSON, so its quotes arrive
    // escaped.
    EXPECT_NE(served->body.find(R"(\"TankSpeed\":12.5)"), std::string::npos);
    // The same edit again, still based on revision 1 although 2 is now stored. It is refused so
    // that it cannot overwrite a change its editor has not seen.
    auto stale = Edit("main", faster, 1);
    EXPECT_EQ(stale->status, 422);
    EXPECT_NE(stale->body.find("changed by someone else"), std::string::npos);
}

TEST_F(LiveopsServerTest, TheDashboardShowsWhatCameInEscapedAndExportsItAsCsv) {
    Client->Post("/event", SessionStart, "text/plain");
    // The raw string needs the delimiter x because the event type contains a bracket followed by a
    // quote, which would end a plain raw string early.
    Client->Post("/event", R"x([{"type":"=HYPERLINK(\"x\")","v":"2","uid":"<script>alert(1)</script>"}])x",
                 "text/plain");
    Client->Post("/addlog?uid=u&project=P&type=Error&v=2", "<img src=x onerror=alert(1)> trace", "text/plain");
    LogIn();
    auto page = Client->Get("/", httplib::Headers{{"Cookie", Cookie}})->body;
    // Both checks are needed: the first alone would also pass if the log were missing from the
    // page.
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt; trace"), std::string::npos);
    EXPECT_NE(page.find("session_start"), std::string::npos);

    // The export takes the token itself in a header, so a script can fetch it without a login or
    // cookie.
    auto csv = Client->Get("/export/events.csv", httplib::Headers{{"Authorization", "Bearer " + Token}});
    ASSERT_TRUE(csv);
    ASSERT_EQ(csv->status, 200);
    // rfind with position 0 looks at the very start alone, so this checks that the file begins
    // with the header row.
    EXPECT_EQ(csv->body.rfind("id,received_utc,day,type,uid", 0), 0u);
    EXPECT_NE(csv->body.find("session_start"), std::string::npos);
    // The apostrophe keeps a spreadsheet from running a cell that begins with = as a formula.
    // Quotes inside the cell are doubled as CSV requires, so =HYPERLINK("x") is written as
    // "'=HYPERLINK(""x"")".
    EXPECT_NE(csv->body.find("\"'=HYPERLINK(\"\"x\"\")\""), std::string::npos) << csv->body;  // stays text
}

class RateLimitedServerTest : public ServiceFixture {
protected:
    void SetUp() override {
        liveops::ServerOptions o;
        o.RatePerSecond = 1;
        o.RateBurst = 5;
        Start(o);
    }
};

// Eight requests against a burst of 5 give five answers and three refusals. The counts are exact
// as long as the loop ends within a second, before the rate of 1 per second grants another
// request.
TEST_F(RateLimitedServerTest, AClientOverItsBudgetIsToldToSlowDown) {
    int ok = 0, limited = 0;
    for (int i = 0; i < 8; ++i) {
        auto res = Client->Get("/configapi/get/Bexmoor");
        ASSERT_TRUE(res);
        if (res->status == 200) ++ok;
        if (res->status == 429) {
            ++limited;
            EXPECT_EQ(res->get_header_value("Retry-After"), "1");
        }
    }
    EXPECT_EQ(ok, 5);
    EXPECT_EQ(limited, 3);
}

// Behind a balancer: the client its X-Forwarded-For names spends the budget, only when the
// request comes from the trusted balancer; and N live services each grant 1/N of it.
int Spent(httplib::Client& client, const char* forwardedFor) {
    // Returns how many of eight quick requests were granted, which is what was left of that
    // client's budget. A request without an answer counts as not granted.
    int ok = 0;
    for (int i = 0; i < 8; ++i) {
        auto res = client.Get("/configapi/get/Bexmoor", {{"X-Forwarded-For", forwardedFor}});
        ok += res && res->status == 200;
    }
    return ok;
}

TEST_F(RateLimitedServerTest, AForwardedForFromAnyoneButTheBalancerIsIgnored) {
    EXPECT_EQ(Spent(*Client, "10.0.0.1"), 5);
    // A fresh budget of 5 here would mean that the header had been believed.
    EXPECT_EQ(Spent(*Client, "10.0.0.2"), 0);  // every request was 127.0.0.1's
}

class BalancedServerTest : public ServiceFixture {
protected:
    void SetUp() override {
        liveops::ServerOptions o;
        o.RatePerSecond = 1;
        o.RateBurst = 5;
        o.TrustedProxies = {"127.0.0.1"};
        Start(o);
    }
};

TEST_F(BalancedServerTest, BudgetsFollowTheForwardedClientAndAreSharedAmongTheServices) {
    EXPECT_EQ(Spent(*Client, "6.6.6.6, 10.0.0.1"), 5);  // the balancer's entry is the last one
    EXPECT_EQ(Spent(*Client, "10.0.0.2"), 5);
    // The burst of 5 divided among five services leaves 1. The next line uses an address not seen
    // before, because the other two have spent their budgets.
    Server->ShareLimitsWith(5);  // five services on the store
    EXPECT_EQ(Spent(*Client, "10.0.0.3"), 1);
}

// The browser build's page may call the game's endpoints from its own origin, and only those.
class CrossOriginServerTest : public ServiceFixture {
protected:
    // An origin is scheme, host and port with no slash at the end, the form in which browsers send
    // it.
    static constexpr const char* Page = "http://127.0.0.1:8080";
    void SetUp() override {
        liveops::ServerOptions o;
        o.AllowedOrigins = {Page};
        Start(o);
    }
};

TEST_F(CrossOriginServerTest, TheAllowedPageReachesTheGameEndpointsAndNoOtherOriginOrPath) {
    struct Case {
        const char* path;
        const char* origin;
        bool allowed;
    };
    // The two foreign origins differ from Page in the port and in a longer host that begins with
    // the same text, so comparing by prefix would fail here. The last four rows show that even the
    // allowed page is kept out of the dashboard's paths.
    const Case cases[] = {
        {"/configapi/get/Bexmoor", Page, true},
        {"/prodconfig/download/?projectIdent=Bexmoor", Page, true},
        {"/event", Page, true},
        {"/addlog", Page, true},
        {"/event", "http://127.0.0.1:9999", false},            // another page
        {"/event", "http://127.0.0.1:8080.evil.test", false},  // only the exact origin
        {"/", Page, false},                                    // the dashboard
        {"/login", Page, false},
        {"/api/configs/Levels", Page, false},
        {"/export/events.csv", Page, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + c.origin);
        // The preflight a browser sends by itself before a cross-origin request that is not a
        // simple one. It asks about POST on each path, even those the game reads with GET.
        auto preflight = Client->Options(c.path, httplib::Headers{{"Origin", c.origin},
                                                                  {"Access-Control-Request-Method", "POST"},
                                                                  {"Access-Control-Request-Headers", "content-type"}});
        ASSERT_TRUE(preflight);
        // A missing header reads as an empty text. For the refused cases this is the whole check,
        // since a browser blocks the page when the header is absent, whatever the status.
        EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
        if (c.allowed) {
            EXPECT_EQ(preflight->status, 204);
            EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
            EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Content-Type"),
                      std::string::npos);
        }
    }
    // The real requests carry the header too, and are judged as from anywhere else.
    auto config = Client->Get("/configapi/get/Bexmoor", httplib::Headers{{"Origin", Page}});
    ASSERT_TRUE(config);
    EXPECT_EQ(config->status, 200);
    EXPECT_EQ(config->get_header_value("Access-Control-Allow-Origin"), Page);
    // A page's script cannot read ETag from a cross-origin answer unless it is exposed, and
    // without it the page could not ask with If-None-Match.
    EXPECT_NE(config->get_header_value("Access-Control-Expose-Headers").find("ETag"), std::string::npos);
    auto event = Client->Post("/event", httplib::Headers{{"Origin", Page}}, SessionStart, "text/plain; charset=utf-8");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->status, 200);
    EXPECT_EQ(event->get_header_value("Access-Control-Allow-Origin"), Page);
    // The Origin header changes nothing in how the event is handled: it is stored once, as from
    // any other client.
    EXPECT_EQ(Store->CountEvents("session_start"), 1);
    auto bad = Client->Post("/event", httplib::Headers{{"Origin", Page}}, "not events", "text/plain");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(bad->get_header_value("Access-Control-Allow-Origin"), Page);  // the page can read why
    // Without a list nothing crosses.
    auto dashboard = Client->Get("/", httplib::Headers{{"Origin", Page}});
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(dashboard->get_header_value("Access-Control-Allow-Origin"), "");
}

}  // namespace
