#pragma once

// The panel of each scene class and its Add tool's form. Most are the rule-driven class panel
// over the class's traits (help topics, toggle, rules; defined in ClassPanels.cpp); the placed
// models share one panel whose help topics follow the class, and the camera path and the tree
// designer add their own refresh and button. The program registers each class's makers in the
// class-key panel table (PanelMakers below).

#include <memory>
#include <vector>

#include "app/ClassPanels.h"
#include "editor/panels/ClassPropDlg.h"

namespace classpanels {

extern const PanelTraits kBuilding, kDeck, kDeckStairs, kDimension, kFence, kHeightGrid, kHeightMap, kLotBoundary,
    kRealtimeCamera, kRegion, kPath, kStream, kPond, kRetWall, kEdging, kRockBorder, kSlope, kTreeEditor,
    kWallObject, kDoor, kWindow, kBuildingLight, kJumpingJet, kPicture, kText, kGroup;

}  // namespace classpanels

// A class panel whose whole difference is its traits.
template <const PanelTraits& kTraits>
class TraitsPropDlg : public ClassPropDlg {
public:
    TraitsPropDlg(PropList* defaults, int classKey) : ClassPropDlg(kTraits, defaults, classKey) {}
    explicit TraitsPropDlg(const std::vector<Object*>& objects) : ClassPropDlg(kTraits, objects) {}
};

using BuildingPropDlg = TraitsPropDlg<classpanels::kBuilding>;
using DeckPropDlg = TraitsPropDlg<classpanels::kDeck>;
using DeckStairsPropDlg = TraitsPropDlg<classpanels::kDeckStairs>;
using DimensionPropDlg = TraitsPropDlg<classpanels::kDimension>;
using FencePropDlg = TraitsPropDlg<classpanels::kFence>;
using HeightGridPropDlg = TraitsPropDlg<classpanels::kHeightGrid>;
using HeightMapPropDlg = TraitsPropDlg<classpanels::kHeightMap>;
using LotBoundaryPropDlg = TraitsPropDlg<classpanels::kLotBoundary>;
using RegionPropDlg = TraitsPropDlg<classpanels::kRegion>;
using PathPropDlg = TraitsPropDlg<classpanels::kPath>;
using StreamPropDlg = TraitsPropDlg<classpanels::kStream>;
using PondPropDlg = TraitsPropDlg<classpanels::kPond>;
using RetWallPropDlg = TraitsPropDlg<classpanels::kRetWall>;
using EdgingPropDlg = TraitsPropDlg<classpanels::kEdging>;
using RockBorderPropDlg = TraitsPropDlg<classpanels::kRockBorder>;
using SlopePropDlg = TraitsPropDlg<classpanels::kSlope>;
// The objects on a building's walls share one panel that differs only in its help topics.
using WallObjectPropDlg = TraitsPropDlg<classpanels::kWallObject>;
using DoorPropDlg = TraitsPropDlg<classpanels::kDoor>;
using WindowPropDlg = TraitsPropDlg<classpanels::kWindow>;
using BuildingLightPropDlg = TraitsPropDlg<classpanels::kBuildingLight>;
// Plain panels with a help topic of their own.
using JumpingJetPropDlg = TraitsPropDlg<classpanels::kJumpingJet>;
using PicturePropDlg = TraitsPropDlg<classpanels::kPicture>;
using TextPropDlg = TraitsPropDlg<classpanels::kText>;
using GroupPropDlg = TraitsPropDlg<classpanels::kGroup>;

// Placed models and their subclasses (fountain, light, plant, rock, tree, waterfall): the tilt
// angles about x and z only while the model does not follow the terrain; help by class.
class AccessoryPropDlg : public ClassPropDlg {
public:
    AccessoryPropDlg(PropList* defaults, int classKey) : ClassPropDlg(TraitsOf(classKey), defaults, classKey) {}
    explicit AccessoryPropDlg(const std::vector<Object*>& objects);
    // The traits of a placed-model class; the base class's for any other key.
    static const PanelTraits& TraitsOf(int classKey);
};

// The walkthrough's camera path: the picture shows the view from the one selected point, and
// the point's values are editable only in edit-points mode with a point selected.
class RealtimeCameraPropDlg : public ClassPropDlg {
public:
    RealtimeCameraPropDlg(PropList* defaults, int classKey)
        : ClassPropDlg(classpanels::kRealtimeCamera, defaults, classKey) {}
    explicit RealtimeCameraPropDlg(const std::vector<Object*>& objects)
        : ClassPropDlg(classpanels::kRealtimeCamera, objects) {}
    void Refresh() override;
};

// The tree designer: Save... writes each selected designer's tree as a model file.
class TreeEditorPropDlg : public ClassPropDlg {
public:
    TreeEditorPropDlg(PropList* defaults, int classKey) : ClassPropDlg(classpanels::kTreeEditor, defaults, classKey) {}
    explicit TreeEditorPropDlg(const std::vector<Object*>& objects) : ClassPropDlg(classpanels::kTreeEditor, objects) {}

protected:
    void ButtonAction(int id) override;
};

// The table's makers of a panel class: its panel over objects and its Add tool's form.
template <class Panel>
ClassPanelMakers PanelMakers() {
    return {[](std::vector<Object*> objects) -> std::unique_ptr<PropPanel> { return std::make_unique<Panel>(objects); },
            [](PropList& defaults, int classKey) -> std::unique_ptr<PropPanel> {
                return std::make_unique<Panel>(&defaults, classKey);
            }};
}
