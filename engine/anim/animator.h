#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {

// What a clip animates. Values multiply into the drawing of the animator's subtree (scale and
// alpha around the animator's own position, rotation added), so code that sets a transform and
// an animation never fight over one field.
enum class AnimProperty { Scale, Alpha, Rotation };

struct Keyframe {
    float time = 0;  // seconds from the clip's start
    float value = 0;
};

struct AnimCurve {
    AnimProperty property = AnimProperty::Scale;
    std::vector<Keyframe> keys;  // sorted by time; linear in between, held outside
    float Evaluate(float t) const;
};

struct AnimClip {
    std::string name;  // the state's name
    float length = 0;  // seconds
    bool loop = false;
    std::vector<AnimCurve> curves;
    std::string endEvent;  // message sent to the object when a non-looping clip reaches its end
};

// A transition fires on a trigger, on a bool flag taking a value, or when the clip has ended.
struct AnimTransition {
    std::vector<std::string> from;  // empty: from any state
    std::string to;
    std::string trigger;
    std::string flag;
    bool flagValue = true;
    bool onClipEnd = false;
};

struct AnimatorController {
    std::string entry;
    std::vector<AnimClip> states;
    std::vector<AnimTransition> transitions;  // first matching one wins
    const AnimClip* Find(const std::string& state) const;
};

// Plays an AnimatorController: named triggers and bool flags switch between states; the current
// state's clip drives scale, alpha and rotation. Advances in scaled time after Update.
class Animator final : public Behaviour {
public:
    std::shared_ptr<const AnimatorController> controller;

    void SetTrigger(const std::string& name) { triggers_.insert(name); }
    void ResetTrigger(const std::string& name) { triggers_.erase(name); }
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
    void SetBool(const std::string& name, bool value) { flags_[name] = value; }
    bool GetBool(const std::string& name) const;

    const std::string& currentState() const { return state_; }
    float stateTime() const { return time_; }
    void Play(const std::string& state);

    float scale() const { return scale_; }
    float alpha() const { return alpha_; }
    float rotation() const { return rotation_; }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void Enter(const std::string& state);
    void Sample();
    std::set<std::string> triggers_;
    std::map<std::string, bool> flags_;
    std::string state_;
    float time_ = 0;
    bool endFired_ = false;
    float scale_ = 1, alpha_ = 1, rotation_ = 0;
};

}  // namespace engine
