#pragma once
// ClipBinder: the parts of one animated object that clips drive, and the pose being built for
// them in a frame. Animator and AnimationPlayer each own one. A channel is one property of one
// part (see AnimationClip); channels are found by path the first time a clip needs them, and a
// part that does not exist is reported once on the console and skipped.
//
// A frame: BeginPose(), one Sample() per playing clip (a weight below 1 blends over what the
// earlier clips set, or over the part's current value), then WritePose().
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/gfx/SkinnedMeshRenderer.h"

namespace engine {

class GameObject;
class Transform;
class SkinnedMeshRenderer;

class ClipBinder {
public:
    explicit ClipBinder(GameObject& root) : _root(&root) {}

    // Float tracks named `name` write through `setter` (replacing an earlier binding).
    void BindFloat(const std::string& name, std::function<void(float)> setter);

    void BeginPose();
    void Sample(const AnimationClip& clip, float clipTime, float weight = 1.f);
    void WritePose();

private:
    struct Channel {
        ClipTrack Key;  // path, property, index, name (no keys)
        Ref<Transform> Part;
        Ref<SkinnedMeshRenderer> Mesh;
        bool Missing = false;
        bool Has = false;
        glm::vec4 Value{0.f};
    };
    const std::vector<int>& ChannelsOf(const AnimationClip& clip);
    int ChannelFor(const ClipTrack& track);
    glm::vec4 Current(const Channel& channel) const;
    void Write(Channel& channel);

    Ref<GameObject> _root;
    std::vector<Channel> _channels;
    std::unordered_map<const AnimationClip*, std::vector<int>> _clipChannels;
    std::unordered_map<std::string, std::function<void(float)>> _floats;
    std::unordered_map<std::string, float> _floatValues;  // last written, for blending
};

}  // namespace engine
