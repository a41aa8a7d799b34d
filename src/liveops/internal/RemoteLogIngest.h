#pragma once
// RemoteLogIngest: turns a POST /addlog into an error-log record. Version 2 carries its fields
// (project, type, v=2 and the caller's own, such as uid) in the query and the log text as the
// body; version 1 carries every field, the log among them, as a form-encoded body. The client
// counts a record delivered when the answer's text contains "accepted" or "success", so the
// service answers AcceptedAnswer only once the record is stored, and refusals never use
// those words.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "liveops/Store.h"

namespace liveops {

inline constexpr const char* AcceptedAnswer = "Accepted";

struct ParsedLog {
    LogRecord Record;
    std::string Error;  // why it was refused ("" when fine)
};

// `query` are the query's fields, `form` the body's when it is form-encoded (else empty), in
// order; `body` is the raw body.
ParsedLog ParseRemoteLog(const std::vector<std::pair<std::string, std::string>>& query,
                         const std::vector<std::pair<std::string, std::string>>& form, const std::string& body,
                         std::int64_t receivedAtMs);

}  // namespace liveops
