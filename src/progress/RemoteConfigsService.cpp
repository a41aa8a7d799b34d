#include "progress/RemoteConfigsService.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Ref.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/WebRequest.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "progress/DeploymentSettings.h"
#include "progress/StaticConfigs.h"

namespace bexmoor {

struct RemoteConfigsService::PendingUpdate {
    std::shared_ptr<engine::WebRequest> Request;
    lumo::LumoTaskCompletionSource<> Source;
};

namespace {

template <typename Record>
std::shared_ptr<Record> ReadRecord(std::string_view jsonData) {
    auto record = std::make_shared<Record>();
    JsonRecord<Record>::Fields().ReadText(jsonData, *record);
    return record;
}

}  // namespace

engine::PlatformServices& RemoteConfigsService::Platform() const {
    if (!_platform)
        throw engine::InvalidOperationException(
            "RemoteConfigsService is used before Init: call Init(applicationUpdated) first");
    return *_platform;
}

void RemoteConfigsService::Init(bool applicationUpdated) {
    Init(applicationUpdated, engine::PlatformServices::Of(GetEngine()));
}

void RemoteConfigsService::Init(bool applicationUpdated, engine::PlatformServices& platform) {
    _platform = &platform;
    engine::PreferenceStore& prefs = platform.Prefs();
    std::optional<std::string> text = platform.GetResources().LoadText(CONFIG_FROM_RESOURCES_PATH);
    if (applicationUpdated) {
        prefs.DeleteKey(CONFIG_FROM_PREFS_KEY);
        prefs.Save();
    }
    if (auto cached = prefs.TryGetString(CONFIG_FROM_PREFS_KEY)) text = std::move(cached);
    if (!text || text->empty()) return;
    try {
        ParceConfigCollection(*text);
    } catch (const std::exception& e) {
        engine::Console::Global().LogError("Confog parcing failed source:" + *text + " error:" + e.what());
    }
}

void RemoteConfigsService::ParceConfigCollection(std::string_view rawJson) {
    json::Document answer = json::Parse(rawJson);
    if (!answer.is_object()) json::ThrowType(answer, "a configuration answer object");
    const json::Document* data = json::FindMember(answer, "data");
    if (!data || data->is_null()) throw engine::FormatException("The configuration answer has no 'data' member.");
    if (!data->is_object()) json::ThrowType(*data, "a map of configurations");
    for (const auto& [key, entry] : data->items()) {
        if (!entry.is_object()) json::ThrowType(entry, "a configuration entry");
        std::string ident, projectIdent, configData;
        if (const auto* v = json::FindMember(entry, "ident")) json::ReadValue(*v, ident);
        if (const auto* v = json::FindMember(entry, "projectIdent")) json::ReadValue(*v, projectIdent);
        if (const auto* v = json::FindMember(entry, "data")) json::ReadValue(*v, configData);
        ParceConfigFromCollection(ident, configData);
    }
}

void RemoteConfigsService::ParceConfigFromCollection(std::string_view configIdent, std::string_view jsonData) {
    if (configIdent == StaticConfigs::SERVER_MAIN_CONFIG_IDENT)
        GameConfigs = ReadRecord<bexmoor::GameConfigs>(jsonData);
    else if (configIdent == StaticConfigs::SERVER_LEVELS_CONFIG_IDENT)
        LevelsConfigs = ReadRecord<bexmoor::LevelsConfigs>(jsonData);
    else if (configIdent == StaticConfigs::SERVER_SKINS_CONFIG_IDENT)
        SkinCollection = ReadRecord<SkinCollectionConfig>(jsonData);
    else if (configIdent == StaticConfigs::SERVER_CHESTS_CONFIG_IDENT)
        ChestsConfig = ReadRecord<bexmoor::ChestsConfig>(jsonData);
    else if (configIdent == StaticConfigs::SERVER_PERIODIC_GIFT_CONFIG_IDENT)
        PeriodicGiftConfig = ReadRecord<bexmoor::PeriodicGiftConfig>(jsonData);
}

std::string RemoteConfigsService::ConfigsUrl() const {
    engine::PlatformServices& platform = Platform();
    const char* key = platform.App().IsDevelopmentBuild() ? DeploymentSettings::ConfigDevelopmentUrl
                                                          : DeploymentSettings::ConfigProductionUrl;
    return DeploymentSettings::Get(platform.GetSettings(), key);
}

lumo::TaskPtr<> RemoteConfigsService::UpdateConfigs() {
    auto pending = std::make_shared<PendingUpdate>();
    lumo::TaskPtr<> task = pending->Source.Task();
    try {
        pending->Request = engine::WebRequest::Create(ConfigsUrl(), "GET");
        pending->Request->SetDownloadToMemory();
        engine::Ref<RemoteConfigsService> self(this);
        pending->Request->SetCompletedHandler([self, pending](engine::WebRequest& request) {
            if (auto* service = self.Get()) {
                service->Complete(pending, request);
            } else if (pending->Source.Task()->Status() == lumo::LumoTaskStatus::Pending) {
                pending->Source.SetError(engine::MakeError(engine::ObjectDisposedException("RemoteConfigsService")));
            }
        });
        _pending.push_back(pending);
        pending->Request->Send();
    } catch (const std::exception& e) {
        std::erase(_pending, pending);
        engine::Console::Global().LogWarning(std::string("Update configs failed reason:") + e.what());
        pending->Source.SetError(engine::MakeError(engine::Exception(e.what())));
    }
    return task;
}

void RemoteConfigsService::Complete(const std::shared_ptr<PendingUpdate>& pending, engine::WebRequest& request) {
    std::erase(_pending, pending);
    if (request.Error() || request.ResponseCode() == 0) {
        std::string reason = request.Error().value_or("no answer");
        engine::Console::Global().LogWarning("Update configs failed reason:" + reason);
        pending->Source.SetError(engine::MakeError(engine::Exception(reason)));
        return;
    }
    std::string body = request.DownloadedText();
    engine::Console::Global().Log("Recieved configs:" + body);
    try {
        ParceConfigCollection(body);
    } catch (const std::exception& e) {
        std::string message = std::string("Confog parcing fron request failed error:") + e.what();
        engine::Console::Global().LogError(message);
        pending->Source.SetError(engine::MakeError(engine::Exception(message)));
        return;
    }
    engine::PreferenceStore& prefs = Platform().Prefs();
    prefs.SetString(CONFIG_FROM_PREFS_KEY, body);
    prefs.Save();
    pending->Source.Resolve();
}

void RemoteConfigsService::OnDestroy() {
    // An aborted request never completes, so its task is ended here: it ends exactly once.
    auto pending = std::move(_pending);
    for (const auto& p : pending) {
        p->Request->Abort();
        p->Source.SetError(engine::MakeError(engine::ObjectDisposedException("RemoteConfigsService")));
    }
}

}  // namespace bexmoor
