/*
 * Gives the scene code light objects to work on: they answer for their bounds and matrix, go
 * through Persist, and keep their state in public fields that a test can set or read. The plant
 * counts its updates, adds and removals, while the outline wraps a real Shape and keeps that
 * shape's curve in step with its points. The group holds handles and resolves them to objects on
 * demand; its loading takes two steps, Load for the handles as read and PostLoad for mapping them.
 * Sky, wildlife and modifier share a base whose box is plain data.
 */
#pragma once

// Stand-ins for the scene classes that are not built yet, under their real keys and names: a
// placed plant with a property table, closed and open outlines, a group, a one-per-scene
// object, the sky, wildlife and a terrain modifier. The scene tests and the scene-file fuzz
// target share them; header only, registered by neither program.

#include <algorithm>
#include <string>
#include <vector>

#include "app/ClassDefaults.h"
#include "app/GroupBase.h"
#include "app/Object.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/Shape.h"

namespace scenetest {

// A placed object: a position and a scale, with a property table.
class TestPlant : public Object {
public:
    static constexpr int sClassKey = kClassPlant;
    TestPlant(int index, std::uint32_t magic) : Object(index, magic) {}
    TW_OBJECT_CLASS(Object, "Plant")

    const BoundingBox& GetBounds() override {
        // The box is worked out afresh from the translation alone; rotation and scale in the
        // matrix do not change it. A plant at (10, 0, 0) gets (4, 0, -6) to (16, 24, 6).
        const Vec3 p = matrix.GetTranslation();
        box = BoundingBox(p - Vec3(6, 0, 6), p + Vec3(6, 24, 6));
        return box;
    }
    const Matrix* GetMatrix() override { return &matrix; }
    void SetMatrix(const Matrix& m) override { matrix = m; }
    void Update() override { ++updates; }
    // Of the matrix only the translation is written, so a rotation or scale set through SetMatrix
    // is not among the plant's own lines.
    void Save(Persist& p) override {
        Object::Save(p);
        p.WriteVec3("Position", matrix.GetTranslation());
        p.WriteString("Model", model);
    }
    void Load(Persist& p) override {
        Object::Load(p);
        Vec3 position;
        p.ReadVec3("Position", position, Vec3());
        matrix.SetTranslation(position);
        p.ReadString("Model", model, "");
    }
    void OnAddedToScene() override { ++added; }
    void OnRemovedFromScene() override { ++removed; }
    // The dependent is reported whatever `point` is, unlike the outline, which ties it to one
    // point.
    void CollectDependents(std::vector<Object*>& list, int point) override {
        if (dependent) list.push_back(dependent);
    }
    static PropList& Table() {
        static PropList table;
        return table;
    }
    static void InitClass() {
        // The base table has to be filled first, because its entries and its size are read below.
        Object::InitPropertyTable();
        PropList& t = Table();
        // The table is shared by all plants and outlives them, so a second InitClass must not
        // append the entries again. The registration below still runs on each call.
        if (t.Empty()) {
            t.PushBack(PropEntry(14, "Add Plant", kPropTitle));
            // Copying starts at entry 1, so the base table's entry 0 does not follow the title
            // pushed just above.
            t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
            t.PushBack(PropEntry(3, "Options", kPropGroup));
            t.PushBack(PropEntry::InitFloat(6, 1, 0.0f, 0, -600, 600, "Elevation"));
            t.PushBack(PropEntry::InitChoice(7, 1, "Align to terrain", kPropCheckbox));
        }
        ClassDefaults::Register(sClassKey, t);
    }

    Matrix matrix;
    BoundingBox box;
    std::string model;
    int updates = 0;
    int added = 0;
    int removed = 0;
    // Set by a test and not owned: nothing here deletes it.
    Object* dependent = nullptr;
};

// An outline object: closed for regions, open for paths.
template <int Key>
class TestOutline : public Object {
public:
    static constexpr int sClassKey = Key;
    TestOutline(int index, std::uint32_t magic) : Object(index, magic) {}
    TW_OBJECT_CLASS(Object, kClassNames[Key])

    const BoundingBox& GetBounds() override {
        // Built from the control points and not from the curve, so a curve that swings outside its
        // points leaves this box. Without points the box stays empty.
        box.SetEmpty();
        for (int i = 0; i < shape.GetPointCount(); ++i) box.Extend(shape.GetPoint(i));
        return box;
    }
    const Matrix* GetMatrix() override { return &shape.Placement(); }
    // The curve is sampled with the placement applied, so a new placement without the rebuild
    // would leave picks and screen rectangles at the old place.
    void SetMatrix(const Matrix& m) override {
        shape.SetPlacement(m);
        shape.RebuildCurve();
    }
    Shape* GetShape() override { return &shape; }
    void OnShapeChanged() override {
        ++shapeChanges;
        shape.RebuildCurve();
    }
    int GetRenderPriority() const override { return renderPriority; }
    void Save(Persist& p) override {
        Object::Save(p);
        shape.Save(p);
    }
    void Load(Persist& p) override {
        Object::Load(p);
        shape.Load(p);
        // Shape::Load sets the points but does not sample them; until this call the curve is still
        // the one from before the load.
        shape.RebuildCurve();
    }
    // A negative point yields nothing, so the default hangingPoint of -1 cannot match even when
    // `hanging` is set.
    void CollectDependents(std::vector<Object*>& list, int point) override {
        if (point >= 0 && point == hangingPoint && hanging) list.push_back(hanging);
    }
    // Points along x at the given positions, on z = 0.
    void MakePoints(const std::vector<float>& xs) {
        std::vector<Vec3> pts;
        for (float x : xs) pts.emplace_back(x, 0.0f, 0.0f);
        // The default placement makes local and world positions the same, and without ids the
        // shape numbers the points itself. Positions 0, 100 and 200 give (0, 0, 0), (100, 0, 0)
        // and (200, 0, 0), closed only for a region.
        shape.Set(Matrix(), pts, std::vector<float>(pts.size(), 0.0f), Key == kClassRegion, nullptr);
        shape.RebuildCurve();
    }

    Shape shape;
    BoundingBox box;
    int shapeChanges = 0;
    int hangingPoint = -1;
    Object* hanging = nullptr;
    int renderPriority = Key == kClassRegion ? 0x3000001 : Object::kDefaultRenderPriority;
};
using TestRegion = TestOutline<kClassRegion>;
using TestPath = TestOutline<kClassPath>;

class TestGroup : public GroupBase {
public:
    static constexpr int sClassKey = kClassGroup;
    TestGroup(int index, std::uint32_t magic) : GroupBase(index, magic) {}
    TW_OBJECT_CLASS(GroupBase, "Group")

    std::vector<Object*> Members() const {
        // Handles that resolve to nothing, or to a control that is no object, are left out, so the
        // result can be shorter than `members`.
        std::vector<Object*> out;
        for (const ObjectHandle& h : members) {
            Control* c = h.Resolve();
            if (c && c->IsObject()) out.push_back(static_cast<Object*>(c));
        }
        return out;
    }
    // Links the new list only. When the group already has members, UnlinkMembers has to run before
    // this, since it reaches just the members held at that moment.
    void SetMembers(const std::vector<Object*>& list) override {
        members.clear();
        for (Object* o : list) members.emplace_back(o);
        LinkMembers();
    }
    void LinkMembers() override {
        for (Object* o : Members()) o->SetGroup(this);
    }
    void UnlinkMembers() override {
        for (Object* o : Members()) o->SetGroup(nullptr);
    }
    void SetSelected(bool on) override {
        // Setting the state it already has ends here, so the members are not told again.
        if (IsSelected() == on) return;
        Object::SetSelected(on);
        for (Object* o : Members()) o->SetSelected(on);
    }
    const BoundingBox& GetBounds() override {
        box = GetObjectListBounds(Members());
        return box;
    }
    const Matrix* GetMatrix() override { return &matrix; }
    // Moving the group does nothing: its matrix keeps its first value and the members stay where
    // they are.
    void SetMatrix(const Matrix&) override {}
    void Save(Persist& p) override {
        Object::Save(p);
        // Counts the handles and not the resolved members, so the number agrees with the handles
        // written after it even when some of them are dead.
        p.WriteInt("Count", static_cast<int>(members.size()));
        for (const ObjectHandle& h : members) h.Write(p);
    }
    void Load(Persist& p) override {
        Object::Load(p);
        int count = 0;
        p.ReadInt("Count", count, 0);
        // The count comes from the file, so it is held to a range before memory is taken: 5000
        // becomes 1000 and -3 becomes 0.
        members.assign(static_cast<size_t>(std::clamp(count, 0, 1000)), ObjectHandle());
        for (ObjectHandle& h : members) h.Read(p);
    }
    void PostLoad(Persist& p) override {
        Object::PostLoad(p);
        // The handles read by Load still carry the file's numbering; they are replaced by what
        // Persist maps them to, and Members should not be asked before that.
        for (ObjectHandle& h : members) h.Set(p.MapHandle(h));
    }

    std::vector<ObjectHandle> members;
    BoundingBox box;
    Matrix matrix;
};

// A one-per-scene object of an ordinary class.
class TestUnique : public TestPlant {
public:
    // The empty InitClass below hides the plant's, which would register the table under the
    // plant's key once more.
    static constexpr int sClassKey = kClassLight;
    TestUnique(int index, std::uint32_t magic) : TestPlant(index, magic) { AddFlags(kFlagOnePerScene); }
    TW_OBJECT_CLASS(TestPlant, "Light")
    static void InitClass() {}
};

// An object with a box of its own and a placement that does not move it.
class FixedObject : public Object {
public:
    using Object::Object;
    const BoundingBox& GetBounds() override { return box; }
    const Matrix* GetMatrix() override { return &matrix; }
    void SetMatrix(const Matrix&) override {}
    // Starts as a unit cube; a test assigns the box it needs, and SetMatrix leaves it alone.
    BoundingBox box{Vec3(0, 0, 0), Vec3(1, 1, 1)};
    Matrix matrix;
};

// The one-per-scene sky; like the real one it becomes the scene's sky when it is read.
class TestSky : public FixedObject {
public:
    static constexpr int sClassKey = kClassSkybox;
    TestSky(int index, std::uint32_t magic) : FixedObject(index, magic) { AddFlags(kFlagOnePerScene); }
    TW_OBJECT_CLASS(Object, "Skybox")
    void Load(Persist& p) override {
        Object::Load(p);
        // The sky can also be read with no scene present, and then only its own data is loaded.
        if (gScene) gScene->SetSkybox(this);
    }
    int GetRenderPriority() const override { return 0x01000000; }
};

// Wildlife: never written to files.
class TestActor : public FixedObject {
public:
    static constexpr int sClassKey = kClassActor;
    TestActor(int index, std::uint32_t magic) : FixedObject(index, magic) { RemoveFlags(kFlagPersisted); }
    TW_OBJECT_CLASS(Object, "Actor")
};

// A terrain modifier with a given box and offset grid (sized by the terrain's footprint).
class TestModifier : public FixedObject {
public:
    static constexpr int sClassKey = kClassHeightGrid;
    TestModifier(int index, std::uint32_t magic) : FixedObject(index, magic) {}
    TW_OBJECT_CLASS(Object, "HeightGrid")
    const std::int16_t* GetTerrainDelta() override { return delta.empty() ? nullptr : delta.data(); }
    // While this is empty GetTerrainDelta answers null. Otherwise it hands out a pointer into this
    // vector, which a resize can invalidate.
    std::vector<std::int16_t> delta;
};

}  // namespace scenetest
