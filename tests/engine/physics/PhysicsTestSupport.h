#pragma once
// Shared pieces of the physics tests: a component that records the contact callbacks it hears, and
// one that walks its object along waypoints at constant speed by moving its Transform every frame.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace physicstest {

class Recorder : public engine::Component {
public:
    // "enter:other", "stay:other", "exit:other", "hit-enter:other" ... in arrival order.
    std::vector<std::string> Log;
    std::vector<engine::Collision> Collisions;

    void OnTriggerEnter(engine::Collider& other) override { Note("enter", other.GetGameObject().Name()); }
    void OnTriggerStay(engine::Collider& other) override { Note("stay", other.GetGameObject().Name()); }
    void OnTriggerExit(engine::Collider& other) override { Note("exit", other.GetGameObject().Name()); }
    void OnCollisionEnter(const engine::Collision& c) override { Hit("hit-enter", c); }
    void OnCollisionStay(const engine::Collision& c) override { Hit("hit-stay", c); }
    void OnCollisionExit(const engine::Collision& c) override { Hit("hit-exit", c); }

    // Entries of one phase ("stay") or of one phase with one partner ("enter:wall").
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& s : Log)
            if (s == what || s.rfind(what + ":", 0) == 0) ++n;
        return n;
    }
    // The log without repeated "stay" entries, e.g. {"enter:box", "stay:box", "exit:box"}.
    std::vector<std::string> Phases() const {
        std::vector<std::string> out;
        for (const auto& s : Log)
            if (out.empty() || out.back() != s) out.push_back(s);
        return out;
    }

private:
    void Note(const char* what, const std::string& who) { Log.push_back(std::string(what) + ":" + who); }
    void Hit(const char* what, const engine::Collision& c) {
        Note(what, c.GameObject ? c.GameObject->Name() : "?");
        Collisions.push_back(c);
    }
};

// Moves its object through Waypoints at Speed units per second, one Transform move per frame.
class PathWalker : public engine::Component {
public:
    std::vector<glm::vec3> Waypoints;
    float Speed = 1.f;
    std::size_t Next = 0;

    void Update() override {
        float budget = Speed * engine::Time::Current().DeltaTime();
        auto& t = GetTransform();
        while (budget > 0.f && Next < Waypoints.size()) {
            glm::vec3 to = Waypoints[Next] - t.Position();
            float d = glm::length(to);
            if (d <= budget) {
                t.SetPosition(Waypoints[Next++]);
                budget -= d;
            } else {
                t.SetPosition(t.Position() + to / d * budget);
                budget = 0.f;
            }
        }
    }
    bool Done() const { return Next >= Waypoints.size(); }
};

}  // namespace physicstest
