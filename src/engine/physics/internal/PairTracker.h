#pragma once
// PairTracker (internal to physics): turns Bullet's contact manifolds after a step into the
// touching collider pairs of that step, compares them with the previous step's and delivers
// Enter / Stay / Exit callbacks to the components involved.
#include <cstdint>
#include <glm/glm.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

class btCollisionDispatcher;
class btCollisionObject;

namespace engine {

class Collider;
class Engine;
class LayerCollisionMatrix;

class PairTracker {
public:
    // Points closer than this count as touching (Bullet keeps nearby points in its manifolds).
    static constexpr float TouchDistance = 0.002f;

    // Reads this step's manifolds and queues the callbacks they call for.
    void Collect(btCollisionDispatcher& dispatcher, const LayerCollisionMatrix& matrix);
    // Raises the queued callbacks; errors from handlers go to `engine`'s unhandled-error handler.
    void Deliver(Engine* engine);
    // Forgets every pair of `c` without callbacks (it was disabled or destroyed).
    void DropPairsOf(const Collider& c);
    std::size_t PairCount() const { return _pairs.size(); }

private:
    struct Contact {
        glm::vec3 OnA, OnB, NormalToA;
        float Distance;
    };
    struct Pair {
        Collider* A;  // the collider with the lower instance id
        Collider* B;
        bool Trigger;
        std::vector<Contact> Contacts;
    };
    enum class Phase { Enter, Stay, Exit };
    struct Event {
        Phase When;
        bool Trigger;
        Ref<Collider> A, B;
        std::uint32_t GenerationA, GenerationB;
        std::vector<Contact> Contacts;
    };
    struct Key {
        const Collider* A;
        const Collider* B;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            auto a = reinterpret_cast<std::uintptr_t>(k.A), b = reinterpret_cast<std::uintptr_t>(k.B);
            return std::size_t(a * 0x9E3779B97F4A7C15ull ^ (b + 0x7F4A7C159E3779B9ull + (a << 6) + (a >> 2)));
        }
    };

    static Collider* Resolve(const btCollisionObject* object, int childIndex);
    static bool Eligible(const Collider& a, const Collider& b, const LayerCollisionMatrix& matrix);
    bool StillValid(const Event& e) const;
    void DeliverOne(Engine* engine, const Event& e);

    std::vector<Pair> _pairs;
    std::unordered_map<Key, std::size_t, KeyHash> _index;
    std::vector<Pair> _next;
    std::unordered_map<Key, std::size_t, KeyHash> _nextIndex;
    std::vector<Event> _events;
};

}  // namespace engine
