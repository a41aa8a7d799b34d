#pragma once
// Header lists of HTTP messages. A list is of one kind (request, response or content) and takes
// only the headers of its kind: content headers such as Content-Type belong to a message body,
// request headers such as Accept to a request, response headers such as Server to a response;
// general headers go to request and response lists, unknown (custom) headers to every list.
//
//   request->Headers.TryAddWithoutValidation("Accept", "application/json");   // true
//   request->Headers.TryAddWithoutValidation("Content-Type", "text/plain");   // false: a body header
//   content->Headers.FirstValue("content-type");                              // names ignore case
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumo {

enum class HttpHeaderKind { General, Request, Response, Content, Custom };
enum class HttpHeaderListKind { Request, Response, Content };

// The kind of a header name (compared without regard to case); unknown names are Custom.
HttpHeaderKind GetHttpHeaderKind(std::string_view name);
// Whether a list of `list` kind takes headers of `kind`.
bool HttpHeaderListTakes(HttpHeaderListKind list, HttpHeaderKind kind);

class HttpHeaders {
public:
    struct Header {
        std::string Name;
        std::vector<std::string> Values;
    };

    explicit HttpHeaders(HttpHeaderListKind kind) : _kind(kind) {}
    HttpHeaderListKind Kind() const { return _kind; }

    // Adds `value` to the header `name` (making it when new) when this list takes that kind of
    // header; returns whether it did. The value is not checked.
    bool TryAddWithoutValidation(std::string_view name, std::string value);
    // As TryAddWithoutValidation, but a header of the wrong kind throws InvalidOperationException.
    void Add(std::string_view name, std::string value);
    // The values of `name`, or nullopt.
    std::optional<std::vector<std::string>> TryGetValues(std::string_view name) const;
    // The first value of `name`, or nullopt.
    std::optional<std::string> FirstValue(std::string_view name) const;
    bool Contains(std::string_view name) const;
    bool Remove(std::string_view name);
    void Clear() { _headers.clear(); }

    std::size_t Count() const { return _headers.size(); }
    bool Empty() const { return _headers.empty(); }
    auto begin() const { return _headers.begin(); }
    auto end() const { return _headers.end(); }

private:
    Header* Find(std::string_view name);
    const Header* Find(std::string_view name) const;

    HttpHeaderListKind _kind;
    std::vector<Header> _headers;
};

}  // namespace lumo
