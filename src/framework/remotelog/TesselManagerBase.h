#pragma once
// TesselManagerBase: what both protocol versions share — the configuration, the connection, the
// packages text appended to every log, the cleaning of control characters, the size cut, the
// success rule and the exception and crash reports. Versions implement Send.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/remotelog/ITesselManager.h"
#include "framework/remotelog/TesselConfig.h"

namespace lumo {

class TesselManagerBase : public ITesselManager {
public:
    // The size limit, in UTF-8 bytes, of one log text.
    static constexpr std::int64_t MAX_LOG_BYTE_SIZE = 2048000;
    // The name of the resource whose text is appended to every log.
    static constexpr const char* PackagesResourceName = "UsedPacketsDump";

    // Refuses an absent configuration ("tesselConfig can not be null!"), empty URI or project
    // name and an absent connection ("httpManager can not be null!"), in that order. The packages
    // text is read from the current engine's resources when its platform services are installed.
    TesselManagerBase(std::shared_ptr<const TesselConfig> tesselConfig, HttpConnectionPtr httpManager);
    // The same with the packages text given (absent or empty: no suffix).
    TesselManagerBase(std::shared_ptr<const TesselConfig> tesselConfig, HttpConnectionPtr httpManager,
                      std::optional<std::string> packagesVersions);

    std::string Version() const override { return "base"; }
    TesselErrorEvent& OnSendException() override { return _onSendException; }
    TesselErrorEvent& OnSendCrash() override { return _onSendCrash; }
    TaskPtr<> SendException(std::exception_ptr e,
                            const std::optional<TesselFields>& additionalFields = std::nullopt) override;
    TaskPtr<> SendCrash(std::exception_ptr e,
                        const std::optional<TesselFields>& additionalFields = std::nullopt) override;

    const TesselConfig& Config() const { return *_tesselConfig; }
    const std::optional<std::string>& PackagesVersions() const { return _packagesVersions; }

    // Whether `source` is over `maxByteSize` UTF-8 bytes; if so `cuttedString` gets its first
    // maxByteSize / 4 characters (at least one), else `source`. Empty source: ArgumentNullException
    // "source cant be null or empty!"; maxByteSize < 1: ArgumentOutOfRangeException.
    static bool CutStringToSize(const std::string& source, std::string& cuttedString,
                                std::int64_t maxByteSize = 2097152);
    // The same measured after form-data escaping, keeping maxByteSize / 12 characters.
    static bool CutStringToSizeUrlEncoded(const std::string& source, std::string& cuttedString,
                                          std::int64_t maxByteSize = 2097152);
    // "message StackTrace is null", or the message, a blank and the first two stack lines joined.
    static std::string GetLogFromException(std::exception_ptr e);
    // Form-data escaping (application/x-www-form-urlencoded): letters, digits and "*-._" stay,
    // a blank becomes "+", every other byte of the UTF-8 text becomes "%XX".
    static std::string UrlEncodeForm(std::string_view text);
    // Removes every control character except line feed and carriage return.
    static std::string RemoveControlSymbols(const std::string& log);

protected:
    // Called once at construction (before a derived part exists: the base's own does nothing).
    virtual void SetupHttpHeaders() {}
    virtual std::string GenerateTesselURI(const std::string& tesselUri) { return tesselUri; }
    // Whether an answer accepts the record. A JSON object with a boolean "success" member (any
    // case) says so by that member. Any other text accepts when, lower-cased, it contains
    // "success" or "accepted" and none of the words of a refusal ("unsuccess", "not success",
    // "no success", "unaccepted", "not accepted", "fail", "denied", "refused", "rejected").
    // Empty text refuses.
    virtual bool IsResponceSuccess(const std::string& responce);

    // Steps shared by both versions: argument check, the fields with project, type (and "v"
    // when `version` is given), the packages suffix and the cleaning. Throws on bad input.
    struct PreparedRecord {
        TesselFields Fields;
        std::string Log;
    };
    PreparedRecord PrepareRecord(const std::string& logType, const std::string& log,
                                 const std::optional<TesselFields>& additionalFields,
                                 const std::optional<std::string>& version) const;
    // Announces a cut through OnSendException.
    void ReportCut(std::size_t originalSize);
    // Posts `request`; the task resolves when `IsResponceSuccess` accepts the body text and is
    // rejected with `refusal(response, body)` otherwise, or with the connection's error.
    TaskPtr<> Post(const HttpRequestPtr& request,
                   std::function<std::exception_ptr(const HttpResponsePtr& response, const std::string& body)> refusal);
    // "HTTPCode:<status name>", then " error: <the transport's error text>" when it has one.
    static std::string DescribeTransport(const HttpResponsePtr& response);

    std::shared_ptr<const TesselConfig> _tesselConfig;
    HttpConnectionPtr _httpManagerNew;
    std::optional<std::string> _packagesVersions;

private:
    TaskPtr<> Report(TesselErrorEvent& event, const char* logType, std::exception_ptr e,
                     const std::optional<TesselFields>& additionalFields);

    TesselErrorEvent _onSendException;
    TesselErrorEvent _onSendCrash;
    // Pending posts hold this weakly: an answer arriving after the client is gone is judged by
    // the plain success rule.
    std::shared_ptr<TesselManagerBase*> _self = std::make_shared<TesselManagerBase*>(this);
};

}  // namespace lumo
