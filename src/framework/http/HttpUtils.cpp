/*
 * Reads bodies as text, names status codes, tells binary answers from text ones, and adds query
 * parameters and headers to requests. The query methods share a list of name and value pairs in
 * which SetQueryValue keeps names unique: ParseQueryString fills it from text as it stands,
 * AddQuery fills it with escaped pairs, and ToQueryString writes it out. Escaping therefore has to
 * happen exactly once, either before the list is filled or while it is written.
 */
#include "framework/http/HttpUtils.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Exceptions.h"

namespace lumo {

namespace {

bool IsUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// Works byte by byte: a space (0x20) becomes "%20", the high four bits giving the first digit.
// Neither caller keeps '%', so text that is already escaped is escaped again and "%20" turns into
// "%2520".
std::string Escape(std::string_view text, std::string_view keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c) || (c < 0x80 && keep.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

struct StatusName {
    int Code;
    const char* Name;
};

// Codes missing here, such as 418, are reported as their number by StatusCodeName.
constexpr StatusName kStatusNames[] = {
    {100, "Continue"},
    {101, "SwitchingProtocols"},
    {102, "Processing"},
    {103, "EarlyHints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "NonAuthoritativeInformation"},
    {204, "NoContent"},
    {205, "ResetContent"},
    {206, "PartialContent"},
    {207, "MultiStatus"},
    {208, "AlreadyReported"},
    {226, "IMUsed"},
    {300, "MultipleChoices"},
    {301, "MovedPermanently"},
    {302, "Found"},
    {303, "SeeOther"},
    {304, "NotModified"},
    {305, "UseProxy"},
    {306, "Unused"},
    {307, "TemporaryRedirect"},
    {308, "PermanentRedirect"},
    {400, "BadRequest"},
    {401, "Unauthorized"},
    {402, "PaymentRequired"},
    {403, "Forbidden"},
    {404, "NotFound"},
    {405, "MethodNotAllowed"},
    {406, "NotAcceptable"},
    {407, "ProxyAuthenticationRequired"},
    {408, "RequestTimeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "LengthRequired"},
    {412, "PreconditionFailed"},
    {413, "RequestEntityTooLarge"},
    {414, "RequestUriTooLong"},
    {415, "UnsupportedMediaType"},
    {416, "RequestedRangeNotSatisfiable"},
    {417, "ExpectationFailed"},
    {421, "MisdirectedRequest"},
    {422, "UnprocessableEntity"},
    {423, "Locked"},
    {424, "FailedDependency"},
    {426, "UpgradeRequired"},
    {428, "PreconditionRequired"},
    {429, "TooManyRequests"},
    {431, "RequestHeaderFieldsTooLarge"},
    {451, "UnavailableForLegalReasons"},
    {500, "InternalServerError"},
    {501, "NotImplemented"},
    {502, "BadGateway"},
    {503, "ServiceUnavailable"},
    {504, "GatewayTimeout"},
    {505, "HttpVersionNotSupported"},
    {506, "VariantAlsoNegotiates"},
    {507, "InsufficientStorage"},
    {508, "LoopDetected"},
    {510, "NotExtended"},
    {511, "NetworkAuthenticationRequired"},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view BareMediaType(std::string_view value) {
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    return value;
}

}  // namespace

std::optional<std::string> HttpUtils::AsyncContentAsText(const HttpRequestPtr& request) {
    if (!request || !request->Content) return std::nullopt;
    return request->Content->ReadAsString();
}

std::optional<std::string> HttpUtils::AsyncContentAsText(const HttpResponsePtr& response) {
    if (!response || !response->Content) return std::nullopt;
    return response->Content->ReadAsString();
}

std::string HttpUtils::StatusCodeName(int statusCode) {
    for (const auto& entry : kStatusNames)
        if (entry.Code == statusCode) return entry.Name;
    return std::to_string(statusCode);
}

std::optional<std::string> HttpUtils::HttpErrorMessage(const HttpResponsePtr& response) {
    if (!response) throw engine::ArgumentNullException("response");
    if (response->IsSuccessStatusCode()) return std::nullopt;
    // 404 with the reason "gone away" gives "NotFound: gone away"; without a reason it gives
    // "NotFound" alone.
    std::string text = StatusCodeName(response->StatusCode);
    if (response->ReasonPhrase && !response->ReasonPhrase->empty()) text += ": " + *response->ReasonPhrase;
    return text;
}

// A declared media type decides first; how the body was made counts only when no type is given or
// it is blank.
bool HttpUtils::HasByteContent(const HttpResponsePtr& response) {
    if (!response || !response->Content) return false;
    std::optional<std::string> mediaType = response->Content->MediaType();
    if (!mediaType) {
        // The name without a hyphen is not in the header table, so it counts as Custom and a
        // response list can hold it, unlike "Content-Type". Additions merge names regardless of
        // case, so there is at most one match to look at.
        for (const auto& header : response->Headers) {
            if (EqualsIgnoreCase(header.Name, "ContentType")) {
                if (!header.Values.empty()) mediaType = std::string(BareMediaType(header.Values.front()));
                break;
            }
        }
    }
    if (mediaType && !mediaType->empty())
        return std::find(_stringContentTypes.begin(), _stringContentTypes.end(), *mediaType) ==
               _stringContentTypes.end();
    return !response->Content->IsText();
}

void HttpUtils::AddQuery(const HttpRequestPtr& request, const std::optional<QueryPairs>& data) {
    if (!request) throw engine::ArgumentNullException("request");
    request->RequestUri = AddQuery(request->RequestUri, data);
}

// With b = "x y", "/p?a=1#top" becomes "/p?a=1&b=x%20y#top". Parameters already in the URI are not
// compared with the new ones, so adding a again gives a second a.
std::string HttpUtils::AddQuery(const std::string& uri, const std::optional<QueryPairs>& data) {
    if (!data) return uri;
    std::string_view rest(uri);
    std::string_view fragment;
    // The fragment is set aside first because the query has to stand before '#', and so that a '?'
    // inside the fragment is not taken for the start of a query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) {
        fragment = rest.substr(hash);
        rest = rest.substr(0, hash);
    }
    // A name repeated in data keeps its first position and takes its last value. An absent value
    // is written as "name=".
    QueryMap added;
    for (const auto& [name, value] : *data)
        SetQueryValue(added, EscapeQueryComponent(name), EscapeQueryComponent(value.value_or("")));
    std::string result(rest);
    // The pairs are already escaped, so ToQueryString must not escape them again. With no pairs
    // nothing is appended, not even a '?'.
    if (std::string appended = ToQueryString(added, false); !appended.empty()) {
        if (rest.find('?') == std::string_view::npos)
            result += '?';
        else if (result.back() != '?' && result.back() != '&')
            result += '&';
        result += appended;
    }
    result += fragment;
    return result;
}

void HttpUtils::AddHeaders(const HttpRequestPtr& request, const std::optional<HeaderPairs>& headers) {
    if (!headers) return;
    if (!request) throw engine::ArgumentNullException("request");
    // Each header is offered to both lists and their kinds decide: Accept stays on the request,
    // Content-Type goes to the body, and a custom header lands in both. The body has to be set
    // beforehand, since without one content headers are dropped silently.
    for (const auto& [name, value] : *headers) {
        request->Headers.TryAddWithoutValidation(name, value);
        if (request->Content) request->Content->Headers.TryAddWithoutValidation(name, value);
    }
}

std::string HttpUtils::ToQueryString(const std::optional<QueryMap>& args, bool uriEscape) {
    if (!args) return {};
    std::string out;
    for (const auto& [name, value] : *args) {
        if (!out.empty()) out += '&';
        out += uriEscape ? EscapeQueryComponent(name) : name;
        out += '=';
        out += uriEscape ? EscapeQueryComponent(value) : value;
    }
    return out;
}

// Text up to the first '?' is skipped; without a '?' the whole input counts as the query. Nothing
// is unescaped. "a=1&b&a=2" gives a = "2" and b = "".
QueryMap HttpUtils::ParseQueryString(std::string_view queryString) {
    if (auto mark = queryString.find('?'); mark != std::string_view::npos) queryString = queryString.substr(mark + 1);
    QueryMap map;
    // Without this return the loop would store one pair with an empty name.
    if (queryString.empty()) return map;
    std::size_t start = 0;
    while (start <= queryString.size()) {
        std::size_t amp = queryString.find('&', start);
        std::string_view piece =
            queryString.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        std::size_t eq = piece.find('=');
        std::string name(piece.substr(0, eq));
        std::string value;
        // Exactly two parts: one '=' only.
        if (eq != std::string_view::npos && piece.find('=', eq + 1) == std::string_view::npos)
            value = std::string(piece.substr(eq + 1));
        SetQueryValue(map, std::move(name), std::move(value));
        if (amp == std::string_view::npos) break;
        // After a trailing '&' start equals the size, so one last empty piece is stored: "a=1&"
        // yields a and an empty name.
        start = amp + 1;
    }
    return map;
}

std::string HttpUtils::EscapeUriString(std::string_view text) { return Escape(text, ":/?#[]@!$&'()*+,;="); }

// Unlike EscapeUriString this escapes '#', '[', ']', '&', '+' and '=', so a name or value cannot
// end the query or split a pair.
std::string HttpUtils::EscapeQueryComponent(std::string_view text) { return Escape(text, ":/?@!$'()*,;"); }

// Names match with regard to case. A replaced value keeps its place, so the order is that of first
// appearance.
void HttpUtils::SetQueryValue(QueryMap& map, std::string name, std::string value) {
    for (auto& entry : map) {
        if (entry.first == name) {
            entry.second = std::move(value);
            return;
        }
    }
    map.emplace_back(std::move(name), std::move(value));
}

}  // namespace lumo
