#pragma once
// IAudioOutput: where the mixer's samples go - a sound device, or nowhere. A backend opens once,
// pulls from the mixer on its own schedule and is closed before the mixer goes away.
namespace engine {

class Mixer;

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Starts pulling from `mixer`; false (after one log line) when there is no device to play on.
    virtual bool Open(Mixer& mixer) = 0;
    // Stops pulling; safe to call twice or without a successful Open.
    virtual void Close() = 0;
    // The rate the mixer must render at (fixed for the output's life).
    virtual int OutputRate() const = 0;
    // Going to the background (true) or back: the device stops or resumes.
    virtual void SetPaused(bool paused) = 0;
    // Game time has moved on by `seconds` (outputs paced by the frames use it).
    virtual void Advance(double /*seconds*/) {}
};

}  // namespace engine
