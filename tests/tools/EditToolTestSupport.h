#pragma once

// The editing tools on the tool fixture's scene (the default lot, the real view looking from the
// south edge towards the middle, an 800 x 600 stand-in input window): the program's selection,
// transform, point, view and placement base classes registered under their keys, with objects
// whose picks and placements are plain boxes, so that a test can say where each one is on the
// screen and what a drag must make of it.

#include <memory>
#include <string>
#include <vector>

#include "app/SceneCommands.h"
#include "app/SceneStandIns.h"
#include "app/SceneWriter.h"
#include "app/ScreenProjection.h"
#include "app/math/Intersect.h"
#include "tests/tools/ToolTestSupport.h"
#include "tools/CreateTool.h"
#include "tools/SelectTool.h"
#include "tools/SubSelectTool.h"
#include "tools/SubTransformTool.h"
#include "tools/TransformTools.h"
#include "tools/ViewTools.h"

namespace tooltest {

// The conversions of the placed models.
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.295776f;

// A box standing on its position: picked like a solid (the ray's entry and its exit are both
// reported, as a mesh's faces are), framed on screen by its corners, moved, turned and scaled
// as a placed model is, its turn kept in degrees as a placed model keeps it (so that a turn and
// back through radians may lose the last digit).
class TestBlock : public Object {
public:
    static constexpr int sClassKey = kClassAccessory;
    TestBlock(int index, std::uint32_t magic) : Object(index, magic) {}
    TW_OBJECT_CLASS(Object, "Accessory")

    BoundingBox Box() const {
        const Vec3 h(half.x * scale.x, half.y * scale.y, half.z * scale.z);
        return BoundingBox(position - Vec3(h.x, 0, h.z), position + Vec3(h.x, 2 * h.y, h.z));
    }
    const BoundingBox& GetBounds() override {
        box = Box();
        return box;
    }
    const Matrix* GetMatrix() override {
        matrix = Matrix::RotationY(GetAngle());
        matrix.Translate(position);
        return &matrix;
    }
    void SetMatrix(const Matrix& m) override { position = m.GetTranslation(); }
    Vec3 GetPosition() override { return position; }
    float GetAngle() override { return degrees * kDegToRad; }
    Vec3 GetScale() override { return scale; }
    void Translate(const Matrix&, const Vec3& startPosition, const Vec3& offset) override {
        position = startPosition + offset;
    }
    void Rotate(const Matrix&, const Vec3& pivot, const Vec3& startPosition, float startAngle, float delta) override {
        const Matrix turn = Matrix::RotationY(delta);
        position = pivot + TransformNormal(startPosition - pivot, turn);
        degrees = (startAngle + delta) * kRadToDeg;
    }
    void Scale(const Matrix&, const Vec3& pivot, const Vec3& startPosition, const Vec3& startScale,
               const Vec3& delta) override {
        scale = startScale + delta;
        position = pivot + (startPosition - pivot) * ((startScale.x + delta.x) / startScale.x);
    }
    void BeginEdit(int kind) override {
        Object::BeginEdit(kind);
        editKinds.push_back(kind);
    }
    void HitTest(HitQuery& query) override {
        if (!query.WantsObject(this, false, false)) return;
        const BoundingBox b = Box();
        Vec3 entry;
        if (!IntersectRayBox(b, query.from, query.direction, query.length, &entry)) return;
        const float near = query.from.Distance(entry);
        // The exit: the entry of the reversed ray from far beyond the box.
        const Vec3 beyond = entry + query.direction * 10000.0f;
        Vec3 exit = entry;
        IntersectRayBox(b, beyond, -query.direction, 20000.0f, &exit);
        query.AddHit(this, exit, Vec3(0, 1, 0), query.from.Distance(exit));
        query.AddHit(this, entry, Vec3(0, 1, 0), near);
    }
    bool GetScreenRect(wnd::RECT* out) override {
        const BoundingBox b = Box();
        const Vec3 corners[8] = {{b.min.x, b.min.y, b.min.z}, {b.max.x, b.min.y, b.min.z}, {b.min.x, b.max.y, b.min.z},
                                 {b.max.x, b.max.y, b.min.z}, {b.min.x, b.min.y, b.max.z}, {b.max.x, b.min.y, b.max.z},
                                 {b.min.x, b.max.y, b.max.z}, {b.max.x, b.max.y, b.max.z}};
        return ScreenRectOfPoints(Matrix(), corners, 8, sizeof(Vec3), out);
    }
    static PropList& Table() {
        static PropList table;
        return table;
    }
    // A default list, so that its Add tool has a form to show.
    static void InitClass() {
        if (Table().Empty()) Table().PushBack(PropEntry(14, "Add Accessory", kPropTitle));
        ClassDefaults::Register(sClassKey, Table());
    }
    void Save(Persist& p) override {
        Object::Save(p);
        p.WriteVec3("Position", position);
        p.WriteFloat("Angle", degrees);
        p.WriteVec3("Scale", scale);
    }
    void Load(Persist& p) override {
        Object::Load(p);
        p.ReadVec3("Position", position, Vec3());
        p.ReadFloat("Angle", degrees, 0.0f);
        p.ReadVec3("Scale", scale, Vec3(1, 1, 1));
        ++loads;
    }

    Vec3 position;
    Vec3 half{12, 12, 12};
    float degrees = 0.0f;
    Vec3 scale{1, 1, 1};
    int loads = 0;
    std::vector<int> editKinds;
    Matrix matrix;
    BoundingBox box;
};

// An outline whose points may not move (as a height grid's).
class RigidOutline : public scenetest::TestOutline<kClassHeightGrid> {
public:
    using TestOutline::TestOutline;
    bool CanTransformPoints() override { return false; }
};

// A placement tool as the interactions are written on the base: each left click puts down a
// ground point, the right click (or Enter) makes a block at the last point and finishes; the
// base's handler goes first and, when it consumes the event, the tool does nothing more.
class TestPlaceTool final : public CreateTool {
public:
    static constexpr int sClassKey = kClassAddRockTool;
    // A command whose string this build has ("Select\n..."): its first line names the additions.
    static constexpr PlacementInfo kInfo{kClassAddRockTool, "AddRockTool", kClassAccessory, 1311, kCursorPlace, 0};

    TestPlaceTool(int index, std::uint32_t magic) : CreateTool(index, magic, kInfo) {}
    bool OnLButtonDown(const CPoint& p) override {
        if (CreateTool::OnLButtonDown(p)) return true;
        Vec3 at;
        if (gView && gView->PickPoint(p, 0x10000, at)) points.push_back(at);
        return true;
    }
    bool OnRButtonUp(const CPoint& p) override {
        if (CreateTool::OnRButtonUp(p)) return true;
        Finish();
        return true;
    }
    bool OnKeyDown(int virtualKey) override {
        if (virtualKey == wnd::VK_RETURN) {
            Finish();
            return true;
        }
        if (virtualKey == wnd::VK_ESCAPE) {
            CreateTool::OnKeyDown(virtualKey);
            // Still inside the handler: the scene keeps this tool alive until it returns.
            escapes = static_cast<int>(points.size()) + 1;
            return true;
        }
        return CreateTool::OnKeyDown(virtualKey);
    }
    void Finish() {
        if (points.empty() || !gApp) return;
        auto* block = static_cast<TestBlock*>(gApp->CreateObject(kClassAccessory));
        block->position = points.back();
        points.clear();
        FinishCreate(block, GetCommandId());
    }

    std::vector<Vec3> points;
    int escapes = 0;
};

inline const std::map<int, const ControlClass*>& EditToolClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<View> view("View");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<TestBlock> block("Accessory");
    static const ControlClassOf<scenetest::TestRegion> region("Region");
    static const ControlClassOf<RigidOutline> rigid("HeightGrid");
    static const ControlClassOf<TestPlaceTool> place("AddRockTool");
    static const ControlClassOf<MoveTool> move("MoveTool");
    static const ControlClassOf<OrbitTool> orbit("OrbitTool");
    static const ControlClassOf<PanTool> pan("PanTool");
    static const ControlClassOf<RotateTool> rotate("RotateTool");
    static const ControlClassOf<ScaleTool> scale("ScaleTool");
    static const ControlClassOf<SelectTool> select("SelectTool");
    static const ControlClassOf<SubMoveTool> subMove("SubMoveTool");
    static const ControlClassOf<SubRotateTool> subRotate("SubRotateTool");
    static const ControlClassOf<SubScaleTool> subScale("SubScaleTool");
    static const ControlClassOf<SubSelectTool> subSelect("SubSelectTool");
    static const ControlClassOf<ZoomTool> zoom("ZoomTool");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene},         {kClassView, &view},           {kClassTerrain, &terrain},
        {kClassAccessory, &block},     {kClassRegion, &region},       {kClassHeightGrid, &rigid},
        {kClassAddRockTool, &place},   {kClassMoveTool, &move},       {kClassOrbitTool, &orbit},
        {kClassPanTool, &pan},         {kClassRotateTool, &rotate},   {kClassScaleTool, &scale},
        {kClassSelectTool, &select},   {kClassSubMoveTool, &subMove}, {kClassSubRotateTool, &subRotate},
        {kClassSubScaleTool, &subScale}, {kClassSubSelectTool, &subSelect}, {kClassZoomTool, &zoom},
    };
    return classes;
}

class EditToolFixture : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        AppTestAccess::LoadCursors(*app);
        gSettings->angleSnap = false;
        gMenuCount = 0;
        Tool::SetContextMenuHook([](const wnd::POINT&) { ++gMenuCount; });
        view->SetCamera(View::kPerspective, Vec3(1344, 600, 500), Vec3(1344, 0, 1344));
    }
    void TearDown() override {
        Tool::SetContextMenuHook(nullptr);
        ToolFixture::TearDown();
    }
    const std::map<int, const ControlClass*>& Classes() const override { return EditToolClasses(); }

    // A block added to the scene standing at `at`.
    TestBlock* Block(const Vec3& at, const Vec3& half = Vec3(12, 12, 12)) {
        auto* b = Add<TestBlock>();
        b->position = at;
        b->half = half;
        return b;
    }
    template <typename T = SceneTool>
    T* UseTool(int key) {
        SceneTool* tool = scene->SetTool(key);
        EXPECT_NE(tool, nullptr);
        EXPECT_EQ(scene->CurrentToolKey(), key);
        return static_cast<T*>(tool);
    }
    CPoint Screen(const Vec3& world) const {
        const wnd::POINT p = view->WorldToScreen(world);
        return CPoint{p.x, p.y};
    }
    // The middle of a block's front face on the screen.
    CPoint On(TestBlock* b) const { return Screen(b->position + Vec3(0, b->half.y * b->scale.y, -b->half.z * b->scale.z)); }
    // The selection in pointer order (the object list's order is the renderer's).
    std::vector<Object*> Selection() {
        std::vector<Object*> out;
        scene->GetSelection(out, true);
        std::sort(out.begin(), out.end());
        return out;
    }
    static std::vector<Object*> Sorted(std::vector<Object*> objects) {
        std::sort(objects.begin(), objects.end());
        return objects;
    }
    // A left press, the moves and the release, through the scene as the view hands them on.
    void Click(const CPoint& p) {
        scene->OnMouseMove(p);
        scene->OnLButtonDown(p);
        scene->OnLButtonUp(p);
    }
    void Drag(const CPoint& from, const CPoint& to, int steps = 4) {
        scene->OnMouseMove(from);
        scene->OnLButtonDown(from);
        for (int i = 1; i <= steps; ++i) {
            scene->OnMouseMove(CPoint{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        scene->OnLButtonUp(to);
    }
    // The start of the next frame: deferred deletions and events, then the scene's update.
    void NextFrame() {
        app->FlushDeletes();
        app->DispatchEvents();
        Frame();
    }
    int UndoCount() const { return gUndoHistory.Index() + 1; }

    static inline int gMenuCount = 0;
};

}  // namespace tooltest
