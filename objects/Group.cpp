// The group of scene objects. Sections: members; bounds and screen rectangle; selection and
// drawing; persistence; properties.

#include "objects/Group.h"

#include <climits>

#include "app/App.h"
#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "platform/res/Resources.h"
#include "render/RenderContext.h"

namespace {

constexpr std::uint32_t kFrameColour = 0xFFFFFFFFu;

enum : int {
    kPropIdTitle = 2,
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrGroup = 1642,
};

Object* AsObject(Control* control) { return control && control->IsObject() ? static_cast<Object*>(control) : nullptr; }

bool IsShown(Object* object) { return !gScene || gScene->GetObjectList().FilterVisible(object) != nullptr; }

// The frame round the whole group, drawn over the transparent pass.
class FrameItem : public RenderItem {
public:
    explicit FrameItem(const wnd::RECT& rect) : mRect(rect) {}
    void Render(RenderContext& rc) override { rc.DrawRect2D(mRect, kFrameColour); }

private:
    wnd::RECT mRect;
};

}  // namespace

Group::Group(int index, std::uint32_t magic) : GroupBase(index, magic) {
    RemoveFlags(kFlagLightmapOdd | kFlagLightmapEven);
}

// ---------------------------------------------------------------------------------------------
// Members

std::vector<Object*> Group::CountingMembers() const {
    std::vector<Object*> out;
    for (const ObjectHandle& h : mMembers) {
        if (Object* o = AsObject(h.Resolve()); o && o != this) out.push_back(o);
    }
    return out;
}

void Group::SetMembers(const std::vector<Object*>& members) {
    mMembers.clear();
    for (Object* o : members) mMembers.emplace_back(o);
    LinkMembers();
}

void Group::LinkMembers() {
    for (Object* o : CountingMembers()) o->SetGroup(this);
    mBoundsStale = true;
}

void Group::UnlinkMembers() {
    for (Object* o : CountingMembers()) o->SetGroup(nullptr);
    mBoundsStale = true;
}

void Group::SetGroup(Object* group) {
    Object::SetGroup(group);
    mBoundsStale = true;
}

void Group::Update() {
    if (gScene && gScene->IsRealtime()) return;
    const std::size_t before = mMembers.size();
    std::erase_if(mMembers, [this](const ObjectHandle& h) {
        Object* o = AsObject(h.Resolve());
        return !o || o == this;
    });
    if (mMembers.size() != before) mBoundsStale = true;
    // Said once: the deletion takes the group out of the frames that follow.
    if (mMembers.empty() && !mDeleting) {
        mDeleting = true;
        App::Log("Deleting empty group");
        if (gScene) gScene->DeleteObject(this, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Bounds and screen rectangle

const BoundingBox& Group::GetBounds() {
    if (!mBoundsStale) return mBounds;
    mBounds.SetEmpty();
    bool any = false;
    for (Object* o : CountingMembers()) {
        const BoundingBox b = o->GetBounds();
        mBounds.Extend(b.min);
        mBounds.Extend(b.max);
        any = true;
    }
    if (!any) {
        mBounds.min = Vec3();
        mBounds.max = Vec3();
    }
    mBoundsStale = false;
    return mBounds;
}

bool Group::GetScreenRect(wnd::RECT* out) {
    wnd::RECT all{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    bool shown = false;
    for (Object* o : CountingMembers()) {
        wnd::RECT r{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
        if (!o->GetScreenRect(&r)) continue;
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
        // Hidden members widen the frame but cannot make a group visible on their own.
        if (IsShown(o)) shown = true;
    }
    if (!shown) return false;
    if (out) *out = all;
    return all.left < all.right && all.top < all.bottom;
}

// ---------------------------------------------------------------------------------------------
// Selection and drawing

void Group::SetSelected(bool on) {
    if (IsSelected() == on) return;
    // Each member calls back into this group while its state is still the old one; the nested
    // call finds the members switched so far and ends once every member is in the new state.
    int shown = 0;
    for (Object* o : CountingMembers()) {
        o->SetSelected(on);
        if (IsShown(o)) ++shown;
    }
    Object::SetSelected(on && shown > 0);
}

void Group::Render(RenderContext& rc) {
    if (!IsSelected() || !GroupHandle().IsEmpty() || (gScene && gScene->IsRealtime())) return;
    wnd::RECT rect{};
    if (GetScreenRect(&rect)) rc.AddDeferred(new FrameItem(rect));
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Group::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteInt("Count", static_cast<int>(mMembers.size()));
    for (const ObjectHandle& h : mMembers) h.Write(persist);
}

void Group::Load(Persist& persist) {
    Object::Load(persist);
    int count = 0;
    persist.ReadInt("Count", count, 0);
    mMembers.clear();
    // The list holds the handles the file really has: a damaged "Count" must not size it.
    for (int i = 0; i < count; ++i) {
        ObjectHandle h;
        if (!persist.ReadInt("Index", h.index, 0)) break;
        persist.ReadUInt("Magic", h.magic, 0);
        mMembers.push_back(h);
    }
    mBoundsStale = true;
}

void Group::PostLoad(Persist& persist) {
    Object::PostLoad(persist);
    for (ObjectHandle& h : mMembers) {
        // Magic 0 names nothing: another entry with missing fields must not match it.
        Control* created = h.magic != 0 ? persist.MapHandle(h) : nullptr;
        if (created && created != this)
            h.Set(created);
        else
            h.Clear();
    }
    mBoundsStale = true;
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Group::PropertyTable() {
    static PropList table;
    return table;
}

void Group::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, res::FormatResString(kStrAdd, res::ResString(kStrGroup)), kPropTitle));
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
    }
    ClassDefaults::Register(sClassKey, t);
}

void Group::GetProps(PropList& list) {
    if (list.Empty()) {
        list.PushBack(PropEntry(kPropIdTitle, res::FormatResString(kStrEdit, res::ResString(kStrGroup)), kPropTitle));
    }
}
