// Query strings, escaping, header kinds, body kinds and error texts.
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "framework/http/HttpUtils.h"

using lumo::HttpContent;
using lumo::HttpRequestMessage;
using lumo::HttpResponseMessage;
using lumo::HttpUtils;
using lumo::QueryMap;

namespace {

// Pins the exact results of the HTTP helpers for query strings, URI escaping, header placement,
// body kinds and error texts. Everything runs in memory on requests and responses built by hand,
// so no server or engine is involved. The body-kind and error tests get their responses from this
// builder, where the default status lets a test vary only the body and a null body lets it vary
// only the status. The query tests compare complete strings because order and escaping are part of
// the result.
lumo::HttpResponsePtr ResponseWith(lumo::HttpContentPtr content, int status = 200) {
    auto response = std::make_shared<HttpResponseMessage>();
    response->StatusCode = status;
    response->Content = std::move(content);
    return response;
}

TEST(HttpUtilsTest, ParseQueryStringKeepsTextAsItStands) {
    // Only a piece with exactly one equals sign yields a value: both b and c=2=3 give an empty
    // one. For a repeated key the last value wins, so a is 4.
    EXPECT_EQ(HttpUtils::ParseQueryString("?a=1&b&c=2=3&a=4"), (QueryMap{{"a", "4"}, {"b", ""}, {"c", ""}}));
    // Everything up to the question mark is dropped, and %20 is not unescaped.
    EXPECT_EQ(HttpUtils::ParseQueryString("http://h/p?x=%20y&z="), (QueryMap{{"x", "%20y"}, {"z", ""}}));
    // Text without a question mark is read as a query in itself.
    EXPECT_EQ(HttpUtils::ParseQueryString("k=v"), (QueryMap{{"k", "v"}}));
    EXPECT_TRUE(HttpUtils::ParseQueryString("http://h/p?").empty());
    EXPECT_TRUE(HttpUtils::ParseQueryString("").empty());
}

TEST(HttpUtilsTest, AddQueryAppendsEscapedPairsAndKeepsTheQueryWordForWord) {
    // The new x is appended beside the existing x=1 and does not replace it.
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p?x=1", lumo::QueryPairs{{"y", "a b"}, {"x", "2"}}),
              "http://h/p?x=1&y=a%20b&x=2");
    // The old query is copied, not parsed and rebuilt; parsing would turn c=2=3 into an empty
    // value.
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p?key=YWJjZA==&b&c=2=3&e=%20", lumo::QueryPairs{{"v", "2"}}),
              "http://h/p?key=YWJjZA==&b&c=2=3&e=%20&v=2");
    // A trailing question mark or ampersand already separates, so no second one is added.
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p?", lumo::QueryPairs{{"v", "2"}}), "http://h/p?v=2");
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p?a=1&", lumo::QueryPairs{{"v", "2"}}), "http://h/p?a=1&v=2");
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p?a=1#f", lumo::QueryPairs{}), "http://h/p?a=1#f");
    // Among the new pairs a repeated key collapses to its last value, unlike a key that is already
    // in the address.
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p", lumo::QueryPairs{{"x", "1"}, {"x", "2"}}), "http://h/p?x=2");
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p", lumo::QueryPairs{{"n", std::nullopt}}), "http://h/p?n=");
    // The query has to go before the fragment, since text after the hash is not part of the query.
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p#top", lumo::QueryPairs{{"q", "1"}}), "http://h/p?q=1#top");
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p?x=1", std::nullopt), "http://h/p?x=1");
    // Values that would split the query arrive whole; non-ASCII text goes as UTF-8 escapes.
    EXPECT_EQ(HttpUtils::AddQuery("http://h/p", lumo::QueryPairs{{"log", "a&b=c#d+e%"}, {"who", "Ж/?"}}),
              "http://h/p?log=a%26b%3Dc%23d%2Be%25&who=%D0%96/?");

    auto request = HttpRequestMessage::Make("GET", "http://h/add");
    // The request form changes RequestUri in place.
    HttpUtils::AddQuery(request, lumo::QueryPairs{{"uid", "42"}});
    EXPECT_EQ(request->RequestUri, "http://h/add?uid=42");
}

TEST(HttpUtilsTest, ToQueryStringAndEscaping) {
    QueryMap args{{"b", "x y"}, {"a", "1/2"}};
    // Pairs come out in the order given, b before a, and unescaped unless the second argument asks
    // for it.
    EXPECT_EQ(HttpUtils::ToQueryString(args), "b=x y&a=1/2");
    EXPECT_EQ(HttpUtils::ToQueryString(args, true), "b=x%20y&a=1/2");
    EXPECT_EQ(HttpUtils::ToQueryString(std::nullopt), "");
    // The separators keep their meaning and stay as they are; é becomes its two UTF-8 bytes, C3
    // and A9.
    EXPECT_EQ(HttpUtils::EscapeUriString("http://h/a b?x=1&y=é#f"), "http://h/a%20b?x=1&y=%C3%A9#f");
}

TEST(HttpUtilsTest, HeadersGoToTheListOfTheirKind) {
    auto request = HttpRequestMessage::Make("POST", "http://h/");
    // The body brings its own header list, already holding a default Content-Type.
    request->Content = HttpContent::FromString("x");
    HttpUtils::AddHeaders(
        request,
        lumo::HeaderPairs{
            {"Content-Type", "application/json"}, {"Accept", "text/plain"}, {"X-Trace", "1"}, {"Server", "nginx"}});
    EXPECT_FALSE(request->Headers.Contains("content-type"));
    EXPECT_EQ(request->Headers.FirstValue("Accept"), "text/plain");
    EXPECT_EQ(request->Headers.FirstValue("X-Trace"), "1");
    EXPECT_FALSE(request->Headers.Contains("Server")) << "a response header has no place in a request";
    // Adding appends to the default value, so the list ends up with two entries.
    EXPECT_EQ(request->Content->Headers.TryGetValues("Content-Type"),
              (std::vector<std::string>{"text/plain; charset=utf-8", "application/json"}));
    EXPECT_FALSE(request->Content->Headers.Contains("Accept"));
    // A custom header that belongs to neither kind lands in both lists.
    EXPECT_EQ(request->Content->Headers.FirstValue("X-Trace"), "1");
    // Adding directly throws for a header of the wrong kind, whereas AddHeaders above skipped
    // Server without an exception.
    EXPECT_THROW(request->Headers.Add("Content-Length", "1"), engine::InvalidOperationException);
    HttpUtils::AddHeaders(request, std::nullopt);
}

TEST(HttpUtilsTest, HasByteContentByMediaType) {
    // The body is always made from bytes, so a false result can only come from the media type.
    auto withType = [](const char* type) {
        auto content = HttpContent::FromBytes(std::vector<std::uint8_t>{1, 2});
        content->Headers.TryAddWithoutValidation("Content-Type", type);
        return ResponseWith(content);
    };
    // The charset parameter does not disturb the match.
    EXPECT_FALSE(HttpUtils::HasByteContent(withType("application/json; charset=utf-8")));
    EXPECT_FALSE(HttpUtils::HasByteContent(withType("text/plain")));
    EXPECT_TRUE(HttpUtils::HasByteContent(withType("image/png")));
    // The match is case-sensitive, so this spelling counts as bytes.
    EXPECT_TRUE(HttpUtils::HasByteContent(withType("Application/JSON")));
    // Without a media type the kind of body decides.
    EXPECT_FALSE(HttpUtils::HasByteContent(ResponseWith(HttpContent::FromString("t", ""))));
    EXPECT_TRUE(HttpUtils::HasByteContent(ResponseWith(HttpContent::FromBytes(std::vector<std::uint8_t>{1}))));
    EXPECT_FALSE(HttpUtils::HasByteContent(ResponseWith(nullptr)));
    EXPECT_FALSE(HttpUtils::HasByteContent(nullptr));
}

TEST(HttpUtilsTest, HttpErrorMessageNamesTheStatus) {
    // One response is altered step by step, so each check builds on the fields set before it.
    auto response = ResponseWith(nullptr, 404);
    EXPECT_EQ(HttpUtils::HttpErrorMessage(response), "NotFound");
    response->ReasonPhrase = "HTTP/1.1 404 Not Found";
    EXPECT_EQ(HttpUtils::HttpErrorMessage(response), "NotFound: HTTP/1.1 404 Not Found");
    // A status without a name is shown as its number; 0 stands here with a transport error as the
    // reason.
    response->StatusCode = 0;
    response->ReasonPhrase = "Couldn't connect to server";
    EXPECT_EQ(HttpUtils::HttpErrorMessage(response), "0: Couldn't connect to server");
    response->StatusCode = 599;
    // With an empty reason the colon is left out as well.
    response->ReasonPhrase = "";
    EXPECT_EQ(HttpUtils::HttpErrorMessage(response), "599");
    // A success status gives no message at all, not an empty one.
    response->StatusCode = 204;
    EXPECT_FALSE(HttpUtils::HttpErrorMessage(response));
    EXPECT_EQ(HttpUtils::StatusCodeName(500), "InternalServerError");
    EXPECT_EQ(HttpUtils::AsyncContentAsText(lumo::HttpResponsePtr()), std::nullopt);
}

}  // namespace
