/*
 * Runs a small state machine that plays keyframed clips and turns them into a scale, an alpha and
 * a rotation. Each late update advances the clock, follows matching transitions, then samples the
 * current clip at the resulting time. Entering a state restarts the clock and re-arms the clip's
 * end event, whether a transition or a direct Play call asked for it.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace engine {

// Needs keys in ascending time order. Times outside the keys hold the nearest end value; between
// keys the value is linear, so keys (0, 1) and (0.5, 2) give 1.5 at 0.25.
float AnimCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const Keyframe& a = keys[i - 1];
            const Keyframe& b = keys[i];
            float span = b.time - a.time;
            // Two keys at the same time make a step; the test avoids dividing by zero.
            return span <= 0 ? b.value : a.value + (b.value - a.value) * ((t - a.time) / span);
        }
    }
    return keys.back().value;
}

const AnimClip* AnimatorController::Find(const std::string& state) const {
    for (const auto& s : states)
        if (s.name == state) return &s;
    return nullptr;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = flags_.find(name);
    return it != flags_.end() && it->second;
}

void Animator::OnEnable() {
    if (controller && state_.empty()) Enter(controller->entry);
}

void Animator::Play(const std::string& state) {
    Enter(state);
}

void Animator::Enter(const std::string& state) {
    state_ = state;
    time_ = 0;
    endFired_ = false;
    Sample();
}

void Animator::Sample() {
    // Back to neutral first, so a property the new clip has no curve for does not keep the
    // previous clip's value.
    scale_ = 1;
    alpha_ = 1;
    rotation_ = 0;
    const AnimClip* clip = controller ? controller->Find(state_) : nullptr;
    if (!clip) return;
    float t = time_;
    if (clip->loop && clip->length > 0) t = std::fmod(t, clip->length);
    for (const auto& c : clip->curves) {
        float v = c.Evaluate(t);
        switch (c.property) {
            case AnimProperty::Scale:
                scale_ = v;
                break;
            case AnimProperty::Alpha:
                alpha_ = v;
                break;
            case AnimProperty::Rotation:
                rotation_ = v;
                break;
        }
    }
}

void Animator::LateUpdate() {
    if (!controller) return;
    if (state_.empty()) Enter(controller->entry);
    time_ += gameObject().engine().deltaTime();
    const AnimClip* clip = controller->Find(state_);
    bool ended = clip && !clip->loop && time_ + 1e-5f >= clip->length;  // summed frame times drift
    // Transitions: at most a few hops a frame, so a chain of instant states cannot spin forever.
    for (int hop = 0; hop < 4; ++hop) {
        const AnimTransition* fire = nullptr;
        for (const auto& tr : controller->transitions) {
            // An empty from list matches every state.
            if (!tr.from.empty() &&
                std::find(tr.from.begin(), tr.from.end(), state_) == tr.from.end())
                continue;
            if (!tr.trigger.empty() && triggers_.count(tr.trigger)) {
                fire = &tr;
                break;
            }
            // A flag stays set, so without the target check this would re-enter the same state on
            // every hop.
            if (!tr.flag.empty() && GetBool(tr.flag) == tr.flagValue && state_ != tr.to) {
                fire = &tr;
                break;
            }
            if (tr.onClipEnd && ended && tr.trigger.empty() && tr.flag.empty()) {
                fire = &tr;
                break;
            }
        }
        if (!fire) break;
        if (!fire->trigger.empty()) triggers_.erase(fire->trigger);
        // Sent before Enter, which clears endFired_ and replaces the state this event belongs to.
        if (ended && clip && !endFired_ && !clip->endEvent.empty()) {
            endFired_ = true;
            gameObject().SendMessage(clip->endEvent);
        }
        Enter(fire->to);
        clip = controller->Find(state_);
        // The new clip has not run yet, so further hops this frame need a trigger or a flag.
        ended = false;
    }
    Sample();
    if (ended && clip && !endFired_) {
        // Set before sending, so that a handler calling Play leaves the flag cleared for the new
        // state.
        endFired_ = true;
        if (!clip->endEvent.empty()) gameObject().SendMessage(clip->endEvent);
    }
}

}  // namespace engine
