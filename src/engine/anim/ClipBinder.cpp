/*
 * Turns clip tracks into values on transforms, meshes and float setters. Each distinct track
 * target gets one channel, shared by the clips that drive it, and each clip keeps a list of
 * channel indices in track order. Within a frame BeginPose clears the marks, Sample mixes values
 * into the channels, and WritePose applies the marked ones. Because samples blend over earlier
 * ones, the order of the Sample calls affects the result.
 */
#include "engine/anim/ClipBinder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/SkinnedMeshRenderer.h"
#include "engine/platform/Console.h"

namespace engine {

namespace {
// Channel values are stored as x, y, z, w, while the glm::quat constructor takes w first; these
// two helpers keep the orders apart.
glm::vec4 FromQuat(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToQuat(glm::vec4 v) { return glm::quat(v.w, v.x, v.y, v.z); }

// Positions, scales, weights and floats mix linearly: from 10 to 20 at w 0.25 gives 12.5.
// Rotations need a spherical blend to remain unit quaternions.
glm::vec4 Blend(ClipProperty property, glm::vec4 from, glm::vec4 to, float w) {
    if (property != ClipProperty::Rotation) return from + (to - from) * w;
    glm::quat a = ToQuat(from), b = ToQuat(to);
    // A quaternion and its negative are the same rotation; flipping one when the dot product is
    // negative makes the blend take the shorter way round.
    if (glm::dot(a, b) < 0.f) b = -b;
    return FromQuat(glm::normalize(glm::slerp(a, b, w)));
}
}  // namespace

void ClipBinder::BindFloat(const std::string& name, std::function<void(float)> setter) {
    if (setter)
        _floats[name] = std::move(setter);
    else
        _floats.erase(name);
}

// Resolves a clip's tracks on first use and keeps the result, so later frames skip the path
// searches. Entry i belongs to track i, which Sample relies on.
const std::vector<int>& ClipBinder::ChannelsOf(const AnimationClip& clip) {
    auto it = _clipChannels.find(&clip);
    if (it != _clipChannels.end()) return it->second;
    std::vector<int> channels;
    channels.reserve(clip.Tracks().size());
    for (const auto& track : clip.Tracks()) channels.push_back(ChannelFor(track));
    return _clipChannels.emplace(&clip, std::move(channels)).first->second;
}

// Returns the existing channel for the same target, so that two clips moving one part blend in one
// value instead of overwriting each other.
int ClipBinder::ChannelFor(const ClipTrack& track) {
    for (std::size_t i = 0; i < _channels.size(); ++i)
        if (_channels[i].Key.SameChannel(track)) return static_cast<int>(i);
    Channel channel;
    channel.Key = ClipTrack{track.Path, track.Property, track.Index, track.Name, {}};
    // Float channels have no part to look up, so they are not marked missing here. An empty path
    // means the root object itself.
    if (track.Property != ClipProperty::Float && _root) {
        Transform* part = track.Path.empty() ? &_root->GetTransform() : _root->GetTransform().Find(track.Path);
        channel.Part = part;
        if (part && track.Property == ClipProperty::BlendShape)
            channel.Mesh = part->GetComponent<SkinnedMeshRenderer>();
        channel.Missing = !part || (track.Property == ClipProperty::BlendShape && !channel.Mesh);
        if (channel.Missing)
            Console::Global().LogWarning("Animation on '" + _root->Name() + "': no " +
                                         (part ? "SkinnedMeshRenderer on part '" : "part '") + track.Path +
                                         "'; its track is skipped.");
    }
    // A missing channel is stored too: its index keeps the list aligned with the tracks, and
    // finding it again avoids a second warning.
    _channels.push_back(std::move(channel));
    return static_cast<int>(_channels.size()) - 1;
}

void ClipBinder::BeginPose() {
    for (auto& c : _channels) c.Has = false;
}

// Gives the value a partial blend starts from when no clip has set the channel this frame. Without
// a part it falls back to zero, the identity rotation or a scale of 1; a float not written yet
// counts as 0.
glm::vec4 ClipBinder::Current(const Channel& c) const {
    switch (c.Key.Property) {
        case ClipProperty::Position:
            return c.Part ? glm::vec4(c.Part->LocalPosition(), 0.f) : glm::vec4(0.f);
        case ClipProperty::Rotation:
            return c.Part ? FromQuat(c.Part->LocalRotation()) : glm::vec4(0, 0, 0, 1);
        case ClipProperty::Scale:
            return c.Part ? glm::vec4(c.Part->LocalScale(), 0.f) : glm::vec4(1.f);
        case ClipProperty::BlendShape:
            return glm::vec4(c.Mesh ? c.Mesh->GetBlendShapeWeight(c.Key.Index) : 0.f, 0.f, 0.f, 0.f);
        case ClipProperty::Float: {
            auto it = _floatValues.find(c.Key.Name);
            return glm::vec4(it == _floatValues.end() ? 0.f : it->second, 0.f, 0.f, 0.f);
        }
    }
    return glm::vec4(0.f);
}

void ClipBinder::Sample(const AnimationClip& clip, float clipTime, float weight) {
    const auto& channels = ChannelsOf(clip);
    const auto& tracks = clip.Tracks();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Channel& c = _channels[channels[i]];
        if (c.Missing) continue;
        const glm::vec4 value = tracks[i].Sample(clipTime);
        if (weight >= 1.f) {
            c.Value = value;
        } else {
            // With the part at 0, clip A at weight 1 giving 10 and then clip B at weight 0.5
            // giving 20, the first sample stores 10 and the second 15. Without A, B would blend
            // from the part's own 0 and store 10.
            const glm::vec4 under = c.Has ? c.Value : Current(c);
            c.Value = Blend(c.Key.Property, under, value, weight);
        }
        c.Has = true;
    }
}

// Channels no clip sampled this frame are left alone, so their targets keep the values they have.
void ClipBinder::WritePose() {
    for (auto& c : _channels)
        if (c.Has) Write(c);
}

void ClipBinder::Write(Channel& c) {
    switch (c.Key.Property) {
        case ClipProperty::Position:
            if (c.Part) c.Part->SetLocalPosition(glm::vec3(c.Value));
            break;
        case ClipProperty::Rotation:
            if (c.Part) c.Part->SetLocalRotation(ToQuat(c.Value));
            break;
        case ClipProperty::Scale:
            if (c.Part) c.Part->SetLocalScale(glm::vec3(c.Value));
            break;
        case ClipProperty::BlendShape:
            if (!c.Mesh) break;
            try {
                c.Mesh->SetBlendShapeWeight(c.Key.Index, glm::clamp(c.Value.x, 0.f, 100.f));
            } catch (const std::exception& e) {
                // A shape the mesh lacks: say so once, not every frame.
                c.Missing = true;
                Console::Global().LogWarning("Animation on '" + (_root ? _root->Name() : std::string("?")) +
                                             "': " + e.what() + "; its track is skipped.");
            }
            break;
        case ClipProperty::Float: {
            // Remembered even when no setter is bound, since Current has no other way to read a
            // float back.
            _floatValues[c.Key.Name] = c.Value.x;
            auto it = _floats.find(c.Key.Name);
            if (it != _floats.end()) it->second(c.Value.x);
            break;
        }
    }
}

}  // namespace engine
