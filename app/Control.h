#pragma once

// The root of every class that takes part in the frame, its class descriptors and the class
// registry. The program's own classes carry no run-time type information: type tests go
// through the class keys, which are a file format (scene files store them) and are fixed in
// app/ClassKeys.h.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "app/ObjectHandle.h"

class RenderContext;
class Material;
class Persist;
class Object;

// A point in client coordinates of the window that received the message.
struct CPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class Control {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered

    Control(int index, std::uint32_t magic) : mIndex(index), mMagic(magic) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    virtual void Render(RenderContext& rc) {}
    virtual void Update() {}
    virtual void OnDrawMaterial(RenderContext& rc, Material& material) {}
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    virtual bool OnLButtonDown(const CPoint& p) { return false; }
    virtual bool OnLButtonUp(const CPoint& p) { return false; }
    virtual bool OnMButtonDown(const CPoint& p) { return false; }
    virtual bool OnMButtonUp(const CPoint& p) { return false; }
    virtual bool OnRButtonDown(const CPoint& p) { return false; }
    virtual bool OnRButtonUp(const CPoint& p) { return false; }
    virtual bool OnMouseWheel(int lines) { return false; }
    virtual bool OnMouseMove(const CPoint& p) { return false; }
    virtual bool OnKeyDown(int virtualKey) { return false; }
    virtual bool OnKeyUp(int virtualKey) { return false; }
    virtual void OnEvent(const DeferredEvent& event) {}
    virtual void Notify(Control* sender, int code, Object* subject, int arg) {}
    // True when `classKey` is this class's key or a base class's; abstract bases have key 0,
    // so a test against 0 is true for every Control.
    virtual bool IsKindOf(int classKey) const { return classKey == Control::sClassKey; }
    virtual bool IsObject() const { return false; }
    virtual bool IsTerrain() const { return false; }
    virtual void Load(Persist& persist) {}
    virtual void Save(Persist& persist) {}

    // Calls Notify on every listener that still resolves, front to back, and drops the
    // handles that no longer resolve.
    void NotifyListeners(int code, Object* subject, int arg);
    // Appends a listener (no duplicate check).
    void AddListener(const ObjectHandle& listener) { mListeners.push_back(listener); }
    const std::vector<ObjectHandle>& Listeners() const { return mListeners; }

    int Index() const { return mIndex; }
    std::uint32_t Magic() const { return mMagic; }
    ObjectHandle Handle() const { return ObjectHandle(mIndex, mMagic); }

private:
    friend class App;
    int mIndex;
    std::uint32_t mMagic;
    std::vector<ObjectHandle> mListeners;
};

// Is-kind-of for a derived class: its own key, else its base's answer.
#define TW_CONTROL_KIND(Base)                                                           \
    bool IsKindOf(int classKey) const override {                                        \
        return classKey == sClassKey || Base::IsKindOf(classKey);                       \
    }

// One descriptor per class: creation, key, persisted name and the one-time class set-up.
class ControlClass {
public:
    virtual ~ControlClass() = default;
    // A new instance with that slot and generation; null for an abstract class.
    virtual Control* Create(int index, std::uint32_t magic) const = 0;
    virtual int GetClassKey() const = 0;
    virtual const char* GetClassName() const = 0;
    virtual void InitClass() const {}
};

// The usual descriptor: T(index, magic) constructs the class; T::InitClass, when present,
// is the class initialisation (property tables and class defaults).
template <typename T>
class ControlClassOf final : public ControlClass {
public:
    explicit ControlClassOf(const char* name) : mName(name) {}
    Control* Create(int index, std::uint32_t magic) const override { return new T(index, magic); }
    int GetClassKey() const override { return T::sClassKey; }
    const char* GetClassName() const override { return mName; }
    void InitClass() const override {
        if constexpr (requires { T::InitClass(); }) T::InitClass();
    }

private:
    const char* mName;
};

// Creates Controls by class key or by class name (scene files store names). Entry 0 is
// reserved, so the first class has key 1 and key 0 never names a class. A key whose class is
// not part of this build holds no descriptor: creating it fails like an unknown class.
class ControlRegistry {
public:
    ControlRegistry();
    ~ControlRegistry() = default;

    // Appends a descriptor (null for a reserved key) and returns its key.
    int Register(const ControlClass* descriptor);
    int Count() const { return static_cast<int>(mEntries.size()); }

    // The descriptor for a key or a case-insensitive name; null when none is registered.
    const ControlClass* FindByKey(int classKey) const;
    const ControlClass* FindByName(const char* name) const;

    // Create by key or name; an unknown class ends the program ("Control class %s not found").
    Control* CreateByName(const char* name, int index, std::uint32_t magic) const;
    Control* CreateByKey(int classKey, int index, std::uint32_t magic) const;

    // Runs every registered class's initialisation once, in key order.
    void InitAll() const;

    void Clear();

private:
    std::vector<const ControlClass*> mEntries;
};

extern ControlRegistry gControlRegistry;

// Fills gControlRegistry with every class of the program in key order, and gClassPanels
// (app/ClassPanels.h) with their panels (idempotent).
void RegisterControlClasses();

// The active list and the object table are both lists of Controls; null entries are skipped.
class ControlList {
public:
    std::vector<Control*>& Items() { return mItems; }
    const std::vector<Control*>& Items() const { return mItems; }
    void Append(Control* c) { mItems.push_back(c); }
    // Nulls every entry of `c`; Compact drops the nulls once no walk is in progress.
    void Remove(Control* c);
    void Compact();
    bool Contains(const Control* c) const;

    void UpdateAll();
    void RenderReverse(RenderContext& rc);
    void OnLostDevice();
    void OnResetDevice();

    // Offers an input event to the entries first to last; true at the first taker.
    // A Control deleted by its own handler is kept alive until the handler has returned.
    template <typename F>
    bool DispatchInput(F&& handler);

private:
    std::vector<Control*> mItems;
};

// DispatchInput's body is in app/App.h, after App::HandlerScope.
