/*
 * Turns JSON answers into the five configuration records the game reads, taking them from the
 * cached text, the shipped resource or a download. Each answer is split into texts by ident,
 * checked as a whole, read into a temporary ConfigSet and only then applied to the public fields.
 * Refreshes under way are kept in _pending, and a completion, a cancellation, a passed deadline or
 * the component's destruction takes the entry out before ending its task. Init has to run first,
 * because the platform pointer that the address and the cache depend on is set there.
 */
#include "progress/RemoteConfigsService.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Ref.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/WebRequest.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "progress/BalanceRules.h"
#include "progress/DeploymentSettings.h"
#include "progress/StaticConfigs.h"
#include "progress/internal/JsonFields.h"

namespace bexmoor {

// State of one refresh, shared by the _pending list, the request's completion handler and the
// cancellation callback. Shared ownership keeps it usable after it has left the list, while its
// task is still being ended.
struct RemoteConfigsService::PendingUpdate {
    std::shared_ptr<engine::WebRequest> Request;
    lumo::LumoTaskCompletionSource<> Source;
    // Disposed before a refresh is ended by an answer, a time-out or destruction, so that a later
    // cancel of the token does not act on it again.
    engine::CancellationTokenRegistration Cancellation;
    std::chrono::steady_clock::time_point Deadline;  // in real time, whatever the engine's clock does
};

namespace {

template <typename Record>
std::shared_ptr<Record> ReadRecord(std::string_view jsonData) {
    // A new object each time: fields the text leaves out keep the record's defaults and never
    // inherit values from the record in use.
    auto record = std::make_shared<Record>();
    JsonRecord<Record>::Fields().ReadText(jsonData, *record);
    return record;
}

// How much of a refused document a log line shows.
constexpr std::size_t LoggedSourceChars = 400;

std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string text;
    // The separator depends on the text gathered so far, so "a" and "b" give "a; b" with nothing
    // before the first.
    for (const auto& p : problems) text += (text.empty() ? "" : "; ") + p;
    return text;
}

}  // namespace

// The service does not own the platform, which must outlive its use here. Before Init the pointer
// is null and this throws.
engine::PlatformServices& RemoteConfigsService::Platform() const {
    if (!_platform)
        throw engine::InvalidOperationException(
            "RemoteConfigsService is used before Init: call Init(applicationUpdated) first");
    return *_platform;
}

// Takes effect for refreshes started afterwards, since UpdateConfigs fixes the request's time-out
// and the deadline when it starts.
void RemoteConfigsService::SetUpdateTimeoutSeconds(int seconds) {
    if (seconds < 1)
        throw engine::ArgumentOutOfRangeException("seconds", "A refresh needs a time-out of at least 1 s.");
    _updateTimeoutSeconds = seconds;
}

void RemoteConfigsService::Init(bool applicationUpdated) {
    Init(applicationUpdated, engine::PlatformServices::Of(GetEngine()));
}

// Tries the cached answer, then the shipped one; failures to parse either are logged and not
// thrown. A valid time-out setting replaces whatever SetUpdateTimeoutSeconds stored earlier.
void RemoteConfigsService::Init(bool applicationUpdated, engine::PlatformServices& platform) {
    _platform = &platform;
    if (auto text = platform.GetSettings().Get(UPDATE_TIMEOUT_SETTING); !text.empty()) {
        int seconds = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // The whole text must be used up: "15" gives 15, but "15s" stops at the "s" and "0" is
        // below the minimum, so both only log a warning and keep the current time-out.
        if (error == std::errc() && end == text.data() + text.size() && seconds >= 1)
            _updateTimeoutSeconds = seconds;
        else
            engine::Console::Global().LogWarning(std::string("The setting ") + UPDATE_TIMEOUT_SETTING +
                                                 " must be a whole number of seconds, at least 1, not '" + text +
                                                 "'; " + std::to_string(_updateTimeoutSeconds) + " is used.");
    }
    engine::PreferenceStore& prefs = platform.Prefs();
    std::optional<std::string> shipped = platform.GetResources().LoadText(CONFIG_FROM_RESOURCES_PATH);
    // Has to come before the cache is read: with the key gone, the lookup below finds nothing and
    // the new build starts from its own shipped answer.
    if (applicationUpdated) {
        prefs.DeleteKey(CONFIG_FROM_PREFS_KEY);
        prefs.Save();
    }
    // A cached answer that passes ends Init here, so the shipped text is parsed only when the
    // cache is absent, empty or refused.
    if (auto cached = prefs.TryGetString(CONFIG_FROM_PREFS_KEY); cached && !cached->empty()) {
        try {
            ParceConfigCollection(*cached);
            return;
        } catch (const std::exception& e) {
            engine::Console::Global().LogError("Confog parcing failed source:" +
                                               engine::TextExcerpt(*cached, LoggedSourceChars) + " error:" + e.what());
            // Written by an older build or damaged: it would fail the same way in every scene.
            engine::Console::Global().LogWarning(
                "The cached configuration cannot be used and is dropped; the shipped one is used until the next "
                "refresh.");
            prefs.DeleteKey(CONFIG_FROM_PREFS_KEY);
            prefs.Save();
        }
    }
    if (!shipped || shipped->empty()) {
        engine::Console::Global().LogError(std::string("The shipped configuration (resource '") +
                                           CONFIG_FROM_RESOURCES_PATH + "') is missing or empty.");
        return;
    }
    try {
        ParceConfigCollection(*shipped);
    } catch (const std::exception& e) {
        engine::Console::Global().LogError(
            "Confog parcing failed source:" + engine::TextExcerpt(*shipped, LoggedSourceChars) + " error:" + e.what());
        // Nothing stands behind the shipped answer: whatever of it can be read is used.
        ConfigSet readable;
        // The inner catch gives up a single record, the outer one the whole answer. These records
        // skip the balance checks: if four of five can be read, four are applied and the fifth
        // field stays as it was, null on a first start.
        try {
            for (const auto& [ident, text] : ReadAnswerTexts(*shipped)) {
                try {
                    ReadInto(readable, ident, text);
                } catch (const std::exception&) {
                    // Logged above; the other records are kept.
                }
            }
        } catch (const std::exception&) {
            // Not an answer at all: logged above.
        }
        Apply(readable);
    }
}

ConfigSet RemoteConfigsService::ReadConfigCollection(std::string_view rawJson) {
    ConfigSet set;
    // A single unreadable record ends the whole read with an exception, unlike the
    // record-by-record fallback in Init.
    for (const auto& [ident, text] : ReadAnswerTexts(rawJson)) ReadInto(set, ident, text);
    return set;
}

void RemoteConfigsService::ParceConfigCollection(std::string_view rawJson) {
    const ConfigTexts texts = ReadAnswerTexts(rawJson);
    BalanceOptions options;
    // The level count set before Init becomes part of the check, so changing it later affects only
    // answers parsed after that.
    options.LevelTemplates = static_cast<int>(_requiredLevelCount);
    if (auto problems = FindBalanceProblems(texts, options); !problems.empty())
        throw engine::FormatException("The configuration answer is refused: " + JoinProblems(problems) + ".");
    // Reading goes into a separate set, so an exception from a late record leaves all the fields
    // in use untouched.
    ConfigSet set;
    for (const auto& [ident, text] : texts) ReadInto(set, ident, text);
    Apply(set);
}

// Replaces only the records the set carries; a null member leaves the current one in place. Only
// pointers are swapped, so code still holding an old shared pointer keeps reading the old record.
void RemoteConfigsService::Apply(const ConfigSet& set) {
    if (set.GameConfigs) GameConfigs = set.GameConfigs;
    if (set.LevelsConfigs) LevelsConfigs = set.LevelsConfigs;
    if (set.SkinCollection) SkinCollection = set.SkinCollection;
    if (set.ChestsConfig) ChestsConfig = set.ChestsConfig;
    if (set.PeriodicGiftConfig) PeriodicGiftConfig = set.PeriodicGiftConfig;
}

// Idents are compared exactly, including case: "Levels" is read, "levels" is ignored. A repeated
// ident overwrites the record read before it.
void RemoteConfigsService::ReadInto(ConfigSet& set, std::string_view configIdent, std::string_view jsonData) {
    if (configIdent == StaticConfigs::SERVER_MAIN_CONFIG_IDENT)
        set.GameConfigs = ReadRecord<bexmoor::GameConfigs>(jsonData);
    else if (configIdent == StaticConfigs::SERVER_LEVELS_CONFIG_IDENT)
        set.LevelsConfigs = ReadRecord<bexmoor::LevelsConfigs>(jsonData);
    else if (configIdent == StaticConfigs::SERVER_SKINS_CONFIG_IDENT)
        set.SkinCollection = ReadRecord<SkinCollectionConfig>(jsonData);
    else if (configIdent == StaticConfigs::SERVER_CHESTS_CONFIG_IDENT)
        set.ChestsConfig = ReadRecord<bexmoor::ChestsConfig>(jsonData);
    else if (configIdent == StaticConfigs::SERVER_PERIODIC_GIFT_CONFIG_IDENT)
        set.PeriodicGiftConfig = ReadRecord<bexmoor::PeriodicGiftConfig>(jsonData);
}

void RemoteConfigsService::ParceConfigFromCollection(std::string_view configIdent, std::string_view jsonData) {
    ConfigSet set;
    ReadInto(set, configIdent, jsonData);
    Apply(set);
}

std::string RemoteConfigsService::ConfigsUrl() const {
    engine::PlatformServices& platform = Platform();
    const char* key = platform.App().IsDevelopmentBuild() ? DeploymentSettings::ConfigDevelopmentUrl
                                                          : DeploymentSettings::ConfigProductionUrl;
    return DeploymentSettings::Get(platform.GetSettings(), key);
}

// Failures inside the try block reach the caller through the returned task, including a call
// before Init, where ConfigsUrl throws. Several refreshes may run at once, each with its own
// state, and the last accepted answer stays in use.
lumo::TaskPtr<> RemoteConfigsService::UpdateConfigs(const engine::CancellationToken& token) {
    auto pending = std::make_shared<PendingUpdate>();
    lumo::TaskPtr<> task = pending->Source.Task();
    if (token.IsCancellationRequested()) {
        pending->Source.CancelTask();
        return task;
    }
    try {
        pending->Request = engine::WebRequest::Create(ConfigsUrl(), "GET");
        pending->Request->SetDownloadToMemory();
        pending->Request->SetTimeout(_updateTimeoutSeconds);
        engine::Ref<RemoteConfigsService> self(this);
        // The handler reaches the service through a Ref, because the request may finish after the
        // component is gone; in that case the task is ended here if it is still pending.
        pending->Request->SetCompletedHandler([self, pending](engine::WebRequest& request) {
            if (auto* service = self.Get()) {
                service->Complete(pending, request);
            } else if (pending->Source.Task()->Status() == lumo::LumoTaskStatus::Pending) {
                pending->Source.SetError(engine::MakeError(engine::ObjectDisposedException("RemoteConfigsService")));
            }
        });
        pending->Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(_updateTimeoutSeconds);
        // Listed before sending, so Update and OnDestroy can reach the request from the moment it
        // is under way.
        _pending.push_back(pending);
        pending->Request->Send();
        pending->Cancellation = token.Register([self, pending] {
            if (auto* service = self.Get()) std::erase(service->_pending, pending);
            // A task that has already ended must not be ended a second time, nor its request
            // aborted.
            if (pending->Source.Task()->Status() != lumo::LumoTaskStatus::Pending) return;
            pending->Request->Abort();
            engine::Console::Global().Log("Update configs cancelled");
            pending->Source.CancelTask();
        });
    } catch (const std::exception& e) {
        // Does nothing when the failure came before the entry was listed, for instance while the
        // address was read.
        std::erase(_pending, pending);
        engine::Console::Global().LogWarning(std::string("Update configs failed reason:") + e.what());
        pending->Source.SetError(engine::MakeError(engine::Exception(e.what())));
    }
    return task;
}

// Ends a refresh whose request has finished. Taking it out of _pending first keeps Update and
// OnDestroy from ending the same task again.
void RemoteConfigsService::Complete(const std::shared_ptr<PendingUpdate>& pending, engine::WebRequest& request) {
    std::erase(_pending, pending);
    pending->Cancellation.Dispose();
    if (request.Error() || request.ResponseCode() == 0) {
        std::string reason = request.Error().value_or("no answer");
        engine::Console::Global().LogWarning("Update configs failed reason:" + reason);
        pending->Source.SetError(engine::MakeError(engine::Exception(reason)));
        return;
    }
    std::string body = request.DownloadedText();
    engine::Console::Global().Log("Recieved configs:" + body);
    try {
        // Nothing of a refused answer is used or cached.
        ParceConfigCollection(body);
    } catch (const std::exception& e) {
        std::string message = std::string("Confog parcing fron request failed error:") + e.what();
        engine::Console::Global().LogError(message);
        pending->Source.SetError(engine::MakeError(engine::Exception(message)));
        return;
    }
    // Reached only once the answer has passed the checks. The raw text is cached rather than the
    // records, and Init parses and checks it again at the next start.
    engine::PreferenceStore& prefs = Platform().Prefs();
    prefs.SetString(CONFIG_FROM_PREFS_KEY, body);
    prefs.Save();
    // Resolved last, so code waiting for the task finds the new records in place and the cache
    // written.
    pending->Source.Resolve();
}

void RemoteConfigsService::Update() {
    if (_pending.empty()) return;
    const auto now = std::chrono::steady_clock::now();
    // Late entries are gathered first, because erasing from _pending while looping over it would
    // invalidate the loop's iterators. With a 10 s time-out, a refresh started at second 100 is
    // late from second 110 on.
    std::vector<std::shared_ptr<PendingUpdate>> late;
    for (const auto& p : _pending)
        if (now >= p->Deadline) late.push_back(p);
    for (const auto& p : late) {
        std::erase(_pending, p);
        p->Cancellation.Dispose();
        p->Request->Abort();
        std::string reason =
            "No complete answer: the refresh timed out after " + std::to_string(_updateTimeoutSeconds) + " s";
        engine::Console::Global().LogWarning("Update configs failed reason:" + reason);
        p->Source.SetError(engine::MakeError(engine::Exception(reason)));
    }
}

void RemoteConfigsService::OnDestroy() {
    // An aborted request never completes, so its task is ended here: it ends exactly once.
    auto pending = std::move(_pending);
    // The list was moved out, so _pending is already empty and nothing run by ending a task can
    // disturb this loop.
    for (const auto& p : pending) {
        p->Cancellation.Dispose();
        p->Request->Abort();
        p->Source.SetError(engine::MakeError(engine::ObjectDisposedException("RemoteConfigsService")));
    }
}

}  // namespace bexmoor
