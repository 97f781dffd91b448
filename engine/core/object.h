#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Slot + generation: a handle stays valid until its object is destroyed, after which the slot's
// generation moves on and every handle to it reads as dead. Slot 0 is never used.
struct Handle {
    uint32_t slot = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
};

class ObjectRegistry {
public:
    static Handle Allocate();
    static void Release(Handle h);
    static bool Alive(Handle h);
    static size_t LiveCount();
};

// Base of everything that lives in a scene (game objects and their components).
class Object {
public:
    Object() : handle_(ObjectRegistry::Allocate()) {}
    virtual ~Object() { ObjectRegistry::Release(handle_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

// A weak reference: reads as empty once its object has been destroyed (at the end-of-frame
// flush), never as a dangling pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: lets `ref = nullptr` read naturally
    Ref(T* p)
        : ptr_(p), handle_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}  // NOLINT
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}  // NOLINT

    T* Get() const { return ptr_ && ObjectRegistry::Alive(handle_) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "Ref used after its object was destroyed; check it first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        ptr_ = nullptr;
        handle_ = {};
    }
    // Identity, whether alive or not.
    bool Is(const T* p) const { return p && ptr_ == p && Get() == p; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* ptr_ = nullptr;
    Handle handle_;
};

}  // namespace engine
