#pragma once
// AnimationClip: keyframed tracks that move parts of an object over time. A track names a part
// by its path below the animated object ("" = the object itself, "turret/barrel" = a descendant)
// and one property of it: local position, local rotation, local scale, a blend-shape weight of
// the part's SkinnedMeshRenderer, or a named float that the player binds to a setter. Values
// between keys are interpolated linearly (rotations along the shorter arc); before the first key
// and after the last one the nearest key holds.
//
// Clips are shared, immutable once playing: build one, wrap it in a shared_ptr<const ...>, and
// hand it to any number of Animators and AnimationPlayers.
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// What happens when playback passes the clip's length.
enum class WrapMode {
    Once,          // stops at the end (holding the last pose); a player then moves to its queue
    Loop,          // starts over
    PingPong,      // runs backwards, then forwards again
    ClampForever,  // holds the last pose and counts as still playing
};

enum class ClipProperty { Position, Rotation, Scale, BlendShape, Float };

struct ClipKey {
    float Time;
    glm::vec4 Value;  // xyz for vectors, xyzw for a rotation (glm order w stored in .w), x for a float
};

struct ClipTrack {
    std::string Path;  // part below the animated object
    ClipProperty Property;
    int Index = 0;              // blend-shape index
    std::string Name;           // float property name
    std::vector<ClipKey> Keys;  // ascending times

    // The track's value at `time` (seconds into the clip).
    glm::vec4 Sample(float time) const;
    // Whether two tracks drive the same thing.
    bool SameChannel(const ClipTrack& other) const {
        return Path == other.Path && Property == other.Property && Index == other.Index && Name == other.Name;
    }
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name, WrapMode wrap = WrapMode::Once);

    const std::string& Name() const { return _name; }
    WrapMode Wrap() const { return _wrap; }
    void SetWrap(WrapMode wrap) { _wrap = wrap; }
    // Time of the last key of any track (0 for an empty clip).
    float Length() const { return _length; }
    const std::vector<ClipTrack>& Tracks() const { return _tracks; }

    // Keys; a key at a time that already has one replaces it. Times must be 0 or more.
    AnimationClip& AddPositionKey(const std::string& path, float time, glm::vec3 localPosition);
    AnimationClip& AddRotationKey(const std::string& path, float time, glm::quat localRotation);
    // Euler angles in degrees, the Transform's Z-X-Y convention.
    AnimationClip& AddRotationKey(const std::string& path, float time, glm::vec3 localEulerDegrees);
    AnimationClip& AddScaleKey(const std::string& path, float time, glm::vec3 localScale);
    // Weight 0..100 of blend shape `index` of the part's SkinnedMeshRenderer.
    AnimationClip& AddBlendShapeKey(const std::string& path, int index, float time, float weight);
    // A named float, written through the setter bound with BindFloat on the player.
    AnimationClip& AddFloatKey(const std::string& name, float time, float value);

    // Seconds into the clip for `playTime` seconds of playback, after wrapping.
    float WrapTime(float playTime) const;
    // Whether a Once clip has run out at `playTime`.
    bool IsFinishedAt(float playTime) const { return _wrap == WrapMode::Once && playTime >= _length; }

private:
    AnimationClip& AddKey(ClipTrack channel, float time, glm::vec4 value);

    std::string _name;
    WrapMode _wrap;
    float _length = 0.f;
    std::vector<ClipTrack> _tracks;
};

}  // namespace engine
