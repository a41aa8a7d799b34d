#pragma once
// AnimationPlayer: plays named clips on its object, one at a time: Play switches at once,
// PlayQueued waits until the clips playing and queued before it have ended (a looping or
// ClampForever clip never ends, so what is queued behind it waits until Play or Stop). When a
// Once clip ends with nothing queued, the player stops holding the clip's last pose.
//
//   player->AddClip(highlight);             // the first clip added is the default
//   player->PlayQueued("SkinsUI_Highlight");
//   player->Play();                          // the default clip, at once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/ClipBinder.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

class AnimationPlayer : public Component, public IAnimated {
public:
    // Plays the default clip when enabled, if nothing is playing.
    bool PlayAutomatically = false;

    // Adds `clip` under `name` (its own name when empty); a name already used is replaced.
    AnimationPlayer& AddClip(std::shared_ptr<const AnimationClip> clip, const std::string& name = "");
    bool HasClip(const std::string& name) const { return Find(name) >= 0; }
    void SetDefaultClip(const std::string& name);
    const std::string& DefaultClipName() const;

    // Unknown clip names throw ArgumentException naming the clip.
    void Play();
    void Play(const std::string& name);
    void PlayQueued(const std::string& name);
    // Stops and forgets the queue; the pose stays as it is.
    void Stop();

    bool IsPlaying() const { return _current >= 0; }
    bool IsPlaying(const std::string& name) const;
    // The clip playing, or empty.
    const std::string& CurrentClipName() const;
    float Time() const { return _time; }
    std::size_t QueuedCount() const { return _queue.size(); }

    void SetUnscaledTime(bool unscaled) { _unscaled = unscaled; }
    void BindFloat(const std::string& name, std::function<void(float)> setter);

    // Raised with the clip's name when a Once clip reaches its end.
    Event<const std::string&> ClipFinished;

    // Advances by `seconds` and writes the pose (the system calls it; tests may too).
    void Step(float seconds);
    void Animate(const engine::Time& time) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Entry {
        std::string Name;
        std::shared_ptr<const AnimationClip> Clip;
    };
    int Find(const std::string& name) const;
    int Require(const std::string& name) const;
    ClipBinder& Binder();
    void Write();

    std::vector<Entry> _clips;
    int _default = -1;
    int _current = -1;
    float _time = 0.f;
    std::deque<int> _queue;
    bool _unscaled = false;
    std::unique_ptr<ClipBinder> _binder;
};

}  // namespace engine
