#pragma once
namespace engine {

// Something a routine can wait on: the runner resumes the routine once KeepWaiting() is false.
class CustomYieldInstruction {
public:
    virtual ~CustomYieldInstruction() = default;
    virtual bool KeepWaiting() const = 0;
};

}  // namespace engine
