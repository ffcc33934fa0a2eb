#pragma once

// The container of the scene's objects: the main list in update order, the render list in
// drawing order and the classes the user has hidden, with every pass over the objects and the
// object part of the scene file. Temporary lists of the same class serve copy and paste.
//
// The list does not own its objects (the App object table does): destroying it frees the
// vectors only; DeleteAll deletes the objects.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "platform/window/WinTypes.h"

class DataStream;
class Persist;
class RenderContext;
struct HitQuery;

// Whether a class key names a scene object class (the sky, the scene object classes and the
// wildlife); the others are the document, the view, effects and tools.
bool IsSceneObjectClass(int classKey);

class ObjectList {
public:
    static constexpr int kMaxHiddenClasses = 256;
    static constexpr int kDefaultPropsVersion = 272;

    // Inserted in both lists before the first object whose key is greater than or equal to
    // its own (keys compared unsigned): among equal keys the newest comes first.
    void Add(Object* object);
    // From both lists; nothing when it is not held.
    void Remove(Object* object);
    int IndexOf(const Object* object) const;
    bool Contains(const Object* object) const { return IndexOf(object) >= 0; }
    int Count() const { return static_cast<int>(mObjects.size()); }
    const std::vector<Object*>& Objects() const { return mObjects; }
    const std::vector<Object*>& RenderList() const { return mRenderList; }
    // Deletes every object at once (App::DeleteNow) and empties both lists.
    void DeleteAll();
    // Re-sorts the render list after a priority changed (equal keys lose their order).
    void SortRenderList();

    // Hidden classes: left out of drawing, picking, realtime and lightmap passes and the
    // rubber-band picks, but still updated and saved.
    const std::vector<int>& HiddenClasses() const { return mHidden; }
    void SetHiddenClasses(const std::vector<int>& keys) { mHidden = keys; }
    bool IsHidden(int classKey) const;
    // The object when its class is shown, else null (null for null).
    Object* FilterVisible(Object* object) const;

    // Passes.
    void Update();
    void EndFrame();
    void Render(RenderContext& rc);
    void RenderPass(RenderContext& rc, int pass);
    void PrepareRealtime();
    void StartRealtime();
    void StopRealtime();
    void ClearLightmaps();
    void AddToLightmap(LightmapContext& context);
    void SaveLightmaps(DataStream& stream);
    // False at the first object whose data does not fit; the rest is not read.
    bool LoadLightmaps(DataStream& stream);
    void GetBounds(BoundingBox& out);

    // Picks over the visible objects (the point, outline and segment picks over the selected
    // ones); all stop after an object once a first-hit query holds a hit.
    void HitTest(HitQuery& query);
    void PickPoints(HitQuery& query);
    void PickOutlines(HitQuery& query);
    void PickSegments(HitQuery& query);

    // Selection queries over the main list.
    void GetSelection(std::vector<Object*>& out, bool includeInternal) const;
    int CountSelected(bool includeInternal) const;
    void DeselectAll();
    void GetSelectedPoints(std::vector<PointRef>& out) const;
    void DeselectAllPoints();
    void FindObjectsInRect(const wnd::RECT& rect, std::vector<Object*>& out) const;
    void FindPointsInRect(const wnd::RECT& rect, std::vector<PointRef>& out) const;

    // Order of the objects in a written file. List order is what copies use; reload order
    // keeps update-order groups ascending but writes each run of equal keys backwards, so
    // that reading the file back (newest first among equal keys) gives the same list.
    enum class SaveOrder { List, Reload };
    // The object part of the scene file: "[SceneObjects]", each persisted object under its
    // class name with its own handle and its fields, then the hidden classes.
    void Save(Persist& persist, SaveOrder order = SaveOrder::List) const;
    // Reads the objects that follow "[SceneObjects]" into this list and post-loads them, then
    // the hidden classes. A class this build does not have is skipped with a log line; a name
    // that is no scene class at all fails the read: the objects it created are deleted again,
    // `badClass` gets the name and the answer is false. `loaded` (when given) receives the
    // objects created, in file order.
    bool Load(Persist& persist, std::vector<Object*>* loaded = nullptr, std::string* badClass = nullptr);
    // Whether a "[Class]" value from the stream's position on names no scene class of this
    // program; the first such value goes to `name`. The position is restored.
    static bool FindUnknownClass(DataStream& stream, std::string* name = nullptr);
    // The class default properties ("[DefaultProps]"); answers whether the section was read
    // whole. Without the section the reader stays where it was.
    static bool ReadDefaultProps(Persist& persist);
    static void WriteDefaultProps(Persist& persist);

private:
    std::vector<Object*> mObjects;
    std::vector<Object*> mRenderList;
    std::vector<int> mHidden;
};

// Moves the objects by `offset`, except those attached to a host that is in the same list
// (they move with it).
void TranslateObjects(const std::vector<Object*>& objects, const Vec3& offset);

// Walks the scene's objects in list order; null at the end.
class SceneObjectIterator {
public:
    SceneObjectIterator();
    explicit SceneObjectIterator(const ObjectList& list) : mList(&list.Objects()) {}

    Object* Next();
    // The next object that is kind of `classKey`.
    Object* NextOfKind(int classKey);
    Object* NextRealtimeCamera() { return NextOfKind(kClassRealtimeCamera); }
    Object* NextActor() { return NextOfKind(kClassActor); }

private:
    const std::vector<Object*>* mList = nullptr;
    size_t mIndex = 0;
};

// The highest render priority among the scene's objects of `classKey` (Control::IsKindOf, so
// key 0 matches every object) and `start`, plus one. Compared unsigned, as the render list
// sorts. Regions take it so that a new region draws on top of all others.
std::uint32_t NextRenderPriority(int classKey, std::uint32_t start);
