/*
 * Runs the frame's work over lists of Controls and builds new Controls from registered class
 * descriptors. A class key is the descriptor's position in the registry, so registration order
 * decides what later lookups and creation find. Lists are walked by index and entries leave by
 * being nulled, which lets a handler change a list during a walk; Compact closes the gaps
 * afterwards. Listeners are held as handles and resolved just before each call.
 */
#include "app/Control.h"

#include <strings.h>

#include <algorithm>

#include "app/App.h"

ControlRegistry gControlRegistry;

void ObjectHandle::Set(const Control* control) {
    if (control) {
        index = control->Index();
        magic = control->Magic();
    } else {
        Clear();
    }
}

Control* ObjectHandle::Resolve() const { return gApp ? gApp->ResolveHandle(*this) : nullptr; }

void Control::NotifyListeners(int code, Object* subject, int arg) {
    // A listener's Notify may delete listeners; positions are re-read every round.
    size_t i = 0;
    // The size is read afresh, so a listener added during Notify is reached in the same call.
    // After an erase i stays put: with a dead handle at 0 and a live one at 1, the live one moves
    // to 0 and is notified next.
    while (i < mListeners.size()) {
        Control* listener = mListeners[i].Resolve();
        if (!listener) {
            mListeners.erase(mListeners.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        listener->Notify(this, code, subject, arg);
        ++i;
    }
}

// ---------------------------------------------------------------------------------------------

ControlRegistry::ControlRegistry() { mEntries.push_back(nullptr); }

int ControlRegistry::Register(const ControlClass* descriptor) {
    // With only the reserved entry present, the first call makes the size 2 and returns key 1. The
    // pointer is stored without ownership, so the descriptor must outlive its use here.
    mEntries.push_back(descriptor);
    return static_cast<int>(mEntries.size()) - 1;
}

const ControlClass* ControlRegistry::FindByKey(int classKey) const {
    if (classKey <= 0 || classKey >= Count()) return nullptr;
    const ControlClass* d = mEntries[static_cast<size_t>(classKey)];
    // A descriptor registered out of order reports a key other than its position and counts as not
    // found.
    return (d && d->GetClassKey() == classKey) ? d : nullptr;
}

const ControlClass* ControlRegistry::FindByName(const char* name) const {
    if (!name) return nullptr;
    for (size_t i = 1; i < mEntries.size(); ++i) {
        const ControlClass* d = mEntries[i];
        if (d && strcasecmp(d->GetClassName(), name) == 0) return d;
    }
    return nullptr;
}

Control* ControlRegistry::CreateByName(const char* name, int index, std::uint32_t magic) const {
    const ControlClass* d = FindByName(name);
    if (!d) {
        App::Fatal("Control class %s not found", name ? name : "");
        return nullptr;
    }
    return d->Create(index, magic);
}

Control* ControlRegistry::CreateByKey(int classKey, int index, std::uint32_t magic) const {
    const ControlClass* d = FindByKey(classKey);
    if (!d) {
        App::Fatal("Control class %d not found", classKey);
        return nullptr;
    }
    return d->Create(index, magic);
}

void ControlRegistry::InitAll() const {
    for (size_t i = 1; i < mEntries.size(); ++i) {
        if (mEntries[i]) mEntries[i]->InitClass();
    }
}

void ControlRegistry::Clear() {
    mEntries.clear();
    // The reserved entry must come back, or the next Register would return 0.
    mEntries.push_back(nullptr);
}

// ---------------------------------------------------------------------------------------------

void ControlList::Remove(Control* c) {
    // Entries are nulled, not erased, so that a walk in progress keeps its positions.
    for (Control*& item : mItems) {
        if (item == c) item = nullptr;
    }
}

bool ControlList::Contains(const Control* c) const {
    return std::find(mItems.begin(), mItems.end(), c) != mItems.end();
}

void ControlList::Compact() {
    mItems.erase(std::remove(mItems.begin(), mItems.end(), nullptr), mItems.end());
}

void ControlList::UpdateAll() {
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (Control* c = mItems[i]) {
            App::HandlerScope scope(c);
            c->Update();
        }
    }
}

void ControlList::RenderReverse(RenderContext& rc) {
    // Entry 0 renders last and is the first to be offered input. Three entries are visited as 2,
    // 1, 0, and an empty list runs no round.
    for (size_t i = mItems.size(); i-- > 0;) {
        if (Control* c = mItems[i]) {
            App::HandlerScope scope(c);
            c->Render(rc);
        }
    }
}

void ControlList::OnLostDevice() {
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (Control* c = mItems[i]) c->OnLostDevice();
    }
}

void ControlList::OnResetDevice() {
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (Control* c = mItems[i]) c->OnResetDevice();
    }
}
