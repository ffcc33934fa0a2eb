/*
 * Supplies the data that makes one generic panel fit many scene classes, plus the code of the few
 * panels that need more. Rule arrays pair an entry id with the condition that enables its widget,
 * and each traits object bundles two help topics, a toggle id and a view of such an array.
 * ClassPropDlg keeps a reference to its traits and the traits only point at the rules, so both
 * must live as long as the program. The placed models' traits stay private here and are reached
 * through TraitsOf; the others are named in the header as template arguments.
 */
#include "editor/panels/ClassPanels.h"

#include <cstdio>

#include "app/ClassKeys.h"
#include "app/Object.h"
#include "objects/Accessory.h"
#include "objects/Dimension.h"
#include "objects/LotBoundary.h"
#include "objects/RealtimeCamera.h"
#include "objects/RockBorder.h"
#include "objects/TreeEditor.h"
#include "structures/Building.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"
#include "structures/Fence.h"
#include "structures/RetWall.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Path.h"
#include "terrain/Region.h"
#include "terrain/Slope.h"
#include "terrain/water/Pond.h"

namespace classpanels {
namespace {

using R = EntryRule;

// Gable roof needs a segment to act on, so it is off unless edit-points mode is on and a segment
// is selected.
constexpr PanelRule kBuildingRules[] = {{Building::kPropIdGableRoof, R::kSegmentInEditPoints}};
// Unlike the gable roof, the railing can also be set outside edit-points mode, and an Add tool's
// form leaves it alone.
constexpr PanelRule kDeckRules[] = {{Deck::kPropIdRailing, R::kSegmentOnObjects}};
// The third field names the check box the rule reads: the height is disabled while the automatic
// height is checked.
constexpr PanelRule kDeckStairsRules[] = {
    {DeckStairs::kPropIdHeight, R::kEnabledUnlessChecked, DeckStairs::kPropIdAutoHeight}};
constexpr PanelRule kHeightGridRules[] = {{HeightGrid::kPropIdHeight, R::kSelectedPointOnObjects}};
constexpr PanelRule kHeightMapRules[] = {{HeightMap::kPropIdWidth, R::kDisabledOnDefaults},
                                         {HeightMap::kPropIdLength, R::kDisabledOnDefaults}};
constexpr PanelRule kRealtimeCameraRules[] = {
    {RealtimeCamera::kPropIdElevation, R::kEditPointsWithPoint}, {RealtimeCamera::kPropIdDirection, R::kEditPointsWithPoint},
    {RealtimeCamera::kPropIdAngle, R::kEditPointsWithPoint},     {RealtimeCamera::kPropIdHold, R::kEditPointsWithPoint},
    {RealtimeCamera::kPropIdSpeed, R::kEditPointsWithPoint},     {RealtimeCamera::kPropIdCamera, R::kEditPointsWithPoint}};
constexpr PanelRule kRegionRules[] = {{Region::kPropIdSharpness, R::kSelectedPoint}};
// Path entries use the sharpness id declared by Region; streams share this array.
constexpr PanelRule kPathRules[] = {{Region::kPropIdSharpness, R::kSelectedPoint}, {Path::kPropIdWidth, R::kSelectedPoint}};
constexpr PanelRule kPondRules[] = {{Region::kPropIdSharpness, R::kSelectedPoint},
                                    {Pond::kPropIdRockBorder, R::kSegmentOnObjects}};
// In edit-points mode the height needs a selected point and an unchecked level box, while width
// and sharpness need only the point. Outside the mode all three are enabled. Edging shares the
// array.
constexpr PanelRule kRetWallRules[] = {{RetWall::kPropIdWidth, R::kSelectedPoint},
                                       {RetWall::kPropIdSharpness, R::kSelectedPoint},
                                       {RetWall::kPropIdHeight, R::kSelectedPointUnlessChecked, RetWall::kPropIdLevel}};
constexpr PanelRule kRockBorderRules[] = {{RockBorder::kPropIdSharpness, R::kSelectedPoint}};
// Shared by all the placed-model traits below, so it has to suit classes without the box too; the
// rule skips its widget there.
constexpr PanelRule kAccessoryRules[] = {{Accessory::kPropIdAngleX, R::kEnabledWhileUnchecked, Accessory::kPropIdAlignToTerrain},
                                         {Accessory::kPropIdAngleZ, R::kEnabledWhileUnchecked, Accessory::kPropIdAlignToTerrain}};

// The topic of a panel without one of its own.
constexpr int kPlainHelp = PropDlg::kHelpId;

// The fields are the Add form's topic, the object panel's topic, the toggle id and the rules. The
// toggle id is 0 for placed models, which keeps the rules in fourth place without giving the panel
// a toggle.
const PanelTraits kAccessory{138, 567, 0, kAccessoryRules};
const PanelTraits kFountain{162, 582, 0, kAccessoryRules};
const PanelTraits kLight{139, 568, 0, kAccessoryRules};
const PanelTraits kPlant{423, 571, 0, kAccessoryRules};
const PanelTraits kRock{140, 569, 0, kAccessoryRules};
const PanelTraits kTree{137, 566, 0, kAccessoryRules};
const PanelTraits kWaterfall{161, 581, 0, kAccessoryRules};

}  // namespace

const PanelTraits kBuilding{95, 504, Building::kPropIdEditPoints, kBuildingRules};
const PanelTraits kDeck{99, 535, Deck::kPropIdEditPoints, kDeckRules};
const PanelTraits kDeckStairs{100, 536, 0, kDeckStairsRules};
// Rules left out default to an empty span: the panel has the toggle but no enabling rules.
const PanelTraits kDimension{158, 578, Dimension::kPropIdEditPoints};
const PanelTraits kFence{98, 534, Fence::kPropIdEditPoints};
const PanelTraits kHeightGrid{150, 573, HeightGrid::kPropIdEditPoints, kHeightGridRules};
const PanelTraits kHeightMap{151, 574, 0, kHeightMapRules};
const PanelTraits kLotBoundary{152, 575, LotBoundary::kPropIdEditPoints};
const PanelTraits kRealtimeCamera{156, 576, RealtimeCamera::kPropIdEditPoints, kRealtimeCameraRules};
const PanelTraits kRegion{133, 563, Region::kPropIdEditPoints, kRegionRules};
const PanelTraits kPath{135, 564, Region::kPropIdEditPoints, kPathRules};
const PanelTraits kStream{160, 580, Region::kPropIdEditPoints, kPathRules};
const PanelTraits kPond{159, 579, Region::kPropIdEditPoints, kPondRules};
const PanelTraits kRetWall{101, 537, RetWall::kPropIdEditPoints, kRetWallRules};
const PanelTraits kEdging{136, 565, RetWall::kPropIdEditPoints, kRetWallRules};
const PanelTraits kRockBorder{141, 570, RockBorder::kPropIdEditPoints, kRockBorderRules};
const PanelTraits kSlope{149, 572, Slope::kPropIdEditPoints};
const PanelTraits kTreeEditor{kPlainHelp, kPlainHelp};
const PanelTraits kWallObject{kPlainHelp, kPlainHelp};
// With the toggle id left out as well, it is 0 and the panel adds only its help topics to the
// plain one.
const PanelTraits kDoor{96, 505};
const PanelTraits kWindow{97, 533};
const PanelTraits kBuildingLight{716, 717};
const PanelTraits kJumpingJet{163, 583};
const PanelTraits kPicture{102, 538};
const PanelTraits kText{157, 577};
const PanelTraits kGroup{547, 547};

}  // namespace classpanels

// ---------------------------------------------------------------------------------------------
// Placed models

namespace {

// Called while the base class is still being constructed, so it works on the list alone. An empty
// list or a null first object gives 0 instead of being dereferenced.
int FirstClassKey(const std::vector<Object*>& objects) {
    return objects.empty() || !objects.front() ? 0 : objects.front()->GetClassKey();
}

}  // namespace

// The first object decides the help topics for the whole panel, so the list should hold one class.
AccessoryPropDlg::AccessoryPropDlg(const std::vector<Object*>& objects)
    : ClassPropDlg(TraitsOf(FirstClassKey(objects)), objects) {}

// Returns a reference to a namespace-scope object, which the panel may keep for its whole life. A
// placed-model class that gets topics of its own needs a case here, or it shows those of
// kAccessory.
const PanelTraits& AccessoryPropDlg::TraitsOf(int classKey) {
    using namespace classpanels;
    switch (classKey) {
        case kClassFountain: return kFountain;
        case kClassLight: return kLight;
        case kClassPlant: return kPlant;
        case kClassRock: return kRock;
        case kClassTree: return kTree;
        case kClassWaterfall: return kWaterfall;
        default: return kAccessory;
    }
}

// ---------------------------------------------------------------------------------------------
// The camera path

void RealtimeCameraPropDlg::Refresh() {
    ClassPropDlg::Refresh();
    // An Add tool's form has no path object to take a view from.
    if (IsDefaultsPanel()) return;
    const std::vector<Object*>& objects = GetObjects();
    PropControl* camera = FindControl(RealtimeCamera::kPropIdCamera);
    // Several paths have no one view to show: the picture stays as the refresh left it.
    if (!camera || objects.size() != 1 || !objects.front()->IsKindOf(kClassRealtimeCamera)) return;
    // The IsKindOf test above is what makes this static cast valid.
    const auto* path = static_cast<const RealtimeCamera*>(objects.front());
    std::string view;
    Vec3 position;
    float direction = 0.0f, angle = 0.0f;
    // A negative index means no point is selected. Then, or when the point yields no view, `view`
    // stays empty and replaces the earlier picture's value.
    if (const int point = path->GetSelectedPoint(); point >= 0 && path->GetPointView(point, position, direction, angle)) {
        char text[160];
        // Five numbers separated by commas: position (1, 2, 3), direction 90 and angle 0 give
        // "1.000000,2.000000,3.000000,90.000000,0.000000". Text beyond the buffer would be cut,
        // not written past its end.
        std::snprintf(text, sizeof text, "%f,%f,%f,%f,%f", position.x, position.y, position.z, direction, angle);
        view = text;
    }
    camera->SetValue(view, true, false);
}

// ---------------------------------------------------------------------------------------------
// The tree designer

void TreeEditorPropDlg::ButtonAction(int id) {
    if (id != TreeEditor::kPropIdSave) return;
    // Copied first: a save asks for a path, and the dialog's messages may change the selection.
    const std::vector<Object*> objects = GetObjects();
    for (Object* o : objects) {
        if (!o->IsKindOf(kClassTreeEditor)) continue;
        // The first save that returns false ends the loop. With three designers selected and the
        // second one refused, the first stays saved and the third is never asked for.
        if (!static_cast<TreeEditor*>(o)->SaveModelAs()) break;
    }
}
