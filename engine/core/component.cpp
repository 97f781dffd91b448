/*
 * Forwards component requests to the engine of the game object, which runs them during its frame
 * step. Enabling may call lifecycle methods at once, whereas routines and delayed calls only join
 * the engine's lists. Named calls look up the message table.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    Engine& eng = gameObject_->engine();
    eng.TouchWorld();
    // During a build only the flag changes; Activate reads it once the build ends.
    if (gameObject_->building_ || destroyed_) return;
    if (on) {
        if (gameObject_->activeInHierarchy()) eng.EnableComponent(*this);
    } else {
        eng.DisableComponent(*this);
    }
}

RoutineId Component::StartCoroutine(Routine routine) {
    return gameObject_->engine().AddRoutine(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) {
    gameObject_->engine().CancelRoutine(id);
}

void Component::StopAllCoroutines() {
    gameObject_->engine().StopRoutinesOf(*this);
}

void Component::Invoke(std::function<void()> fn, float seconds) {
    Engine& eng = gameObject_->engine();
    eng.delayed_.push_back({Ref<Component>(this), eng.time() + seconds, std::move(fn)});
}

void Component::Invoke(const std::string& method, float seconds) {
    Invoke(
        [this, method] {
            // The name is looked up when the delay ends, so a handler declared meanwhile is found.
            if (!CallMessage(method, {}))
                gameObject().engine().log().Error("Invoke: '" + gameObject().name +
                                                  "' has no method " + method);
        },
        seconds);
}

void Component::CancelInvoke() {
    // Dropping the owner is the mark: Step skips such entries and erases them after its loop.
    for (auto& e : gameObject_->engine().delayed_)
        if (e.owner.Get() == this) e.owner.Reset();
}

bool Component::CallMessage(const std::string& method, const std::string& arg) {
    auto it = messages_.find(method);
    if (it == messages_.end()) return false;
    auto fn = it->second;  // the handler may redeclare itself
    fn(arg);
    return true;
}

}  // namespace engine
