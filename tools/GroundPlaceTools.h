#pragma once

// The tools that put one object at the ground point clicked: accessories, fountains, jumping
// jets, lights, plants, rocks, trees, waterfalls, pictures, 3D text and designed trees. While
// the tool is current a preview of the object follows the mouse over the terrain, placed with
// the values the tool's panel holds at that moment (read again at every move, so a panel change
// shows at the next movement); a left click drops the preview into the scene. Over the sky
// there is no preview and a click adds nothing.
//
// The interaction is GroundPreviewTool; each class's tool is GroundPlaceTool over a placement
// that says what the class is and how its preview takes the class defaults.

#include <cstdint>

#include "app/ClassKeys.h"
#include "tools/CreateTool.h"

class RenderContext;

class GroundPreviewTool : public CreateTool {
public:
    GroundPreviewTool(int index, std::uint32_t magic, const PlacementInfo& info) : CreateTool(index, magic, info) {}
    // A preview still there goes at once (not while the application is terminating).
    ~GroundPreviewTool() override;

    void Render(RenderContext& rc) override;
    bool OnLButtonDown(const CPoint& p) override;
    bool OnMouseMove(const CPoint& p) override;
    // The arrow keys scroll, Escape leaves for the move tool; nothing else is the tool's.
    bool OnKeyDown(int virtualKey) override { return CreateTool::OnKeyDown(virtualKey); }

    // The ground under the last mouse point: a miss drops the preview (late: a frame may still
    // hold it), a hit creates the preview when there is none and places it there.
    void UpdatePreview();
    // A new object of the tool's class in edit kind 2 (it stays out of the scene until the
    // click); nothing when there is a preview.
    virtual void CreatePreview();
    // The preview at the point with the class defaults as they are now.
    virtual void PlacePreview(const Vec3& point) = 0;

    Object* Preview() const { return mPreview; }

protected:
    Object* mPreview = nullptr;
};

template <class Placement>
class GroundPlaceTool final : public GroundPreviewTool {
public:
    static constexpr int sClassKey = Placement::kInfo.toolKey;
    GroundPlaceTool(int index, std::uint32_t magic) : GroundPreviewTool(index, magic, Placement::kInfo) {}
    bool IsKindOf(int classKey) const override {
        return (Placement::kFamilyKey > 0 && classKey == Placement::kFamilyKey) || GroundPreviewTool::IsKindOf(classKey);
    }
    void PlacePreview(const Vec3& point) override;
};

// A family key that no class has: the tool belongs to no family besides its bases.
inline constexpr int kNoFamily = -1;

#define TW_GROUND_PLACEMENT(Name, ToolKey, ToolName, ObjectKey, CommandId, Family) \
    struct Name {                                                                  \
        static constexpr PlacementInfo kInfo{ToolKey, ToolName, ObjectKey, CommandId, CreateTool::kCursorPlace, 0}; \
        static constexpr int kFamilyKey = Family;                                  \
        static void Place(Object& preview, const PropList& defaults, const Vec3& point); \
    };

TW_GROUND_PLACEMENT(AccessoryPlacement, kClassAddAccessoryTool, "AddAccessoryTool", kClassAccessory, 1208, kNoFamily)
TW_GROUND_PLACEMENT(FountainPlacement, kClassAddFountainTool, "AddFountainTool", kClassFountain, 1214, kClassAddAccessoryTool)
TW_GROUND_PLACEMENT(JumpingJetPlacement, kClassAddJumpingJetTool, "AddJumpingJetTool", kClassJumpingJet, 1215, kClassAddAccessoryTool)
TW_GROUND_PLACEMENT(LightPlacement, kClassAddLightTool, "AddLightTool", kClassLight, 1216, kClassAddAccessoryTool)
TW_GROUND_PLACEMENT(PlantPlacement, kClassAddPlantTool, "AddPlantTool", kClassPlant, 1226, kClassAddAccessoryTool)
TW_GROUND_PLACEMENT(RockPlacement, kClassAddRockTool, "AddRockTool", kClassRock, 1212, kClassAddAccessoryTool)
TW_GROUND_PLACEMENT(TreePlacement, kClassAddTreeTool, "AddTreeTool", kClassTree, 1201, kClassAddAccessoryTool)
TW_GROUND_PLACEMENT(WaterfallPlacement, kClassAddWaterfallTool, "AddWaterfallTool", kClassWaterfall, 1213, kClassAddAccessoryTool)
TW_GROUND_PLACEMENT(PicturePlacement, kClassAddPictureTool, "AddPictureTool", kClassPicture, 1223, kNoFamily)
TW_GROUND_PLACEMENT(TextPlacement, kClassAddTextTool, "AddTextTool", kClassText, 1228, kNoFamily)
TW_GROUND_PLACEMENT(TreeEditorPlacement, kClassAddTreeEditorTool, "AddTreeEditorTool", kClassTreeEditor, 3109, kNoFamily)
#undef TW_GROUND_PLACEMENT

using AddAccessoryTool = GroundPlaceTool<AccessoryPlacement>;
using AddFountainTool = GroundPlaceTool<FountainPlacement>;
using AddJumpingJetTool = GroundPlaceTool<JumpingJetPlacement>;
using AddLightTool = GroundPlaceTool<LightPlacement>;
using AddPlantTool = GroundPlaceTool<PlantPlacement>;
using AddRockTool = GroundPlaceTool<RockPlacement>;
using AddTreeTool = GroundPlaceTool<TreePlacement>;
using AddWaterfallTool = GroundPlaceTool<WaterfallPlacement>;
using AddPictureTool = GroundPlaceTool<PicturePlacement>;
using AddTextTool = GroundPlaceTool<TextPlacement>;
using AddTreeEditorTool = GroundPlaceTool<TreeEditorPlacement>;

extern template class GroundPlaceTool<AccessoryPlacement>;
extern template class GroundPlaceTool<FountainPlacement>;
extern template class GroundPlaceTool<JumpingJetPlacement>;
extern template class GroundPlaceTool<LightPlacement>;
extern template class GroundPlaceTool<PlantPlacement>;
extern template class GroundPlaceTool<RockPlacement>;
extern template class GroundPlaceTool<TreePlacement>;
extern template class GroundPlaceTool<WaterfallPlacement>;
extern template class GroundPlaceTool<PicturePlacement>;
extern template class GroundPlaceTool<TextPlacement>;
extern template class GroundPlaceTool<TreeEditorPlacement>;
