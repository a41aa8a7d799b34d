// Engine. Index of this file, in order (each part opens with "// ---- name ----"):
//   the engine stack        which engine is current on this thread; construction and destruction
//   scenes                  RegisterScene, LoadScene (deferred) and LoadSceneNow, DontDestroyOnLoad, Find, Build
//   component states        enable/disable, the hook lists a started component joins, system lookup, Compact
//   destruction             Destroy (marks, with a delay), DestroyImmediate, ReleaseDestroyed (the frame's flush)
//   application state       pause and resume
//   the frame               the hook loops, the fixed step, Frame() in the order the architecture guide gives
#include "engine/core/Engine.h"

#include "engine/core/Memory.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
// The engines alive on this thread, oldest first; the newest is current. What was installed before
// the first one (clock, post queue) comes back when the last one goes, whatever the order.
struct EngineStack {
    // Not owning: each engine adds itself when constructed and takes itself out when destroyed.
    std::vector<Engine*> Alive;
    Clock* BaseClock = nullptr;
    PostQueue* BaseQueue = nullptr;
};
thread_local EngineStack tEngines;
// The engine InstallCurrent last chose, kept apart so that Current needs no look at the vector.
thread_local Engine* tCurrent = nullptr;
}  // namespace

// Switches engine, clock and post queue together. It has to run after each change to Alive, or the
// three would belong to different engines.
void Engine::InstallCurrent() {
    tCurrent = tEngines.Alive.empty() ? nullptr : tEngines.Alive.back();
    Clock::SetCurrent(tCurrent ? tCurrent->_clock.get() : tEngines.BaseClock);
    PostQueue::SetCurrent(tCurrent ? &tCurrent->_posts : tEngines.BaseQueue);
}

Engine::Engine(std::unique_ptr<Clock> clock)
    : _clock(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      _persistent(std::make_unique<Scene>(*this, "DontDestroyOnLoad")),
      _active(std::make_unique<Scene>(*this, "Untitled")) {
    // Only the first engine saves what was installed before; a second one would record the first
    // engine's clock and queue as the base.
    if (tEngines.Alive.empty()) {
        tEngines.BaseClock = Clock::SetCurrent(nullptr);
        tEngines.BaseQueue = PostQueue::SetCurrent(nullptr);
    }
    tEngines.Alive.push_back(this);
    InstallCurrent();
    // The starting point for the first frame's delta; without it that frame would measure from an
    // unrelated clock reading.
    _lastMonotonic = _clock->MonotonicSeconds();
}

Engine::~Engine() {
    // Current while it tears down (its objects' destroy hooks reach it), then the newest other one.
    auto& alive = tEngines.Alive;
    // Moves this engine to the back even if it is not the newest: with A and B alive, destroying A
    // gives {B, A} during teardown and {B} afterwards.
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    alive.push_back(this);
    InstallCurrent();
    for (EngineSystem* s : SystemsSnapshot()) Guard([&] { s->OnShutdown(*this); });
    // Scene objects get their disable / destroy hooks, then everything goes.
    for (Scene* scene : {_active.get(), _persistent.get()}) {
        // Hooks may release other roots during the walk, so it goes over references, which test
        // false once their object is gone.
        std::vector<Ref<GameObject>> roots;
        for (auto& r : scene->_roots) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (r) DestroyTree(*r);
    }
    // Scenes go before the systems, so the systems still exist while objects are being freed, and
    // this engine stays installed until the posts are cleared.
    _active.reset();
    _persistent.reset();
    _systems.clear();
    _posts.Clear();
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    InstallCurrent();
}

Engine& Engine::Current() {
    if (!tCurrent)
        throw InvalidOperationException("No engine exists on this thread: construct an engine::Engine first.");
    return *tCurrent;
}

Engine* Engine::TryCurrent() { return tCurrent; }

// Systems may be added while a phase runs (lazy installs); phases walk a copy.
std::vector<EngineSystem*> Engine::SystemsSnapshot() const {
    std::vector<EngineSystem*> out;
    out.reserve(_systems.size());
    for (const auto& s : _systems) out.push_back(s.get());
    return out;
}

// Runs one callback and reports what it throws instead of passing it on, so the caller's loop
// continues with the next item.
template <typename Fn>
void Engine::Guard(Fn&& fn) {
    try {
        fn();
    } catch (...) {
        ReportUnhandledError(std::current_exception());
    }
}

void Engine::ReportUnhandledError(std::exception_ptr error) {
    if (_onError) {
        // When the handler itself throws, the original error is the one printed below, not the
        // handler's.
        try {
            _onError(error);
            return;
        } catch (...) {
            // A failing handler must not take the frame down; fall back to stderr.
        }
    }
    std::fprintf(stderr, "Unhandled error: %s\n", ExceptionToString(error).c_str());
}

// ---- scenes ----

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    if (!builder) throw ArgumentNullException("builder");
    // Registering a name again replaces its earlier builder.
    _sceneBuilders[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(std::string_view name) const { return _sceneBuilders.count(std::string(name)) > 0; }

void Engine::LoadScene(std::string name) {
    if (!HasScene(name)) throw ArgumentException("LoadScene: no scene named '" + name + "' is registered.", "name");
    // Only noted here; Frame does the load after its last step. A second call before then replaces
    // the first, so one scene is loaded.
    _pendingScene = std::move(name);
}

void Engine::LoadSceneNow(std::string name) {
    if (!HasScene(name)) throw ArgumentException("LoadScene: no scene named '" + name + "' is registered.", "name");
    DoLoadScene(name);
}

void Engine::DoLoadScene(const std::string& name) {
    {
        // The old objects run their disable and destroy hooks while their scene is still the
        // active one, so lookups from those hooks still search it.
        std::vector<Ref<GameObject>> roots;
        for (auto& r : _active->_roots) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (r) DestroyTree(*r);
    }
    // The new scene is in place before the old one is freed, so _active is not null while the old
    // objects are destroyed.
    auto old = std::move(_active);
    _active = std::make_unique<Scene>(*this, name);
    old.reset();
    Compact();
    ReleaseFreeMemory();  // the old scene's pages, before the new one fills the heap again
    // A copy, so the running builder stays valid even if it registers a new builder under its own
    // name.
    auto builder = _sceneBuilders.at(name);
    ++_buildDepth;
    try {
        builder(*_active);
    } catch (...) {
        --_buildDepth;
        ReportUnhandledError(std::current_exception());
    }
    if (_buildDepth > 0) --_buildDepth;
    if (_buildDepth == 0) {
        std::vector<Ref<GameObject>> roots;
        for (auto& r : _active->_roots) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (r) r->RefreshActivation();
    }
    // Raised after the activation pass, and also when the builder threw.
    Guard([&] { SceneLoaded.Raise(name); });
}

void Engine::DontDestroyOnLoad(GameObject& object) {
    if (object.Parent())
        throw InvalidOperationException("DontDestroyOnLoad only works for root objects ('" + object.Name() +
                                        "' has a parent).");
    if (&object.GetScene() == _persistent.get()) return;
    auto& roots = object._scene->_roots;
    auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == &object; });
    // The owning pointer is moved out before the erase, which would otherwise free the object. The
    // search relies on a parentless object being in its scene's root list.
    auto owned = std::move(*it);
    roots.erase(it);
    object.SetSceneRecursive(_persistent.get());
    _persistent->_roots.push_back(std::move(owned));
}

GameObject* Engine::Find(std::string_view path) const {
    // The active scene wins when both hold an object at the same path.
    if (auto* found = _active->Find(path)) return found;
    return _persistent->Find(path);
}

void Engine::Build(GameObject& root, const std::function<void()>& build) {
    // The callback may destroy the root, so it is held by reference and tested before activation.
    Ref<GameObject> ref(&root);
    ++_buildDepth;
    try {
        build();
    } catch (...) {
        --_buildDepth;
        throw;
    }
    --_buildDepth;
    // Nested builds skip this; only the outermost one refreshes its root. A build that throws
    // activates nothing.
    if (_buildDepth == 0 && ref) ref->RefreshActivation();
}

// ---- component states ----

void Engine::SetComponentState(Component& c, bool objectActive) {
    if (objectActive && !c._awoken && !c.IsDestroyed()) {
        // Set before the call, so that a state change made inside Awake cannot run Awake again. A
        // disabled component is awoken too, as _enabled is not tested until below.
        c._awoken = true;
        Guard([&] { c.Awake(); });
    }
    // Worked out after Awake, which may have disabled or destroyed the component.
    bool want = objectActive && c._enabled && c._awoken && !c.IsDestroyed();
    if (want && !c._on) {
        c._on = true;
        Register(&c);
        Guard([&] { c.OnEnable(); });
    } else if (!want && c._on) {
        // The flag and the lists are updated before the hook, so code called from OnDisable
        // already sees the component as off.
        c._on = false;
        Unregister(&c);
        Guard([&] { c.OnDisable(); });
    }
}

namespace {
// The position is the list number used by _lists and _slots as well: 0 update, 1 fixed, 2 late.
constexpr std::uint8_t kHookBits[3] = {1, 2, 4};  // Component::HookUpdate, HookFixedUpdate, HookLateUpdate
}

// A component joins the hook lists once it has started, so the frame loops need no check.
void Engine::Register(Component* c) {
    if (c->_registered) return;
    c->_registered = true;
    ++_registered;
    for (TypeIndex* index : _liveIndexes)
        if (index->Matches(c)) index->Items.push_back(c);
    // A component enabled again after its Start rejoins at once; one that has not started waits in
    // _toStart for the next starting pass.
    if (c->_started)
        JoinHookLists(c);
    else
        _toStart.emplace_back(c);
}

Engine::TypeIndex& Engine::BuildIndex(TypeId type, bool (*matches)(Component*)) {
    if (type >= _typeIndexes.size()) _typeIndexes.resize(std::size_t(type) + 1);
    auto index = std::make_unique<TypeIndex>();
    index->Matches = matches;
    // One walk, in scene order, of what is enabled now; Register / Unregister keep it from here on.
    for (Scene* scene : {_active.get(), _persistent.get()})
        scene->ForEachObject([&](GameObject& o) {
            for (auto& c : o._components)
                if (c->_registered && matches(c.get())) index->Items.push_back(c.get());
        });
    // The raw pointer stays good when _typeIndexes grows, because each index lives in its own
    // allocation.
    _liveIndexes.push_back(index.get());
    _typeIndexes[type] = std::move(index);
    return *_typeIndexes[type];
}

EngineSystem* Engine::FindSystem(TypeId type, EngineSystem* (*cast)(EngineSystem*)) const {
    EngineSystem* found = nullptr;
    for (const auto& s : _systems)
        if ((found = cast(s.get()))) break;
    if (type >= _systemSlots.size()) _systemSlots.resize(std::size_t(type) + 1);
    // A failed search is stored too, as a looked-up slot holding null. With several matches, the
    // system added first is returned.
    _systemSlots[type] = {true, found};
    return found;
}

void Engine::JoinHookLists(Component* c) {
    for (int h = 0; h < 3; ++h) {
        // A slot of 0 or more means the component is already listed, so a repeated call adds
        // nothing. A hook whose bit was cleared is not joined again.
        if (!(c->_hooks & kHookBits[h]) || c->_slots[h] >= 0) continue;
        c->_slots[h] = static_cast<int>(_lists[h].size());
        _lists[h].push_back(c);
    }
}

void Engine::Unregister(Component* c) {
    if (!c->_registered) return;
    c->_registered = false;
    --_registered;
    for (TypeIndex* index : _liveIndexes) {
        if (!index->Matches(c)) continue;
        auto& items = index->Items;
        // Newest first: what goes away is most often what came last (effects, broken pieces).
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (*it == c) {
                // A reverse iterator's base lies one past its element, hence the step: for b in
                // {a, b, c}, next(it).base() points at b.
                items.erase(std::next(it).base());
                break;
            }
    }
    for (int h = 0; h < 3; ++h) {
        if (c->_slots[h] < 0) continue;
        // Blanked rather than erased: erasing would shift later entries under a running loop and
        // make their stored slots wrong.
        _lists[h][c->_slots[h]] = nullptr;
        c->_slots[h] = -1;
        ++_holes;
    }
}

void Engine::Compact() {
    // Entries must not move while a frame is running, since RunLoop walks them by index.
    if (_holes == 0 || _inFrame) return;
    for (int h = 0; h < 3; ++h) {
        auto& list = _lists[h];
        std::size_t out = 0;
        for (Component* c : list) {
            if (!c) continue;
            // Order is kept and each slot follows its entry: {A, null, B} becomes {A, B}, with B's
            // slot going from 2 to 1.
            c->_slots[h] = static_cast<int>(out);
            list[out++] = c;
        }
        list.resize(out);
    }
    _holes = 0;
}

// ---- destruction ----

void Engine::Destroy(Object* object, float delaySeconds) {
    if (!object || object->_destroyed) return;
    if (delaySeconds > 0.f) {
        // Due in scaled game time: 2 seconds asked for at time 10 falls due at 12, and the wait
        // stands still while the time scale is 0. The object is not marked until then.
        _delayed.push_back({_time._time + delaySeconds, Ref<Object>(object)});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        // Marking unregisters the whole subtree now, so its frame hooks stop at once. OnDisable
        // and OnDestroy come later, from ReleaseDestroyed.
        MarkDestroyed(*go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c))
            throw InvalidOperationException("Destroy: a Transform cannot be destroyed alone; destroy its GameObject '" +
                                            c->GetGameObject().Name() + "'.");
        c->_destroyed = true;
        Unregister(c);
    }
    _toDestroy.emplace_back(object);
}

void Destroy(Object* object, float delaySeconds) { Engine::Current().Destroy(object, delaySeconds); }

// Calls no hooks, so the tree cannot change during the recursion. It leaves _on alone, which is
// how later steps know that OnDisable is still owed.
void Engine::MarkDestroyed(GameObject& object) {
    object._destroyed = true;
    for (auto& c : object._components) {
        c->_destroyed = true;
        Unregister(c.get());
    }
    for (auto& child : object._children) MarkDestroyed(*child);
}

// Runs the disable and destroy hooks of an object and then of its children, but frees nothing
// itself; the caller drops the owning pointer. The whole subtree is marked first, so the hooks
// already see all of it as destroyed.
void Engine::DestroyTree(GameObject& object) {
    MarkDestroyed(object);
    std::vector<Ref<Component>> components;
    for (auto& c : object._components) components.emplace_back(c.get());
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c) continue;
        if (c->_on) {
            c->_on = false;
            Guard([&] { c->OnDisable(); });
        }
        // OnDestroy is owed only to components that were awoken, and clearing the flag keeps it
        // from running twice. The object's Transform is left out.
        if (c->_awoken && c != object._transform) {
            c->_awoken = false;
            Guard([&] { c->OnDestroy(); });
        }
    }
    std::vector<Ref<GameObject>> children;
    for (auto& child : object._children) children.emplace_back(child.get());
    for (auto& child : children)
        if (child) DestroyTree(*child);
}

// Runs the hooks and frees the object before returning, instead of queueing it for the end of the
// frame.
void Engine::DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        Ref<GameObject> ref(go);
        DestroyTree(*go);
        // A hook may already have released the object, in which case there is no list entry left
        // to remove.
        if (!ref) return;
        auto& list = go->SiblingList();
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == go; });
        if (it != list.end()) {
            // Held until the block ends, so the destructor runs after the list is consistent
            // again.
            auto owned = std::move(*it);
            list.erase(it);
        }
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c))
            throw InvalidOperationException("DestroyImmediate: a Transform cannot be destroyed alone.");
        Ref<Component> ref(c);
        c->_destroyed = true;
        Unregister(c);
        if (c->_on) {
            c->_on = false;
            Guard([&] { c->OnDisable(); });
        }
        if (ref && c->_awoken) Guard([&] { c->OnDestroy(); });
        if (!ref) return;
        auto& list = c->GetGameObject()._components;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
        if (it != list.end()) {
            auto owned = std::move(*it);
            list.erase(it);
        }
    }
    Compact();
}

void Engine::ReleaseDestroyed() {
    // Delayed destroys whose time has come.
    if (!_delayed.empty()) {
        // Moved out first, because entries that are not yet due are put back into _delayed during
        // the loop.
        auto delayed = std::move(_delayed);
        _delayed.clear();
        for (auto& d : delayed) {
            if (!d.Target) continue;
            // Destroy without a delay queues the target in _toDestroy, so the loop below releases
            // it in this same call.
            if (d.Due <= _time._time)
                Destroy(d.Target.Get());
            else
                _delayed.push_back(std::move(d));
        }
    }
    // Destroy hooks can queue further objects. Each batch is taken out whole, and the loop repeats
    // until nothing new has arrived.
    while (!_toDestroy.empty()) {
        auto batch = std::move(_toDestroy);
        _toDestroy.clear();
        for (auto& ref : batch) {
            Object* o = ref.Get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o)) {
                DestroyTree(*go);
                if (!ref) continue;
                auto& list = go->SiblingList();
                auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == go; });
                if (it != list.end()) {
                    auto owned = std::move(*it);
                    list.erase(it);
                }
            } else if (auto* c = dynamic_cast<Component*>(o)) {
                if (c->_on) {
                    c->_on = false;
                    Guard([&] { c->OnDisable(); });
                }
                if (ref && c->_awoken) Guard([&] { c->OnDestroy(); });
                // OnDisable or OnDestroy may have released the component, so the reference is
                // tested before it is used again.
                if (!ref) continue;
                auto& list = c->GetGameObject()._components;
                auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
                if (it != list.end()) {
                    auto owned = std::move(*it);
                    list.erase(it);
                }
            }
        }
    }
}

// ---- application state ----

void Engine::SetApplicationPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    // The time spent in the background is no frame time: the first frame back starts from now,
    // so nothing that moves by the frame's time jumps.
    if (!paused) _lastMonotonic = _clock->MonotonicSeconds();
    // Every enabled component hears it, whether or not it has frame hooks.
    std::vector<Ref<Component>> listeners;
    for (Scene* scene : {_active.get(), _persistent.get()})
        scene->ForEachObject([&](GameObject& o) {
            for (auto& c : o._components)
                if (c->_registered) listeners.emplace_back(c.get());
        });
    for (auto& ref : listeners)
        if (Component* c = ref.Get(); c && c->_registered) Guard([&] { c->OnApplicationPause(paused); });
    Guard([&] { ApplicationPauseChanged.Raise(paused); });
}

// ---- the frame ----

// Calls one hook on its list. A component whose default (empty) hook ran has switched the hook
// off; it leaves the list. Entries added during the loop wait for the next frame.
template <int List>
void Engine::RunLoop() {
    auto& list = _lists[List];
    // The length is fixed up front and entries are read by index, so a hook that adds components
    // may reallocate the list without harm to the loop.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        try {
            if constexpr (List == 0)
                c->Update();
            else if constexpr (List == 1)
                c->FixedUpdate();
            else
                c->LateUpdate();
        } catch (...) {
            ReportUnhandledError(std::current_exception());
        }
        // If the hook unregistered its own component, the slot is already blank and counted; the
        // second test avoids counting that hole twice.
        if (!(c->_hooks & kHookBits[List]) && list[i] == c) {
            list[i] = nullptr;
            c->_slots[List] = -1;
            ++_holes;
        }
    }
}

void Engine::RunFixedStep() {
    _time._inFixedStep = true;
    // Fixed time moves on before the hooks, so they see the time at the end of their step. Systems
    // step after the components' FixedUpdate.
    _time._fixedTime += _time._fixedDeltaTime;
    RunLoop<1>();
    for (EngineSystem* s : SystemsSnapshot()) Guard([&] { s->OnFixedStep(*this, _time._fixedDeltaTime); });
    _time._inFixedStep = false;
}

void Engine::Frame() {
    if (_inFrame) throw InvalidOperationException("Engine::Frame was called from inside a frame.");
    _inFrame = true;

    // 1. time
    double now = _clock->MonotonicSeconds();
    // Time beyond the maximum is dropped, not caught up: with a maximum of 0.1 s, a 3 s stall
    // counts as 0.1 s. A clock that went backwards counts as zero.
    double unscaled = std::min(now - _lastMonotonic, static_cast<double>(_time._maximumDeltaTime));
    if (unscaled < 0) unscaled = 0;
    _lastMonotonic = now;
    _time._unscaledDeltaTime = static_cast<float>(unscaled);
    _time._deltaTime = static_cast<float>(unscaled * _time._timeScale);
    _time._unscaledTime += unscaled;
    _time._time += _time._deltaTime;
    ++_time._frameCount;

    // 2. input
    for (EngineSystem* s : SystemsSnapshot()) Guard([&] { s->OnInput(*this); });

    // 3. fixed steps
    _accumulator += _time._deltaTime;
    const double step = _time._fixedDeltaTime;
    // Leftover time carries over: with a 0.02 s step, a 0.05 s frame runs two steps and keeps
    // about 0.01 s. The small tolerance lets a remainder just short of a step through rounding
    // count as whole, which can leave the accumulator slightly negative; it is then reset to 0.
    while (_accumulator + 1e-7 >= step) {
        _accumulator -= step;
        RunFixedStep();
    }
    if (_accumulator < 0) _accumulator = 0;

    // 4. first-frame hooks, then per-frame hooks
    while (!_toStart.empty()) {
        auto starting = std::move(_toStart);
        _toStart.clear();
        for (auto& ref : starting) {
            Component* c = ref.Get();
            // One disabled before its turn is dropped here and queued again by Register when
            // enabled. Testing _started covers a component queued twice.
            if (!c || c->_started || !c->_on) continue;
            c->_started = true;
            Guard([&] { c->Start(); });
            // Start may have disabled or destroyed its own component, which then must not enter
            // the lists.
            if (ref && c->_registered) JoinHookLists(c);
        }
    }
    RunLoop<0>();

    // 5. the post queue
    _posts.RunOnce([this](std::exception_ptr e) { ReportUnhandledError(e); });

    // 6. tweens, animation, then late hooks
    for (EngineSystem* s : SystemsSnapshot()) Guard([&] { s->OnAnimate(*this); });
    RunLoop<2>();

    // 7. render
    for (EngineSystem* s : SystemsSnapshot()) Guard([&] { s->OnRender(*this); });

    // 8. end of frame
    for (EngineSystem* s : SystemsSnapshot()) Guard([&] { s->OnEndOfFrame(*this); });
    // Released while _inFrame is still set; Compact does nothing until the flag is cleared, so it
    // has to follow.
    ReleaseDestroyed();
    _inFrame = false;
    Compact();
    if (!_pendingScene.empty()) {
        // Taken out before loading, so a LoadScene call made by the new scene's hooks stays
        // pending for the next frame.
        std::string name = std::move(_pendingScene);
        _pendingScene.clear();
        DoLoadScene(name);
    }
}

}  // namespace engine
