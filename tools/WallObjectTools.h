#pragma once

// The tools that hang an object on a structure: doors, windows and house lights on the walls
// of a house, stairs on an edge of a deck. A preview follows the mouse, hung at every move on
// the wall (deck edge) nearest to the point under the mouse among all houses (decks) of the
// scene; the point may be on the house or on the ground beside it. Only while the preview
// hangs on a host and the mouse is over the ground or a house is it drawn, and only then does
// a left click add it.
//
// The interaction is AddWallObjectTool; each class's tool is WallObjectToolOf over a hanging
// that says what the class and its host are and how the preview takes the class defaults.

#include <cstdint>

#include "app/ClassKeys.h"
#include "tools/CreateTool.h"

class RenderContext;

class AddWallObjectTool : public CreateTool {
public:
    AddWallObjectTool(int index, std::uint32_t magic, const PlacementInfo& info) : CreateTool(index, magic, info) {}
    ~AddWallObjectTool() override;

    void Render(RenderContext& rc) override;
    bool OnLButtonDown(const CPoint& p) override;
    bool OnMouseMove(const CPoint& p) override;

    // Creates the preview when there is none, then places it.
    void UpdatePreview();
    // A new object of the tool's class in edit kind 2, until it is placed.
    virtual void CreatePreview();
    // The class defaults as they are now, then hung at the last mouse point.
    virtual void PlacePreview() = 0;
    // Whether the preview hangs on a host under the mouse: drawn, and placed by a click.
    bool IsAttached() const;

    Object* Preview() const { return mPreview; }

protected:
    // The point under the last mouse point on a host or the ground, snapped to the grid when
    // grid snap is on; false over the sky (the preview is then not shown and not placed).
    bool PickNearHost(int hostKey, Vec3& out);
    virtual bool HasHost() const = 0;

    Object* mPreview = nullptr;
    bool mOverTarget = false;
};

template <class Hanging>
class WallObjectToolOf final : public AddWallObjectTool {
public:
    static constexpr int sClassKey = Hanging::kInfo.toolKey;
    WallObjectToolOf(int index, std::uint32_t magic) : AddWallObjectTool(index, magic, Hanging::kInfo) {}
    void PlacePreview() override;

protected:
    bool HasHost() const override;
};

#define TW_HANGING(Name, ToolKey, ToolName, ObjectKey, CommandId, HostKey)                                          \
    struct Name {                                                                                                   \
        static constexpr PlacementInfo kInfo{ToolKey, ToolName, ObjectKey, CommandId, CreateTool::kCursorPlace, 0}; \
        static constexpr int kHostKey = HostKey;                                                                    \
        static void Place(Object& preview, const PropList& defaults);                                               \
        static void Attach(Object& preview, const Vec3& point);                                                     \
        static bool Attached(const Object& preview);                                                                \
    };

TW_HANGING(DoorHanging, kClassAddDoorTool, "AddDoorTool", kClassDoor, 1210, kClassBuilding)
TW_HANGING(WindowHanging, kClassAddWindowTool, "AddWindowTool", kClassWindow, 1209, kClassBuilding)
TW_HANGING(BuildingLightHanging, kClassAddBuildingLightTool, "AddBuildingLightTool", kClassBuildingLight, 1222, kClassBuilding)
TW_HANGING(DeckStairsHanging, kClassAddDeckStairsTool, "AddDeckStairsTool", kClassDeckStairs, 1218, kClassDeck)
#undef TW_HANGING

using AddDoorTool = WallObjectToolOf<DoorHanging>;
using AddWindowTool = WallObjectToolOf<WindowHanging>;
using AddBuildingLightTool = WallObjectToolOf<BuildingLightHanging>;
using AddDeckStairsTool = WallObjectToolOf<DeckStairsHanging>;

extern template class WallObjectToolOf<DoorHanging>;
extern template class WallObjectToolOf<WindowHanging>;
extern template class WallObjectToolOf<BuildingLightHanging>;
extern template class WallObjectToolOf<DeckStairsHanging>;
