#pragma once
// The base of everything that lives in a scene (game objects and components): a name, an id, and
// a liveness token that weak handles (Ref) observe.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Engine;

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    std::uint64_t InstanceId() const { return _id; }
    // Marked by Destroy: it gets no more hooks and is released at the end of the frame.
    bool IsDestroyed() const { return _destroyed; }

    // The token Ref<T> watches; it dies with the object's memory.
    std::weak_ptr<const void> LifeToken() const { return _life; }

protected:
    explicit Object(std::string name);

private:
    friend class Engine;
    friend class GameObject;
    std::string _name;
    std::uint64_t _id;
    std::shared_ptr<const void> _life;
    bool _destroyed = false;
};

}  // namespace engine
