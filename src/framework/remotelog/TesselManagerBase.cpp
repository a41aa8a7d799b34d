#include "framework/remotelog/TesselManagerBase.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "framework/http/HttpUtils.h"
#include "framework/remotelog/TesselConsts.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "framework/utils/StringUtils.h"
#include "framework/utils/Utf16.h"

namespace lumo {

namespace {

// The packages list is optional: without a running engine, without platform services or with an
// unreadable resource the result is nullopt, and the client is still built. Only the unreadable
// resource is worth a warning.
std::optional<std::string> LoadPackagesVersions() {
    auto* current = engine::Engine::TryCurrent();
    if (!current) return std::nullopt;
    auto* platform = current->GetSystem<engine::PlatformServices>();
    if (!platform) return std::nullopt;
    try {
        return platform->GetResources().LoadText(TesselManagerBase::PackagesResourceName);
    } catch (const std::exception& e) {
        engine::Console::Global().LogWarning(std::string("The packages list for the remote log is unreadable: ") +
                                             e.what());
        return std::nullopt;
    }
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // plain char can give for bytes of 0x80 and up.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// A JSON object's boolean "success" member (any case), when the text is such an object.
std::optional<bool> JsonSuccessFlag(const std::string& responce) {
    auto start = responce.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || responce[start] != '{') return std::nullopt;
    nlohmann::json doc;
    try {
        doc = engine::ParseBoundedJson(responce);
    } catch (const engine::FormatException&) {
        return std::nullopt;
    }
    if (!doc.is_object()) return std::nullopt;
    for (const auto& [key, value] : doc.items())
        if (Lower(key) == "success" && value.is_boolean()) return value.get<bool>();
    return std::nullopt;
}

// An explicit JSON flag outranks the wording: {"success": false, "message": "accepted"} is a
// refusal. An answer with no known word, such as "OK", counts as a refusal too.
bool PlainSuccessRule(const std::string& responce) {
    if (responce.empty()) return false;
    if (auto flag = JsonSuccessFlag(responce)) return *flag;
    std::string lower = Lower(responce);
    // An answer that says no in so many words is a refusal, whatever else it says.
    static constexpr std::string_view refusals[] = {"unsuccess",  "not success",  "no success",
                                                    "unaccepted", "not accepted", "fail",
                                                    "denied",     "refused",      "rejected"};
    // This has to run before the positive test, because "unsuccessful" contains "success" and "not
    // accepted" contains "accepted".
    for (auto word : refusals)
        if (lower.find(word) != std::string::npos) return false;
    return lower.find("success") != std::string::npos || lower.find("accepted") != std::string::npos;
}

void CheckCutArguments(const std::string& source, std::int64_t maxByteSize) {
    if (source.empty()) throw engine::ArgumentNullException("source cant be null or empty!");
    if (maxByteSize < 1) throw engine::ArgumentOutOfRangeException("maxByteSize cant be less then 1!");
}

// The first max(1, min(keep, length)) characters.
std::string KeepCharacters(const std::string& source, std::int64_t keep) {
    // The count is in UTF-16 units, so a character beyond U+FFFF takes two. Asking for one unit of
    // such a character yields no bytes, and the second try with two keeps the result from being
    // empty.
    auto bytes = Utf16PrefixBytes(source, static_cast<std::size_t>(std::max<std::int64_t>(keep, 1)));
    if (bytes == 0) bytes = Utf16PrefixBytes(source, 2);  // a first character beyond U+FFFF
    return source.substr(0, bytes);
}

}  // namespace

TesselManagerBase::TesselManagerBase(std::shared_ptr<const TesselConfig> tesselConfig, HttpConnectionPtr httpManager)
    : TesselManagerBase(std::move(tesselConfig), std::move(httpManager), LoadPackagesVersions()) {}

TesselManagerBase::TesselManagerBase(std::shared_ptr<const TesselConfig> tesselConfig, HttpConnectionPtr httpManager,
                                     std::optional<std::string> packagesVersions)
    : _tesselConfig(std::move(tesselConfig)),
      _httpManagerNew(std::move(httpManager)),
      _packagesVersions(std::move(packagesVersions)) {
    if (!_tesselConfig) throw engine::ArgumentNullException("tesselConfig can not be null!");
    // Checked again although TesselConfig's constructor does so, since its fields are public and
    // can be changed after construction.
    if (_tesselConfig->TesselURI.empty()) throw engine::ArgumentNullException("TesselURI can not be null or empty!");
    if (_tesselConfig->ProjectName.empty())
        throw engine::ArgumentNullException("ProjectName can not be null or empty!");
    if (!_httpManagerNew) throw engine::ArgumentNullException("httpManager can not be null!");
    SetupHttpHeaders();
}

TaskPtr<> TesselManagerBase::SendException(std::exception_ptr e, const std::optional<TesselFields>& additionalFields) {
    return Report(_onSendException, TesselConsts::ExceptionLogType, e, additionalFields);
}

TaskPtr<> TesselManagerBase::SendCrash(std::exception_ptr e, const std::optional<TesselFields>& additionalFields) {
    return Report(_onSendCrash, TesselConsts::CrashLogType, e, additionalFields);
}

// Listeners run before the send, on the caller's thread. Everything thrown on the way, including
// the complaint about a null error, ends up in the returned task, so callers have one place to
// handle failures.
TaskPtr<> TesselManagerBase::Report(TesselErrorEvent& event, const char* logType, std::exception_ptr e,
                                    const std::optional<TesselFields>& additionalFields) {
    try {
        if (!e) throw engine::ArgumentNullException("e");
        // A listener that fails must not stop the report (nor reach the reporting code).
        try {
            event.Raise(*this, ErrorSourceEventArgs{e});
        } catch (...) {
            engine::Console::Global().LogWarning("A remote-log listener failed: " +
                                                 engine::ExceptionMessage(std::current_exception()));
        }
        return Send(logType, GetLogFromException(e), additionalFields);
    } catch (...) {
        return LumoTasksUtilitys::GetTaskWithError(std::current_exception());
    }
}

bool TesselManagerBase::IsResponceSuccess(const std::string& responce) { return PlainSuccessRule(responce); }

// The caller's fields come first, followed by project, type and, when a version is given, v. A
// caller's field that already uses one of these names makes the call throw instead of being
// overwritten.
TesselManagerBase::PreparedRecord TesselManagerBase::PrepareRecord(const std::string& logType, const std::string& log,
                                                                   const std::optional<TesselFields>& additionalFields,
                                                                   const std::optional<std::string>& version) const {
    if (logType.empty() || log.empty()) throw engine::ArgumentNullException(" can not be null or empty!");
    PreparedRecord record;
    record.Fields = additionalFields.value_or(TesselFields{});
    auto add = [&](const std::string& name, const std::string& value) {
        for (const auto& [existing, _] : record.Fields)
            if (existing == name)
                throw engine::ArgumentException("An item with the same key has already been added. Key: " + name);
        record.Fields.emplace_back(name, value);
    };
    add("project", _tesselConfig->ProjectName);
    add("type", logType);
    if (version) add("v", *version);
    record.Log = log;
    if (_packagesVersions && !_packagesVersions->empty()) record.Log += " Used Packages: " + *_packagesVersions;
    // Cleaning comes after the packages list is appended, so control symbols in that list are
    // removed as well.
    record.Log = RemoveControlSymbols(record.Log);
    return record;
}

// A cut is reported through the same event as exceptions, with the size before cutting. Listener
// failures end in the console, so they cannot stop the record that is being sent.
void TesselManagerBase::ReportCut(std::size_t originalSize) {
    try {
        _onSendException.Raise(*this, ErrorSourceEventArgs{engine::MakeError(LogTooLongException(originalSize))});
    } catch (...) {
        engine::Console::Global().LogWarning("A remote-log listener failed: " +
                                             engine::ExceptionMessage(std::current_exception()));
    }
}

// Gives the status name, plus " error: " and the reason phrase when there is one; without a
// response only the bare "HTTPCode:" remains.
std::string TesselManagerBase::DescribeTransport(const HttpResponsePtr& response) {
    if (!response) return "HTTPCode:";
    std::string text = "HTTPCode:" + HttpUtils::StatusCodeName(response->StatusCode);
    if (response->ReasonPhrase && !response->ReasonPhrase->empty()) text += " error: " + *response->ReasonPhrase;
    return text;
}

// The returned task resolves when the body is accepted, fails with the error built by refusal when
// it is not, and passes on the transport's own error when the request fails.
TaskPtr<> TesselManagerBase::Post(
    const HttpRequestPtr& request,
    std::function<std::exception_ptr(const HttpResponsePtr& response, const std::string& body)> refusal) {
    LumoTaskCompletionSource<> source;
    auto result = source.Task();
    auto sent = _httpManagerNew->RegisterRequest(request, engine::CancellationToken::None());
    // The answer may arrive after the manager is gone, so the callback holds a weak reference
    // instead of this. When the lock fails, the plain wording rule judges the body.
    std::weak_ptr<TesselManagerBase*> self = _self;
    sent->Done([source, self, refusal](const HttpResponsePtr& response) mutable {
        // Missing content becomes an empty body, which both rules below would see as "" and
        // PlainSuccessRule refuses.
        std::string body = HttpUtils::AsyncContentAsText(response).value_or("");
        auto owner = self.lock();
        bool accepted = owner ? (*owner)->IsResponceSuccess(body) : PlainSuccessRule(body);
        if (accepted) {
            source.Resolve();
        } else {
            source.SetError(refusal(response, body));
        }
    });
    sent->Fail([source](std::exception_ptr error) mutable { source.SetError(error); });
    return result;
}

// Returns true only when something was cut; text that exactly meets the limit is copied unchanged.
bool TesselManagerBase::CutStringToSize(const std::string& source, std::string& cuttedString,
                                        std::int64_t maxByteSize) {
    CheckCutArguments(source, maxByteSize);
    if (static_cast<std::int64_t>(source.size()) <= maxByteSize) {
        cuttedString = source;
        return false;
    }
    // A character takes at most 4 bytes in UTF-8, so a quarter of the limit is a count that fits
    // without measuring. The price is a short result for ASCII: a limit of 100 keeps 25
    // characters, which are 25 bytes. Limits below 4 still keep one character.
    cuttedString = KeepCharacters(source, maxByteSize / 4);
    return true;
}

bool TesselManagerBase::CutStringToSizeUrlEncoded(const std::string& source, std::string& cuttedString,
                                                  std::int64_t maxByteSize) {
    CheckCutArguments(source, maxByteSize);
    // The limit applies to the encoded form, but the text handed back is not encoded.
    if (static_cast<std::int64_t>(UrlEncodeForm(source).size()) <= maxByteSize) {
        cuttedString = source;
        return false;
    }
    // Each of a character's up to 4 bytes can grow to three, as in "%C3", which makes 12 at worst.
    // A limit of 1200 therefore keeps 100 characters.
    cuttedString = KeepCharacters(source, maxByteSize / 12);
    return true;
}

// Joins the message, a space and the first two lines of the stack trace, or a fixed note when the
// trace is empty.
std::string TesselManagerBase::GetLogFromException(std::exception_ptr e) {
    if (!e) throw engine::ArgumentNullException("e");
    std::string log = engine::ExceptionMessage(e) + " ";
    std::string trace = engine::ExceptionStackTrace(e);
    if (trace.empty()) return log + "StackTrace is null";
    return log + JoinFirstTwoLines(trace);
}

// Encodes byte by byte, so a multi-byte character becomes several escapes: "a b&é" in UTF-8 gives
// "a+b%26%C3%A9".
std::string TesselManagerBase::UrlEncodeForm(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Without the cast a byte such as 0xC3 could be negative, which is undefined for
        // std::isalnum and would index outside Hex.
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(Hex[c >> 4]);
            out.push_back(Hex[c & 15]);
        }
    }
    return out;
}

std::string TesselManagerBase::RemoveControlSymbols(const std::string& log) {
    std::string out;
    out.reserve(log.size());
    for (char ch : log) {
        auto c = static_cast<unsigned char>(ch);
        // Line feed and carriage return stay so that the log keeps its lines, while a tab is
        // dropped: "a\tb" becomes "ab". Bytes from 0x80 up pass through, which leaves UTF-8
        // sequences whole.
        bool control = (c <= 0x1F && c != 0x0A && c != 0x0D) || c == 0x7F;
        if (!control) out.push_back(ch);
    }
    return out;
}

}  // namespace lumo
