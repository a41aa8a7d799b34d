/*
 * Keeps an event's parameters in one ordered vector and finds a key by walking it from the front.
 * The constructor puts the type and version in first, so they lead the text ToString builds. Later
 * additions go through AddRAWEventParameter, which either refuses a key already held or overwrites
 * it where it stands.
 */
#include "framework/analytics/BaseAnalyticsEvent.h"

#include "engine/core/Exceptions.h"
#include "framework/analytics/AnalyticsConstants.h"
#include "framework/analytics/AnalyticsErrors.h"

namespace lumo {

BaseAnalyticsEvent::BaseAnalyticsEvent(std::string type) : _eventType(std::move(type)) {
    if (_eventType.empty()) throw engine::ArgumentNullException("type can not be null or emprty!");
    // Room for 24 entries is taken up front, so filling them moves nothing. Growth past the
    // capacity relocates the entries and invalidates pointers handed out by FindParameter.
    _eventParameters.reserve(24);
    _eventParameters.emplace_back(AnalyticsConstants::TypeKey, _eventType, "");
    _eventParameters.emplace_back(AnalyticsConstants::StatVersionKey, std::string(AnalyticsConstants::StatVersionValue),
                                  "");
}

const AnalyticsEventParameter* BaseAnalyticsEvent::FindParameter(const std::string& key) const {
    for (const auto& p : _eventParameters)
        if (p.Key() == key) return &p;
    return nullptr;
}

std::string BaseAnalyticsEvent::ToString() const {
    std::string out = ClassName();
    out += ' ';
    for (const auto& p : _eventParameters) {
        out += p.Key();
        out += ':';
        out += AnalyticsValueToText(p.Value());
        out += ';';
    }
    return out;
}

void BaseAnalyticsEvent::AddRAWEventParameter(const std::string& key, AnalyticsValue value, const std::string& postfix,
                                              bool canOverride) {
    if (key.empty()) throw engine::ArgumentNullException("key can not be null or emprty!");
    for (auto& p : _eventParameters) {
        // The postfix takes no part in the match: "a" held with "/pd8" and added again with
        // "/pd16" is a duplicate, and an override replaces value and postfix together.
        if (p.Key() != key) continue;
        if (!canOverride) throw AnalyticsEventParameterAlreadyExistsException(key, AnalyticsValueToText(p.Value()));
        p = AnalyticsEventParameter(key, std::move(value), postfix);
        return;
    }
    _eventParameters.emplace_back(key, std::move(value), postfix);
}

void RawAnalitycsEvent::SetRequiredParamerters(const std::string& project, const std::string& environment,
                                               const std::string& buildVersion) {
    // The lookup comes first because the add runs without canOverride and would throw on a held
    // key, leaving the parameters after it unset.
    auto addMissing = [this](const char* key, const std::string& value, const char* postfix) {
        if (!FindParameter(key)) AddRAWEventParameter(key, value, postfix);
    };
    addMissing(AnalyticsConstants::ProjectKey, project, "");
    addMissing(AnalyticsConstants::BuildVersionKey, buildVersion, AnalyticsConstants::DictionaryProject16Postfix);
    addMissing(AnalyticsConstants::EnvironmentKey, environment, AnalyticsConstants::SPECIALDictionaryProject32Postfix);
}

}  // namespace lumo
