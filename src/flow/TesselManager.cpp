/*
 * Forwards console problems to a remote log client. Init builds the connection, the client and the
 * shared fields, and only then subscribes to the console, since the handler captures the last two;
 * OnDestroy ends the subscription.
 */
#include "flow/TesselManager.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "framework/remotelog/TesselConsts.h"
#include "framework/remotelog/TesselManagerFacade.h"
#include "progress/StaticConfigs.h"
#include "progress/UserIdUtils.h"

namespace bexmoor {

void TesselManager::Init() {
    // The client doubles as the mark of an earlier Init; a second run would add another
    // subscription and forward each entry twice.
    if (_tessel) throw engine::InvalidOperationException("TesselManager.Init was already called; call it once.");
    GetEngine().DontDestroyOnLoad(GetGameObject());
    auto& platform = engine::PlatformServices::Of(GetEngine());

    _httpSender = std::make_shared<lumo::EngineHttpConnection>();
    auto config = std::make_shared<lumo::TesselConfig>(
        lumo::TesselConsts::TESSEL_PRODUCTION_ENDPOINT(platform.GetSettings()), StaticConfigs::TesselProjectId);
    _tessel = std::make_shared<lumo::TesselManagerV2Facade>(
        config, _httpSender, platform.GetResources().LoadText(lumo::TesselManagerBase::PackagesResourceName));
    // The user id is read once here, so the forwarded entries keep this value for the life of the
    // subscription.
    _extraFields = std::make_shared<lumo::TesselFields>(
        lumo::TesselFields{{"uid", UserIdUtils::UserId(platform.Prefs(), platform.App())}});

    // The handler holds the client and the fields, not this component.
    _consoleSubscription = engine::Console::Global().LogMessageReceived.Subscribe(
        [tessel = _tessel, fields = _extraFields](const std::string& message, const std::string& stackTrace,
                                                  engine::LogType type) {
            if (type != engine::LogType::Error && type != engine::LogType::Warning &&
                type != engine::LogType::Exception)
                return;
            const char* kind = engine::LogTypeName(type);
            tessel->Send(kind, fmt::format("type:{0} cond:{1} trace:{2}", kind, message, stackTrace), *fields);
        });
}

void TesselManager::OnDestroy() {
    // The console does not belong to this component, so without this step the handler would go on
    // forwarding and keep the client alive. An id of 0 means there is no subscription, as when
    // Init never ran.
    if (_consoleSubscription) engine::Console::Global().LogMessageReceived.Unsubscribe(_consoleSubscription);
    _consoleSubscription = 0;
}

}  // namespace bexmoor
