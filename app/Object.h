#pragma once

// The base of every scene object: terrain and its modifiers, water features, structures,
// placed models, annotations, groups, cameras and the sky. The scene's object list drives
// objects through update, drawing, picking, realtime and lightmap passes with the virtual
// operations declared here; each scene class overrides what it has.
//
// Objects belong to the App object table; the scene and every other holder keep raw pointers
// only while the object is in the scene, and handles otherwise.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Control.h"
#include "app/ObjectHandle.h"
#include "app/PropEntry.h"
#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "platform/window/WinTypes.h"

class DataStream;
class PropPanel;
class Shape;
struct HitQuery;
struct ShapePointRecord;

// What a lightmap pass hands to every object that takes part in it; the lightmap builder
// derives its own context from it.
class LightmapContext {
public:
    explicit LightmapContext(int pass_) : pass(pass_) {}
    virtual ~LightmapContext() = default;
    // The builder stops the pass as soon as the user has cancelled the build.
    virtual bool IsCancelled() const { return false; }

    int pass;
};

class Object : public Control {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered

    enum Flags : std::uint32_t {
        kFlagSelected = 0x01,
        kFlagChanged = 0x02,       // rebuilt this frame; dependants poll it in their update
        kFlagLightmapOdd = 0x04,   // takes part in lightmap passes 1 and 3
        kFlagLightmapEven = 0x08,  // takes part in lightmap passes 0 and 2
        kFlagInternal = 0x10,      // left out of selection queries unless asked for
        kFlagPersisted = 0x20,     // written to scene files and copies; may be grouped
        kFlagOnePerScene = 0x40,   // a second one is dropped when a file is read
    };
    static constexpr std::uint32_t kDefaultFlags = kFlagLightmapOdd | kFlagLightmapEven | kFlagPersisted;
    static constexpr int kDefaultUpdateOrder = 10;
    static constexpr int kDefaultRenderPriority = 0x07000000;

    Object(int index, std::uint32_t magic);
    ~Object() override = default;

    bool IsKindOf(int classKey) const override { return classKey == sClassKey || Control::IsKindOf(classKey); }
    bool IsObject() const override { return true; }
    // The group handle, then MarkChanged. Every subclass's Load calls this first.
    void Load(Persist& persist) override;
    // The group handle. Every subclass's Save calls this first.
    void Save(Persist& persist) override;

    virtual int GetClassKey() const { return sClassKey; }
    // The name written as the "[Class]" value.
    virtual const char* GetClassName() const { return "Object"; }
    // Replaces the group handle read from the file by the handle of the group this read
    // created, or the empty handle when the file held no such Group.
    virtual void PostLoad(Persist& persist);

    // Picking: record a nearer hit in the query.
    virtual void HitTest(HitQuery& query) {}
    virtual void PickPoint(HitQuery& query);
    virtual void PickOutline(HitQuery& query);
    virtual void PickSegment(HitQuery& query);
    virtual bool GetScreenRect(wnd::RECT* out) { return false; }
    virtual bool GetPointScreenRect(int pointIndex, wnd::RECT* out);

    virtual void EndFrame() { ClearChanged(); }
    virtual int GetUpdateOrder() const { return kDefaultUpdateOrder; }
    virtual int GetRenderPriority() const { return kDefaultRenderPriority; }
    virtual const BoundingBox& GetBounds() = 0;

    // Right after the object entered or left the scene's object list.
    virtual void OnAddedToScene() {}
    virtual void OnRemovedFromScene() {}
    // Appends the objects that must be deleted or copied with this one (with a point index:
    // those that hang on that control point).
    virtual void CollectDependents(std::vector<Object*>& list, int pointIndex) {}
    virtual Object* GetHost() { return nullptr; }
    virtual bool IsAttached() const { return false; }

    virtual void PrepareRealtime() {}
    virtual void StartRealtime() {}
    virtual void StopRealtime() {}

    // A new panel that edits `objects` (all of this class): the class-key panel table's
    // (app/ClassPanels.h) for this class, else its plain panel; null without either.
    virtual std::unique_ptr<PropPanel> CreatePropDlg(const std::vector<Object*>& objects);
    // The terrain modifier protocol: one 16-bit height offset (1/16 unit) per cell of the
    // terrain footprint of GetBounds, row-major; null when the object does not shape the
    // ground now. The array stays owned by the object until its next rebuild.
    virtual const std::int16_t* GetTerrainDelta() { return nullptr; }
    virtual void SetGroup(Object* group);

    virtual void AddToLightmap(LightmapContext& context) {}
    virtual void ClearLightmap() {}
    virtual void RenderPass(RenderContext& rc, int pass) {}
    // The object's baked realtime data in the saver's data file; LoadLightmap answers false
    // when the stored data does not fit the object.
    virtual void SaveLightmap(DataStream& stream) {}
    virtual bool LoadLightmap(DataStream& stream) { return true; }

    virtual void SetSelected(bool on);
    virtual bool IsSelected() const { return (mFlags & kFlagSelected) != 0; }
    virtual bool IsEditing() const { return mEditCount > 0; }
    // Brackets a batch of changes; subclasses rebuild when the count returns to 0. The kind
    // is 0 from property edits, 1 from the transform tools, 2 from drags and previews.
    virtual void BeginEdit(int kind) { ++mEditCount; }
    virtual void EndEdit() { --mEditCount; }
    virtual bool HasChanged() const { return (mFlags & kFlagChanged) != 0; }
    virtual void MarkChanged() { mFlags |= kFlagChanged; }
    virtual void ClearChanged() { mFlags &= ~static_cast<std::uint32_t>(kFlagChanged); }

    virtual Vec3 GetPosition() { return GetBounds().Center(); }
    virtual Vec3 GetScale() { return Vec3(1.0f, 1.0f, 1.0f); }
    virtual float GetAngle() { return 0.0f; }
    // New placements from the matrix the object had when the drag began.
    virtual void Translate(const Matrix& start, const Vec3& startPosition, const Vec3& offset);
    virtual void Rotate(const Matrix& start, const Vec3& pivot, const Vec3& startPosition,
                        float angle, float angleDelta);
    virtual void Scale(const Matrix& start, const Vec3& pivot, const Vec3& startPosition,
                       const Vec3& scale, const Vec3& scaleDelta);
    virtual const Matrix* GetMatrix() = 0;
    virtual void SetMatrix(const Matrix& m) = 0;

    // The outline and the point operations, forwarded to it; the values without an outline
    // are those of an object that has no points.
    virtual Shape* GetShape() { return nullptr; }
    virtual void OnShapeChanged() {}
    virtual void SetPointSelected(int pointIndex, bool on);
    virtual bool IsPointSelected(int pointIndex);
    virtual int GetPointCount();
    // 0 without an outline, 2 open, 3 closed: also the least number of points it may keep.
    virtual int GetShapeKind();
    virtual void DeselectAllPoints();
    virtual Vec3 GetPoint(int pointIndex);
    virtual bool SetPoint(int pointIndex, const Vec3& world, bool notify);
    virtual void InsertPointRecord(int pointIndex, const ShapePointRecord& record, bool notify);
    virtual int InsertPoint(const Vec3& world, int value);
    virtual bool DeletePoint(int pointIndex, bool notify);
    virtual std::unique_ptr<ShapePointRecord> CopyPointRecord(int pointIndex);
    virtual bool CanTransformPoints() { return true; }

    // One row of the class's property table: apply an edit, read the current value. `raw`
    // carries every value of a multi-selection edit.
    virtual void SetProperty(int id, const std::string& text, const PropRawValues* raw) {}
    virtual void GetProperty(int id, std::string& text, PropRawValues* raw) {}
    virtual void GetProps(PropList& list) {}

    // Not virtual.
    std::uint32_t Flags() const { return mFlags; }
    void SetFlags(std::uint32_t flags) { mFlags = flags; }
    void AddFlags(std::uint32_t flags) { mFlags |= flags; }
    void RemoveFlags(std::uint32_t flags) { mFlags &= ~flags; }
    bool HasFlag(std::uint32_t flag) const { return (mFlags & flag) != 0; }
    const ObjectHandle& GroupHandle() const { return mGroup; }
    int EditCount() const { return mEditCount; }
    // In no group and persisted: the Group command takes it.
    bool IsGroupable() const { return mGroup.IsEmpty() && HasFlag(kFlagPersisted); }

    // The "Object" class's one-row default table (the title); every subclass's class
    // initialisation builds it first and copies its rows after its own title.
    static PropList& PropertyTable();
    static void InitPropertyTable();

private:
    std::uint32_t mFlags = kDefaultFlags;
    int mEditCount = 0;
    ObjectHandle mGroup;
};

// Is-kind-of, class key and persisted name of a concrete scene class.
#define TW_OBJECT_CLASS(Base, Name)                                                         \
    bool IsKindOf(int classKey) const override {                                            \
        return classKey == sClassKey || Base::IsKindOf(classKey);                           \
    }                                                                                       \
    int GetClassKey() const override { return sClassKey; }                                  \
    const char* GetClassName() const override { return Name; }

// One control point of an object's outline.
struct PointRef {
    Object* object = nullptr;
    int index = 0;

    PointRef() = default;
    PointRef(Object* o, int i) : object(o), index(i) {}

    // False when the reference has no object.
    bool SetPosition(const Vec3& world, bool notify);
    // (0, 0, 0) when the reference has no object.
    Vec3 GetPosition() const;
    void SetSelected(bool on);

    // Object first (a fixed total order of the pointers), then point index.
    bool operator<(const PointRef& o) const;
    bool operator==(const PointRef& o) const { return object == o.object && index == o.index; }
};

// The union of the minimum and maximum corners of every object's bounds, from the empty box.
BoundingBox GetObjectListBounds(const std::vector<Object*>& objects);

// Whether numbers read from a file can place an object: every component finite and, for a
// scale, none zero (a zero scale would make the placement singular later).
bool IsFiniteVec3(const Vec3& v);
bool IsUsableScale(const Vec3& scale);
// Finite and invertible.
bool IsUsablePlacement(const Matrix& m);
