#pragma once
// Engine: the frame loop and the owner of scenes, time, the post queue and the engine systems.
//
// Engine::Frame() runs, in order:
//   1. time: unscaled frame time from the clock, capped at Time::MaximumDeltaTime(); scaled time
//   2. input (systems' OnInput)
//   3. fixed steps while the accumulator holds one: FixedUpdate hooks, then systems' OnFixedStep
//   4. Start of components enabled since the last frame, then Update hooks
//   5. the post queue, once (callbacks posted meanwhile wait for the next frame)
//   6. systems' OnAnimate (tweens, animation), then LateUpdate hooks
//   7. systems' OnRender
//   8. due delayed destroys; destroyed objects are released (OnDisable, OnDestroy, memory);
//      a requested scene load happens
// An error escaping a hook or a posted callback is reported to the unhandled-error handler and
// the frame goes on.
//
// One engine per thread is "current" (the newest one still alive, whatever order engines are
// destroyed in): components, delays and dates reach it through Engine::Current(), Time::Current(),
// Clock::Current(), PostQueue::Current(). Once the last engine has gone, the clock and post queue
// installed before the first one are current again and Engine::TryCurrent() is null.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Event.h"
#include "engine/core/PostQueue.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Engine {
public:
    using SceneBuilder = std::function<void(Scene&)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    // An engine on `clock` (a SystemClock when null). It becomes this thread's current engine.
    explicit Engine(std::unique_ptr<Clock> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine of this thread; throws InvalidOperationException when there is none.
    static Engine& Current();
    static Engine* TryCurrent();

    Time& GetTime() { return _time; }
    Clock& GetClock() { return *_clock; }
    PostQueue& Posts() { return _posts; }

    // ---- scenes and objects ----
    Scene& ActiveScene() { return *_active; }
    // Holds the objects kept across scene loads.
    Scene& PersistentScene() { return *_persistent; }
    // A new root object in the loaded scene.
    GameObject* CreateGameObject(std::string name) { return _active->CreateGameObject(std::move(name)); }
    // Registers a scene by name; LoadScene(name) later builds it with `builder`.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    // Requests loading a registered scene at the end of this frame: the loaded scene's objects are
    // destroyed (persistent ones stay) and the new scene is built. Unknown names throw
    // ArgumentException. The last request of a frame wins.
    void LoadScene(std::string name);
    // Loads at once (outside a frame: start-up and tests).
    void LoadSceneNow(std::string name);
    // Keeps a root object (moved to the persistent scene) across scene loads.
    void DontDestroyOnLoad(GameObject& object);
    // Marks `object` (a GameObject with its subtree, or a single component) for destruction: no
    // more hooks from now on; OnDisable / OnDestroy and the release happen at the end of the
    // frame. With a delay, after that many seconds of scaled time. Null and repeated calls are
    // ignored; a Transform cannot be destroyed alone.
    void Destroy(Object* object, float delaySeconds = 0.f);
    // Destroys at once (hooks included). For tear-down code outside the frame.
    void DestroyImmediate(Object* object);
    // The first enabled component of type T in the loaded scenes (active objects only unless
    // includeInactive). Without includeInactive the answer comes from a per-type list kept up to
    // date as components are enabled and disabled (the first query of a type builds it with one
    // walk of the scenes); the first one is the one enabled earliest.
    template <typename T>
    T* FindObjectOfType(bool includeInactive = false);
    // Every enabled component of type T on active objects, in the order they were enabled (from
    // the per-type list); with includeInactive every component of type T in the loaded scenes,
    // enabled or not, found by a walk of the scenes.
    template <typename T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    // An object by name or path ("root/child") in the loaded scenes.
    GameObject* Find(std::string_view path) const;

    // ---- frame ----
    void Frame();
    bool InFrame() const { return _inFrame; }
    // Raised after a scene has been built (with its name).
    Event<const std::string&> SceneLoaded;

    // ---- systems ----
    // Adds and owns a system. Safe inside a frame: a system added during a phase joins from the
    // next phase on.
    template <typename T, typename... Args>
    T& AddSystem(Args&&... args);
    // The system of type T, or null.
    template <typename T>
    T* GetSystem() const;

    // ---- application state ----
    // Going to the background (true) or back (false): OnApplicationPause hooks, then the event. The
    // time away is not frame time: the first frame back is timed from the return.
    void SetApplicationPaused(bool paused);
    bool IsApplicationPaused() const { return _paused; }
    Event<bool> ApplicationPauseChanged;
    void Quit() { _quitRequested = true; }
    bool IsQuitRequested() const { return _quitRequested; }

    // Where errors escaping hooks and posted callbacks go (default: printed to stderr).
    void SetUnhandledErrorHandler(ErrorHandler handler) { _onError = std::move(handler); }
    void ReportUnhandledError(std::exception_ptr error);

    // While building (prefab or scene), added components wait for activation.
    bool IsBuilding() const { return _buildDepth > 0; }
    // Runs `build` with activation held back, then activates `root`'s tree.
    void Build(GameObject& root, const std::function<void()>& build);

    // Enabled components on active objects (Transforms excluded).
    std::size_t RunningComponentCount() const { return _registered; }

private:
    friend class GameObject;
    friend class Component;
    friend class Scene;

    // Runs Awake / OnEnable / OnDisable so that `c` matches its flags, given whether its object
    // is active in the hierarchy.
    void SetComponentState(Component& c, bool objectActive);
    void Register(Component* c);
    void JoinHookLists(Component* c);
    void Unregister(Component* c);
    // The per-type list of enabled components for queries of T, built on first use.
    struct TypeIndex {
        bool (*Matches)(Component*) = nullptr;
        std::vector<Component*> Items;  // enabled (registered) components of the type, in enable order
    };
    template <typename T>
    TypeIndex& IndexOf();
    TypeIndex& BuildIndex(TypeId type, bool (*matches)(Component*));
    template <typename T>
    std::vector<T*> WalkScenes(bool includeInactive);
    // Systems by the type they were asked for (GetSystem), null until asked; cleared by AddSystem.
    struct SystemSlot {
        bool Known = false;
        EngineSystem* System = nullptr;
    };
    EngineSystem* FindSystem(TypeId type, EngineSystem* (*cast)(EngineSystem*)) const;
    void MarkDestroyed(GameObject& object);
    void ReleaseDestroyed();
    void DoLoadScene(const std::string& name);
    void DestroyTree(GameObject& object);  // hooks of a subtree, children first, then parent
    void Compact();
    template <typename Fn>
    void Guard(Fn&& fn);
    void RunFixedStep();
    std::vector<EngineSystem*> SystemsSnapshot() const;
    template <int List>
    void RunLoop();

    std::unique_ptr<Clock> _clock;
    Time _time;
    PostQueue _posts;
    std::unique_ptr<Scene> _persistent;
    std::unique_ptr<Scene> _active;
    std::unordered_map<std::string, SceneBuilder> _sceneBuilders;
    std::string _pendingScene;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    mutable std::vector<SystemSlot> _systemSlots;          // by TypeId of the asked type
    std::vector<std::unique_ptr<TypeIndex>> _typeIndexes;  // by TypeId of the queried type; null: none yet
    std::vector<TypeIndex*> _liveIndexes;

    // Enabled components that have the hook, per hook (update, fixed update, late update), in
    // enable order; null marks a removed entry until the end-of-frame compaction.
    std::vector<Component*> _lists[3];
    std::size_t _holes = 0;
    std::size_t _registered = 0;
    std::vector<Ref<Component>> _toStart;  // enabled since the last frame, Start not yet run
    std::vector<Ref<Object>> _toDestroy;
    struct Delayed {
        double Due;
        Ref<Object> Target;
    };
    std::vector<Delayed> _delayed;

    double _lastMonotonic = 0.0;
    double _accumulator = 0.0;
    bool _inFrame = false;
    bool _paused = false;
    bool _quitRequested = false;
    int _buildDepth = 0;
    ErrorHandler _onError;

    // Makes the newest living engine of this thread current (with its clock and post queue).
    static void InstallCurrent();
};

// ---- templates ----

template <typename T>
Engine::TypeIndex& Engine::IndexOf() {
    const TypeId id = TypeIdOf<T>();
    if (id < _typeIndexes.size() && _typeIndexes[id]) return *_typeIndexes[id];
    return BuildIndex(id, [](Component* c) { return ComponentCast<T>(c) != nullptr; });
}

template <typename T>
std::vector<T*> Engine::WalkScenes(bool includeInactive) {
    std::vector<T*> out;
    for (Scene* scene : {_active.get(), _persistent.get()})
        for (const auto& root : scene->RootObjects()) {
            if (!includeInactive && !root->ActiveSelf()) continue;
            root->CollectInChildren(out, includeInactive);
        }
    return out;
}

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) {
    if constexpr (!std::is_base_of_v<Transform, T>) {
        if (!includeInactive) {
            auto& items = IndexOf<T>().Items;
            return items.empty() ? nullptr : ComponentCast<T>(items.front());
        }
    }
    // Transforms are never in the enabled lists (they are always on): a walk finds them.
    auto all = WalkScenes<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) {
    if constexpr (!std::is_base_of_v<Transform, T>) {
        if (!includeInactive) {
            const auto& items = IndexOf<T>().Items;
            std::vector<T*> out;
            out.reserve(items.size());
            for (Component* c : items) out.push_back(ComponentCast<T>(c));
            return out;
        }
    }
    return WalkScenes<T>(includeInactive);
}

template <typename T, typename... Args>
T& Engine::AddSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    auto it = _systems.begin();
    while (it != _systems.end() && (*it)->Order() <= ref.Order()) ++it;
    _systems.insert(it, std::move(system));
    _systemSlots.clear();
    return ref;
}

template <typename T>
T* Engine::GetSystem() const {
    const TypeId id = TypeIdOf<T>();
    if (id < _systemSlots.size() && _systemSlots[id].Known) return static_cast<T*>(_systemSlots[id].System);
    return static_cast<T*>(FindSystem(id, [](EngineSystem* s) -> EngineSystem* {
        // Stored as the EngineSystem the T* converts to, so the cast back is exact.
        auto* t = dynamic_cast<T*>(s);
        return t ? static_cast<EngineSystem*>(t) : nullptr;
    }));
}

// Shorthand for Engine::Current().Destroy(object, delay).
void Destroy(Object* object, float delaySeconds = 0.f);

}  // namespace engine
