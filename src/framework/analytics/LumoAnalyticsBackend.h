#pragma once
// LumoAnalyticsBackend: posts an event to the statistics server as a JSON array holding one
// object of full parameter names to values, as UTF-8 plain text.
#include <memory>
#include <string>

#include "framework/analytics/IAnalyticsBackend.h"
#include "framework/remotelog/ITesselManager.h"

namespace lumo {

class LumoAnalyticsBackend : public IAnalyticsBackend {
public:
    // Refuses an empty URL ("statsEndpointUrl can not be null or empty!") and an absent
    // connection ("httpManager can not be null!").
    LumoAnalyticsBackend(std::string statsEndpointUrl, HttpConnectionPtr httpManager);

    // Resolves on a 2xx answer (or status 0 with ZeroCodeIsSuccess); otherwise rejects with
    // UnexpectedServerResponceException "Status: {status name} {body}" carrying the status and
    // the answer's Retry-After seconds; a cancelled request rejects with the cancellation.
    TaskPtr<> RegisterEvent(AnalyticsEventPtr iEvent) override;

    bool ZeroCodeIsSuccess() const { return _zeroCodeIsSuccess; }
    void SetZeroCodeIsSuccess(bool value) { _zeroCodeIsSuccess = value; }
    const std::string& StatsEndpointUri() const { return _statsEndpointUri; }

private:
    std::string _statsEndpointUri;
    HttpConnectionPtr _httpManagerNew;
    bool _zeroCodeIsSuccess = false;
};

}  // namespace lumo
