/*
 * Keeps the headers of one message part and decides which names may enter it. An addition looks up
 * the kind of the name in a fixed table, asks whether this list takes that kind, and only then
 * appends the value to an existing entry or makes a new one. Names are compared without regard to
 * case throughout, so a list holds at most one entry per name, with its values in the order they
 * were added.
 */
#include "framework/http/HttpHeaders.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/core/Exceptions.h"

namespace lumo {

namespace {

// The casts to unsigned char are needed because tolower is undefined for negative values other
// than EOF, which a plain char above 0x7F can give. Comparing sizes first keeps std::equal from
// reading past the end of b.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct KnownHeader {
    std::string_view Name;
    HttpHeaderKind Kind;
};

// The first match wins, so a name should stand here once. An absent name counts as Custom and is
// taken by every list, so dropping Content-Type here would let request lists accept it.
constexpr std::array kKnownHeaders = {
    KnownHeader{"Cache-Control", HttpHeaderKind::General},
    KnownHeader{"Connection", HttpHeaderKind::General},
    KnownHeader{"Date", HttpHeaderKind::General},
    KnownHeader{"Pragma", HttpHeaderKind::General},
    KnownHeader{"Trailer", HttpHeaderKind::General},
    KnownHeader{"Transfer-Encoding", HttpHeaderKind::General},
    KnownHeader{"Upgrade", HttpHeaderKind::General},
    KnownHeader{"Via", HttpHeaderKind::General},
    KnownHeader{"Warning", HttpHeaderKind::General},
    KnownHeader{"Accept", HttpHeaderKind::Request},
    KnownHeader{"Accept-Charset", HttpHeaderKind::Request},
    KnownHeader{"Accept-Encoding", HttpHeaderKind::Request},
    KnownHeader{"Accept-Language", HttpHeaderKind::Request},
    KnownHeader{"Authorization", HttpHeaderKind::Request},
    KnownHeader{"Cookie", HttpHeaderKind::Request},
    KnownHeader{"Expect", HttpHeaderKind::Request},
    KnownHeader{"From", HttpHeaderKind::Request},
    KnownHeader{"Host", HttpHeaderKind::Request},
    KnownHeader{"If-Match", HttpHeaderKind::Request},
    KnownHeader{"If-Modified-Since", HttpHeaderKind::Request},
    KnownHeader{"If-None-Match", HttpHeaderKind::Request},
    KnownHeader{"If-Range", HttpHeaderKind::Request},
    KnownHeader{"If-Unmodified-Since", HttpHeaderKind::Request},
    KnownHeader{"Max-Forwards", HttpHeaderKind::Request},
    KnownHeader{"Proxy-Authorization", HttpHeaderKind::Request},
    KnownHeader{"Range", HttpHeaderKind::Request},
    KnownHeader{"Referer", HttpHeaderKind::Request},
    KnownHeader{"TE", HttpHeaderKind::Request},
    KnownHeader{"User-Agent", HttpHeaderKind::Request},
    KnownHeader{"Accept-Ranges", HttpHeaderKind::Response},
    KnownHeader{"Age", HttpHeaderKind::Response},
    KnownHeader{"ETag", HttpHeaderKind::Response},
    KnownHeader{"Location", HttpHeaderKind::Response},
    KnownHeader{"Proxy-Authenticate", HttpHeaderKind::Response},
    KnownHeader{"Retry-After", HttpHeaderKind::Response},
    KnownHeader{"Server", HttpHeaderKind::Response},
    KnownHeader{"Set-Cookie", HttpHeaderKind::Response},
    KnownHeader{"Vary", HttpHeaderKind::Response},
    KnownHeader{"WWW-Authenticate", HttpHeaderKind::Response},
    KnownHeader{"Allow", HttpHeaderKind::Content},
    KnownHeader{"Content-Disposition", HttpHeaderKind::Content},
    KnownHeader{"Content-Encoding", HttpHeaderKind::Content},
    KnownHeader{"Content-Language", HttpHeaderKind::Content},
    KnownHeader{"Content-Length", HttpHeaderKind::Content},
    KnownHeader{"Content-Location", HttpHeaderKind::Content},
    KnownHeader{"Content-MD5", HttpHeaderKind::Content},
    KnownHeader{"Content-Range", HttpHeaderKind::Content},
    KnownHeader{"Content-Type", HttpHeaderKind::Content},
    KnownHeader{"Expires", HttpHeaderKind::Content},
    KnownHeader{"Last-Modified", HttpHeaderKind::Content},
};

const char* ListName(HttpHeaderListKind kind) {
    switch (kind) {
        case HttpHeaderListKind::Request:
            return "request";
        case HttpHeaderListKind::Response:
            return "response";
        case HttpHeaderListKind::Content:
            return "content";
    }
    return "?";
}

}  // namespace

HttpHeaderKind GetHttpHeaderKind(std::string_view name) {
    for (const auto& known : kKnownHeaders)
        if (EqualsIgnoreCase(known.Name, name)) return known.Kind;
    return HttpHeaderKind::Custom;
}

// A content list takes no General header: Cache-Control is refused there, while Expires, listed as
// Content, is taken there and nowhere else.
bool HttpHeaderListTakes(HttpHeaderListKind list, HttpHeaderKind kind) {
    if (kind == HttpHeaderKind::Custom) return true;
    switch (list) {
        case HttpHeaderListKind::Request:
            return kind == HttpHeaderKind::General || kind == HttpHeaderKind::Request;
        case HttpHeaderListKind::Response:
            return kind == HttpHeaderKind::General || kind == HttpHeaderKind::Response;
        case HttpHeaderListKind::Content:
            return kind == HttpHeaderKind::Content;
    }
    return false;
}

bool HttpHeaders::TryAddWithoutValidation(std::string_view name, std::string value) {
    // An empty name needs its own test: the table does not contain it, so it would count as Custom
    // and pass.
    if (name.empty() || !HttpHeaderListTakes(_kind, GetHttpHeaderKind(name))) return false;
    // A repeated name gets one more value and keeps its first spelling: adding "accept" after
    // "Accept" leaves one entry, "Accept", with two values.
    if (Header* header = Find(name)) {
        header->Values.push_back(std::move(value));
    } else {
        _headers.push_back(Header{std::string(name), {std::move(value)}});
    }
    return true;
}

// An empty name throws too, since TryAddWithoutValidation refuses it as well.
void HttpHeaders::Add(std::string_view name, std::string value) {
    if (!TryAddWithoutValidation(name, std::move(value)))
        throw engine::InvalidOperationException("Misused header name, '" + std::string(name) +
                                                "': it does not belong in a " + ListName(_kind) + " header list.");
}

std::optional<std::vector<std::string>> HttpHeaders::TryGetValues(std::string_view name) const {
    if (const Header* header = Find(name)) return header->Values;
    return std::nullopt;
}

std::optional<std::string> HttpHeaders::FirstValue(std::string_view name) const {
    const Header* header = Find(name);
    // Entries are created with one value and values are not taken out singly, so the empty test is
    // only a guard before front().
    if (!header || header->Values.empty()) return std::nullopt;
    return header->Values.front();
}

bool HttpHeaders::Contains(std::string_view name) const { return Find(name) != nullptr; }

// Drops the entry with all its values. One erase is enough because additions merge equal names.
bool HttpHeaders::Remove(std::string_view name) {
    auto it =
        std::find_if(_headers.begin(), _headers.end(), [&](const Header& h) { return EqualsIgnoreCase(h.Name, name); });
    if (it == _headers.end()) return false;
    _headers.erase(it);
    return true;
}

// The pointer leads into _headers, so adding a new header, removing one or clearing the list can
// invalidate it; use it before any such change.
HttpHeaders::Header* HttpHeaders::Find(std::string_view name) {
    for (auto& header : _headers)
        if (EqualsIgnoreCase(header.Name, name)) return &header;
    return nullptr;
}

// Casting const away changes nothing, because the other overload only reads the list and the
// result is const again.
const HttpHeaders::Header* HttpHeaders::Find(std::string_view name) const {
    return const_cast<HttpHeaders*>(this)->Find(name);
}

}  // namespace lumo
