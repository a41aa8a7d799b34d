#pragma once
// Version 1 of the remote-log protocol: every field, the log last, in one form-encoded body.
#include "framework/remotelog/TesselManagerBase.h"

namespace lumo {

class TesselManagerV1 : public TesselManagerBase {
public:
    using TesselManagerBase::TesselManagerBase;

    std::string Version() const override { return "1"; }
    // Posts "name=value&..." (caller's fields, project, type, log); a refusal rejects with
    // UnexpectedServerResponceException "HTTPCode:{status name} text: {body}".
    TaskPtr<> Send(const std::string& logType, const std::string& log,
                   const std::optional<TesselFields>& additionalFields = std::nullopt) override;
};

}  // namespace lumo
