/*
 * Makes message bodies that own their bytes and remember whether they came from text, and reads
 * the bare media type back from the Content-Type header.
 */
#include "framework/http/HttpContent.h"

namespace lumo {

std::shared_ptr<HttpContent> HttpContent::FromString(std::string_view text, std::string_view mediaType) {
    std::shared_ptr<HttpContent> content(new HttpContent(std::vector<std::uint8_t>(text.begin(), text.end()), true));
    if (!mediaType.empty())
        content->Headers.TryAddWithoutValidation("Content-Type", std::string(mediaType) + "; charset=utf-8");
    return content;
}

std::shared_ptr<HttpContent> HttpContent::FromBytes(std::vector<std::uint8_t> bytes) {
    return std::shared_ptr<HttpContent>(new HttpContent(std::move(bytes), false));
}

std::shared_ptr<HttpContent> HttpContent::FromBytes(std::span<const std::uint8_t> bytes) {
    return FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<std::string> HttpContent::MediaType() const {
    auto type = ContentType();
    if (!type) return std::nullopt;
    std::string_view bare(*type);
    // Without a ';' find gives npos and substr keeps the whole value. "text/plain; charset=utf-8"
    // becomes "text/plain", while a value with nothing before the ';' gives an empty string, not
    // nullopt.
    bare = bare.substr(0, bare.find(';'));
    while (!bare.empty() && (bare.front() == ' ' || bare.front() == '\t')) bare.remove_prefix(1);
    while (!bare.empty() && (bare.back() == ' ' || bare.back() == '\t')) bare.remove_suffix(1);
    return std::string(bare);
}

}  // namespace lumo
