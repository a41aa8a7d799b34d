#pragma once
// Version 2 of the remote-log protocol (the game's): the fields in the URL query, the log text
// as a plain-text body.
#include "framework/remotelog/TesselManagerBase.h"

namespace lumo {

class TesselManagerV2 : public TesselManagerBase {
public:
    using TesselManagerBase::TesselManagerBase;

    std::string Version() const override { return "2"; }
    // Posts to endpoint?{caller's fields}&project=..&type=..&v=2 with the log as body; a refusal
    // rejects with UnexpectedServerResponceException carrying the body text.
    TaskPtr<> Send(const std::string& logType, const std::string& log,
                   const std::optional<TesselFields>& additionalFields = std::nullopt) override;
};

}  // namespace lumo
