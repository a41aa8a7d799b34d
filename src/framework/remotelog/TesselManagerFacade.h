#pragma once
// Facades over a remote-log client: every operation forwards to the wrapped client, and the
// sends hand back a task of their own that follows the wrapped one — an error thrown by the
// wrapped call rejects it instead of reaching the caller.
//
//   auto tessel = std::make_shared<lumo::TesselManagerV2Facade>(config, connection);
#include <memory>
#include <type_traits>

#include "framework/remotelog/TesselManagerV1.h"
#include "framework/remotelog/TesselManagerV2.h"
#include "framework/tasks/LumoTaskCompletionSource.h"

namespace lumo {

template <typename T>
class TesselManagerFacadeBase : public ITesselManager {
    static_assert(std::is_base_of_v<TesselManagerBase, T>, "a facade wraps a TesselManagerBase");

public:
    // Creates the wrapped client with the same arguments (and its checks).
    TesselManagerFacadeBase(std::shared_ptr<const TesselConfig> tesselConfig, HttpConnectionPtr httpManager)
        : tesselManager(std::make_shared<T>(std::move(tesselConfig), std::move(httpManager))) {}
    TesselManagerFacadeBase(std::shared_ptr<const TesselConfig> tesselConfig, HttpConnectionPtr httpManager,
                            std::optional<std::string> packagesVersions)
        : tesselManager(
              std::make_shared<T>(std::move(tesselConfig), std::move(httpManager), std::move(packagesVersions))) {}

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
