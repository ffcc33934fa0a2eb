// Each scene class's own panel on the editor stage, on both devices: the package scene's object of
// every class shows its class's panel with its help topic and its Add tool the class's form; the
// Edit points toggle, pressed with the mouse, switches the scene's mode and the widgets that only
// make sense in some states follow the mode, the selected points and the check boxes; a slider
// drag on each kind of outline and structure is one undo step that undoes to the same scene text.

#include <cstdio>
#include <filesystem>

#include "app/ClassDefaults.h"
#include "app/Command.h"
#include "app/Object.h"
#include "app/SceneWriter.h"
#include "editor/panels/ClassPanels.h"
#include "objects/Accessory.h"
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
#include "tests/editor/EditorStageSupport.h"
#include "ui/props/ChoiceWidgets.h"
#include "ui/props/GroupWidgets.h"
#include "ui/props/MixedPropDlg.h"
#include "ui/props/NumberWidgets.h"

namespace editortest {
namespace {

template <class Panel>
bool IsA(PropPanel* panel) {
    return dynamic_cast<Panel*>(panel) != nullptr;
}

class ClassPanelStageTest : public EditorStageTest {
protected:
    // A left click in the middle of a window of the frame.
    void ClickWindow(wnd::HWND window) {
        const wnd::RECT r = ClientRectInFrame(window);
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        wnd::events::MouseMove(frame, x, y);
        wnd::events::MouseButtonEvent(frame, x, y, MouseButton::Left, true);
        wnd::events::MouseButtonEvent(frame, x, y, MouseButton::Left, false);
        stage.Tick();
    }
    ClassPropDlg* Select(int classKey, Object*& selected) {
        return dynamic_cast<ClassPropDlg*>(SelectFirstOf(classKey, selected));
    }
    // The objects of the class in the scene, in list order.
    static std::vector<Object*> AllOf(int classKey) {
        std::vector<Object*> out;
        for (Object* o : gScene->GetObjectList().Objects()) {
            if (o->GetClassKey() == classKey && o->GroupHandle().IsEmpty()) out.push_back(o);
        }
        return out;
    }
    // A new selection without changing the tool (the selection tool's start leaves the
    // edit-points mode), its panel shown.
    ClassPropDlg* Reselect(const std::vector<Object*>& objects) {
        gScene->SetSelection(objects);
        stage.Tick();
        return dynamic_cast<ClassPropDlg*>(gAppWin->GetPropDlg());
    }
    // The Add tool's form of the class over `defaults` (its class defaults when null), made
    // beside the installed panel as a hidden child of the frame.
    std::unique_ptr<ClassPropDlg> MakeForm(int classKey, PropList* defaults = nullptr) {
        if (!defaults) defaults = ClassDefaults::Find(classKey);
        if (!defaults) return nullptr;
        std::unique_ptr<PropPanel> made = gClassPanels.MakeAddForm(classKey, *defaults);
        auto* form = dynamic_cast<ClassPropDlg*>(made.get());
        if (!form) return nullptr;
        made.release();
        form->Create(frame);
        return std::unique_ptr<ClassPropDlg>(form);
    }
    static int Enabled(PropDlg* panel, int id) {
        PropControl* c = panel->FindControl(id);
        return c ? (c->IsEnabled() ? 1 : 0) : -1;
    }
    static int ToggleState(ClassPropDlg* panel) {
        return panel->EditPointsToggle() ? panel->EditPointsToggle()->GetState() : -2;
    }
};

struct ClassRow {
    int classKey;
    int addHelp;
    int editHelp;
    bool (*isPanel)(PropPanel*);
    bool toggle;
};

TEST_P(ClassPanelStageTest, EachClassShowsItsOwnPanelAndItsAddToolItsForm) {
    ASSERT_NE(gScene->SetTool(kClassSelectTool), nullptr);
    const ClassRow rows[] = {
        {kClassAccessory, 138, 567, &IsA<AccessoryPropDlg>, false},
        {kClassBuildingLight, 716, 717, &IsA<BuildingLightPropDlg>, false},
        {kClassBuilding, 95, 504, &IsA<BuildingPropDlg>, true},
        {kClassDeck, 99, 535, &IsA<DeckPropDlg>, true},
        {kClassDeckStairs, 100, 536, &IsA<DeckStairsPropDlg>, false},
        {kClassDimension, 158, 578, &IsA<DimensionPropDlg>, true},
        {kClassDoor, 96, 505, &IsA<DoorPropDlg>, false},
        {kClassEdging, 136, 565, &IsA<EdgingPropDlg>, true},
        {kClassFence, 98, 534, &IsA<FencePropDlg>, true},
        {kClassFountain, 162, 582, &IsA<AccessoryPropDlg>, false},
        {kClassGroup, 547, 547, &IsA<GroupPropDlg>, false},
        {kClassHeightGrid, 150, 573, &IsA<HeightGridPropDlg>, true},
        {kClassHeightMap, 151, 574, &IsA<HeightMapPropDlg>, false},
        {kClassJumpingJet, 163, 583, &IsA<JumpingJetPropDlg>, false},
        {kClassLight, 139, 568, &IsA<AccessoryPropDlg>, false},
        {kClassLotBoundary, 152, 575, &IsA<LotBoundaryPropDlg>, true},
        {kClassPath, 135, 564, &IsA<PathPropDlg>, true},
        {kClassPicture, 102, 538, &IsA<PicturePropDlg>, false},
        {kClassPlant, 423, 571, &IsA<AccessoryPropDlg>, false},
        {kClassPond, 159, 579, &IsA<PondPropDlg>, true},
        {kClassRealtimeCamera, 156, 576, &IsA<RealtimeCameraPropDlg>, true},
        {kClassRegion, 133, 563, &IsA<RegionPropDlg>, true},
        {kClassRetWall, 101, 537, &IsA<RetWallPropDlg>, true},
        {kClassRock, 140, 569, &IsA<AccessoryPropDlg>, false},
        {kClassRockBorder, 141, 570, &IsA<RockBorderPropDlg>, true},
        {kClassSlope, 149, 572, &IsA<SlopePropDlg>, true},
        {kClassStream, 160, 580, &IsA<StreamPropDlg>, true},
        {kClassText, 157, 577, &IsA<TextPropDlg>, false},
        {kClassTree, 137, 566, &IsA<AccessoryPropDlg>, false},
        {kClassTreeEditor, 635, 635, &IsA<TreeEditorPropDlg>, false},
        {kClassWaterfall, 161, 581, &IsA<AccessoryPropDlg>, false},
        {kClassWindow, 97, 533, &IsA<WindowPropDlg>, false},
    };
    PropList ownList;
    for (const ClassRow& row : rows) {
        SCOPED_TRACE(kClassNames[row.classKey]);
        const std::vector<Object*> objects = AllOf(row.classKey);
        ASSERT_FALSE(objects.empty()) << "the scene has no such object outside a group";
        Object* selected = objects.front();
        PropDlg* panel = Reselect({selected});
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->ClassKey(), row.classKey);
        EXPECT_TRUE(row.isPanel(panel));
        EXPECT_FALSE(panel->IsDefaultsPanel());
        EXPECT_EQ(panel->GetHelpId(), row.editHelp);
        EXPECT_EQ(gAppWin->PanelHelpId(), row.editHelp);
        EXPECT_TRUE(wnd::IsWindowVisible(panel->GetHwnd()));
        EXPECT_EQ(panel->GetObjects(), std::vector<Object*>{selected});
        auto* classPanel = dynamic_cast<ClassPropDlg*>(panel);
        ASSERT_NE(classPanel, nullptr);
        // Outside edit-points mode an object's toggle is on offer and off.
        EXPECT_EQ(ToggleState(classPanel), row.toggle ? 0 : -2);

        // The Add tool's form over the class defaults, installed as the tool installs it.
        // The tree designer keeps no class defaults (each starts from its construction
        // values): its form is shown over a designer's own list.
        PropList* defaults = ClassDefaults::Find(row.classKey);
        if (!defaults) {
            ownList.Clear();
            selected->GetProps(ownList);
            defaults = &ownList;
        }
        std::unique_ptr<PropPanel> made = gClassPanels.MakeAddForm(row.classKey, *defaults);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(row.isPanel(made.get()));
        auto* form = static_cast<ClassPropDlg*>(made.get());
        gAppWin->SetPropDlg(std::move(made));
        stage.Tick();
        ASSERT_EQ(gAppWin->GetPropDlg(), form);
        EXPECT_TRUE(form->IsDefaultsPanel());
        EXPECT_EQ(form->GetHelpId(), row.addHelp);
        EXPECT_EQ(form->List(), defaults);
        // An Add tool has no points to edit.
        EXPECT_EQ(ToggleState(form), row.toggle ? -1 : -2);
    }
}

TEST_P(ClassPanelStageTest, TheEditPointsTogglePressedWithTheMouseSwitchesTheModeAndTheSegmentRules) {
    Object* building = nullptr;
    ClassPropDlg* panel = Select(kClassBuilding, building);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(ToggleState(panel), 0);
    EXPECT_EQ(Enabled(panel, Building::kPropIdGableRoof), 0) << "outside edit-points mode";

    gScene->SetTool(kClassMoveTool);
    stage.Tick();
    panel = dynamic_cast<ClassPropDlg*>(gAppWin->GetPropDlg());
    ASSERT_NE(panel, nullptr);
    ClickWindow(panel->EditPointsToggle()->GetWindow());
    EXPECT_TRUE(gScene->IsEditPoints());
    EXPECT_EQ(gScene->CurrentToolKey(), kClassSubMoveTool) << "the move tool gives way to the point mover";
    panel = dynamic_cast<ClassPropDlg*>(gAppWin->GetPropDlg());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(ToggleState(panel), 1);
    EXPECT_EQ(Enabled(panel, Building::kPropIdGableRoof), 0) << "no wall selected";
    // One corner is no wall; two neighbouring corners are.
    gScene->SetSelectedPoints({PointRef(building, 0)});
    stage.Tick();
    EXPECT_EQ(Enabled(panel, Building::kPropIdGableRoof), 0);
    gScene->SetSelectedPoints({PointRef(building, 0), PointRef(building, 1)});
    stage.Tick();
    EXPECT_EQ(Enabled(panel, Building::kPropIdGableRoof), 1);

    // Another class's panel comes up with its toggle already on: the deck's railing follows
    // the deck's own selected edges.
    const std::vector<Object*> decks = AllOf(kClassDeck);
    ASSERT_FALSE(decks.empty());
    panel = Reselect({decks.front()});
    ASSERT_TRUE(IsA<DeckPropDlg>(panel));
    EXPECT_EQ(ToggleState(panel), 1);
    EXPECT_EQ(Enabled(panel, Deck::kPropIdRailing), 0);
    gScene->SetSelectedPoints({PointRef(decks.front(), 1), PointRef(decks.front(), 2)});
    stage.Tick();
    EXPECT_EQ(Enabled(panel, Deck::kPropIdRailing), 1);

    // Pressed again: the mode ends, the move tool is back and the railing is free again.
    ClickWindow(panel->EditPointsToggle()->GetWindow());
    EXPECT_FALSE(gScene->IsEditPoints());
    EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool);
    EXPECT_EQ(ToggleState(panel), 0);
    EXPECT_EQ(Enabled(panel, Deck::kPropIdRailing), 1);

    // An Add tool's toggle is disabled: a press there changes nothing.
    std::unique_ptr<ClassPropDlg> form = MakeForm(kClassBuilding);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Enabled(form.get(), Building::kPropIdGableRoof), 0);
    EXPECT_EQ(Enabled(form.get(), Building::kPropIdEditPoints), 0);
    form->OnButton(Building::kPropIdEditPoints);
    EXPECT_FALSE(gScene->IsEditPoints());
    EXPECT_EQ(ToggleState(form.get()), -1);
    // On the deck's form the railing is left as it was made.
    form = MakeForm(kClassDeck);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Enabled(form.get(), Deck::kPropIdRailing), 1);
}

// The point rules of the outline panels: a per-point value is editable outside edit-points mode
// and, in it, only while a point is selected.
TEST_P(ClassPanelStageTest, PerPointValuesNeedASelectedPointInEditPointsMode) {
    struct Row {
        int classKey;
        int id;
        bool onDefaults;  // the widget's state on the Add tool's form
    } rows[] = {
        {kClassRegion, Region::kPropIdSharpness, true},
        {kClassPath, Region::kPropIdSharpness, true},
        {kClassPath, Path::kPropIdWidth, true},
        {kClassStream, Path::kPropIdWidth, true},
        {kClassPond, Region::kPropIdSharpness, true},
        {kClassRetWall, RetWall::kPropIdWidth, true},
        {kClassEdging, RetWall::kPropIdSharpness, true},
        {kClassRockBorder, RockBorder::kPropIdSharpness, true},
        {kClassHeightGrid, HeightGrid::kPropIdHeight, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(kClassNames[row.classKey]) + " " + std::to_string(row.id));
        gScene->SetEditPoints(false);
        Object* o = nullptr;
        ClassPropDlg* panel = Select(row.classKey, o);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(Enabled(panel, row.id), 1);
        panel->OnButton(panel->Traits().toggleId);
        ASSERT_TRUE(gScene->IsEditPoints());
        gScene->DeselectAllPoints();
        stage.Tick();
        EXPECT_EQ(Enabled(panel, row.id), 0);
        gScene->SetSelectedPoints({PointRef(o, 0)});
        stage.Tick();
        EXPECT_EQ(Enabled(panel, row.id), 1);
        gScene->DeselectAllPoints();
        panel->OnButton(panel->Traits().toggleId);
        EXPECT_FALSE(gScene->IsEditPoints());

        std::unique_ptr<ClassPropDlg> form = MakeForm(row.classKey);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Enabled(form.get(), row.id), row.onDefaults ? 1 : 0);
    }
}

TEST_P(ClassPanelStageTest, CheckBoxesClickedWithTheMouseGateTheValuesTheyDecide) {
    // A placed model's tilt angles only while it does not follow the terrain, shown on the form
    // over a list with the box and the three angles; a rock, whose list has angles but no box,
    // keeps them.
    PropList models;
    models.PushBack(PropEntry(Accessory::kPropIdTitle, "Add Accessory", kPropTitle));
    models.PushBack(PropEntry(Accessory::kPropIdGroup, "Options", kPropGroup));
    models.PushBack(PropEntry::InitChoice(Accessory::kPropIdAlignToTerrain, 0, "Align to terrain", kPropCheckbox));
    for (int id : {Accessory::kPropIdAngleX, Accessory::kPropIdAngleY, Accessory::kPropIdAngleZ}) {
        models.PushBack(PropEntry::InitFloat(id, 2, 0.0f, 1, 0.0f, 359.0f, "Angle"));
    }
    std::unique_ptr<ClassPropDlg> form = MakeForm(kClassAccessory, &models);
    ASSERT_NE(form, nullptr);
    wnd::ShowWindow(gAppWin->GetPropDlg()->GetHwnd(), wnd::SW_HIDE);
    wnd::RECT client;
    wnd::GetClientRect(frame, &client);
    wnd::MoveWindow(form->GetHwnd(), client.right - AppWin::kPanelWidth + AppWin::kMargin, 60, PropDlg::kWidth, 600, true);
    wnd::ShowWindow(form->GetHwnd(), wnd::SW_SHOW);
    stage.Tick();
    for (int id : {Accessory::kPropIdAngleX, Accessory::kPropIdAngleY, Accessory::kPropIdAngleZ}) EXPECT_EQ(Enabled(form.get(), id), 1);
    ClickWindow(form->FindControl(Accessory::kPropIdAlignToTerrain)->GetWindow());
    EXPECT_EQ(models.GetInt(Accessory::kPropIdAlignToTerrain, -1), 1);
    EXPECT_EQ(Enabled(form.get(), Accessory::kPropIdAngleX), 0);
    EXPECT_EQ(Enabled(form.get(), Accessory::kPropIdAngleY), 1) << "the turn about the vertical stays";
    EXPECT_EQ(Enabled(form.get(), Accessory::kPropIdAngleZ), 0);
    // Mixed (models aligned and not): disabled as well.
    models.FindEntry(Accessory::kPropIdAlignToTerrain)->value = "";
    form->Refresh();
    EXPECT_EQ(static_cast<CheckboxGroup*>(form->FindControl(Accessory::kPropIdAlignToTerrain))->GetState(),
              SkinCheckbox::kIndeterminate);
    EXPECT_EQ(Enabled(form.get(), Accessory::kPropIdAngleX), 0);
    // A click decides the box, and the angles follow it.
    ClickWindow(form->FindControl(Accessory::kPropIdAlignToTerrain)->GetWindow());
    const int decided = models.GetInt(Accessory::kPropIdAlignToTerrain, -1);
    ASSERT_TRUE(decided == 0 || decided == 1);
    EXPECT_EQ(Enabled(form.get(), Accessory::kPropIdAngleX), decided == 0 ? 1 : 0);
    EXPECT_EQ(Enabled(form.get(), Accessory::kPropIdAngleZ), decided == 0 ? 1 : 0);
    form.reset();
    Object* rock = nullptr;
    ClassPropDlg* panel = Select(kClassRock, rock);
    ASSERT_TRUE(IsA<AccessoryPropDlg>(panel));
    EXPECT_EQ(Enabled(panel, Accessory::kPropIdAngleX), 1);

    // Deck stairs: the total height only while it is not worked out by itself.
    Object* stairs = nullptr;
    panel = Select(kClassDeckStairs, stairs);
    ASSERT_NE(panel, nullptr);
    const bool autoHeight = panel->List()->GetInt(DeckStairs::kPropIdAutoHeight, 0) != 0;
    EXPECT_EQ(Enabled(panel, DeckStairs::kPropIdHeight), autoHeight ? 0 : 1);
    ClickWindow(panel->FindControl(DeckStairs::kPropIdAutoHeight)->GetWindow());
    EXPECT_EQ(Enabled(panel, DeckStairs::kPropIdHeight), autoHeight ? 1 : 0);
    ClickWindow(panel->FindControl(DeckStairs::kPropIdAutoHeight)->GetWindow());
    EXPECT_EQ(Enabled(panel, DeckStairs::kPropIdHeight), autoHeight ? 0 : 1);

    // A level wall's height is the whole wall's, never a selected point's.
    Object* wall = nullptr;
    panel = Select(kClassRetWall, wall);
    ASSERT_NE(panel, nullptr);
    if (panel->FindControl(RetWall::kPropIdLevel)) {
        wall->SetProperty(RetWall::kPropIdLevel, "1", nullptr);
        panel->OnButton(RetWall::kPropIdEditPoints);
        gScene->SetSelectedPoints({PointRef(wall, 0)});
        stage.Tick();
        EXPECT_EQ(Enabled(panel, RetWall::kPropIdHeight), 0);
        EXPECT_EQ(Enabled(panel, RetWall::kPropIdWidth), 1);
        wall->SetProperty(RetWall::kPropIdLevel, "0", nullptr);
        panel->SetObjects({wall});
        EXPECT_EQ(Enabled(panel, RetWall::kPropIdHeight), 1);
    }
    gUndoHistory.Clear();
}

TEST_P(ClassPanelStageTest, TheCameraPanelShowsTheViewFromItsOneSelectedPoint) {
    Object* o = nullptr;
    ClassPropDlg* panel = Select(kClassRealtimeCamera, o);
    ASSERT_NE(panel, nullptr);
    auto* path = static_cast<RealtimeCamera*>(o);
    for (int id : {RealtimeCamera::kPropIdElevation, RealtimeCamera::kPropIdHold, RealtimeCamera::kPropIdCamera}) {
        EXPECT_EQ(Enabled(panel, id), 0) << id;
    }
    panel->OnButton(RealtimeCamera::kPropIdEditPoints);
    gScene->SetSelectedPoints({PointRef(o, 2)});
    stage.Tick();
    std::string view;
    panel->FindControl(RealtimeCamera::kPropIdCamera)->GetValue(view);
    Vec3 at;
    float direction = 0, angle = 0;
    ASSERT_TRUE(path->GetPointView(2, at, direction, angle));
    char expected[160];
    std::snprintf(expected, sizeof expected, "%f,%f,%f,%f,%f", at.x, at.y, at.z, direction, angle);
    EXPECT_EQ(view, expected);
    for (int id : {RealtimeCamera::kPropIdElevation, RealtimeCamera::kPropIdSpeed, RealtimeCamera::kPropIdCamera}) {
        EXPECT_EQ(Enabled(panel, id), 1) << id;
    }
    // A second point: no one view to show.
    gScene->SetSelectedPoints({PointRef(o, 2), PointRef(o, 3)});
    stage.Tick();
    panel->FindControl(RealtimeCamera::kPropIdCamera)->GetValue(view);
    EXPECT_EQ(view, "");
    EXPECT_EQ(Enabled(panel, RealtimeCamera::kPropIdElevation), 1);
    gScene->SetEditPoints(false);
}

TEST_P(ClassPanelStageTest, ThePondAndATreeTogetherShowOnlyTheMixedTitle) {
    gScene->SetTool(kClassSelectTool);
    gScene->SetSelection({AllOf(kClassPond).front(), AllOf(kClassTree).front()});
    stage.Tick();
    auto* mixed = dynamic_cast<MixedPropDlg*>(gAppWin->GetPropDlg());
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->Children().size(), 1u);
    EXPECT_EQ(mixed->GetHelpId(), PropDlg::kHelpId);
}

std::vector<std::string> gSavedModels;
bool gChooserAnswers = true;
bool ChooseTempModel(std::string& path) {
    path = (std::filesystem::temp_directory_path() / ("tw_panel_tree_" + std::to_string(gSavedModels.size()) + ".twm")).string();
    gSavedModels.push_back(path);
    return gChooserAnswers;
}

TEST_P(ClassPanelStageTest, TheTreeDesignersSaveButtonWritesEachSelectedTreeAndStopsAtTheFirstRefusal) {
    const std::vector<Object*> designers = AllOf(kClassTreeEditor);
    ASSERT_FALSE(designers.empty());
    gScene->SetTool(kClassSelectTool);
    ClassPropDlg* panel = Reselect(designers);
    ASSERT_TRUE(IsA<TreeEditorPropDlg>(panel));
    PropControl* save = panel->FindControl(TreeEditor::kPropIdSave);
    ASSERT_NE(save, nullptr);
    // The designer's panel runs past the frame: the trunk and branch groups are folded away,
    // as the user would, to bring the button into reach.
    wnd::RECT client;
    wnd::GetClientRect(frame, &client);
    for (int id : {TreeEditor::kPropIdTrunkGroup, TreeEditor::kPropIdBranchGroup}) {
        if (ClientRectInFrame(save->GetWindow()).bottom <= client.bottom) break;
        auto* group = dynamic_cast<UIGroup*>(panel->FindControl(id));
        ASSERT_NE(group, nullptr);
        const wnd::RECT header = ClientRectInFrame(group->GetWindow());
        const int x = header.left + 40, y = header.top + group->HeaderHeight() / 2;
        wnd::events::MouseMove(frame, x, y);
        wnd::events::MouseButtonEvent(frame, x, y, MouseButton::Left, true);
        wnd::events::MouseButtonEvent(frame, x, y, MouseButton::Left, false);
        stage.Tick();
        EXPECT_FALSE(group->Expanded());
    }
    ASSERT_LE(ClientRectInFrame(save->GetWindow()).bottom, client.bottom);
    TreeEditor::SetModelPathChooser(&ChooseTempModel);
    gSavedModels.clear();
    gChooserAnswers = true;
    ClickWindow(save->GetWindow());
    ASSERT_EQ(gSavedModels.size(), designers.size());
    for (const std::string& file : gSavedModels) {
        EXPECT_GT(std::filesystem::file_size(file), 0u) << file;
        std::filesystem::remove(file);
    }
    gSavedModels.clear();
    gChooserAnswers = false;
    ClickWindow(save->GetWindow());
    EXPECT_EQ(gSavedModels.size(), 1u) << "a cancelled save ends the run";
    TreeEditor::SetModelPathChooser(nullptr);
}

// A slider of each kind of panel dragged with the real mouse (or, on the fence's panel, which has
// no number, a check box clicked): previews while held, one "Property Change" at the release, and
// its undo gives back the scene file as it was.
TEST_P(ClassPanelStageTest, AnEditOnEachKindOfPanelIsOneChangeThatUndoesToTheSameSceneText) {
    const struct {
        int classKey;
        int id;
        bool slider;
    } rows[] = {
        {kClassBuilding, Building::kPropIdWallHeight, true},
        {kClassFence, Fence::kPropIdStepped, false},
        {kClassPond, Pond::kPropIdDepth, true},
        {kClassDeck, Deck::kPropIdElevation, true},
        {kClassRetWall, RetWall::kPropIdHeight, true},
        {kClassSlope, Slope::kPropIdRise, true},
        {kClassTreeEditor, TreeEditor::kPropIdTrunkHeight, true},
        {kClassHeightMap, HeightMap::kPropIdHeight, true},
    };
    ASSERT_NE(gScene->SetTool(kClassSelectTool), nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(kClassNames[row.classKey]);
        gUndoHistory.Clear();
        const std::vector<Object*> objects = AllOf(row.classKey);
        ASSERT_FALSE(objects.empty());
        Object* o = objects.front();
        PropDlg* panel = Reselect({o});
        ASSERT_NE(panel, nullptr);
        const std::string before = SceneText(*gScene);
        PropControl* widget = panel->FindControl(row.id);
        ASSERT_NE(widget, nullptr);
        if (row.slider) {
            const wnd::HWND slider = wnd::GetDlgItem(widget->GetWindow(), NumberSlider::kControlId);
            ASSERT_TRUE(wnd::IsWindowVisible(slider));
            const wnd::RECT track = ClientRectInFrame(slider);
            const int y = (track.top + track.bottom) / 2;
            const int x0 = (track.left + track.right) / 2;
            wnd::events::MouseMove(frame, x0, y);
            wnd::events::MouseButtonEvent(frame, x0, y, MouseButton::Left, true);
            stage.Tick();
            for (int x = x0 + 6; x <= x0 + 30; x += 6) {
                wnd::events::MouseMove(frame, x, y);
                stage.Tick();
            }
            EXPECT_EQ(gUndoHistory.Count(), 0) << "previews only while the button is held";
            EXPECT_TRUE(o->IsEditing());
            wnd::events::MouseButtonEvent(frame, x0 + 30, y, MouseButton::Left, false);
            stage.Tick();
            EXPECT_FALSE(o->IsEditing());
        } else {
            ClickWindow(widget->GetWindow());
        }
        ASSERT_EQ(gUndoHistory.Count(), 1);
        EXPECT_STREQ(gUndoHistory.GetUndoText(), "Property Change");
        EXPECT_NE(SceneText(*gScene), before);
        gUndoHistory.Undo();
        stage.Tick();
        EXPECT_EQ(SceneText(*gScene), before);
    }
    gUndoHistory.Clear();
}

INSTANTIATE_TEST_SUITE_P(Devices, ClassPanelStageTest,
                         ::testing::Values(HeadlessDevice::kSoftware, HeadlessDevice::kHardware),
                         [](const ::testing::TestParamInfo<HeadlessDevice>& info) {
                             return info.param == HeadlessDevice::kHardware ? "Hardware" : "Software";
                         });

}  // namespace
}  // namespace editortest
