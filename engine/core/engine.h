#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"

namespace engine {

// A value that builds a fresh object tree each time it is instantiated. `build` receives the new
// root (already named `name`) and adds components, children and field values to it; lifecycle
// calls wait until the whole tree is built.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

// A scene is a registered builder; the scene list gives each one a position.
struct SceneInfo {
    std::string name;
    int buildIndex = -1;
};

// What an engine starts with.
struct EngineSettings {
    uint64_t seed = RandomSource::kDefaultSeed;  // of the engine's one random source
    bool echoLogToStderr = true;
};

// The scene framework: owns every object and every service the objects use (random source, log,
// object registry, and the per-engine state of audio, settings and HTTP), and advances
// the world only through Step(dt), so every rule is testable headless frame by frame and two
// engines in one process never see each other's state.
//
// The current engine (Engine::Current(), behind the static views such as Time, Random, Log) is
// the one that is stepping, building or being torn down; otherwise the newest engine alive.
// Behaviours reach their own engine through gameObject().engine().
class Engine {
public:
    explicit Engine(const EngineSettings& settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // ---- services ------------------------------------------------------------------------
    RandomSource& random() { return random_; }
    Logger& log() { return log_; }
    ObjectRegistry& registry() { return registry_; }
    const ObjectRegistry& registry() const { return registry_; }
    // The engine's one `T`, made on first use (from the engine when T takes one) and destroyed
    // with the engine after its objects, newest first. Subsystems outside core keep their
    // per-engine state here: audio, the settings store, the HTTP client, the physics. Finding one
    // is a look at one slot of a table indexed by service type.
    template <class T>
    T& Service() {
        const size_t id = ServiceId<T>();
        if (id < serviceById_.size() && serviceById_[id]) [[likely]]
            return *static_cast<T*>(serviceById_[id]);
        return MakeService<T>(id);
    }

    // ---- frame loop ----------------------------------------------------------------------
    // One frame: scene switch, platform messages, Start, Update, routines and delayed calls,
    // LateUpdate, layout, GUI pass, end-of-frame destroy flush. `dt` is wall seconds.
    void Step(double dt);
    // Steps `seconds` worth of frames of `dt` each (tests).
    void Run(double seconds, double dt = 1.0 / 30.0);
    uint64_t frameCount() const { return frame_; }

    // ---- objects -------------------------------------------------------------------------
    GameObject& CreateObject(const std::string& name, Transform* parent = nullptr);
    // A UI element: takes part in layout groups, has a rect `size`.
    GameObject& CreateUiObject(const std::string& name, Transform* parent, Vec2 size);
    GameObject& Instantiate(const Template& t, Transform* parent = nullptr);
    GameObject& Instantiate(const Template& t, Vec3 worldPosition, float rotation,
                            Transform* parent = nullptr);
    void Destroy(GameObject& obj, float delaySeconds = 0);
    void Destroy(Component& c);
    void DontDestroyOnLoad(GameObject& obj);
    // First object (active only) with this name, in hierarchy order.
    GameObject* Find(const std::string& name) const;
    // Every root, active scene first then the survivors of scene loads, in creation order.
    std::vector<GameObject*> Roots() const;
    // Every component of type T on active objects (enabled or not), in hierarchy order: roots in
    // Roots() order, each tree depth-first, parents before children, components in add order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* r : Roots()) {
            auto part = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType() const {
        auto all = FindObjectsOfType<T>();
        return all.empty() ? nullptr : all.front();
    }
    // Runs `fn` with lifecycle calls held back; objects made inside are awoken afterwards.
    void Build(const std::function<void()>& fn);

    // ---- scenes ---------------------------------------------------------------------------
    int RegisterScene(const std::string& name, std::function<void(Engine&)> builder);
    void LoadScene(const std::string& name);  // replaced at the start of the next frame
    void LoadScene(int buildIndex);
    void LoadSceneAsync(const std::string& name);  // replaced a frame later; the scene runs on
    void LoadSceneAsync(int buildIndex);
    SceneInfo activeScene() const { return active_; }
    int sceneCount() const { return static_cast<int>(scenes_.size()); }

    // ---- messages from the platform side -----------------------------------------------------
    // Thread-safe; dispatched on the main thread at the start of the next frame to every
    // component of the named active object that declares `method`.
    void SendMessage(const std::string& objectName, const std::string& method,
                     const std::string& arg = {});

    // ---- time ------------------------------------------------------------------------------
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    float maximumDeltaTime = 1.0f / 3.0f;  // a stalled frame never skips the game further ahead
    int targetFrameRate = -1;              // requested frames per second; the front end honours it
    int screenWidth = 1920;                // pixels
    int screenHeight = 1080;

    // Hooks the platform services poll once per frame (HTTP, stand-ins), before Start, in the
    // order they were added. A hook may add another; it runs from the next frame on.
    void AddFrameHook(std::function<void()> hook) { frameHooks_.push_back(std::move(hook)); }

    // Increments whenever anything that a ray cast or layout could see has changed.
    uint64_t worldStamp() const { return worldStamp_; }
    void TouchWorld() { ++worldStamp_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    // Each service type is numbered the first time any engine asks for it.
    template <class T>
    static size_t ServiceId() {
        static const size_t id = serviceTypes_++;
        return id;
    }
    static inline size_t serviceTypes_ = 0;
    template <class T>
    [[gnu::noinline]] T& MakeService(size_t id) {
        ServicePtr owned(nullptr, [](void* p) { delete static_cast<T*>(p); });
        if constexpr (std::is_constructible_v<T, Engine&>)
            owned.reset(new T(*this));
        else
            owned.reset(new T());
        T& made = *static_cast<T*>(owned.get());
        services_.push_back({id, std::move(owned)});
        if (serviceById_.size() <= id) serviceById_.resize(id + 1, nullptr);
        serviceById_[id] = &made;
        return made;
    }
    using ServicePtr = std::unique_ptr<void, void (*)(void*)>;
    struct ServiceSlot {
        size_t id;
        ServicePtr object;
    };
    struct RoutineEntry {
        RoutineId id;
        Ref<Component> owner;
        Routine::Handle handle;
        bool started = false;
        bool cancelled = false;
    };
    struct Delayed {
        Ref<Component> owner;
        double due;
        std::function<void()> fn;
    };
    struct DelayedDestroy {
        Ref<GameObject> obj;
        double due;
    };
    struct Message {
        std::string object, method, arg;
    };

    void Activate(GameObject& go);    // lifecycle after becoming active in hierarchy
    void Deactivate(GameObject& go);  // lifecycle after becoming inactive in hierarchy
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void RunStartPass();
    void RunRoutinePass();
    void FlushDestroyQueue();
    void DestroyNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void StopRoutinesOf(const GameObject& go, bool recursive);
    void StopRoutinesOf(const Component& c);
    void SwitchScene();
    template <class Fn>
    void ForEachComponent(Fn&& fn);
    // A component met by a pass, checked against the registry before each call (a Ref without
    // the shared count: the registry outlives every pass).
    struct PassEntry {
        Component* component;
        Handle handle;
    };
    static void CollectLive(GameObject& go, std::vector<PassEntry>& out);
    static GameObject* FindIn(GameObject& go, const std::string& name);
    void RemoveFromParentOrRoots(GameObject& go);
    RoutineId AddRoutine(Component& owner, Routine r);
    GameObject& InstantiateAt(const Template& t, Transform* parent, const Vec3* worldPosition,
                              float rotation);
    void CancelRoutine(RoutineId id);
    void Cancel(RoutineEntry& entry);

    // Declared first, so they outlive the objects and the services that log or hold handles.
    Logger log_;
    RandomSource random_;
    ObjectRegistry registry_;
    std::vector<ServiceSlot> services_;  // in the order they were made
    std::vector<void*> serviceById_;     // by ServiceId; null: not made (or gone)

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::deque<RoutineEntry> routines_;
    std::vector<Delayed> delayed_;
    std::deque<std::function<void()>> frameHooks_;  // a running hook stays put as more are added
    RoutineId nextRoutineId_ = 1;
    RoutineId runningRoutine_ = 0;  // the routine being resumed, if any
    int buildDepth_ = 0;
    std::vector<Ref<GameObject>> builtRoots_;
    std::vector<PassEntry> passScratch_;  // kept between passes so a frame allocates nothing
    size_t awaitingStart_ = 0;            // awoken, not destroyed, not yet started

    struct SceneDef {
        std::string name;
        std::function<void(Engine&)> builder;
    };
    std::vector<SceneDef> scenes_;
    SceneInfo active_;
    std::optional<int> pendingScene_;
    uint64_t pendingSceneFrame_ = 0;

    std::mutex messageMutex_;
    std::vector<Message> messages_;

    uint64_t frame_ = 0;
    float deltaTime_ = 0, unscaledDeltaTime_ = 0;
    double time_ = 0, unscaledTime_ = 0;
    float timeScale_ = 1;
    uint64_t worldStamp_ = 1;
};

}  // namespace engine
