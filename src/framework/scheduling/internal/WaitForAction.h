#pragma once
// An engine wait instruction that keeps a routine waiting until its handler has been called:
// hand GetHandler() to whatever calls back (an event, a button), co_yield the instruction.
#include <functional>
#include <memory>

#include "engine/core/YieldInstruction.h"

namespace lumo {

class WaitForAction final : public engine::CustomYieldInstruction {
public:
    // A callback that marks this wait dispatched (safe to call after the wait has gone).
    std::function<void()> GetHandler() const {
        std::weak_ptr<bool> flag = _dispatched;
        return [flag] {
            if (auto f = flag.lock()) *f = true;
        };
    }
    bool Dispatched() const { return *_dispatched; }
    bool KeepWaiting() const override { return !*_dispatched; }

private:
    std::shared_ptr<bool> _dispatched = std::make_shared<bool>(false);
};

}  // namespace lumo
