#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ClassKeys.h"
#include "app/ClassPanels.h"
#include "app/Control.h"
#include "app/Object.h"

namespace {

// The keys are stored in scene files: this list is the file format and must never change.
constexpr const char* kGolden =
    "Scene View LightEffect ParticleEmitter Skybox WaterRippleEmitter Accessory Actor "
    "BuildingLight Building Deck DeckStairs Dimension Door Edging Fence Fountain Group "
    "HeightGrid HeightMap JumpingJet Light LotBoundary Path Picture Plant Pond RealtimeCamera "
    "Region RetWall Rock RockBorder Slope Stream Terrain RenderTerrainLMap Text Tree TreeEditor "
    "Waterfall Window AddAccessoryTool AddBuildingLightTool AddBuildingTool AddDeckStairsTool "
    "AddDeckTool AddDimensionTool AddDoorTool AddEdgingTool AddFenceTool AddFountainTool "
    "AddHeightGridTool AddHeightMapTool AddJumpingJetTool AddLightTool AddLotBoundaryTool "
    "AddPathTool AddPictureTool AddPlantTool AddPondTool AddRealtimeCameraTool AddRegionTool "
    "AddRetWallTool AddRockBorderTool AddRockTool AddSlopeTool AddStreamTool AddTextTool "
    "AddTreeEditorTool AddTreeTool AddWaterfallTool AddWindowTool MoveTool OrbitTool PanTool "
    "RealtimeTool RotateTool ScaleTool SelectTool SubMoveTool SubRotateTool SubScaleTool "
    "SubSelectTool ZoomTool SoundEffect Bird Butterfly Fish FishFood";

// Keys start at 1, so "Scene" is compared with kClassNames[1]. Key 0 is not in the list, which is
// why 89 names go with a count of 90. A name inserted in the middle would shift every key behind
// it and fail here.
TEST(ClassTable, KeysAndNamesMatchTheStoredFormat) {
    std::istringstream in(kGolden);
    std::string name;
    int key = 0;
    while (in >> name) {
        ++key;
        // Stops the test before the index below can run past the table.
        ASSERT_LT(key, kClassCount);
        EXPECT_EQ(name, kClassNames[key]) << "key " << key;
    }
    EXPECT_EQ(key, 89);
    EXPECT_EQ(kClassCount, 90);
    EXPECT_EQ(kClassScene, 1);
    // Spot checks that the constants used in code agree with the positions in the list.
    EXPECT_EQ(kClassTerrain, 35);
    EXPECT_EQ(kClassRealtimeTool, 76);
    EXPECT_EQ(kClassFishFood, 89);
}

TEST(ClassTable, RegistrationFillsEveryKeyInOrderOnce) {
    gControlRegistry.Clear();
    RegisterControlClasses();
    RegisterControlClasses();  // a second call adds nothing
    EXPECT_EQ(gControlRegistry.Count(), kClassCount);
    for (int key = 1; key < kClassCount; ++key) {
        // A key without a registered class is passed over here; the loops below name the ones that
        // must be present.
        if (const ControlClass* d = gControlRegistry.FindByKey(key)) {
            EXPECT_STREQ(d->GetClassName(), kClassNames[key]);
        }
    }
    // Effects made by key at run time are part of the build.
    for (int key : {kClassLightEffect, kClassParticleEmitter, kClassSoundEffect, kClassWaterRippleEmitter}) {
        EXPECT_NE(gControlRegistry.FindByKey(key), nullptr) << kClassNames[key];
    }
    // Every tool has its class.
    for (int key = kClassAddAccessoryTool; key <= kClassZoomTool; ++key) {
        EXPECT_NE(gControlRegistry.FindByKey(key), nullptr) << kClassNames[key];
    }
    // Abstract classes are never registered.
    for (const char* abstract : {"Control", "Effect", "Object", "WallObject", "AddShapeTool",
                                 "AddWallObjectTool", "CreateTool", "SubTransformTool", "Tool",
                                 "TransformTool"}) {
        // Looked up by name, since these have no place in the key list.
        EXPECT_EQ(gControlRegistry.FindByName(abstract), nullptr) << abstract;
    }
    gControlRegistry.Clear();
}

// A panel that remembers which maker made it and what it was given.
class MadePanel final : public PropPanel {
public:
    MadePanel(const char* maker, std::vector<Object*> objects) : madeBy(maker), mObjects(std::move(objects)) {}
    void Create(wnd::HWND) override {}
    const std::vector<Object*>& GetObjects() const override { return mObjects; }
    void SetObjects(std::vector<Object*> objects) override { mObjects = std::move(objects); }
    void Refresh() override {}

    std::string madeBy;
    // Set by the form maker alone, and not owned. It stays null in a panel made for objects.
    PropList* defaults = nullptr;
    int formKey = 0;

private:
    std::vector<Object*> mObjects;
};

std::unique_ptr<PropPanel> MakePlain(std::vector<Object*> objects) {
    return std::make_unique<MadePanel>("plain", std::move(objects));
}
std::unique_ptr<PropPanel> MakeRockPanel(std::vector<Object*> objects) {
    return std::make_unique<MadePanel>("rock", std::move(objects));
}
// A form starts without objects; it keeps the address of the caller's defaults, so the test can
// see that they were not copied.
std::unique_ptr<PropPanel> MakePlainForm(PropList& defaults, int classKey) {
    auto form = std::make_unique<MadePanel>("plain form", std::vector<Object*>{});
    form->defaults = &defaults;
    form->formKey = classKey;
    return form;
}

// An object of the rock's class key, without the rock.
class KeyedObject final : public Object {
public:
    // The key is chosen per object, so a table lookup can be tested without building the real
    // class.
    explicit KeyedObject(int key) : Object(0, 1), mKey(key) {}
    int GetClassKey() const override { return mKey; }
    const BoundingBox& GetBounds() override { return mBounds; }
    const Matrix* GetMatrix() override { return &mMatrix; }
    void SetMatrix(const Matrix& m) override { mMatrix = m; }

private:
    int mKey;
    BoundingBox mBounds;
    Matrix mMatrix;
};

// The cast is unchecked: use it only on panels that came from the makers above, not on those of
// the program's own table.
const MadePanel* Made(const std::unique_ptr<PropPanel>& panel) { return static_cast<const MadePanel*>(panel.get()); }

// Covers the order of the lookup: the class's own maker, then the one at key 0, then nothing.
// Panel and form are looked up separately, so a class may have its own panel and still use the
// plain form.
TEST(ClassPanelTable, AClassOwnMakerAnswersElseObjectsPlainPanelElseNone) {
    ClassPanelTable table;
    std::vector<Object*> none;
    PropList defaults;
    EXPECT_EQ(table.MakePanel(kClassRock, none), nullptr) << "an empty table: a build without the editor";
    EXPECT_EQ(table.MakeAddForm(kClassRock, defaults), nullptr);

    for (int key = 0; key < kClassCount; ++key) {
        ClassPanelMakers makers;
        if (key == 0) makers = {&MakePlain, &MakePlainForm};
        if (key == kClassRock) makers.panel = &MakeRockPanel;
        // Register takes no key: an entry's key is its position. Each key therefore needs an
        // entry, empty or not, and the returned number proves that the two agree.
        ASSERT_EQ(table.Register(makers), key);
    }
    KeyedObject rock(kClassRock);
    const std::unique_ptr<PropPanel> own = table.MakePanel(kClassRock, {&rock});
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(Made(own)->madeBy, "rock");
    EXPECT_EQ(own->GetObjects(), std::vector<Object*>{&rock});
    // The tree's entry is empty, so the answer comes from key 0.
    const std::unique_ptr<PropPanel> plain = table.MakePanel(kClassTree, none);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Made(plain)->madeBy, "plain");
    // The rock has no form of its own: the plain one edits its defaults.
    const std::unique_ptr<PropPanel> form = table.MakeAddForm(kClassRock, defaults);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Made(form)->madeBy, "plain form");
    EXPECT_EQ(Made(form)->defaults, &defaults);
    // The plain form is told the rock's key, not the 0 of the entry it was taken from.
    EXPECT_EQ(Made(form)->formKey, kClassRock);
    EXPECT_EQ(table.Find(kClassCount).panel, nullptr) << "a key past the table";
    EXPECT_EQ(table.Find(-1).panel, nullptr);
}

TEST(ClassPanelTable, TheProgramFillsItBesideTheClassTableAndObjectsAnswerFromIt) {
    gControlRegistry.Clear();
    gClassPanels.Clear();
    RegisterControlClasses();
    // The panel table is filled by the same call as the registry, with key 0 counted in.
    EXPECT_EQ(gClassPanels.Count(), kClassCount) << "one entry per class key, Object's first";

    // Object::CreatePropDlg asks the program's table by the object's class key.
    KeyedObject rock(kClassRock);
    // The rock's own panel over its objects, and its Add tool's form over its defaults.
    const std::unique_ptr<PropPanel> plain = rock.CreatePropDlg({&rock});
    ASSERT_NE(plain, nullptr);
    // These panels come from the program's own makers, so they are checked through the PropPanel
    // interface and not through Made.
    EXPECT_EQ(plain->ClassKey(), kClassRock);
    EXPECT_FALSE(plain->IsDefaultsPanel());
    PropList defaults;
    const std::unique_ptr<PropPanel> form = gClassPanels.MakeAddForm(kClassRock, defaults);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsDefaultsPanel());
    EXPECT_EQ(form->ClassKey(), kClassRock);
    // A copy of the filled table, put back below after the test has swapped in its own.
    ClassPanelTable saved = gClassPanels;
    gClassPanels.Clear();
    // Here key 0 is left empty too, so no plain panel can answer in the rock's place. The empty
    // entries keep the rock at its own position.
    for (int key = 0; key < kClassCount; ++key) gClassPanels.Register(key == kClassRock ? ClassPanelMakers{&MakeRockPanel} : ClassPanelMakers{});
    const std::unique_ptr<PropPanel> panel = rock.CreatePropDlg({&rock});
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Made(panel)->madeBy, "rock");
    gClassPanels = saved;
    gControlRegistry.Clear();
}

}  // namespace
