#pragma once

// What the Group and Ungroup commands ask of a Group. The Group class derives from it; the
// base adds no class key of its own (abstract bases have key 0), so is-kind-of tests still
// see Group, Object, Control.

#include <vector>

#include "app/Object.h"

class GroupBase : public Object {
public:
    using Object::Object;

    // Members := one handle per object in order, then LinkMembers.
    virtual void SetMembers(const std::vector<Object*>& members) = 0;
    // Every member that still resolves gets this group (Object::SetGroup).
    virtual void LinkMembers() = 0;
    // Every member that still resolves leaves the group (Object::SetGroup(null)).
    virtual void UnlinkMembers() = 0;
};

// The control as a Group when it is one (its class key is kind of Group), else null.
inline GroupBase* AsGroup(Control* control) {
    return control && control->IsObject() && control->IsKindOf(kClassGroup) ? static_cast<GroupBase*>(control)
                                                                           : nullptr;
}
