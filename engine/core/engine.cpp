/*
 * Owns the game objects of one world and drives their lifecycle, routines, delayed calls, messages
 * and scene changes from Step. Requests made by behaviours are mostly queued and carried out at a
 * fixed point of the frame: destruction at its end, a scene switch at the start of a later one.
 * Lifecycle callbacks may change the world while it is being walked, so the walks hold Refs or
 * handles and check them again before use. Objects made inside Build stay dormant until the
 * outermost build ends, then awake with their fields set.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_set>

#include "engine/core/log.h"

namespace engine {
namespace {

// Which engine the static views reach. Engines alive, oldest first, and the engines inside a
// step, a build or their own teardown, innermost last: the innermost of those is current, else
// the newest alive. A test may make a second engine while another lives; stepping the older one
// makes it current for that frame, and it becomes current again when the newer one goes.
struct CurrentEngines {
    std::vector<Engine*> live;
    std::vector<Engine*> running;
    Engine* current = nullptr;

    void Update() {
        current = !running.empty() ? running.back() : live.empty() ? nullptr : live.back();
    }
};

CurrentEngines& Engines() {
    // Constructed on first use, so it is ready even for an engine made during static
    // initialization.
    static CurrentEngines engines;
    return engines;
}

constexpr double kTimeEpsilon = 1e-6;  // absorbs float drift of summed frame times

}  // namespace

// Makes an engine current while it runs its own code (a frame, a build, its teardown), so the
// static views used by its behaviours reach it and not the newest engine.
class CurrentEngineScope {
public:
    explicit CurrentEngineScope(Engine& engine) {
        Engines().running.push_back(&engine);
        Engines().Update();
    }
    ~CurrentEngineScope() {
        Engines().running.pop_back();
        Engines().Update();
    }
    CurrentEngineScope(const CurrentEngineScope&) = delete;
    CurrentEngineScope& operator=(const CurrentEngineScope&) = delete;
};

namespace detail {
double SchedulerTime() {
    return Engine::Current().time();
}
uint64_t SchedulerFrame() {
    return Engine::Current().frameCount();
}
}  // namespace detail

Engine::Engine(const EngineSettings& settings)
    : log_(settings.echoLogToStderr), random_(settings.seed) {
    Engines().live.push_back(this);
    Engines().Update();
}

Engine::~Engine() {
    {
        CurrentEngineScope scope(*this);
        // Every object ends with its lifecycle calls, so statics published by behaviours are
        // cleared.
        for (int guard = 0; guard < 8 && !roots_.empty(); ++guard) {
            // A copy, because DestroyNow erases from roots_ while this loop runs.
            auto roots = roots_;
            for (GameObject* r : roots)
                DestroyNow(*r);
        }
        for (auto& e : routines_)
            if (e.handle) e.handle.destroy();
        routines_.clear();
        objects_.clear();
        // Newest first: a service may use one made before it (HTTP requests cancelled here never
        // call back into the next world).
        while (!services_.empty()) {
            // The lookup entry is cleared first, so the table does not point at a service whose
            // destructor is running.
            serviceById_[services_.back().id] = nullptr;
            services_.pop_back();
        }
    }
    // The scope above has closed by now, so this engine is in neither list when Update() picks the
    // next current one.
    std::erase(Engines().live, this);
    Engines().Update();
}

Engine& Engine::Current() {
    Engine* current = Engines().current;
    assert(current &&
           "no engine is alive: make an Engine before using Time, Random, Log, "
           "PlayerPrefs, audio or scenes");
    return *current;
}

bool Engine::HasCurrent() {
    return Engines().current != nullptr;
}

// ---- objects -----------------------------------------------------------------------------

GameObject& Engine::CreateObject(const std::string& name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(*this, name));
    GameObject& go = *objects_.back();
    go.building_ = buildDepth_ > 0;
    // Despite its name the list takes each object made during a build, children included; Build
    // sorts out the top-most ones.
    if (go.building_) builtRoots_.emplace_back(&go);
    // A new object starts out as a root; only a parent given here or later changes that.
    roots_.push_back(&go);
    if (parent) go.transform().SetParent(parent, false);
    TouchWorld();
    return go;
}

GameObject& Engine::CreateUiObject(const std::string& name, Transform* parent, Vec2 size) {
    GameObject& go = CreateObject(name, parent);
    go.transform().SetIsRect(true);
    go.transform().SetSize(size);
    return go;
}

// Runs fn with object activation held back. Nested builds only add to the list; the outermost one
// wakes everything. If P and its child C are both built here, C is skipped below and Activate(P)
// reaches it, so it awakes after P.
void Engine::Build(const std::function<void()>& fn) {
    CurrentEngineScope scope(*this);
    ++buildDepth_;
    fn();
    if (--buildDepth_ > 0) return;
    // Taken out of the member first, since an Awake below may start a build of its own that fills
    // builtRoots_ again.
    auto built = std::move(builtRoots_);
    builtRoots_.clear();
    std::unordered_set<const GameObject*> set;
    for (auto& r : built)
        if (GameObject* g = r.Get()) set.insert(g);
    // The flag is cleared on all objects before the first is activated: Activate turns back at an
    // object still being built, so a child would be missed when its parent is walked.
    for (auto& r : built)
        if (GameObject* g = r.Get()) g->building_ = false;
    for (auto& r : built) {
        // Looked up anew each time, as an earlier Awake may have removed the object.
        GameObject* g = r.Get();
        if (!g) continue;
        Transform* p = g->transform().parent();
        if (p && set.count(&p->gameObject())) continue;  // reached through its top-most ancestor
        Activate(*g);
    }
}

GameObject& Engine::Instantiate(const Template& t, Transform* parent) {
    return InstantiateAt(t, parent, nullptr, 0);
}

GameObject& Engine::Instantiate(const Template& t, Vec3 worldPosition, float rotation,
                                Transform* parent) {
    return InstantiateAt(t, parent, &worldPosition, rotation);
}

// The copy keeps the template's local values under `parent`, unless a world placement is given.
GameObject& Engine::InstantiateAt(const Template& t, Transform* parent, const Vec3* worldPosition,
                                  float rotation) {
    assert(t && "instantiating an empty template");
    GameObject* made = nullptr;
    // Building and placing happen in one Build, so Awake already sees the final parent and
    // position.
    Build([&] {
        made = &CreateObject(t.name);
        t.build(*made);
        if (parent) made->transform().SetParent(parent, false);
        // Placed after the parent is set, so that the world position is not shifted by parenting.
        if (worldPosition) {
            made->transform().SetPosition(*worldPosition);
            // Turns a world rotation into a local one: wanted 90 under a parent at 30 gives 60.
            made->transform().SetLocalRotation(parent ? rotation - parent->rotation() : rotation);
        }
    });
    return *made;
}

// Only queues; the object lives on until FlushDestroyQueue. A delayed request does not set
// destroyQueued_, so an immediate one made meanwhile still takes effect.
void Engine::Destroy(GameObject& obj, float delaySeconds) {
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({Ref<GameObject>(&obj), time_ + delaySeconds});
        return;
    }
    // A second request in the same frame adds no second entry.
    if (obj.destroyQueued_) return;
    obj.destroyQueued_ = true;
    destroyQueue_.emplace_back(&obj);
}

void Engine::Destroy(Component& c) {
    componentDestroyQueue_.emplace_back(&c);
}

// Marks the top-most ancestor, because scene switches and Roots() test the flag on roots only; the
// whole tree is thus kept.
void Engine::DontDestroyOnLoad(GameObject& obj) {
    GameObject* root = &obj;
    while (root->transform().parent())
        root = &root->transform().parent()->gameObject();
    root->dontDestroyOnLoad_ = true;
}

std::vector<GameObject*> Engine::Roots() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (GameObject* r : roots_)
        if (!r->dontDestroyOnLoad_) out.push_back(r);
    for (GameObject* r : roots_)
        if (r->dontDestroyOnLoad_) out.push_back(r);
    return out;
}

// Depth first, parent before children, first match wins. An inactive object hides its whole
// subtree from the search.
GameObject* Engine::FindIn(GameObject& go, const std::string& name) {
    if (!go.activeSelf()) return nullptr;
    if (go.name == name) return &go;
    for (GameObject* c : go.transform().children_)
        if (GameObject* f = FindIn(*c, name)) return f;
    return nullptr;
}

GameObject* Engine::Find(const std::string& name) const {
    // Roots() order (the scene's, then the kept ones) without copying the list.
    for (bool kept : {false, true})
        for (GameObject* r : roots_)
            if (r->dontDestroyOnLoad_ == kept)
                if (GameObject* f = FindIn(*r, name)) return f;
    return nullptr;
}

// Unlinks without freeing or calling TouchWorld; DestroyNow does both afterwards.
void Engine::RemoveFromParentOrRoots(GameObject& go) {
    Transform& t = go.transform();
    if (t.parent_) {
        std::erase(t.parent_->children_, &go);
        t.parent_ = nullptr;
    } else {
        std::erase(roots_, &go);
    }
}

// ---- lifecycle ---------------------------------------------------------------------------

void Engine::Activate(GameObject& go) {
    if (go.building_ || !go.activeInHierarchy()) return;
    // Awake and OnEnable may add or remove components, so the walk uses its own list and tests
    // each entry again.
    std::vector<Ref<Component>> comps;
    for (auto& c : go.components_)
        comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || c->destroyed_ || !go.activeInHierarchy()) continue;
        // Outside the enabled_ test, so a disabled component awakes too.
        if (!c->awoken_) {
            c->awoken_ = true;
            ++awaitingStart_;
            c->Awake();
        }
        // Tested after Awake, which may have disabled the component, switched the object off or
        // already caused OnEnable.
        if (c->enabled_ && !c->onEnableCalled_ && go.activeInHierarchy()) {
            // Set before the call, so that a nested activation from inside OnEnable does not call
            // it twice.
            c->onEnableCalled_ = true;
            c->OnEnable();
        }
    }
    std::vector<Ref<GameObject>> children;
    for (GameObject* ch : go.transform().children_)
        children.emplace_back(ch);
    for (auto& r : children)
        if (GameObject* ch = r.Get(); ch && ch->activeInHierarchy()) Activate(*ch);
}

// Relies on onEnableCalled_ rather than on the active state, so it may run after the object was
// switched off; subtrees that were already off get no second OnDisable.
void Engine::Deactivate(GameObject& go) {
    std::vector<Ref<Component>> comps;
    for (auto& c : go.components_)
        comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (c && c->onEnableCalled_) {
            c->onEnableCalled_ = false;
            c->OnDisable();
        }
    }
    // Not recursive, since the walk below handles each child's routines itself.
    StopRoutinesOf(go, false);
    std::vector<Ref<GameObject>> children;
    for (GameObject* ch : go.transform().children_)
        children.emplace_back(ch);
    for (auto& r : children)
        if (GameObject* ch = r.Get()) Deactivate(*ch);
}

// Expects the caller to have checked that the object is active, as SetEnabled does. Awake may
// disable the component again, hence the second look at enabled_.
void Engine::EnableComponent(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        ++awaitingStart_;
        c.Awake();
    }
    if (c.enabled_ && !c.onEnableCalled_) {
        c.onEnableCalled_ = true;
        c.OnEnable();
    }
}

void Engine::DisableComponent(Component& c) {
    if (c.onEnableCalled_) {
        c.onEnableCalled_ = false;
        c.OnDisable();
    }
}

// Active subtrees in hierarchy pre-order; objects still being built are skipped with their trees.
void Engine::CollectLive(GameObject& go, std::vector<PassEntry>& out) {
    // activeSelf() is enough here, as the walk does not descend below an inactive ancestor.
    if (!go.activeSelf() || go.building_) return;
    for (auto& c : go.components_)
        out.push_back({c.get(), c->handle()});
    for (GameObject* ch : go.transform().children_)
        CollectLive(*ch, out);
}

template <class Fn>
void Engine::ForEachComponent(Fn&& fn) {
    // The pass sees the components present when it starts; one added during it waits for the
    // next pass. The buffer is reused across passes (a nested pass gets a fresh one).
    std::vector<PassEntry> all = std::move(passScratch_);
    all.clear();
    for (GameObject* r : roots_)
        if (!r->dontDestroyOnLoad_) CollectLive(*r, all);
    // Kept roots come after those of the scene, the order Roots() gives.
    for (GameObject* r : roots_)
        if (r->dontDestroyOnLoad_) CollectLive(*r, all);
    // Collected objects were active in the hierarchy; only a change to the world can undo that.
    const uint64_t collected = worldStamp_;
    for (const PassEntry& e : all) {
        // An earlier callback in this pass may have freed the component, so the pointer is used
        // only if its handle is still alive.
        Component* c = registry_.Alive(e.handle) ? e.component : nullptr;
        // While the stamp is unchanged the walk up the parents is saved; after a change each
        // remaining component is checked in full.
        if (c && !c->destroyed_ && c->enabled_ &&
            (worldStamp_ == collected || c->gameObject().activeInHierarchy()))
            fn(*c);
    }
    all.clear();
    passScratch_ = std::move(all);
}

// Calls Start on awoken, enabled components. A Start may create objects, whose own Start then
// follows in the next round of the same pass, up to 16 rounds.
void Engine::RunStartPass() {
    // With every awoken component started, a round would find nothing to do.
    for (int round = 0; round < 16 && awaitingStart_ > 0; ++round) {
        bool any = false;
        ForEachComponent([&](Component& c) {
            if (c.started_ || !c.awoken_) return;
            // Flag and counter change before the call, so a component destroyed inside its own
            // Start is not subtracted from awaitingStart_ twice.
            c.started_ = true;
            --awaitingStart_;
            any = true;
            c.Start();
        });
        // awaitingStart_ also counts awoken components that are disabled or switched off. They
        // cannot start now, so a round that started nothing ends the loop.
        if (!any) break;
    }
}

// ---- routines ----------------------------------------------------------------------------

RoutineId Engine::AddRoutine(Component& owner, Routine r) {
    RoutineEntry e;
    e.id = nextRoutineId_++;
    e.owner = Ref<Component>(&owner);
    // After Release the engine must destroy the handle itself, which is why the refusal below does
    // so.
    e.handle = r.Release();
    if (!e.handle) return 0;
    if (!owner.gameObject().activeInHierarchy()) {
        // A switched-off object cannot run routines.
        e.handle.destroy();
        return 0;
    }
    routines_.push_back(e);
    return routines_.back().id;
}

// Marks the entry and frees its frame, but leaves it in routines_. RunRoutinePass erases it, so
// cancelling from inside a routine does not shift the indices of that loop.
void Engine::Cancel(RoutineEntry& entry) {
    if (entry.cancelled) return;
    entry.cancelled = true;
    // The running routine is destroyed once it has suspended, never in the middle of its body.
    if (entry.id != runningRoutine_ && entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void Engine::CancelRoutine(RoutineId id) {
    for (auto& e : routines_)
        if (e.id == id) Cancel(e);
}

void Engine::StopRoutinesOf(const Component& c) {
    // Entries whose owner is already gone are cleared along the way.
    for (auto& e : routines_)
        if (e.owner.Get() == &c || !e.owner) Cancel(e);
}

void Engine::StopRoutinesOf(const GameObject& go, bool recursive) {
    for (auto& e : routines_) {
        Component* owner = e.owner.Get();
        if (!owner) {
            Cancel(e);
            continue;
        }
        if (&owner->gameObject() == &go) {
            Cancel(e);
            continue;
        }
        if (recursive) {
            // Climbs from the owner towards the root, so a routine anywhere below go is found.
            for (Transform* t = owner->transform().parent(); t; t = t->parent())
                if (&t->gameObject() == &go) {
                    Cancel(e);
                    break;
                }
        }
    }
}

// Resumes each routine that is due, at most once. The size is read again on each turn, so a
// routine started by another during the pass gets its first run in this same pass.
void Engine::RunRoutinePass() {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = routines_[i];
        if (e.cancelled) continue;
        Component* owner = e.owner.Get();
        if (!owner || !owner->gameObject().activeInHierarchy()) {
            Cancel(e);
            continue;
        }
        // The first run ignores the wait conditions; they apply once the body has suspended.
        if (e.started) {
            auto& p = e.handle.promise();
            if (frame_ < p.minFrame) continue;
            // A condition, if set, replaces the timer and is polled on each pass. With wakeAt 2.0,
            // a time_ of 1.9999995 already counts as due because of the tolerance.
            if (p.until ? !p.until() : time_ + kTimeEpsilon < p.wakeAt) continue;
        }
        e.started = true;
        RoutineId id = e.id;
        Routine::Handle h = e.handle;
        // Tells Cancel which frame is executing; destroying it from within its own body would be
        // undefined behaviour.
        runningRoutine_ = id;
        h.resume();
        runningRoutine_ = 0;
        RoutineEntry& after = routines_[i];  // deque references survive push_back
        if (h.done()) {
            // The exception is logged and not passed on, so the other routines still get their
            // turn.
            if (auto err = h.promise().error) {
                try {
                    std::rethrow_exception(err);
                } catch (const std::exception& ex) {
                    log_.Error(std::string("a routine ended with an exception: ") + ex.what());
                } catch (...) {
                    log_.Error("a routine ended with an unknown exception");
                }
            }
            after.cancelled = true;
            h.destroy();
            // Cancelled from within its own body: now that it has suspended, its frame can go.
            after.handle = {};
        } else if (after.cancelled && after.handle) {
            h.destroy();
            after.handle = {};
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& e) {
        if (e.cancelled && e.handle) e.handle.destroy();
        return e.cancelled;
    });
}

// ---- destruction -------------------------------------------------------------------------

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.onEnableCalled_) {
        c.onEnableCalled_ = false;
        c.OnDisable();
    }
    // Set before OnDestroy, so a SetEnabled call made there changes the flag without triggering
    // lifecycle calls.
    c.destroyed_ = true;
    // Without this the counter would never return to zero and RunStartPass would walk the world
    // each frame for nothing.
    if (c.awoken_ && !c.started_) --awaitingStart_;
    if (c.awoken_) c.OnDestroy();
    // Must come before the erase, as routines are matched through a Ref to the living component.
    StopRoutinesOf(c);
    GameObject& go = c.gameObject();
    auto it = std::find_if(go.components_.begin(), go.components_.end(),
                           [&](auto& p) { return p.get() == &c; });
    // Frees the component; c must not be used from here on.
    if (it != go.components_.end()) go.components_.erase(it);
    TouchWorld();
}

// Destroys a tree in two walks: first OnDestroy throughout, parents before children, then the
// memory, children before parents. Callbacks can therefore still reach the other objects of the
// tree.
void Engine::DestroyNow(GameObject& go) {
    if (go.activeInHierarchy()) Deactivate(go);
    std::function<void(GameObject&)> notify = [&](GameObject& g) {
        std::vector<Ref<Component>> comps;
        for (auto& c : g.components_)
            comps.emplace_back(c.get());
        for (auto& r : comps)
            if (Component* c = r.Get(); c && !c->destroyed_) {
                c->destroyed_ = true;
                if (c->awoken_ && !c->started_) --awaitingStart_;
                if (c->awoken_) c->OnDestroy();
            }
        std::vector<Ref<GameObject>> children;
        for (GameObject* ch : g.transform().children_)
            children.emplace_back(ch);
        for (auto& r : children)
            if (GameObject* ch = r.Get()) notify(*ch);
    };
    Ref<GameObject> self(&go);
    notify(go);
    // A callback may itself have destroyed this object, in which case nothing is left to do.
    if (!self) return;
    // Done while the tree is still linked, since the recursive search climbs the parent pointers.
    StopRoutinesOf(go, true);
    RemoveFromParentOrRoots(go);
    std::function<void(GameObject&)> free = [&](GameObject& g) {
        // A copy, so that freeing a child cannot disturb the list being walked.
        auto children = g.transform().children_;
        for (GameObject* ch : children)
            free(*ch);
        auto it =
            std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &g; });
        if (it != objects_.end()) {
            // Moved out so that objects_ is already consistent when the destructor runs at the end
            // of this block.
            std::unique_ptr<GameObject> owned = std::move(*it);
            objects_.erase(it);
        }
    };
    free(go);
    TouchWorld();
}

// Delayed requests that have come due join destroyQueue_ first, so they are carried out in this
// same call.
void Engine::FlushDestroyQueue() {
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (!it->obj) {
            it = delayedDestroys_.erase(it);
        } else if (time_ + kTimeEpsilon >= it->due) {
            Destroy(*it->obj.Get());
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    // OnDestroy and OnDisable may queue more, which the next round takes. After 16 rounds the rest
    // stays queued for a later flush.
    for (int guard = 0; guard < 16; ++guard) {
        if (destroyQueue_.empty() && componentDestroyQueue_.empty()) break;
        // Emptied before the callbacks run, so what they queue lands in a fresh list and not in
        // the one being walked.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(*c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objs)
            if (GameObject* g = r.Get()) DestroyNow(*g);
    }
}

// ---- scenes ------------------------------------------------------------------------------

int Engine::RegisterScene(const std::string& name, std::function<void(Engine&)> builder) {
    scenes_.push_back({name, std::move(builder)});
    // The returned position is the build index that LoadScene takes. Of two scenes with one name,
    // a load by name finds the earlier.
    return static_cast<int>(scenes_.size() - 1);
}

void Engine::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
        log_.Error("scene " + std::to_string(buildIndex) + " is not in the scene list");
        return;
    }
    if (pendingScene_) return;  // the first load to complete replaces the scene
    pendingScene_ = buildIndex;
    // The switch waits for the start of the next Step, so the calling behaviour is not destroyed
    // in the middle of its own code.
    pendingSceneFrame_ = frame_ + 1;
}

void Engine::LoadScene(const std::string& name) {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return LoadScene(static_cast<int>(i));
    log_.Error("scene '" + name + "' is not in the scene list");
}

void Engine::LoadSceneAsync(int buildIndex) {
    LoadScene(buildIndex);
    // Waits one frame longer: asked for in frame 10, LoadScene switches in 11 and this in 12. A
    // different scene already pending keeps its frame.
    if (pendingScene_ && *pendingScene_ == buildIndex && pendingSceneFrame_ == frame_ + 1)
        pendingSceneFrame_ = frame_ + 2;
}

void Engine::LoadSceneAsync(const std::string& name) {
    for (size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return LoadSceneAsync(static_cast<int>(i));
    log_.Error("scene '" + name + "' is not in the scene list");
}

void Engine::SwitchScene() {
    int index = *pendingScene_;
    // Cleared first, so that a callback or the new scene's builder can request a further load.
    pendingScene_.reset();
    std::vector<GameObject*> old;
    for (GameObject* r : roots_)
        if (!r->dontDestroyOnLoad_) old.push_back(r);
    // Destroying one root may remove another, so the remaining ones are held as Refs.
    std::vector<Ref<GameObject>> refs(old.begin(), old.end());
    for (auto& r : refs)
        if (GameObject* g = r.Get()) DestroyNow(*g);
    // Clears what the old scene's callbacks queued before the new scene is built.
    FlushDestroyQueue();
    active_ = {scenes_[static_cast<size_t>(index)].name, index};
    // A copy, since the builder may register scenes and thereby reallocate scenes_.
    auto builder = scenes_[static_cast<size_t>(index)].builder;
    Build([&] { builder(*this); });
}

// ---- messages ----------------------------------------------------------------------------

void Engine::SendMessage(const std::string& objectName, const std::string& method,
                         const std::string& arg) {
    // The lock lets other threads post messages; delivery happens on the stepping thread in the
    // next inbox swap.
    std::lock_guard lock(messageMutex_);
    messages_.push_back({objectName, method, arg});
}

// ---- frame -------------------------------------------------------------------------------

void Engine::Step(double dt) {
    CurrentEngineScope scope(*this);
    if (dt < 0) dt = 0;
    ++frame_;
    unscaledDeltaTime_ = static_cast<float>(dt);
    // With maximumDeltaTime 0.1 and timeScale_ 0.5, a dt of 0.4 gives a deltaTime_ of 0.05, while
    // unscaledTime_ grows by the full 0.4.
    deltaTime_ =
        static_cast<float>(std::min(dt, static_cast<double>(maximumDeltaTime))) * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += dt;

    // Ahead of the inbox, so messages of this frame are looked up in the new scene.
    if (pendingScene_ && frame_ >= pendingSceneFrame_) SwitchScene();

    std::vector<Message> inbox;
    {
        std::lock_guard lock(messageMutex_);
        // Swapped out so the lock is not held while handlers run; a handler that sends a message
        // would otherwise block on it. Such a message waits for the next frame.
        inbox.swap(messages_);
    }
    for (auto& m : inbox) {
        // Find skips inactive objects, so a message to one ends in the error below.
        GameObject* target = Find(m.object);
        if (!target || !target->SendMessage(m.method, m.arg))
            log_.Error("message " + m.method + " for '" + m.object + "' has no receiver");
    }
    // The count is fixed up front, so a hook added by another hook first runs next frame.
    for (size_t i = 0, n = frameHooks_.size(); i < n; ++i)
        frameHooks_[i]();

    RunStartPass();
    ForEachComponent([](Component& c) {
        // A component awoken after the Start pass is skipped until its Start has run in a later
        // frame.
        if (c.started_) c.Update();
    });
    RunRoutinePass();
    // Calls asked for during this pass wait for the next frame; a call may cancel later ones
    // (CancelInvoke only marks entries, so the indices hold).
    for (size_t i = 0, n = delayed_.size(); i < n; ++i) {
        Delayed& d = delayed_[i];
        if (!d.owner || time_ + kTimeEpsilon < d.due) continue;
        // Function and owner are taken out before the call, because fn may append to delayed_ and
        // leave d dangling.
        auto fn = std::move(d.fn);
        d.owner.Reset();
        fn();
    }
    std::erase_if(delayed_, [](const Delayed& d) { return !d.owner; });
    ForEachComponent([](Component& c) {
        if (c.started_) c.LateUpdate();
    });
    // Has no started_ test, so objects created during this frame are laid out before they are
    // seen.
    ForEachComponent([](Component& c) { c.LayoutPass(); });
    ForEachComponent([](Component& c) {
        if (c.started_) c.OnGUI();
    });
    // Last, so objects queued during the frame stay valid through all its passes.
    FlushDestroyQueue();
}

void Engine::Run(double seconds, double dt) {
    // Rounded, not truncated: 0.3 / 0.1 comes out just below 3 in floating point and must still
    // give 3 frames.
    int frames = static_cast<int>(std::lround(seconds / dt));
    for (int i = 0; i < frames; ++i)
        Step(dt);
}

}  // namespace engine
