#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

// A behaviour attached to a game object. Lifecycle (all optional overrides):
//   Awake      once, when its object is first active in the hierarchy (after a scene or template
//              build has set the fields); also for a disabled component
//   OnEnable   each time it becomes active and enabled
//   Start      once, before its first Update (at the start of the next frame step)
//   Update     every frame while active and enabled, in hierarchy order
//   LateUpdate after Update and the routine pass
//   OnGUI      the immediate-mode GUI pass, after the per-frame steps
//   OnDisable  when it stops being active and enabled (also before destruction)
//   OnDestroy  when its object is destroyed (end-of-frame flush), if it was awoken
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return enabled_ && gameObject_->activeInHierarchy(); }

    // Runs a routine owned by this component. It first runs on this frame's routine pass (or the
    // next one), stops when the object is switched off or destroyed.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Calls `fn` after `seconds` of scaled time, unless this component is destroyed first.
    void Invoke(std::function<void()> fn, float seconds);
    // Calls a declared message method by name after a delay.
    void Invoke(const std::string& method, float seconds);
    void CancelInvoke();

    // Message table: methods that can be called by name (SendMessage, animation events,
    // messages from the platform side).
    bool HasMessage(const std::string& method) const { return messages_.count(method) != 0; }
    bool CallMessage(const std::string& method, const std::string& arg);

protected:
    // Once, when it is added to its game object (its engine known), before any lifecycle call.
    virtual void Attached() {}
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Engine-side pass after LateUpdate for layout groups; game code does not need it.
    virtual void LayoutPass() {}

    void DeclareMessage(const std::string& method, std::function<void(const std::string&)> fn) {
        messages_[method] = std::move(fn);
    }

private:
    friend class Engine;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    std::map<std::string, std::function<void(const std::string&)>> messages_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;  // between OnEnable and OnDisable
    bool destroyed_ = false;
};

using Behaviour = Component;

}  // namespace engine
