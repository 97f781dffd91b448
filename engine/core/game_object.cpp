/*
 * Keeps the scene tree consistent. Transforms store only local values and derive world ones by
 * walking up their parents, while game objects hold components and an active flag that counts only
 * if the ancestors' flags are set too. Changes that affect the world bump the engine's world
 * stamp. Reparenting, activation and attaching components also trigger lifecycle calls, which are
 * held back while the object is being built.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <numbers>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// Counter-clockwise for positive degrees, with z untouched: 90 degrees takes (1, 0) to (0, 1).
Vec3 RotateZ(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    double r = degrees * std::numbers::pi / 180.0;
    double c = std::cos(r), s = std::sin(r);
    return {static_cast<float>(c * v.x - s * v.y), static_cast<float>(s * v.x + c * v.y), v.z};
}

// A zero scale has no inverse, so the result collapses to 0 rather than spreading infinity or NaN
// through the transforms.
float SafeDiv(float a, float b) {
    return b == 0 ? 0 : a / b;
}

}  // namespace

// ---- Transform --------------------------------------------------------------------------

void Transform::SetLocalPosition(Vec3 p) {
    // Writing an unchanged value must not move the world stamp, or work keyed to the stamp would
    // look stale.
    if (p == localPosition_) return;
    localPosition_ = p;
    owner_.engine().TouchWorld();
}

void Transform::SetLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    owner_.engine().TouchWorld();
}

void Transform::SetLocalRotation(float degrees) {
    if (degrees == localRotation_) return;
    localRotation_ = degrees;
    owner_.engine().TouchWorld();
}

void Transform::SetSize(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    owner_.engine().TouchWorld();
}

// Recurses with TransformPoint up to the root. Each level also walks up again for scale and
// rotation, so the cost grows with the square of the depth; PoseFrom avoids that.
Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

float Transform::rotation() const {
    return parent_ ? parent_->rotation() + localRotation_ : localRotation_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    Vec3 p = parent_->lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

// Scales, then rotates, then translates. With position (10, 0), scale 2 and rotation 90, local (3,
// 0) becomes (6, 0), then (0, 6), then (10, 6).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 s = lossyScale();
    Vec3 scaled{local.x * s.x, local.y * s.y, local.z * s.z};
    return position() + RotateZ(scaled, rotation());
}

// The same operations, in the same order, as position(), lossyScale() and rotation().
Transform::Pose Transform::PoseFrom(const Pose& parentPose) const {
    const Vec3& s = parentPose.scale;
    Vec3 scaled{localPosition_.x * s.x, localPosition_.y * s.y, localPosition_.z * s.z};
    return {parentPose.position + RotateZ(scaled, parentPose.rotation),
            {s.x * localScale_.x, s.y * localScale_.y, s.z * localScale_.z},
            parentPose.rotation + localRotation_};
}

// Undoes TransformPoint in reverse order: translation, rotation, then scale. An axis with zero
// world scale comes back as 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 d = RotateZ(world - position(), -rotation());
    Vec3 s = lossyScale();
    return {SafeDiv(d.x, s.x), SafeDiv(d.y, s.y), SafeDiv(d.z, s.z)};
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Transform& Transform::GetChild(int i) const {
    assert(i >= 0 && i < ChildCount());
    return children_[static_cast<size_t>(i)]->transform();
}

// Roots have no sibling list here and report 0.
int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), &owner_) - sib.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    std::erase(sib, &owner_);
    sib.push_back(&owner_);
    owner_.engine().TouchWorld();
}

Transform* Transform::Find(const std::string& childName) const {
    for (GameObject* c : children_)
        if (c->name == childName) return &c->transform();
    return nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // A cycle would leave the walks up parent_ without an end.
    for (Transform* t = newParent; t; t = t->parent_)
        assert(t != this && "cannot parent an object under its own descendant");
    Engine& eng = owner_.engine();
    // Taken before relinking, because all four values are derived through the old parent_.
    bool wasActive = owner_.activeInHierarchy();
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();

    eng.RemoveFromParentOrRoots(owner_);
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(&owner_);
    } else {
        eng.roots_.push_back(&owner_);
    }
    // Any actual change of parent drops the survive-load mark, including a move to the roots.
    owner_.dontDestroyOnLoad_ = false;
    if (worldPositionStays) {
        localPosition_ = newParent ? newParent->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ = newParent ? worldRot - newParent->rotation() : worldRot;
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3::One();
        // Divides out the new parent's scale: world scale 2 under a parent of scale 4 gives local
        // 0.5.
        localScale_ = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y),
                       SafeDiv(worldScale.z, ps.z)};
    }
    eng.TouchWorld();
    if (owner_.building_) return;
    // Only a change in effective state runs lifecycle calls; moving between two active parents
    // runs none.
    bool nowActive = owner_.activeInHierarchy();
    if (!wasActive && nowActive) eng.Activate(owner_);
    if (wasActive && !nowActive) eng.Deactivate(owner_);
}

// ---- GameObject -------------------------------------------------------------------------

GameObject::GameObject(Engine& engine, std::string n)
    : name(std::move(n)), engine_(engine), transform_(*this) {
    Register(engine.registry());
}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent_)
        if (!t->owner_.activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    engine_.TouchWorld();
    if (building_) return;
    // Under an inactive ancestor the flag changes but both states are false, so no lifecycle call
    // runs.
    bool nowActive = activeInHierarchy();
    if (!wasActive && nowActive) engine_.Activate(*this);
    if (wasActive && !nowActive) engine_.Deactivate(*this);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component& comp = *c;
    comp.gameObject_ = this;
    comp.Register(engine_.registry());
    comp.Attached();
    components_.push_back(std::move(c));
    engine_.TouchWorld();
    if (building_ || !activeInHierarchy()) return;
    comp.awoken_ = true;
    ++engine_.awaitingStart_;
    comp.Awake();
    // Awake can run arbitrary code, so the state is read again: it may have disabled the
    // component, already enabled it, or deactivated the object.
    if (comp.enabled_ && !comp.onEnableCalled_ && activeInHierarchy()) {
        comp.onEnableCalled_ = true;
        comp.OnEnable();
    }
}

bool GameObject::SendMessage(const std::string& method, const std::string& arg) {
    bool handled = false;
    // Handlers may add or destroy components, so targets are gathered first as Refs and each is
    // looked up again just before its call.
    std::vector<Ref<Component>> targets;
    for (auto& c : components_)
        if (c->HasMessage(method)) targets.emplace_back(c.get());
    for (auto& t : targets)
        if (Component* c = t.Get()) handled = c->CallMessage(method, arg) || handled;
    return handled;
}

}  // namespace engine
