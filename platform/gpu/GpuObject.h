#pragma once

// Reference counting of the device layer's objects. Devices, resources, effects and state
// managers are shared between their creator and whoever binds them (a texture set on a device
// stage, a surface of a texture level), so they are counted; the count is atomic because an
// effect's state manager is held across its owner's lifetime, as the program's design has it.

#include <atomic>
#include <cstdint>
#include <utility>

namespace gpu {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::uint32_t AddRef() { return ++mRefs; }
    // Deletes the object when the last reference goes; answers the references left.
    std::uint32_t Release() {
        const std::uint32_t left = --mRefs;
        if (left == 0) delete this;
        return left;
    }
    std::uint32_t RefCount() const { return mRefs; }

protected:
    virtual ~Object() = default;

private:
    std::atomic<std::uint32_t> mRefs{1};
};

// A counted pointer. Constructing from a raw pointer adds a reference; Adopt takes over the
// reference a creation function made.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : mPtr(p) {  // NOLINT: implicit from raw pointers, like the counted handles it replaces
        if (mPtr) mPtr->AddRef();
    }
    Ref(const Ref& o) : Ref(o.mPtr) {}
    Ref(Ref&& o) noexcept : mPtr(std::exchange(o.mPtr, nullptr)) {}
    template <typename U>
    Ref(const Ref<U>& o) : Ref(o.Get()) {}
    ~Ref() { Reset(); }
    Ref& operator=(const Ref& o) {
        Ref(o).Swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        Ref(std::move(o)).Swap(*this);
        return *this;
    }

    static Ref Adopt(T* p) {
        Ref r;
        r.mPtr = p;
        return r;
    }
    void Reset() {
        if (T* p = std::exchange(mPtr, nullptr)) p->Release();
    }
    void Swap(Ref& o) noexcept { std::swap(mPtr, o.mPtr); }

    T* Get() const { return mPtr; }
    T* operator->() const { return mPtr; }
    T& operator*() const { return *mPtr; }
    explicit operator bool() const { return mPtr != nullptr; }
    bool operator==(const Ref& o) const { return mPtr == o.mPtr; }

private:
    T* mPtr = nullptr;
};

}  // namespace gpu
