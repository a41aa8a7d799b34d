/*
 * Plays one clip at a time from a list of named entries, with a queue of clips to follow. The
 * default, current and queued clips are all indices into that list, which only grows or has
 * entries replaced in place, so the indices stay valid. Each frame Animate passes the chosen delta
 * time to Step, which advances the clock, writes the pose through the binder, and then handles the
 * end of the clip.
 */
#include "engine/anim/AnimationPlayer.h"

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Gives the name getters something to return by reference when there is no clip.
const std::string NoClip;
}

AnimationPlayer& AnimationPlayer::AddClip(std::shared_ptr<const AnimationClip> clip, const std::string& name) {
    if (!clip) throw ArgumentNullException("clip", "AnimationPlayer::AddClip needs a clip.");
    const std::string key = name.empty() ? clip->Name() : name;
    if (key.empty())
        throw ArgumentException("AnimationPlayer::AddClip: the clip needs a name to be played by.", "name");
    if (int i = Find(key); i >= 0) {
        // Replacing in place keeps the index, so if this clip is playing, the next pose comes from
        // the new one at the same playback time.
        _clips[i].Clip = std::move(clip);
    } else {
        _clips.push_back({key, std::move(clip)});
        if (_default < 0) _default = 0;
    }
    return *this;
}

int AnimationPlayer::Find(const std::string& name) const {
    for (std::size_t i = 0; i < _clips.size(); ++i)
        if (_clips[i].Name == name) return static_cast<int>(i);
    return -1;
}

// Throws before its callers change anything, so an unknown name leaves the current clip and queue
// as they were.
int AnimationPlayer::Require(const std::string& name) const {
    const int i = Find(name);
    if (i < 0)
        throw ArgumentException("AnimationPlayer on '" + GetGameObject().Name() + "' has no clip '" + name +
                                    "'; add it with AddClip first.",
                                "name");
    return i;
}

void AnimationPlayer::SetDefaultClip(const std::string& name) { _default = Require(name); }
const std::string& AnimationPlayer::DefaultClipName() const { return _default >= 0 ? _clips[_default].Name : NoClip; }

void AnimationPlayer::Play() {
    if (_default < 0)
        throw InvalidOperationException("AnimationPlayer on '" + GetGameObject().Name() + "' has no clips to play.");
    Play(_clips[_default].Name);
}

void AnimationPlayer::Play(const std::string& name) {
    _current = Require(name);
    _time = 0.f;
    _queue.clear();
    Write();  // the first pose shows at once
}

void AnimationPlayer::PlayQueued(const std::string& name) {
    const int i = Require(name);
    if (_current < 0)
        Play(name);
    else
        _queue.push_back(i);
}

void AnimationPlayer::Stop() {
    // The clock is not reset, so Time() still reports where playback stopped until the next Play.
    _current = -1;
    _queue.clear();
}

bool AnimationPlayer::IsPlaying(const std::string& name) const {
    return _current >= 0 && _clips[_current].Name == name;
}

const std::string& AnimationPlayer::CurrentClipName() const { return _current >= 0 ? _clips[_current].Name : NoClip; }

void AnimationPlayer::BindFloat(const std::string& name, std::function<void(float)> setter) {
    Binder().BindFloat(name, std::move(setter));
}

ClipBinder& AnimationPlayer::Binder() {
    // Created on first use and then shared by float bindings and pose writing.
    if (!_binder) _binder = std::make_unique<ClipBinder>(GetGameObject());
    return *_binder;
}

void AnimationPlayer::Write() {
    if (_current < 0) return;
    const AnimationClip& clip = *_clips[_current].Clip;
    ClipBinder& binder = Binder();
    binder.BeginPose();
    // `_time` keeps growing unwrapped, which is what lets IsFinishedAt see the end; only the
    // sampled time is wrapped.
    binder.Sample(clip, clip.WrapTime(_time));
    binder.WritePose();
}

void AnimationPlayer::Step(float seconds) {
    if (_current < 0) return;
    _time += seconds;
    // Written before the end check, so a step that overshoots a Once clip still shows its last
    // pose.
    Write();
    const auto& entry = _clips[_current];
    if (!entry.Clip->IsFinishedAt(_time)) return;
    // Copied because handlers of ClipFinished may add clips and reallocate the list holding the
    // name.
    const std::string finished = entry.Name;
    if (_queue.empty()) {
        _current = -1;
    } else {
        // The next clip starts with the time left over, so a queue keeps its rhythm.
        const float over = _time - entry.Clip->Length();
        _current = _queue.front();
        _queue.pop_front();
        // A 1 s clip at 0.9 s stepped by 0.25 s reaches 1.15, so the next one starts at 0.15. Only
        // one clip is advanced per step.
        _time = over;
        Write();
    }
    // Raised last, so a handler that calls Play or Stop acts on the settled state and is not
    // overwritten.
    ClipFinished.Raise(finished);
}

void AnimationPlayer::Animate(const engine::Time& time) {
    Step(_unscaled ? time.UnscaledDeltaTime() : time.DeltaTime());
}

void AnimationPlayer::OnEnable() {
    AnimationSystem::Join(*this, *this, AnimationSystem::Clips);
    // Disabling leaves the current clip set, so enabling again resumes it instead of restarting
    // the default.
    if (PlayAutomatically && _current < 0 && _default >= 0) Play();
}

void AnimationPlayer::OnDisable() { AnimationSystem::Leave(*this, *this); }

}  // namespace engine
