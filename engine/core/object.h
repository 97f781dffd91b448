#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class GameObject;

// Slot + generation: a handle stays valid until its object is destroyed, after which the slot's
// generation moves on and every handle to it reads as dead. Slot 0 is never used.
struct Handle {
    uint32_t slot = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
};

// One engine's handles: which of its objects are alive. Owned by the engine, so a Ref must not be
// read after the engine of its object is gone.
class ObjectRegistry {
public:
    Handle Allocate();
    void Release(Handle h);
    bool Alive(Handle h) const {
        return h.slot != 0 && h.slot < generations_.size() && generations_[h.slot] == h.generation;
    }
    size_t LiveCount() const { return live_; }

private:
    std::vector<uint32_t> generations_{0};  // slot 0 is a sentinel
    std::vector<uint32_t> freeSlots_;
    size_t live_ = 0;
};

// Base of everything that lives in a scene (game objects and their components). An object gets
// its handle when it joins its engine (a game object when made, a component when added).
class Object {
public:
    Object() = default;
    virtual ~Object() {
        if (registry_) registry_->Release(handle_);
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    const ObjectRegistry* registry() const { return registry_; }

private:
    friend class GameObject;  // registers itself and the components added to it
    void Register(ObjectRegistry& registry) {
        assert(!registry_ && "an object joins one engine, once");
        registry_ = &registry;
        handle_ = registry.Allocate();
    }

    ObjectRegistry* registry_ = nullptr;
    Handle handle_;
};

// A weak reference: reads as empty once its object has been destroyed (at the end-of-frame
// flush), never as a dangling pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: lets `ref = nullptr` read naturally
    Ref(T* p)               // NOLINT
        : ptr_(p),
          registry_(p ? static_cast<const Object*>(p)->registry() : nullptr),
          handle_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}  // NOLINT

    T* Get() const { return registry_ && registry_->Alive(handle_) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "Ref used after its object was destroyed; check it first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        ptr_ = nullptr;
        registry_ = nullptr;
        handle_ = {};
    }
    // Identity, whether alive or not.
    bool Is(const T* p) const { return p && ptr_ == p && Get() == p; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* ptr_ = nullptr;
    const ObjectRegistry* registry_ = nullptr;
    Handle handle_;
};

}  // namespace engine
