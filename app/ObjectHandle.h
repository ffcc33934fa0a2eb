#pragma once

#include <cstdint>

class Control;
class Persist;

// A Control's address that survives its deletion: the object-table slot and the generation
// number the Control received there. A deleted, queued or replaced Control stops resolving,
// so every user tests the result of Resolve. The empty handle is {-1, 0}; magic 0 never
// resolves (a handle read from a file with missing fields must not find a dying Control).
struct ObjectHandle {
    std::int32_t index = -1;
    std::uint32_t magic = 0;

    ObjectHandle() = default;
    ObjectHandle(std::int32_t i, std::uint32_t m) : index(i), magic(m) {}
    explicit ObjectHandle(const Control* control) { Set(control); }

    void Set(const Control* control);
    void Copy(const ObjectHandle& other) { *this = other; }
    void Clear() { *this = ObjectHandle(); }
    bool IsEmpty() const { return index == -1; }
    Control* Resolve() const;

    // Persisted as "Index" (%d) then "Magic" (%u); missing fields read as 0.
    void Write(Persist& persist) const;
    void Read(Persist& persist);

    bool operator==(const ObjectHandle& o) const { return index == o.index && magic == o.magic; }
    bool operator!=(const ObjectHandle& o) const { return !(*this == o); }
};

// A request that a Control handles at the start of the next frame, out of the current call
// chain (a tool asking the scene to switch tools from inside its own handler).
struct DeferredEvent {
    ObjectHandle target;
    std::int32_t param = 0;
    std::int32_t value = 0;
};
