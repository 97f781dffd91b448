#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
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

namespace detail {
// The liveness table of one engine's objects. Refs share it with the engine, so a Ref that
// outlives its engine still reads as empty. Main thread only: the count of holders is plain.
struct RegistryTable {
    std::vector<uint32_t> generations{0};  // slot 0 is a sentinel
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
    uint32_t holders = 1;  // the engine's registry and every Ref into it

    bool Alive(Handle h) const {
        return h.slot != 0 && h.slot < generations.size() && generations[h.slot] == h.generation;
    }
    void Hold() { ++holders; }
    void Drop() {
        if (--holders == 0) delete this;
    }
};
}  // namespace detail

// One engine's handles: which of its objects are alive. Owned by the engine, which destroys its
// objects first, so every handle into the table reads as dead once the engine is gone.
class ObjectRegistry {
public:
    ObjectRegistry() : table_(new detail::RegistryTable) {}
    ~ObjectRegistry() { table_->Drop(); }
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    Handle Allocate();
    void Release(Handle h);
    bool Alive(Handle h) const { return table_->Alive(h); }
    size_t LiveCount() const { return table_->live; }
    detail::RegistryTable* table() const { return table_; }

private:
    detail::RegistryTable* table_;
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
// flush) or its engine has gone, never as a dangling pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: lets `ref = nullptr` read naturally
    Ref(T* p) : ptr_(p) {   // NOLINT
        const Object* o = static_cast<const Object*>(p);
        if (!o || !o->registry()) return;
        handle_ = o->handle();
        table_ = o->registry()->table();
        table_->Hold();
    }
    template <class U>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.Get())) {}  // NOLINT
    Ref(const Ref& o) : ptr_(o.ptr_), handle_(o.handle_), table_(o.table_) {
        if (table_) table_->Hold();
    }
    Ref(Ref&& o) noexcept
        : ptr_(std::exchange(o.ptr_, nullptr)),
          handle_(std::exchange(o.handle_, {})),
          table_(std::exchange(o.table_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(ptr_, o.ptr_);
        std::swap(handle_, o.handle_);
        std::swap(table_, o.table_);
        return *this;
    }
    ~Ref() {
        if (table_) table_->Drop();
    }

    T* Get() const { return table_ && table_->Alive(handle_) ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "Ref used after its object was destroyed; check it first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = Ref(); }
    // Identity, whether alive or not.
    bool Is(const T* p) const { return p && ptr_ == p && Get() == p; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* ptr_ = nullptr;
    Handle handle_;
    detail::RegistryTable* table_ = nullptr;
};

}  // namespace engine
