#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Component;
class GameObject;
class Engine;

// Position, scale and rotation of a game object relative to its parent, and the ordered list of
// its children. Positions are world units; a UI element's rect `size` is in its own local units
// (under a canvas scaled to world units). Rotation is degrees about the depth axis.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    void Rotate(float degrees) { SetLocalRotation(localRotation_ + degrees); }

    Vec3 position() const;  // world
    void SetPosition(Vec3 world);
    float rotation() const;   // world, degrees
    Vec3 lossyScale() const;  // world scale, ignoring skew

    Vec3 TransformPoint(Vec3 local) const;

    // World position, scale and rotation in one go. Given the parent's pose, it costs one step
    // instead of a walk to the root per value, with the same results.
    struct Pose {
        Vec3 position;
        Vec3 scale;
        float rotation;
    };
    Pose PoseFrom(const Pose& parentPose) const;
    Pose pose() const { return {position(), lossyScale(), rotation()}; }
    Vec3 InverseTransformPoint(Vec3 world) const;

    // UI rect: width and height in local units, centred on the position. Objects made as UI
    // elements (isRect) take part in layout groups; plain objects do not.
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s);
    bool isRect() const { return isRect_; }
    void SetIsRect(bool r) { isRect_ = r; }

    Transform* parent() const { return parent_; }
    // worldPositionStays: keep the world position (detaching, re-parenting effects); false keeps
    // the local values (instantiating under a parent).
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int i) const;
    int GetSiblingIndex() const;
    void SetAsLastSibling();
    Transform* Find(const std::string& childName) const;  // direct children only

private:
    friend class GameObject;
    friend class Engine;
    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<GameObject*> children_;  // owned by the engine's object store
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
    Vec2 size_{};
    bool isRect_ = false;
};

// A named node of the scene graph that carries components. Made through Engine::CreateObject or
// Instantiate; owned by the engine; destroyed through Destroy (end of frame).
class GameObject : public Object {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    std::string name;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Engine& engine() const { return engine_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // This object and its descendants, in hierarchy (pre-)order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        auto all = GetComponentsInChildren<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectComponents<T>(*this, includeInactive, out);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls `method` on every component of this object that declares it; true when one did.
    bool SendMessage(const std::string& method, const std::string& arg = {});

    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
    bool destroyQueued() const { return destroyQueued_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    void AttachComponent(std::unique_ptr<Component> c);
    template <class T>
    static void CollectComponents(const GameObject& go, bool includeInactive,
                                  std::vector<T*>& out) {
        if (!includeInactive && !go.activeInHierarchy()) return;
        for (auto& c : go.components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (GameObject* child : go.transform_.children_)
            CollectComponents<T>(*child, includeInactive, out);
    }

    Engine& engine_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool dontDestroyOnLoad_ = false;
    bool destroyQueued_ = false;
    bool building_ = false;  // inside a scene or template build: lifecycle calls wait
};

}  // namespace engine
