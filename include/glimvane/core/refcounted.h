#pragma once
// Intrusive reference count of shared SDK objects and the smart pointer that holds it.
#include "glimvane/util/export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace tessarine {

class GLIM_EXPORT RefCounted {
public:
    RefCounted() = default;
    // A copy is a new object: it starts unreferenced.
    RefCounted(const RefCounted&) {}
    RefCounted& operator=(const RefCounted&) { return *this; }
    virtual ~RefCounted() = default;

    // Called once, by whoever drops the count from 1 to 0. Destroys the object unless a
    // subclass recycles it.
    virtual void release() { delete this; }

    void incRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
    void decRef() const {
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            const_cast<RefCounted*>(this)->release();
    }
    int32_t refCount() const { return count_.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<int32_t> count_{0};
};

// Holds one reference to a RefCounted object (or nothing).
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : object_(object) { take(); }
    Ref(const Ref& other) : object_(other.object_) { take(); }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : object_(other.get()) {
        take();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& other) noexcept : object_(other.detach()) {}
    ~Ref() { drop(); }

    Ref& operator=(T* object) {
        if (object != object_) {
            // New reference first: the old object may own the new one.
            T* old = object_;
            object_ = object;
            take();
            if (old)
                old->decRef();
        }
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.object_; }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            T* old = std::exchange(object_, std::exchange(other.object_, nullptr));
            if (old)
                old->decRef();
        }
        return *this;
    }

    void reset() { drop(); }

    // Gives up the held reference without dropping it; the caller owns it.
    T* detach() { return std::exchange(object_, nullptr); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return object_ == other.get();
    }
    bool operator==(const T* other) const { return object_ == other; }
    bool operator==(std::nullptr_t) const { return object_ == nullptr; }

private:
    void take() {
        if (object_)
            object_->incRef();
    }
    void drop() {
        if (T* old = std::exchange(object_, nullptr))
            old->decRef();
    }

    T* object_ = nullptr;
};

} // namespace tessarine
