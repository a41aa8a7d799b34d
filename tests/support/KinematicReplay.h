#pragma once
// KinematicReplay: a physics baseline in which the tank moves as in play. While the game runs, it
// records the poses of the Bullet world's kinematic objects after every frame; afterwards it steps
// the bare world (no hooks, no transform sync, no callbacks) for the same simulated time a frame
// holds, placing the kinematic objects of the next recorded frame before each fixed step. The
// recording is replayed forth and back, so the tank never jumps.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace bextest {

class KinematicReplay {
public:
    explicit KinematicReplay(btDiscreteDynamicsWorld& world) : _world(world) {}

    // Records where the kinematic objects are now (call after each played frame).
    void Record() {
        auto& frame = _frames.emplace_back();
        for (btCollisionObject* o : Kinematic()) frame.emplace_back(o, o->getWorldTransform());
    }
    // Ends the recording: objects no longer in the world are dropped from every frame.
    void Finish() {
        _alive = Kinematic();
        for (auto& frame : _frames)
            frame.erase(std::remove_if(frame.begin(), frame.end(),
                                       [&](const auto& p) {
                                           return std::find(_alive.begin(), _alive.end(), p.first) == _alive.end();
                                       }),
                        frame.end());
    }
    bool Empty() const { return _frames.empty(); }
    std::size_t Frames() const { return _frames.size(); }
    std::size_t MovedObjects() const { return _alive.size(); }

    // One frame of `frameSeconds`: the fixed steps of `fixedStep` it holds, each after placing the
    // kinematic objects where the next recorded frame has them.
    void StepFrame(double frameSeconds, float fixedStep = 0.02f) {
        const std::size_t period = 2 * _frames.size();
        const std::size_t k = _next++ % period;
        const auto& frame = _frames[k < _frames.size() ? k : period - 1 - k];
        _accumulator += frameSeconds;
        while (_accumulator >= fixedStep) {
            for (const auto& [object, pose] : frame) object->setWorldTransform(pose);
            _world.stepSimulation(fixedStep, 0);
            _accumulator -= fixedStep;
        }
    }

private:
    std::vector<btCollisionObject*> Kinematic() const {
        std::vector<btCollisionObject*> out;
        for (int i = 0; i < _world.getNumCollisionObjects(); ++i)
            if (_world.getCollisionObjectArray()[i]->isKinematicObject())
                out.push_back(_world.getCollisionObjectArray()[i]);
        return out;
    }

    btDiscreteDynamicsWorld& _world;
    std::vector<std::vector<std::pair<btCollisionObject*, btTransform>>> _frames;
    std::vector<btCollisionObject*> _alive;
    std::size_t _next = 0;
    double _accumulator = 0.0;
};

}  // namespace bextest
