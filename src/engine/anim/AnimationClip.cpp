/*
 * Stores keyframes by channel and turns playback time into a value in two steps. The public key
 * methods pack their value into a vec4 and end in AddKey, which finds or creates the track, keeps
 * its keys sorted with distinct times and extends the clip's length. On playback, WrapTime first
 * maps elapsed seconds into the clip, then ClipTrack::Sample interpolates at that time, relying on
 * the order AddKey keeps.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {
// The glm::quat constructor takes w first while the vec4 holds it last; both helpers must agree on
// this or stored rotations come back scrambled.
glm::vec4 FromQuat(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToQuat(glm::vec4 v) { return glm::quat(v.w, v.x, v.y, v.z); }
}  // namespace

glm::vec4 ClipTrack::Sample(float time) const {
    if (Keys.empty()) return glm::vec4(0.f);
    if (time <= Keys.front().Time) return Keys.front().Value;
    if (time >= Keys.back().Time) return Keys.back().Value;
    // The early returns leave only times strictly between the first and last key, so the key found
    // here has one before it. With keys at 1 s and 3 s, time 1.5 gives b = 3 s, a = 1 s and u =
    // 0.25.
    auto it = std::upper_bound(Keys.begin(), Keys.end(), time, [](float t, const ClipKey& k) { return t < k.Time; });
    const ClipKey& b = *it;
    const ClipKey& a = *(it - 1);
    const float u = (time - a.Time) / (b.Time - a.Time);
    if (Property == ClipProperty::Rotation) {
        glm::quat qa = ToQuat(a.Value), qb = ToQuat(b.Value);
        // q and -q are the same rotation, so flipping one end on a negative dot product picks the
        // shorter arc.
        if (glm::dot(qa, qb) < 0.f) qb = -qb;
        return FromQuat(glm::normalize(glm::slerp(qa, qb, u)));
    }
    return a.Value + (b.Value - a.Value) * u;
}

AnimationClip::AnimationClip(std::string name, WrapMode wrap) : _name(std::move(name)), _wrap(wrap) {}

AnimationClip& AnimationClip::AddKey(ClipTrack channel, float time, glm::vec4 value) {
    // The negated comparison also rejects NaN, which would break the sorted search below.
    if (!(time >= 0.f) || !std::isfinite(time))
        throw ArgumentOutOfRangeException("time", "Clip '" + _name + "': key times are seconds, 0 or more.");
    auto track =
        std::find_if(_tracks.begin(), _tracks.end(), [&](const ClipTrack& t) { return t.SameChannel(channel); });
    if (track == _tracks.end()) {
        _tracks.push_back(std::move(channel));
        // push_back invalidates the old end iterator and may reallocate, so the new track is
        // located afresh.
        track = _tracks.end() - 1;
    }
    auto& keys = track->Keys;
    // Finds the first key not earlier than `time`: an exact match is overwritten, otherwise
    // inserting there keeps the order. Distinct times also keep the divisor in Sample above zero.
    auto at = std::lower_bound(keys.begin(), keys.end(), time, [](const ClipKey& k, float t) { return k.Time < t; });
    if (at != keys.end() && at->Time == time)
        at->Value = value;
    else
        keys.insert(at, ClipKey{time, value});
    _length = std::max(_length, time);
    return *this;
}

AnimationClip& AnimationClip::AddPositionKey(const std::string& path, float time, glm::vec3 localPosition) {
    return AddKey({path, ClipProperty::Position, 0, "", {}}, time, glm::vec4(localPosition, 0.f));
}

AnimationClip& AnimationClip::AddRotationKey(const std::string& path, float time, glm::quat localRotation) {
    return AddKey({path, ClipProperty::Rotation, 0, "", {}}, time, FromQuat(glm::normalize(localRotation)));
}

AnimationClip& AnimationClip::AddRotationKey(const std::string& path, float time, glm::vec3 localEulerDegrees) {
    return AddRotationKey(path, time, Transform::FromEuler(localEulerDegrees));
}

AnimationClip& AnimationClip::AddScaleKey(const std::string& path, float time, glm::vec3 localScale) {
    return AddKey({path, ClipProperty::Scale, 0, "", {}}, time, glm::vec4(localScale, 0.f));
}

AnimationClip& AnimationClip::AddBlendShapeKey(const std::string& path, int index, float time, float weight) {
    if (index < 0) throw ArgumentOutOfRangeException("index", "Clip '" + _name + "': blend-shape indices start at 0.");
    return AddKey({path, ClipProperty::BlendShape, index, "", {}}, time, glm::vec4(weight, 0.f, 0.f, 0.f));
}

AnimationClip& AnimationClip::AddFloatKey(const std::string& name, float time, float value) {
    if (name.empty()) throw ArgumentException("Clip '" + _name + "': a float track needs a name.", "name");
    return AddKey({"", ClipProperty::Float, 0, name, {}}, time, glm::vec4(value, 0.f, 0.f, 0.f));
}

float AnimationClip::WrapTime(float playTime) const {
    // Covers a clip with no keys or with keys only at 0, where fmod by zero would give NaN.
    if (_length <= 0.f) return 0.f;
    switch (_wrap) {
        case WrapMode::Loop: {
            // Negative speeds play backwards and wrap the same way.
            const float t = std::fmod(playTime, _length);
            // For a length of 2, playTime -0.5 leaves -0.5 after fmod and becomes 1.5.
            return t < 0.f ? t + _length : t;
        }
        case WrapMode::PingPong: {
            // One round trip takes twice the length. For a length of 2, playTime 3 is past the
            // turn and gives 4 - 3 = 1.
            float t = std::fmod(std::abs(playTime), 2.f * _length);
            return t <= _length ? t : 2.f * _length - t;
        }
        case WrapMode::Once:
        case WrapMode::ClampForever:
            return std::clamp(playTime, 0.f, _length);
    }
    return playTime;
}

}  // namespace engine
