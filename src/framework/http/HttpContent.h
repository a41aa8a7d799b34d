#pragma once
// The body of an HTTP message: bytes in memory with their own (content) header list. A body made
// from a string is a text body; one made from bytes is a byte body, whatever it holds.
//
//   auto body = lumo::HttpContent::FromString("[1,2]", "application/json");  // charset=utf-8
//   body->MediaType();    // "application/json"
//   body->ReadAsString(); // "[1,2]"
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/http/HttpHeaders.h"

namespace lumo {

class HttpContent {
public:
    // A text body with Content-Type "<mediaType>; charset=utf-8" ("" media type: no Content-Type).
    static std::shared_ptr<HttpContent> FromString(std::string_view text, std::string_view mediaType = "text/plain");
    // A byte body without a content type.
    static std::shared_ptr<HttpContent> FromBytes(std::vector<std::uint8_t> bytes);
    static std::shared_ptr<HttpContent> FromBytes(std::span<const std::uint8_t> bytes);

    // The body's own headers (content headers only).
    HttpHeaders Headers{HttpHeaderListKind::Content};

    // The whole body as bytes / as UTF-8 text (in memory: both return at once).
    const std::vector<std::uint8_t>& ReadAsBytes() const { return _bytes; }
    std::string ReadAsString() const { return std::string(_bytes.begin(), _bytes.end()); }
    std::size_t Length() const { return _bytes.size(); }
    // Whether the body was made from a string.
    bool IsText() const { return _isText; }
    // The full Content-Type value, or nullopt.
    std::optional<std::string> ContentType() const { return Headers.FirstValue("Content-Type"); }
    // The bare media type of Content-Type (without parameters, trimmed), or nullopt.
    std::optional<std::string> MediaType() const;

private:
    HttpContent(std::vector<std::uint8_t> bytes, bool isText) : _bytes(std::move(bytes)), _isText(isText) {}
    std::vector<std::uint8_t> _bytes;
    bool _isText;
};

using HttpContentPtr = std::shared_ptr<HttpContent>;

}  // namespace lumo
