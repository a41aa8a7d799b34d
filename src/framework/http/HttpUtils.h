#pragma once
// Helpers around HTTP messages: query strings, URI escaping, headers, body text, error texts.
//
//   lumo::HttpUtils::AddQuery(request, {{{"uid", "42"}, {"name", "a b"}}});  // ...?uid=42&name=a%20b
//   auto args = lumo::HttpUtils::ParseQueryString("?a=1&b=2");               // {a:1, b:2}
//   if (auto error = lumo::HttpUtils::HttpErrorMessage(response)) Log(*error);  // "NotFound: ..."
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/http/HttpRequestMessage.h"
#include "framework/http/HttpResponseMessage.h"

namespace lumo {

// Name/value pairs in order (values may be absent).
using QueryPairs = std::vector<std::pair<std::string, std::optional<std::string>>>;
// A map from name to value that keeps the order of first insertion.
using QueryMap = std::vector<std::pair<std::string, std::string>>;
// Header names with one value each, in order.
using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

class HttpUtils {
public:
    HttpUtils() = delete;

    // The media types whose bodies are text.
    static constexpr std::array<std::string_view, 9> _stringContentTypes = {
        "application/json", "application/ld+json",       "application/xml", "text/css", "text/csv",
        "text/html",        "text/javascript(obsolete)", "text/plain",      "text/xml"};

    // The body as text; nullopt when the message or its body is absent.
    static std::optional<std::string> AsyncContentAsText(const HttpRequestPtr& request);
    static std::optional<std::string> AsyncContentAsText(const HttpResponsePtr& response);
    // nullopt for a success; otherwise the status name (or its digits) and ": reason" when there
    // is a reason phrase, e.g. "NotFound: HTTP/1.1 404 Not Found" or "0: Couldn't connect".
    static std::optional<std::string> HttpErrorMessage(const HttpResponsePtr& response);
    // The symbolic name of a status code ("NotFound", "InternalServerError"), or its digits.
    static std::string StatusCodeName(int statusCode);
    // Whether the response has a body that is not text (see _stringContentTypes).
    static bool HasByteContent(const HttpResponsePtr& response);

    // Replaces the request's URI by AddQuery(uri, data).
    static void AddQuery(const HttpRequestPtr& request, const std::optional<QueryPairs>& data);
    // `uri` with the pairs appended to its query, escaped. The existing query stays word for word
    // (its values are never re-read or rewritten, so "key=YWJjZA==" stays as it is), even when a
    // pair has the same name as one of its parameters; among the pairs, a later one with the same
    // name replaces the earlier in its place. Absent data: the URI unchanged.
    static std::string AddQuery(const std::string& uri, const std::optional<QueryPairs>& data);
    // Adds each header to the request's list and, when it has a body, to the body's list (each
    // list takes only headers of its kind).
    static void AddHeaders(const HttpRequestPtr& request, const std::optional<HeaderPairs>& headers);

    // "name=value&..." in the map's order; with uriEscape, names and values are escaped as query
    // components. Absent args: "".
    static std::string ToQueryString(const std::optional<QueryMap>& args, bool uriEscape = false);
    // The pairs of the query after the first '?' (or of the whole text); nothing is unescaped,
    // a later name overwrites an earlier value, a piece that is not "name=value" gets "".
    static QueryMap ParseQueryString(std::string_view queryString);

    // URI-string escaping: characters allowed in a URI (unreserved and reserved ones) stay,
    // everything else becomes percent escapes of its UTF-8 bytes.
    static std::string EscapeUriString(std::string_view text);
    // Escaping for one query name or value: like EscapeUriString, but the characters that would
    // split or end it ('&', '=', '#', '+', '%') are escaped too, so values arrive as they were.
    static std::string EscapeQueryComponent(std::string_view text);

private:
    static void SetQueryValue(QueryMap& map, std::string name, std::string value);
};

}  // namespace lumo
