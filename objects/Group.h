#pragma once

// Scene objects bound together so that they are selected, framed and moved as one. A group
// holds no geometry: only weak handles to its members (a member deleted elsewhere stops
// resolving and is dropped at the next frame outside the walkthrough), a cached bounding box
// and the selection frame drawn round them all. Members point back at their group through
// their group handle; selecting one member selects the group, which selects every member.

#include <cstdint>
#include <vector>

#include "app/GroupBase.h"

class Group : public GroupBase {
public:
    static constexpr int sClassKey = kClassGroup;

    // No lightmap pass.
    Group(int index, std::uint32_t magic);
    ~Group() override = default;

    TW_OBJECT_CLASS(Object, "Group")

    // The selection frame, while selected, outside realtime and in no group itself.
    void Render(RenderContext& rc) override;
    // Drops members that no longer resolve; a group left with none deletes itself.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // The members' handles are those of the objects this read created (empty for none).
    void PostLoad(Persist& persist) override;
    // The union of the members' rectangles; fails unless a member of a shown class has one.
    bool GetScreenRect(wnd::RECT* out) override;
    // The cached union of the members' boxes; all zeros without members.
    const BoundingBox& GetBounds() override;
    void SetGroup(Object* group) override;
    void SetSelected(bool on) override;
    const Matrix* GetMatrix() override { return &mIdentity; }
    void SetMatrix(const Matrix& m) override { mBoundsStale = true; }
    void GetProps(PropList& list) override;

    void SetMembers(const std::vector<Object*>& members) override;
    void LinkMembers() override;
    void UnlinkMembers() override;

    // Members that resolve to an Object, in order.
    std::vector<Object*> CountingMembers() const;
    const std::vector<ObjectHandle>& MemberHandles() const { return mMembers; }

    static PropList& PropertyTable();
    static void InitClass();

private:
    std::vector<ObjectHandle> mMembers;
    BoundingBox mBounds;
    bool mBoundsStale = true;
    // The log line and the deletion happen once, whatever frames run before the deletion.
    bool mDeleting = false;
    Matrix mIdentity;
};
