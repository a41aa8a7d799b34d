#pragma once
// Frame timing: what components read during a frame. Owned by the Engine, which updates it; the
// rest of the program reads it through Engine::GetTime() (or Time::Current()).
namespace engine {

class Time {
public:
    // Scaled seconds of this frame; inside a fixed step, the fixed step length.
    float DeltaTime() const { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }
    float UnscaledDeltaTime() const { return _inFixedStep ? _fixedDeltaTime : _unscaledDeltaTime; }
    float FixedDeltaTime() const { return _fixedDeltaTime; }
    void SetFixedDeltaTime(float seconds);
    // Scaled seconds since the engine started (at the start of this frame or fixed step).
    double TimeSinceStart() const { return _inFixedStep ? _fixedTime : _time; }
    double UnscaledTime() const { return _unscaledTime; }
    // The global time scale (1 = normal speed, 0 = paused, <1 = slow motion).
    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale);
    // Longest frame time fed to the simulation (default 1/3 s).
    float MaximumDeltaTime() const { return _maximumDeltaTime; }
    void SetMaximumDeltaTime(float seconds) { _maximumDeltaTime = seconds; }
    // Frames per second the windowed app paces to; -1 = as fast as vsync allows.
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }
    // Frames begun since start (the first frame is 1).
    long FrameCount() const { return _frameCount; }
    bool InFixedStep() const { return _inFixedStep; }

    // The Time of the engine running on this thread. Throws when no engine exists.
    static Time& Current();

private:
    friend class Engine;
    float _deltaTime = 0.f;
    float _unscaledDeltaTime = 0.f;
    float _fixedDeltaTime = 0.02f;
    double _time = 0.0;
    double _fixedTime = 0.0;
    double _unscaledTime = 0.0;
    float _timeScale = 1.f;
    float _maximumDeltaTime = 1.f / 3.f;
    int _targetFrameRate = -1;
    long _frameCount = 0;
    bool _inFixedStep = false;
};

}  // namespace engine
