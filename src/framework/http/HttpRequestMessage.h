#pragma once
// A request message: URI, method, the request's own headers and an optional body.
//
//   auto request = lumo::HttpRequestMessage::Make("POST", "https://stats.example/event");
//   request->Headers.TryAddWithoutValidation("Accept", "application/json");
//   request->Content = lumo::HttpContent::FromString(json, "text/plain");
#include <memory>
#include <string>

#include "framework/http/HttpContent.h"
#include "framework/http/HttpHeaders.h"

namespace lumo {

class HttpRequestMessage {
public:
    // A shared request of `method` ("GET", "POST", "HEAD", ...) to `requestUri`.
    static std::shared_ptr<HttpRequestMessage> Make(std::string method, std::string requestUri) {
        auto request = std::make_shared<HttpRequestMessage>();
        request->Method = std::move(method);
        request->RequestUri = std::move(requestUri);
        return request;
    }

    std::string RequestUri;
    std::string Method = "GET";
    // Request and general headers (content headers belong to Content->Headers).
    HttpHeaders Headers{HttpHeaderListKind::Request};
    HttpContentPtr Content;  // absent: no body
};

using HttpRequestPtr = std::shared_ptr<HttpRequestMessage>;

}  // namespace lumo
