// The object list. Sections: membership; passes; picking and selection; the scene file.

#include "app/ObjectList.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/App.h"
#include "app/ClassDefaults.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"

namespace {

// Keys compared as unsigned, so negative priorities sort after every positive one.
bool KeyBelow(int a, int b) { return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b); }

// Inserts before the first entry whose key is not below the new one, so among equal keys the
// newest comes first. Adding key 10 to 5, 10, 10, 20 puts it at index 1, ahead of both older tens.
// The list must already be sorted by the same key. ObjectList::Save relies on this newest-first
// rule for its Reload order.
template <typename KeyOf>
void InsertOrdered(std::vector<Object*>& list, Object* object, KeyOf key) {
    const int k = key(object);
    auto at = std::find_if(list.begin(), list.end(), [&](Object* o) { return !KeyBelow(key(o), k); });
    list.insert(at, object);
}

int UpdateKey(Object* o) { return o->GetUpdateOrder(); }
int RenderKey(Object* o) { return o->GetRenderPriority(); }

// Without kHitFirst a walk goes through the remaining objects, since a later one may hold a nearer
// hit.
bool IsFirstHitDone(const HitQuery& query) { return (query.flags & kHitFirst) && query.HasHit(); }

// A handle that can name an object of the file: not the empty one and not magic 0 (missing
// fields), which would make unrelated entries share a mapping.
bool IsMappable(const ObjectHandle& h) { return !h.IsEmpty() && h.magic != 0; }

// Creatable classes are registered and can be made; NotBuilt ones have a known name but no
// registration. Load skips a NotBuilt entry and goes on, while an Unknown one makes the whole read
// fail.
enum class ClassStatus { Creatable, NotBuilt, Unknown };

ClassStatus StatusOf(const std::string& name) {
    if (const ControlClass* d = gControlRegistry.FindByName(name.c_str())) {
        // A registered class that is no scene object counts as unknown. This keeps a file from
        // creating other controls, and it is what makes the cast to Object in Load valid.
        return IsSceneObjectClass(d->GetClassKey()) ? ClassStatus::Creatable : ClassStatus::Unknown;
    }
    // Starts at 1 because key 0 belongs to the abstract Object class, which no file entry can
    // create.
    for (int key = 1; key < kClassCount; ++key) {
        if (EqualsNoCase(kClassNames[key], name)) {
            return IsSceneObjectClass(key) ? ClassStatus::NotBuilt : ClassStatus::Unknown;
        }
    }
    return ClassStatus::Unknown;
}

// Whether the scene already holds an object that is kind of `classKey` (other than `self`).
bool SceneHoldsKindOf(int classKey, const Object* self) {
    // Looks through the scene's own list, which need not be the list being loaded; without a scene
    // nothing can be a duplicate.
    if (!gScene) return false;
    SceneObjectIterator it;
    while (Object* o = it.Next()) {
        if (o != self && o->IsKindOf(classKey)) return true;
    }
    return false;
}

// Includes the equals sign, so the text right after this prefix is the class name.
constexpr const char kClassLine[] = "[Class]=";

}  // namespace

// Depends on the numeric order of the class keys: a new scene class must get a key inside one of
// these ranges, or files that contain it are refused as holding an unknown class.
bool IsSceneObjectClass(int classKey) {
    return classKey == kClassSkybox || (classKey >= kClassAccessory && classKey <= kClassWindow) ||
           (classKey >= kClassBird && classKey <= kClassFishFood);
}

// ---------------------------------------------------------------------------------------------
// Membership

void ObjectList::Add(Object* object) {
    // Both lists hold the same objects, one in update order and one in drawing order, and must
    // change together. Duplicates are not looked for, so an object must be added once.
    if (!object) return;
    InsertOrdered(mObjects, object, UpdateKey);
    InsertOrdered(mRenderList, object, RenderKey);
}

// Takes the object out of both lists without deleting it. The others keep their relative order, so
// both lists stay sorted; an object that is not listed changes nothing.
void ObjectList::Remove(Object* object) {
    mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end());
    mRenderList.erase(std::remove(mRenderList.begin(), mRenderList.end(), object), mRenderList.end());
}

int ObjectList::IndexOf(const Object* object) const {
    const auto it = std::find(mObjects.begin(), mObjects.end(), object);
    return it == mObjects.end() ? -1 : static_cast<int>(it - mObjects.begin());
}

void ObjectList::DeleteAll() {
    // Deleting an object may not change this list, but take a copy to be independent of it.
    const std::vector<Object*> objects = mObjects;
    // Emptied before the first deletion, so code that reaches this list while an object is being
    // destroyed finds no pointer to a dead one.
    mObjects.clear();
    mRenderList.clear();
    for (Object* o : objects) {
        if (gApp) gApp->DeleteNow(o);
    }
}

// Needed after a listed object's priority changes, because Add looks for its place assuming a
// sorted list. The sort is not stable: objects of equal priority may change places.
void ObjectList::SortRenderList() {
    std::sort(mRenderList.begin(), mRenderList.end(),
              [](Object* a, Object* b) { return KeyBelow(a->GetRenderPriority(), b->GetRenderPriority()); });
}

bool ObjectList::IsHidden(int classKey) const {
    return std::find(mHidden.begin(), mHidden.end(), classKey) != mHidden.end();
}

// Compares the exact class key, not the kind, so hiding a class does not hide classes derived from
// it. Null gives null, which lets the walks test a single result.
Object* ObjectList::FilterVisible(Object* object) const {
    return object && !IsHidden(object->GetClassKey()) ? object : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Passes. Each walk indexes the list afresh, so an object that changes the list from inside a
// pass (through the scene's pending lists only, by design) cannot invalidate the walk.

void ObjectList::Update() {
    // Hidden objects are updated too; the filter applies to drawing, picking and realtime, not to
    // the state of the scene.
    for (size_t i = 0; i < mObjects.size(); ++i) {
        App::HandlerScope scope(mObjects[i]);
        mObjects[i]->Update();
    }
}

// A separate walk after the updates: the default EndFrame clears the changed flag, which objects
// later in the update order must still be able to poll.
void ObjectList::EndFrame() {
    for (size_t i = 0; i < mObjects.size(); ++i) mObjects[i]->EndFrame();
}

void ObjectList::Render(RenderContext& rc) {
    for (size_t i = 0; i < mRenderList.size(); ++i) {
        if (Object* o = FilterVisible(mRenderList[i])) o->Render(rc);
    }
}

void ObjectList::RenderPass(RenderContext& rc, int pass) {
    for (size_t i = 0; i < mRenderList.size(); ++i) {
        if (Object* o = FilterVisible(mRenderList[i])) o->RenderPass(rc, pass);
    }
}

void ObjectList::PrepareRealtime() {
    for (size_t i = 0; i < mObjects.size(); ++i) {
        if (Object* o = FilterVisible(mObjects[i])) o->PrepareRealtime();
    }
}

void ObjectList::StartRealtime() {
    for (size_t i = 0; i < mObjects.size(); ++i) {
        if (Object* o = FilterVisible(mObjects[i])) o->StartRealtime();
    }
}

void ObjectList::StopRealtime() {
    for (size_t i = 0; i < mObjects.size(); ++i) {
        if (Object* o = FilterVisible(mObjects[i])) o->StopRealtime();
    }
}

// Unlike AddToLightmap this includes hidden objects, so an object hidden since the last build does
// not keep its old lightmap.
void ObjectList::ClearLightmaps() {
    for (size_t i = 0; i < mRenderList.size(); ++i) mRenderList[i]->ClearLightmap();
}

void ObjectList::AddToLightmap(LightmapContext& context) {
    std::uint32_t passFlag = 0;
    if (context.pass == 0 || context.pass == 2) passFlag = Object::kFlagLightmapEven;
    if (context.pass == 1 || context.pass == 3) passFlag = Object::kFlagLightmapOdd;
    // A pass outside 0 to 3 matches neither flag and adds nothing. Pass 2, for example, selects
    // the objects with kFlagLightmapEven.
    if (!passFlag) return;
    for (size_t i = 0; i < mRenderList.size(); ++i) {
        if (context.IsCancelled()) return;
        Object* o = FilterVisible(mRenderList[i]);
        if (o && o->HasFlag(passFlag)) o->AddToLightmap(context);
    }
}

// Writes in drawing order, hidden objects included, and puts no name or count between them.
// LoadLightmaps must therefore meet the same objects in the same order.
void ObjectList::SaveLightmaps(DataStream& stream) {
    for (size_t i = 0; i < mRenderList.size(); ++i) mRenderList[i]->SaveLightmap(stream);
}

bool ObjectList::LoadLightmaps(DataStream& stream) {
    for (size_t i = 0; i < mRenderList.size(); ++i) {
        // The stored data is matched by position alone, so after one object refuses its part the
        // following ones are not tried. Objects before it keep what they loaded.
        if (!mRenderList[i]->LoadLightmap(stream)) return false;
    }
    return true;
}

void ObjectList::GetBounds(BoundingBox& out) {
    out.SetEmpty();
    for (Object* o : mRenderList) {
        const BoundingBox& b = o->GetBounds();
        // An object with nothing to show has an empty (inverted) box: its corners would
        // stretch the whole extent out to the far values.
        if (!b.IsValid()) continue;
        out.Extend(b.min);
        out.Extend(b.max);
    }
}

// ---------------------------------------------------------------------------------------------
// Picking and selection

void ObjectList::HitTest(HitQuery& query) {
    for (size_t i = 0; i < mObjects.size(); ++i) {
        Object* o = FilterVisible(mObjects[i]);
        if (!o) continue;
        o->HitTest(query);
        if (IsFirstHitDone(query)) return;
    }
}

namespace {

// The shared walk of the three point and outline picks: only visible, selected objects are
// offered, so control points of other objects cannot be hit.
template <typename Pick>
void PickSelected(const std::vector<Object*>& objects, const ObjectList& list, HitQuery& query, Pick pick) {
    for (size_t i = 0; i < objects.size(); ++i) {
        Object* o = list.FilterVisible(objects[i]);
        if (!o || !o->IsSelected()) continue;
        pick(*o, query);
        if (IsFirstHitDone(query)) return;
    }
}

}  // namespace

void ObjectList::PickPoints(HitQuery& query) {
    PickSelected(mObjects, *this, query, [](Object& o, HitQuery& q) { o.PickPoint(q); });
}

void ObjectList::PickOutlines(HitQuery& query) {
    PickSelected(mObjects, *this, query, [](Object& o, HitQuery& q) { o.PickOutline(q); });
}

void ObjectList::PickSegments(HitQuery& query) {
    PickSelected(mObjects, *this, query, [](Object& o, HitQuery& q) { o.PickSegment(q); });
}

void ObjectList::GetSelection(std::vector<Object*>& out, bool includeInternal) const {
    out.clear();
    for (Object* o : mObjects) {
        // No visibility filter here: an object that was hidden while selected still belongs to the
        // selection. CountSelected uses the same condition, so its count equals the size of this
        // list; change both together.
        if (o->IsSelected() && (includeInternal || !o->HasFlag(Object::kFlagInternal))) out.push_back(o);
    }
}

int ObjectList::CountSelected(bool includeInternal) const {
    int n = 0;
    for (Object* o : mObjects) {
        if (o->IsSelected() && (includeInternal || !o->HasFlag(Object::kFlagInternal))) ++n;
    }
    return n;
}

void ObjectList::DeselectAll() {
    for (size_t i = 0; i < mObjects.size(); ++i) mObjects[i]->SetSelected(false);
}

void ObjectList::GetSelectedPoints(std::vector<PointRef>& out) const {
    out.clear();
    for (Object* o : mObjects) {
        // Stricter than GetSelection: points of a hidden object are left out. The result runs by
        // object in update order, then by point index.
        if (!FilterVisible(o) || !o->IsSelected()) continue;
        const int n = o->GetPointCount();
        for (int i = 0; i < n; ++i) {
            if (o->IsPointSelected(i)) out.emplace_back(o, i);
        }
    }
}

void ObjectList::DeselectAllPoints() {
    for (Object* o : mObjects) {
        if (!FilterVisible(o) || !o->IsSelected()) continue;
        const int n = o->GetPointCount();
        for (int i = 0; i < n; ++i) o->SetPointSelected(i, false);
    }
}

namespace {

// An inverted rectangle, with left and top above right and bottom, so the first point merged in by
// minimum and maximum replaces all four sides.
wnd::RECT EmptyPickRect() { return wnd::RECT{INT_MAX, INT_MAX, -2147483647, -2147483647}; }

// Two opposite corners suffice for upright rectangles: with both inside, the whole rectangle is.
// An object that is only partly covered is not taken.
bool CornersInside(const wnd::RECT& r, const wnd::RECT& area) {
    return wnd::PtInRect(area, wnd::POINT{r.left, r.top}) && wnd::PtInRect(area, wnd::POINT{r.right, r.bottom});
}

}  // namespace

// Appends to out without clearing it, unlike GetSelection, so the caller decides whether earlier
// results stay.
void ObjectList::FindObjectsInRect(const wnd::RECT& rect, std::vector<Object*>& out) const {
    for (Object* o : mObjects) {
        if (!FilterVisible(o)) continue;
        wnd::RECT r = EmptyPickRect();
        if (o->GetScreenRect(&r) && CornersInside(r, rect)) out.push_back(o);
    }
}

void ObjectList::FindPointsInRect(const wnd::RECT& rect, std::vector<PointRef>& out) const {
    for (Object* o : mObjects) {
        if (!FilterVisible(o) || !o->IsSelected()) continue;
        const int n = o->GetPointCount();
        for (int i = 0; i < n; ++i) {
            wnd::RECT r = EmptyPickRect();
            if (o->GetPointScreenRect(i, &r) && CornersInside(r, rect)) out.emplace_back(o, i);
        }
    }
}

void TranslateObjects(const std::vector<Object*>& objects, const Vec3& offset) {
    for (Object* o : objects) {
        if (!o) continue;
        if (o->IsAttached()) {
            Object* host = o->GetHost();
            // An attached object is left to its host when the host is in the list as well.
            // Otherwise it could move twice, by 10 for an offset of 5. The order of the two in the
            // list does not matter.
            if (host && std::find(objects.begin(), objects.end(), host) != objects.end()) continue;
        }
        const Matrix* m = o->GetMatrix();
        if (!m) continue;
        // Copied because GetMatrix points at the object's current matrix, which the move is about
        // to replace.
        const Matrix start = *m;
        o->Translate(start, o->GetPosition(), offset);
    }
}

// ---------------------------------------------------------------------------------------------
// The scene file

void ObjectList::Save(Persist& persist, SaveOrder order) const {
    std::vector<Object*> objects = mObjects;
    if (order == SaveOrder::Reload) {
        // Load adds entries one by one, each in front of its equals, which would reverse every run
        // of equal update order. Reversing the runs here cancels that: a list A, B, C with orders
        // 10, 10, 20 is written B, A, C and loads as A, B, C again.
        for (auto run = objects.begin(); run != objects.end();) {
            const int key = (*run)->GetUpdateOrder();
            const auto end = std::find_if(run, objects.end(), [key](Object* o) { return o->GetUpdateOrder() != key; });
            std::reverse(run, end);
            run = end;
        }
    }
    // Only the key matters, as the place where Load starts; the value is read and dropped.
    persist.WriteInt("[SceneObjects]", 0);
    for (Object* o : objects) {
        if (!o || !o->HasFlag(Object::kFlagPersisted)) continue;
        persist.WriteString("[Class]", o->GetClassName());
        // The handle must directly follow the class line, since Load reads it before it decides
        // what to do with the entry.
        o->Handle().Write(persist);
        o->Save(persist);
    }
    persist.WriteInt("FilterCount", static_cast<int>(mHidden.size()));
    for (size_t i = 0; i < mHidden.size(); ++i) persist.WriteInt(std::to_string(i), mHidden[i]);
}

// Creates and reads the objects first, and only then lets them resolve references to each other.
// On failure the objects made so far are deleted, and the hidden classes and loadedOut stay as
// they were.
bool ObjectList::Load(Persist& persist, std::vector<Object*>* loadedOut, std::string* badClass) {
    DataStream* stream = persist.Stream();
    if (!stream || !gApp) return false;
    const std::uint64_t start = stream->Tell();
    if (persist.SeekKey("[SceneObjects]")) {
        int unused = 0;
        persist.ReadInt("[SceneObjects]", unused, 0);
    } else {
        stream->Seek(start);  // the entries are then sought from where the read began
    }

    std::vector<Object*> loaded;
    bool failed = false;
    std::string failedName;
    // Remembers the end of the last entry handled. The search for a further class line that does
    // not exist can run past the filter lines, so the stream is put back here afterwards.
    std::uint64_t resume = stream->Tell();
    std::string name;
    while (persist.SeekKey("[Class]") && persist.ReadString("[Class]", name, "")) {
        ObjectHandle old;
        old.Read(persist);
        // A scene that already has its ground or sky keeps it. The entry's remaining fields stay
        // unread, and the next search for a class line passes over them; no mapping is recorded
        // for it.
        const bool defaultObjectPresent =
            gScene && ((EqualsNoCase(name, "Terrain") && gScene->GetGround()) ||
                       (EqualsNoCase(name, "Skybox") && gScene->GetSkybox()));
        if (!defaultObjectPresent) {
            const ClassStatus status = StatusOf(name);
            if (status == ClassStatus::Unknown) {
                App::Log("ObjectList::Load: unknown class %s", name.c_str());
                failed = true;
                failedName = name;
                break;
            }
            if (status == ClassStatus::NotBuilt) {
                App::Log("ObjectList::Load: class %s is not part of this build, entry skipped", name.c_str());
            } else {
                Object* o = static_cast<Object*>(gApp->CreateObjectByName(name.c_str()));
                if (!o) {
                    failed = true;
                    failedName = name;
                    break;
                }
                const bool mapped = IsMappable(old);
                if (mapped) persist.RecordMapping(old, o);
                o->Load(persist);
                // Tested after Load and before Add, while the new object is not yet in this list.
                // The first one present wins and the one from the file is dropped.
                if (o->HasFlag(Object::kFlagOnePerScene) && SceneHoldsKindOf(o->GetClassKey(), o)) {
                    // The mapping goes with the object: references to it read as the empty
                    // handle after post-load, never as a freed pointer.
                    if (mapped) persist.RecordMapping(old, nullptr);
                    gApp->DeleteNow(o);
                } else {
                    Add(o);
                    loaded.push_back(o);
                }
            }
        }
        resume = stream->Tell();
    }
    stream->Seek(resume);

    if (failed) {
        for (Object* o : loaded) {
            // Removed before it is deleted, so neither list holds a freed pointer in between.
            Remove(o);
            gApp->DeleteNow(o);
        }
        if (badClass) *badClass = failedName;
        return false;
    }

    // Waits for the whole file, because an object may refer to one that stands after it.
    for (Object* o : loaded) o->PostLoad(persist);

    int count = 0;
    persist.ReadInt("FilterCount", count, 0);
    // The count comes from the file and becomes a size: a value of -1 would turn into a huge
    // allocation. A refused count leaves no class hidden, but the objects are still loaded.
    if (count < 0 || count > kMaxHiddenClasses) {
        App::Log("ObjectList::Load: ignoring hidden-class count %d", count);
        count = 0;
    }
    mHidden.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i) persist.ReadInt(std::to_string(i), mHidden[static_cast<size_t>(i)], 0);
    if (loadedOut) *loadedOut = loaded;
    return true;
}

// Checks the class names without creating anything and returns the stream to where it was, so a
// caller can test a file before loading it. Classes that are merely not built do not count as
// unknown, in agreement with Load.
bool ObjectList::FindUnknownClass(DataStream& stream, std::string* name) {
    const std::uint64_t start = stream.Tell();
    bool found = false;
    char line[Persist::kMaxLine];
    // Up to the first empty line, as far as every reader of the file looks.
    while (stream.ReadLine(line, sizeof line) > 0) {
        if (!StartsWithNoCase(line, kClassLine)) continue;
        const std::string value = line + std::strlen(kClassLine);
        if (StatusOf(value) == ClassStatus::Unknown) {
            if (name) *name = value;
            found = true;
            break;
        }
    }
    stream.Seek(start);
    return found;
}

// False covers both absent and unusable defaults. When the section is absent the stream goes back
// to its start position; after a later failure it stays where reading stopped.
bool ObjectList::ReadDefaultProps(Persist& persist) {
    DataStream* stream = persist.Stream();
    if (!stream) return false;
    const std::uint64_t start = stream->Tell();
    if (!persist.SeekKey("[DefaultProps]")) {
        stream->Seek(start);
        return false;
    }
    int classes = 0;
    persist.ReadInt("[DefaultProps]", classes, 0);
    // The tables are read by position in gClassDefaults, so a different number of classes would
    // give values to the wrong class.
    if (classes != static_cast<int>(gClassDefaults.size())) {
        App::Log("Ignoring invalid default properties");
        return false;
    }
    int version = 0;
    persist.ReadInt("Version", version, 0);
    if (version != kDefaultPropsVersion) {
        App::Log("Ignoring invalid default properties: version=%d, expected=%d", version, kDefaultPropsVersion);
        return false;
    }
    for (ClassDefaults& entry : gClassDefaults) {
        if (!entry.table || !entry.table->LoadValues(persist)) {
            App::Log("Ignoring invalid default properties");
            return false;
        }
    }
    return true;
}

// Must write in the order ReadDefaultProps reads: class count, version, then the tables in
// gClassDefaults order. A change of the layout needs a new kDefaultPropsVersion, so that older
// data is ignored.
void ObjectList::WriteDefaultProps(Persist& persist) {
    persist.WriteInt("[DefaultProps]", static_cast<int>(gClassDefaults.size()));
    persist.WriteInt("Version", kDefaultPropsVersion);
    for (const ClassDefaults& entry : gClassDefaults) {
        if (entry.table) entry.table->SaveValues(persist);
    }
}

// ---------------------------------------------------------------------------------------------

SceneObjectIterator::SceneObjectIterator() {
    // Without a scene the list stays null, and Next then ends at once.
    if (gScene) mList = &gScene->GetObjectList().Objects();
}

Object* SceneObjectIterator::Next() {
    if (!mList || mIndex >= mList->size()) return nullptr;
    // Keeps an index rather than a vector iterator, so growth of the list does not invalidate it.
    // An insertion before the index would still make it return an object twice.
    return (*mList)[mIndex++];
}

// Goes on from the current position, so repeated calls list the matching objects one after
// another; derived classes match as well.
Object* SceneObjectIterator::NextOfKind(int classKey) {
    while (Object* o = Next()) {
        if (o->IsKindOf(classKey)) return o;
    }
    return nullptr;
}

// One above the highest priority in use by this kind, and at least start + 1. With start 100 and
// priorities 100 and 103 the result is 104; with no such object it is 101. The comparison is
// unsigned, like the order of the render list.
std::uint32_t NextRenderPriority(int classKey, std::uint32_t start) {
    std::uint32_t highest = start;
    SceneObjectIterator it;
    while (Object* o = it.NextOfKind(classKey)) {
        highest = std::max(highest, static_cast<std::uint32_t>(o->GetRenderPriority()));
    }
    return highest + 1;
}
