#pragma once
// Facades over a remote-log client: every operation forwards to the wrapped client, and the
// sends hand back a task of their own that follows the wrapped one — an error thrown by the
// wrapped call rejects it instead of reaching the caller.
//
// The facade bounds its own traffic, whatever connection it is given: at most
// TesselSendLimits::MaxInFlight sends are on the wire at once, at most MaxQueued wait for a slot
// (first in, first out), and a send that finds the queue full is rejected at once with
// RequestDroppedException and counted (DroppedCount). A remote log that errors in a loop thus
// holds a fixed number of connections and file handles, never one per send.
//
//   auto tessel = std::make_shared<lumo::TesselManagerV2Facade>(config, connection);
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "framework/http/RequestCountLimiter.h"

#include "framework/remotelog/TesselManagerV1.h"
#include "framework/remotelog/TesselManagerV2.h"
#include "framework/tasks/LumoTaskCompletionSource.h"

namespace lumo {

// How much traffic a facade lets through to its connection.
struct TesselSendLimits {
    std::uint32_t MaxInFlight = 4;  // sends on the wire at once (at least 1)
    std::size_t MaxQueued = 16;     // sends waiting for a slot; more are dropped (0: no bound)
};

template <typename T>
class TesselManagerFacadeBase : public ITesselManager {
    static_assert(std::is_base_of_v<TesselManagerBase, T>, "a facade wraps a TesselManagerBase");

public:
    // Creates the wrapped client with the same arguments (and its checks), sending through
    // `httpManager` within `limits`.
    TesselManagerFacadeBase(std::shared_ptr<const TesselConfig> tesselConfig, HttpConnectionPtr httpManager,
                            TesselSendLimits limits = {})
        : _limiter(Bound(std::move(httpManager), limits)),
          tesselManager(std::make_shared<T>(std::move(tesselConfig), _limiter)) {}
    TesselManagerFacadeBase(std::shared_ptr<const TesselConfig> tesselConfig, HttpConnectionPtr httpManager,
                            std::optional<std::string> packagesVersions, TesselSendLimits limits = {})
        : _limiter(Bound(std::move(httpManager), limits)),
          tesselManager(std::make_shared<T>(std::move(tesselConfig), _limiter, std::move(packagesVersions))) {}

    // Sends on the wire, waiting for a slot, and dropped because the queue was full.
    std::size_t InFlightCount() const { return static_cast<std::size_t>(_limiter->RunningCount()); }
    std::size_t QueuedCount() const { return _limiter->PendingCount(); }
    std::size_t DroppedCount() const { return _limiter->DroppedCount(); }
    // The limiter holding those bounds (its counts, its queue bound can be changed).
    const std::shared_ptr<RequestCountLimiter<HttpRequestPtr, HttpResponsePtr>>& SendLimiter() const {
        return _limiter;
    }

    std::string Version() const override { return tesselManager->Version(); }
    TesselErrorEvent& OnSendException() override { return tesselManager->OnSendException(); }
    TesselErrorEvent& OnSendCrash() override { return tesselManager->OnSendCrash(); }
    TaskPtr<> Send(const std::string& logType, const std::string& log,
                   const std::optional<TesselFields>& additionalFields = std::nullopt) override {
        return Follow([&] { return tesselManager->Send(logType, log, additionalFields); });
    }
    TaskPtr<> SendException(std::exception_ptr e,
                            const std::optional<TesselFields>& additionalFields = std::nullopt) override {
        return Follow([&] { return tesselManager->SendException(e, additionalFields); });
    }
    TaskPtr<> SendCrash(std::exception_ptr e,
                        const std::optional<TesselFields>& additionalFields = std::nullopt) override {
        return Follow([&] { return tesselManager->SendCrash(e, additionalFields); });
    }

private:
    using Limiter = RequestCountLimiter<HttpRequestPtr, HttpResponsePtr>;
    // The connection behind the limits (absent: the wrapped client's own ArgumentNullException).
    static std::shared_ptr<Limiter> Bound(HttpConnectionPtr connection, TesselSendLimits limits) {
        if (!connection) return nullptr;
        auto limiter = std::make_shared<Limiter>(std::move(connection), limits.MaxInFlight);
        limiter->SetMaxPendingRequests(limits.MaxQueued);
        return limiter;
    }

    std::shared_ptr<Limiter> _limiter;

public:
    // The wrapped client.
    std::shared_ptr<T> tesselManager;

private:
    template <typename Call>
    static TaskPtr<> Follow(Call call) {
        LumoTaskCompletionSource<> source;
        try {
            auto inner = call();
            inner->Done([source]() mutable { source.Resolve(); });
            inner->Fail([source](std::exception_ptr error) mutable { source.SetError(error); });
        } catch (...) {
            source.SetError(std::current_exception());
        }
        return source.Task();
    }
};

class TesselManagerV1Facade : public TesselManagerFacadeBase<TesselManagerV1> {
public:
    using TesselManagerFacadeBase<TesselManagerV1>::TesselManagerFacadeBase;
};

class TesselManagerV2Facade : public TesselManagerFacadeBase<TesselManagerV2> {
public:
    using TesselManagerFacadeBase<TesselManagerV2>::TesselManagerFacadeBase;
};

}  // namespace lumo
