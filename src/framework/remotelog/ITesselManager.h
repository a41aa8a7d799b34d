#pragma once
// ITesselManager: the client of the remote error-log service. Sends never throw: every failure
// (bad arguments, a refusing answer, cancellation) rejects the returned task.
//
//   tessel->Send("Error", "type:Error cond:boom trace:", TesselFields{{"uid", uid}});
//   tessel->OnSendException().Subscribe([](ITesselManager&, const ErrorSourceEventArgs& e) { ... });
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/http/HttpRequestMessage.h"
#include "framework/http/HttpResponseMessage.h"
#include "framework/http/IRequestResponseManager.h"
#include "framework/remotelog/RemoteLogErrors.h"
#include "framework/tasks/ILumoTask.h"
#include "framework/utils/AtomicEvent.h"

namespace lumo {

// Extra fields of one record, name to value, in order.
using TesselFields = std::vector<std::pair<std::string, std::string>>;
// The connection the clients post through.
using HttpConnectionPtr = std::shared_ptr<IRequestResponseManager<HttpRequestPtr, HttpResponsePtr>>;

class ITesselManager;
// Raised with the client and the reported error; the list is swapped atomically.
using TesselErrorEvent = AtomicEvent<ITesselManager&, const ErrorSourceEventArgs&>;

class ITesselManager {
public:
    virtual ~ITesselManager() = default;

    // The protocol version ("1", "2"; "base" for the abstract client).
    virtual std::string Version() const = 0;
    // Raised by SendException (before sending) and when a log had to be cut.
    virtual TesselErrorEvent& OnSendException() = 0;
    // Raised by SendCrash before sending.
    virtual TesselErrorEvent& OnSendCrash() = 0;
    // Posts one record of `logType` with the text `log`; resolves when the service accepted it.
    virtual TaskPtr<> Send(const std::string& logType, const std::string& log,
                           const std::optional<TesselFields>& additionalFields = std::nullopt) = 0;
    // Raises OnSendException, then posts the error as an "exception" record.
    virtual TaskPtr<> SendException(std::exception_ptr e,
                                    const std::optional<TesselFields>& additionalFields = std::nullopt) = 0;
    // Raises OnSendCrash, then posts the error as a "crash" record.
    virtual TaskPtr<> SendCrash(std::exception_ptr e,
                                const std::optional<TesselFields>& additionalFields = std::nullopt) = 0;
};

}  // namespace lumo
