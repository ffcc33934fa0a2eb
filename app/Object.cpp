/*
 * Supplies the behaviour scene classes inherit: reading and writing the group handle, passing
 * selection on to the group, placing by matrix, and forwarding point operations to the outline.
 * Load takes the group handle as the file holds it, and PostLoad translates it once the objects of
 * that read exist. The point methods ask GetShape on each call and fall back to neutral answers
 * when it is null; successful edits are reported through OnShapeChanged. PointRef forwards to
 * these methods, and the free functions at the end join bounds and check numbers.
 */
#include "app/Object.h"

#include <cmath>
#include <functional>

#include "app/ClassPanels.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/Shape.h"
#include "app/math/HitQuery.h"
#include "platform/res/Resources.h"

Object::Object(int index, std::uint32_t magic) : Control(index, magic) {}

void Object::Load(Persist& persist) {
    mGroup.Read(persist);
    MarkChanged();
}

void Object::Save(Persist& persist) { mGroup.Write(persist); }

// Runs after the objects of a read have been created, because a member can stand before its group
// in the file. MapHandle turns the old handle into the object created for it.
void Object::PostLoad(Persist& persist) {
    // A handle that names nothing (the empty one, or magic 0 from missing fields) is never
    // looked up: another entry with missing fields would otherwise match it.
    if (mGroup.IsEmpty() || mGroup.magic == 0) {
        mGroup.Clear();
        return;
    }
    Control* group = persist.MapHandle(mGroup);
    // The file can name any object here, even this one. Accepting only another Object of group
    // kind keeps a wrong reference out of mGroup.
    if (group && group != this && group->IsObject() && group->IsKindOf(kClassGroup)) {
        mGroup.Set(group);
    } else {
        mGroup.Clear();
    }
}

void Object::SetGroup(Object* group) { mGroup.Set(group); }

std::unique_ptr<PropPanel> Object::CreatePropDlg(const std::vector<Object*>& objects) {
    return gClassPanels.MakePanel(GetClassKey(), objects);
}

void Object::SetSelected(bool on) {
    // This also ends the recursion: the flag changes before the group is called, so if two groups
    // were members of each other, the second visit would find the state already equal and return.
    if (IsSelected() == on) return;
    if (on)
        mFlags |= kFlagSelected;
    else
        mFlags &= ~static_cast<std::uint32_t>(kFlagSelected);
    Control* group = mGroup.Resolve();
    if (group && group != this && group->IsObject() && group->IsKindOf(kClassGroup)) {
        static_cast<Object*>(group)->SetSelected(on);
    }
    if (gScene) gScene->SetRedraw();
}

// ---------------------------------------------------------------------------------------------
// Transforms

void Object::Translate(const Matrix& start, const Vec3& startPosition, const Vec3& offset) {
    // Works on a copy of the matrix from the start of the drag, so offset is the whole distance so
    // far and repeated calls do not add up.
    Matrix m = start;
    m.Translate(offset);
    SetMatrix(m);
}

void Object::Rotate(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, float angle,
                    float angleDelta) {
    Matrix m = start;
    m.Translate(-pivot);
    m.RotateY(angle + angleDelta);
    m.Translate(pivot);
    SetMatrix(m);
}

void Object::Scale(const Matrix& start, const Vec3& pivot, const Vec3& startPosition,
                   const Vec3& scale, const Vec3& scaleDelta) {
    // The pivot goes to the origin and back so that it stays in place. The factor is a sum: with
    // scale 1, scaleDelta 1 and pivot x 10, a point at x 12 goes to 2, then 4, then 14.
    Matrix m = start;
    m.Translate(-pivot);
    m.Scale(scale + scaleDelta);
    m.Translate(pivot);
    SetMatrix(m);
}

// ---------------------------------------------------------------------------------------------
// Outline forwarding

void Object::PickPoint(HitQuery& query) {
    if (Shape* shape = GetShape()) shape->PickPoint(query, this);
}

void Object::PickOutline(HitQuery& query) {
    if (Shape* shape = GetShape()) shape->PickCurve(query, this);
}

void Object::PickSegment(HitQuery& query) {
    if (Shape* shape = GetShape()) shape->PickSegment(query, this);
}

bool Object::GetPointScreenRect(int pointIndex, wnd::RECT* out) {
    Shape* shape = GetShape();
    return shape ? shape->GetPointScreenRect(pointIndex, out) : false;
}

void Object::SetPointSelected(int pointIndex, bool on) {
    if (Shape* shape = GetShape()) shape->SetPointSelected(pointIndex, on);
}

bool Object::IsPointSelected(int pointIndex) {
    Shape* shape = GetShape();
    return shape ? shape->IsPointSelected(pointIndex) : false;
}

int Object::GetPointCount() {
    Shape* shape = GetShape();
    return shape ? shape->GetPointCount() : 0;
}

int Object::GetShapeKind() {
    Shape* shape = GetShape();
    if (!shape) return 0;
    return shape->IsClosed() ? 3 : 2;
}

void Object::DeselectAllPoints() {
    if (Shape* shape = GetShape()) shape->DeselectAllPoints();
}

Vec3 Object::GetPoint(int pointIndex) {
    Shape* shape = GetShape();
    return shape ? shape->GetPoint(pointIndex) : Vec3();
}

bool Object::SetPoint(int pointIndex, const Vec3& world, bool notify) {
    Shape* shape = GetShape();
    if (!shape) return false;
    const bool changed = shape->SetPoint(pointIndex, world);
    // A point that did not change sends no notification, even when the caller asked for one.
    if (changed && notify) OnShapeChanged();
    return changed;
}

void Object::InsertPointRecord(int pointIndex, const ShapePointRecord& record, bool notify) {
    Shape* shape = GetShape();
    if (!shape) return;
    shape->InsertPointRecord(pointIndex, record);
    if (notify) OnShapeChanged();
}

int Object::InsertPoint(const Vec3& world, int value) {
    Shape* shape = GetShape();
    if (!shape) return -1;
    const int index = shape->InsertPoint(world);
    // A negative index means the shape took no point. There is no notify argument here, so a
    // successful insertion is reported each time.
    if (index >= 0) OnShapeChanged();
    return index;
}

bool Object::DeletePoint(int pointIndex, bool notify) {
    Shape* shape = GetShape();
    if (!shape || !shape->DeletePoint(pointIndex)) return false;
    if (notify) OnShapeChanged();
    return true;
}

std::unique_ptr<ShapePointRecord> Object::CopyPointRecord(int pointIndex) {
    Shape* shape = GetShape();
    return shape ? shape->CopyPointRecord(pointIndex) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Class table

PropList& Object::PropertyTable() {
    static PropList table;
    return table;
}

void Object::InitPropertyTable() {
    PropList& table = PropertyTable();
    // Several class initialisations may call this; without the test each call would add another
    // title row.
    if (!table.Empty()) return;
    const char* name = res::LoadResString(1620);
    table.PushBack(PropEntry(1, res::FormatResString(1619, name ? name : "Object"), kPropTitle));
}

// ---------------------------------------------------------------------------------------------
// Point references and helpers

bool PointRef::SetPosition(const Vec3& world, bool notify) {
    return object ? object->SetPoint(index, world, notify) : false;
}

Vec3 PointRef::GetPosition() const { return object ? object->GetPoint(index) : Vec3(); }

void PointRef::SetSelected(bool on) {
    if (object) object->SetPointSelected(index, on);
}

bool PointRef::operator<(const PointRef& o) const {
    // The built-in comparison of unrelated pointers has no guaranteed order; std::less gives a
    // total one, which sorted containers need.
    if (object != o.object) return std::less<Object*>()(object, o.object);
    return index < o.index;
}

BoundingBox GetObjectListBounds(const std::vector<Object*>& objects) {
    BoundingBox box;
    for (Object* o : objects) {
        if (!o) continue;
        const BoundingBox& b = o->GetBounds();
        box.Extend(b.min);
        box.Extend(b.max);
    }
    return box;
}

bool IsFiniteVec3(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool IsUsableScale(const Vec3& scale) {
    // NaN compares unequal to zero, so the zero tests alone would let it through.
    return IsFiniteVec3(scale) && scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f;
}

bool IsUsablePlacement(const Matrix& m) {
    for (const auto& row : m.m) {
        for (float v : row) {
            if (!std::isfinite(v)) return false;
        }
    }
    // The inverse itself is thrown away; only whether the matrix could be inverted counts.
    Matrix inverse;
    return MatrixInverse(inverse, m);
}
