// Doors, windows and house lights on a house: their place on the wall, how they find and keep
// their house (scene files, deletion and undo, orphans), the trim tint of their textures and
// the light colour.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/SceneWriter.h"
#include "platform/image/Image.h"
#include "render/EffectManager.h"
#include "render/LightEffect.h"
#include "render/LightSources.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/OffscreenDevice.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"
#include "structures/Building.h"
#include "structures/BuildingLight.h"
#include "structures/Door.h"
#include "structures/Window.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

// The trim colour AddHouse gives to each house, alpha first, then red FF, green D2 and blue A6.
// The three channels differ, so a swapped pair would show in the expected texels.
constexpr std::uint32_t kTrim = 0xFFFFD2A6u;
constexpr const char* kDoorTexture = "data\\building\\door\\tex\\door1.tga";
// The source name with the trim's eight hex digits put in before the extension. The colour is part
// of the name, so doors with the same picture and trim can find one copy, and another trim gets a
// copy of its own.
constexpr const char* kTintedDoorTexture = "data\\building\\door\\tex\\door1__FFFFD2A6__.tga";
// One texel of each alpha band (cut away, glass, trim, kept) in each row of the smallest picture.
const std::vector<std::uint32_t> kBandRow = {0x10ABCDEFu, 0x90FFFFFFu, 0xC0808080u, 0xFF123456u};

// Repeats one row four times, row after row, which fills a 4 by 4 picture and matches the order in
// which Texels reads one back.
std::vector<std::uint32_t> Rows(const std::vector<std::uint32_t>& row) {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < 4; ++i) out.insert(out.end(), row.begin(), row.end());
    return out;
}

// Built from the range and not from a C string, so zero bytes inside the picture data do not cut
// it short.
std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The map holds addresses, so the class objects have to live at least as long as it does. As
// function statics they are made before the map on the first call and destroyed after it, and the
// tests share them.
const std::map<int, const ControlClass*>& WallClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<Building> building("Building");
    static const ControlClassOf<Door> door("Door");
    static const ControlClassOf<Window> window("Window");
    static const ControlClassOf<BuildingLight> light("BuildingLight");
    static const ControlClassOf<LightEffect> lightEffect("LightEffect");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene},   {kClassTerrain, &terrain},      {kClassBuilding, &building},      {kClassDoor, &door},
        {kClassWindow, &window}, {kClassBuildingLight, &light}, {kClassLightEffect, &lightEffect}};
    return classes;
}

// A scene with the real house and wall-object classes, the package's fixture models (from the
// build's data folder) and a software device. The door's picture is replaced by four texels, one
// of each alpha band, so that the tint shows texel by texel.
class WallObjectTest : public scenetest::SceneFixture {
protected:
    // A failed ASSERT in here skips the test body, but TearDown still runs, so the teardown has to
    // cope with a half-built fixture.
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        for (const char* model : {"data\\building\\door\\door1.ism", "data\\building\\window\\window1.ism",
                                  "data\\building\\light\\House Light5.ism", "data\\building\\window\\tex\\window1.tga"}) {
            // The file is added under its backslash name but read from the build folder by a slash
            // path: "data\building\door\door1.ism" loses its first five characters and is read as
            // "data/building/door/door1.ism".
            std::string native = model + 5;  // below "data\"
            for (char& c : native) c = c == '\\' ? '/' : c;
            data.files->Add(model, modeltest::GeneratedFile("data/" + native));
        }
        img::Image bands(4, 4);
        bands.texels = Rows(kBandRow);
        data.files->Add(kDoorTexture, Bytes(img::EncodeTga32(bands)));
        data.files->Add("data\\effect\\light_house_spot.txt",
                        testsupport::ReadWholeFile(std::string(TW_SOURCE_DIR) + "/assets/data/effect/light_house_spot.txt"));
        Start(WallClasses());
        ASSERT_NE(scene->GetTerrain(), nullptr);
        scene->Update();
    }
    // The fixture's own teardown comes first, then the model caches while the device still stands,
    // and the resource caches last. The caches are reached through free functions and do not
    // belong to the fixture, so without these calls one test could meet the models and tinted
    // textures of another.
    void TearDown() override {
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    // The host is passed by address, so it is a member of the fixture and not a local of this
    // method.
    void Configure(HeadlessOptions& options) override { options.deviceHost = &drawHost; }

    // A rectangular house with its corner at (x, z), in the scene.
    Building* AddHouse(float x, float z, float width, float depth, float wallHeight = 120.0f) {
        auto* b = Make<Building>();
        // The corners go round from (x, z), so corner 0 identifies a house by its position.
        // AddHouse(400, 400, 240, 160) has its front wall on z = 400 from x = 400 to 640, and its
        // right wall on x = 640 from z = 400 to 560. A point at (520, 0, 390) is thus 10 in front
        // of the first, and (650, 0, 480) is 10 beyond the second.
        b->InitFromTool({Vec3(x, 0, z), Vec3(x + width, 0, z), Vec3(x + width, 0, z + depth), Vec3(x, 0, z + depth)},
                        wallHeight, 0.0f, 45.0f, Building::kDefaultRoofTexture, Building::kDefaultWallTexture, kTrim);
        scene->AddObject(b, true);
        return b;
    }
    // A wall object as the Add tools make one: placed at the point, hung on the nearest wall,
    // then added to the scene.
    template <typename T>
    T* AddOnWall(const Vec3& at) {
        // The height comes from the kind's own property table: 0 for a door, 36 for a window, 70
        // for a house light. The 0.0f is the fallback argument.
        return AddOnWall<T>(at, T::PropertyTable().GetFloat(WallObject::kPropIdElevation, 0.0f));
    }
    template <typename T>
    T* AddOnWall(const Vec3& at, float elevation) {
        auto* o = Make<T>();
        o->PlaceOnWall(T::kDefaultModel, at, elevation);
        // The wall is looked for here, so a test has to add its house before it adds anything to
        // hang on it.
        o->AttachToNearestWall(at);
        scene->AddObject(o, true);
        return o;
    }
    // Looks at the first mesh only, and gives null for a model without meshes. The object must
    // already have its model.
    static Texture* DiffuseOf(WallObject* o) {
        std::vector<Mesh*> meshes;
        o->GetModel()->GetMeshes(meshes);
        return meshes.empty() ? nullptr : meshes.front()->GetMaterial().GetDiffuseTexture();
    }
    static std::vector<std::uint32_t> Texels(Texture* t) {
        // The lock lasts until the function returns. Each row is asked for by its number, so
        // nothing is assumed about the spacing of rows in memory.
        TextureLock lock(t, Texture::kLockReadOnly);
        std::vector<std::uint32_t> out;
        for (int y = 0; y < t->Height(); ++y) {
            for (int x = 0; x < t->Width(); ++x) out.push_back(lock.Row(y)[x]);
        }
        return out;
    }
    static Vec3 Origin(WallObject* o) { return o->GetMatrix()->GetTranslation(); }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    // Held by pointer so that TearDown can end the device between the two cache releases.
    std::unique_ptr<OffscreenDevice> device;
};

// Saves the scene, opens that text and saves again. The key order is checked on the first text,
// the links to the house on the reopened objects, and the whole on the comparison of both texts.
TEST_F(WallObjectTest, AHouseWithItsWallObjectsWritesBackTheSameTextWithTheLightColourFirst) {
    Building* house = AddHouse(400, 400, 240, 160);
    AddOnWall<Door>(Vec3(520, 0, 390));
    AddOnWall<Window>(Vec3(650, 0, 480));
    auto* light = Make<BuildingLight>();
    light->PlaceWithColor(BuildingLight::kDefaultModel, Vec3(470, 0, 395), 70.0f, 0xFFFFE0B0u);
    light->AttachToNearestWall(Vec3(470, 0, 395));
    scene->AddObject(light, true);
    ASSERT_EQ(house->AttachedHandles().size(), 3u);

    const std::string text = SceneText(*scene);
    const std::vector<std::string> lines = scenetest::EntryLines(text, "BuildingLight");
    ASSERT_GE(lines.size(), 5u);
    // The writer's own handle, then the light's colour before every key of its bases.
    EXPECT_EQ(lines[2], "LightColor=4294959280");
    // The colour line above is the unsigned decimal form of 0xFFFFE0B0; the keys that follow
    // belong to the bases.
    EXPECT_EQ(lines[3], "Index=-1");
    EXPECT_EQ(lines[5], "Path=data\\building\\light\\House Light5.ism");
    // One place earlier than the light's path, because a door has no colour line in front of its
    // bases' keys.
    EXPECT_EQ(scenetest::EntryLines(text, "Door")[4], "Path=data\\building\\door\\door1.ism");

    ASSERT_TRUE(OpenText(text));
    const std::vector<Building*> houses = All<Building>();
    ASSERT_EQ(houses.size(), 1u);
    // The objects are fetched anew from the reopened scene; at() throws if one of them did not
    // come back, which fails the test at once.
    for (WallObject* o : std::vector<WallObject*>{All<Door>().at(0), All<Window>().at(0), All<BuildingLight>().at(0)}) {
        EXPECT_EQ(o->HostBuilding(), houses[0]) << o->GetClassName();
    }
    EXPECT_EQ(houses[0]->AttachedHandles().size(), 3u);
    EXPECT_EQ(All<BuildingLight>().at(0)->LightColor(), 0xFFFFE0B0u);
    // Reopened objects may carry other handles, so both texts are brought to one form of handle
    // before they are compared.
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
}

TEST_F(WallObjectTest, AWallObjectWhoseHouseIsNotInTheFileHangsOnTheNearestHouse) {
    // The far house's front wall lies on the line z = 400, which passes 5 from the door's place;
    // the near house's nearest wall itself is 45 away. Ranked by walls, not their lines, the
    // door goes to the near house.
    AddHouse(2000, 400, 200, 200);
    // Its back wall is on z = 350 and spans x = 400 to 640, so x = 500 falls within it. The far
    // house begins at x = 2000, which puts its nearest corner 1500 away.
    Building* nearHouse = AddHouse(400, 200, 240, 150);
    Door* door = AddOnWall<Door>(Vec3(500, 0, 395));
    EXPECT_EQ(door->HostBuilding(), nearHouse);

    std::string text = SceneText(*scene);
    std::vector<std::string> lines = scenetest::EntryLines(text, "Door");
    // The attachment's host handle: the last four lines are Index, Magic, ID, Dist.
    ASSERT_GE(lines.size(), 4u);
    const std::string stored = lines[lines.size() - 4] + "\n" + lines[lines.size() - 3] + "\n";
    // Searched from the end: the same Index and Magic pair may also stand earlier in the text,
    // where the house names itself, and that one must stay as it is.
    const size_t at = text.rfind(stored);
    ASSERT_NE(at, std::string::npos);
    // The new pair names no object of this scene, so the door can't find its house by handle when
    // the text is opened.
    text.replace(at, stored.size(), "Index=77\nMagic=12345\n");
    ASSERT_TRUE(OpenText(text));
    const std::vector<Building*> houses = All<Building>();
    ASSERT_EQ(houses.size(), 2u);
    Door* loaded = All<Door>().at(0);
    ASSERT_NE(loaded->HostBuilding(), nullptr);
    // Reopening makes new objects, so nearHouse can't be compared; corner 0 at x = 400 and not
    // 2000 tells which house it is.
    EXPECT_EQ(loaded->HostBuilding()->GetShape()->WorldPoints()[0].x, 400.0f);
    // On the near house's wall z = 350, facing into the house.
    EXPECT_NEAR(Origin(loaded).z, 350.0f, 1e-3f);
}

TEST_F(WallObjectTest, DeletingTheHouseTakesItsWallObjectsAlongAndUndoHangsThemBack) {
    Building* house = AddHouse(400, 400, 240, 160);
    Door* door = AddOnWall<Door>(Vec3(520, 0, 390));
    Window* window = AddOnWall<Window>(Vec3(650, 0, 480));
    house->SetSelected(true);
    // Only the house is selected; the door and the window have to follow as its dependents.
    scene->DeleteSelection();
    scene->ApplyPendingChanges(true);
    EXPECT_FALSE(scene->Contains(house));
    EXPECT_FALSE(scene->Contains(door));
    EXPECT_FALSE(scene->Contains(window));

    gUndoHistory.Undo();
    scene->ApplyPendingChanges(true);
    // The same pointers are asked for again, so undo has to bring back the very objects and not
    // copies of them.
    ASSERT_TRUE(scene->Contains(house));
    ASSERT_TRUE(scene->Contains(door));
    ASSERT_TRUE(scene->Contains(window));
    EXPECT_EQ(door->HostBuilding(), house);
    EXPECT_EQ(window->HostBuilding(), house);
    EXPECT_EQ(house->AttachedHandles().size(), 2u);
    // Still a house with its door: the next frame leaves them where they are.
    scene->Update();
    // A wall object that had lost its house would have queued its own deletion during that Update.
    EXPECT_TRUE(scene->PendingDeletes().empty());
}

TEST_F(WallObjectTest, TheAddToolsPreviewHangsOnTheWallOutsideTheSceneAndIsNoDependentOfTheHouse) {
    Building* house = AddHouse(400, 400, 240, 160);
    Door* door = AddOnWall<Door>(Vec3(520, 0, 390));
    // The preview: placed and hung as the tool does, never added to the scene.
    auto* preview = Make<Window>();
    preview->PlaceOnWall(Window::kDefaultModel, Vec3(600, 0, 380), 36.0f);
    preview->AttachToNearestWall(Vec3(600, 0, 380));
    EXPECT_TRUE(preview->HasHost());
    EXPECT_NEAR(Origin(preview).z, 400.0f, 1e-3f);
    EXPECT_EQ(preview->ModelName(), Window::kDefaultModel);
    std::vector<Object*> dependents;
    house->CollectDependents(dependents, -1);
    // The preview hangs on this same house, yet only the door is listed; otherwise deleting the
    // house would take along a window that is in no scene.
    EXPECT_EQ(dependents, std::vector<Object*>{door});
    // Moved along, it snaps to the wall again.
    preview->SetMatrix(Matrix::Translation(Vec3(450, 0, 370)));
    // The position along the wall is kept, while z is pulled from 370 to the wall's 400.
    EXPECT_NEAR(Origin(preview).x, 450.0f, 1e-3f);
    EXPECT_NEAR(Origin(preview).z, 400.0f, 1e-3f);
    // The preview was never added to the scene, so it is deleted through the app. The door's
    // handle must be the one that remains on the house.
    app->DeleteNow(preview);
    EXPECT_EQ(house->AttachedHandles().size(), 1u);
}

TEST_F(WallObjectTest, AWallObjectWhoseHouseIsGoneDeletesItselfWithALogLine) {
    Building* house = AddHouse(400, 400, 240, 160);
    Door* door = AddOnWall<Door>(Vec3(520, 0, 390));
    // The result is dropped; the reading that counts is the one taken after Update.
    Log();
    // Unlike DeleteSelection, this removes the house alone and leaves the door behind. The next
    // Update finds the orphan and queues it, which is why the door is looked for in PendingDeletes
    // and not yet gone from the scene.
    scene->DeleteObject(house, true);
    scene->Update();
    const std::string log = Log();
    EXPECT_NE(log.find("Deleting orphaned wall object"), std::string::npos) << log;
    ASSERT_EQ(scene->PendingDeletes().size(), 1u);
    EXPECT_EQ(scene->PendingDeletes()[0], door);
}

// The ids are compared in order because the checks below go by position: the title at 0, the model
// with its folder at 2, the height at 3, and for the light alone a colour at 4.
TEST_F(WallObjectTest, EachKindsTableStartsWithItsOwnTitleAndCarriesItsModelFolderAndHeight) {
    struct Row {
        const PropList* table;
        std::vector<int> ids;
        const char* title;
        const char* model;
        const char* folder;
        const char* elevation;
    };
    const Row rows[] = {
        {&Door::PropertyTable(), {6, 3, 4, 5}, "Add Door", "data\\building\\door\\door1.ism", "data\\building\\door\\",
         "0.000000"},
        {&Window::PropertyTable(), {6, 3, 4, 5}, "Add Window", "data\\building\\window\\window1.ism",
         "data\\building\\window\\", "36.000000"},
        {&BuildingLight::PropertyTable(), {6, 3, 4, 5, 7}, "Add House Light", "data\\building\\light\\House Light5.ism",
         "data\\building\\light\\", "70.000000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        std::vector<int> ids;
        for (const PropEntry& e : row.table->Entries()) ids.push_back(e.id);
        EXPECT_EQ(ids, row.ids);
        const PropList& t = *row.table;
        EXPECT_EQ(t[0].value, row.title);
        EXPECT_EQ(t[2].value, row.model);
        EXPECT_EQ(t[2].extra, row.folder);
        EXPECT_EQ(t[3].value, row.elevation);
    }
    // The default light colour is 0xFFFFFFFF, opaque white, as unsigned decimal text.
    EXPECT_EQ(BuildingLight::PropertyTable()[4].value, "4294967295");

    // An object's rows: "Edit", its own model, its mounting height.
    AddHouse(400, 400, 240, 160);
    // The height asked for, 200, is more than the wall allows. The row must show the height really
    // used: 120 of wall less 52 of window gives 68.
    Window* window = AddOnWall<Window>(Vec3(650, 0, 390), 200.0f);
    PropList props;
    window->GetProps(props);
    ASSERT_EQ(props.Size(), 4);
    EXPECT_EQ(props[0].id, 6);
    EXPECT_EQ(props[0].value, "Edit Window");
    EXPECT_EQ(props[2].extra, "data\\building\\window\\");
    EXPECT_EQ(props[3].value, "68.000000");
}

// The tint functions are static and take the device kind as an argument, so this test needs
// neither a scene nor a device.
TEST(WallObjectTint, EachAlphaBandChangesAsTheDeviceShowsIt) {
    struct Row {
        std::uint32_t texel;
        bool software;
        std::uint32_t expected;
    };
    // The rows sit on the edges of the bands: alpha up to 20 is cut away, 21 to 9F is glass, A0 to
    // EF is trim, and F0 upwards is kept. Glass keeps its colour and changes only its alpha; trim
    // becomes opaque on both devices. White trim gives FC, CF, A4, slightly below the trim's FF,
    // D2, A6, and grey 80 gives about half of that.
    const Row rows[] = {
        {0x90FFFFFFu, false, 0x50FFFFFFu},  // glass: see-through on the hardware device
        {0x90FFFFFFu, true, 0xFFFFFFFFu},   // and opaque in software
        {0x21123456u, false, 0x50123456u},
        {0x9F123456u, true, 0xFF123456u},
        {0xC0808080u, false, 0xFF7E6852u},  // trim: its brightness times the colour
        {0xA0808080u, true, 0xFF7E6852u},
        {0xEFFFFFFFu, false, 0xFFFCCFA4u},
        {0x20ABCDEFu, false, 0x20ABCDEFu},  // cut away
        {0x00000000u, true, 0x00000000u},
        {0xF0123456u, false, 0xF0123456u},  // kept as painted
        {0xFF123456u, true, 0xFF123456u},
    };
    for (const Row& row : rows) {
        // The source texel is printed in hex, so a failing row can be found in the table.
        EXPECT_EQ(WallObject::TintTexel(row.texel, kTrim, row.software), row.expected) << std::hex << row.texel;
    }
    EXPECT_EQ(WallObject::TintedTextureName(kDoorTexture, kTrim), kTintedDoorTexture);
}

TEST_F(WallObjectTest, DoorsShareOneTintedCopyOfTheirPictureAndFollowANewTrimColour) {
    Building* house = AddHouse(400, 400, 240, 160);
    Door* front = AddOnWall<Door>(Vec3(520, 0, 390));
    Door* side = AddOnWall<Door>(Vec3(650, 0, 480));
    Texture* copy = DiffuseOf(front);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), kTintedDoorTexture);
    // Equal pointers, not just equal names: both doors must use a single texture, and FindTexture
    // must know it under the tinted name.
    EXPECT_EQ(DiffuseOf(side), copy);
    EXPECT_EQ(render::FindTexture(kTintedDoorTexture), copy);
    // The software device: glass opaque.
    EXPECT_EQ(Texels(copy), Rows({0x10ABCDEFu, 0xFFFFFFFFu, 0xFF7E6852u, 0xFF123456u}));
    // With the glass made opaque, the cut-away texels of alpha 10 are the only ones left below FF.
    EXPECT_TRUE(copy->HasTransparency());
    std::vector<Mesh*> meshes;
    front->GetModel()->GetMeshes(meshes);
    EXPECT_EQ(meshes.front()->GetMaterial().GetShader(), shaderid::kModelEnv);
    // The source picture itself is untouched.
    EXPECT_EQ(Texels(render::GetTexture(kDoorTexture)), Rows(kBandRow));

    house->SetProperty(Building::kPropIdTrimColor, "4294967295", nullptr);
    // The doors take up the new trim during the frame, so they are looked at only after it. Their
    // texture is fetched again rather than read through the earlier pointer.
    scene->Update();
    EXPECT_EQ(DiffuseOf(front)->Name(), "data\\building\\door\\tex\\door1__FFFFFFFF__.tga");
    EXPECT_EQ(DiffuseOf(side), DiffuseOf(front));
    EXPECT_EQ(front->TintColour(), 0xFFFFFFFFu);
}

TEST_F(WallObjectTest, TheMountingHeightStaysBetweenTheFootAndTheTopOfTheWall) {
    struct Row {
        const char* what;
        float elevation;
        bool gable;
        float expected;
    };
    // The window is 52 high, its origin at its foot; walls 120 high.
    const Row rows[] = {
        {"the default", 36.0f, false, 36.0f},
        {"higher than the wall: its top meets the top", 200.0f, false, 68.0f},
        {"below the foot: at the foot", -10.0f, false, 0.0f},
        {"a gable wall reaches twice as high", 200.0f, true, 188.0f},
    };
    // The top limit is the wall's height less the window's: 120 - 52 = 68, and for a gable wall
    // 240 - 52 = 188. A height of -10 is raised to 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Building* house = AddHouse(400, 400, 240, 160);
        const std::vector<float> gables(4, row.gable ? 1.0f : 0.0f);
        // The gable values, one for each of the four walls, are set before the window is hung, so
        // that its height is limited by the finished wall.
        house->GetShape()->SetChannelInfo(Building::kGableChannel, 0.0f, 1.0f, &gables, true);
        Window* window = AddOnWall<Window>(Vec3(520, 0, 390), row.elevation);
        EXPECT_NEAR(window->GetMountHeight(), row.expected, 1e-3f);
        // The mounting height counts from the house's base and not from world zero.
        EXPECT_NEAR(Origin(window).y, house->BaseHeight() + row.expected, 1e-3f);
        // Each row builds its house on the same spot, so the old one has to go or it would compete
        // for the next window. The window goes first, so it is never left without a house.
        scene->DeleteObject(window, true);
        scene->DeleteObject(house, true);
    }
}

TEST_F(WallObjectTest, TheLightColourTextIsAWhole32BitValue) {
    struct Row {
        const char* text;
        std::uint32_t expected;
    };
    // The rows run in order on one light, and each starts from the colour the row before left.
    // That is how the last two show a refusal: 16777215 stays. A negative number wraps round:
    // 4294967296 - 11610 = 4294955686, which is 0xFFFFD2A6.
    const Row rows[] = {
        {"4294967295", 0xFFFFFFFFu},
        {"3000000000", 3000000000u},
        {"-11610", 0xFFFFD2A6u},
        {"16777215", 0x00FFFFFFu},
        {"4294967296", 0x00FFFFFFu},  // beyond 32 bits: refused, the colour stays
        {"white", 0x00FFFFFFu},
    };
    AddHouse(400, 400, 240, 160);
    BuildingLight* light = AddOnWall<BuildingLight>(Vec3(470, 0, 395));
    EXPECT_EQ(light->LightColor(), 0xFFFFFFFFu);
    for (const Row& row : rows) {
        light->SetProperty(BuildingLight::kPropIdColor, row.text, nullptr);
        EXPECT_EQ(light->LightColor(), row.expected) << row.text;
        std::string back;
        light->GetProperty(BuildingLight::kPropIdColor, back, nullptr);
        // The text read back is always unsigned, so "-11610" returns as "4294955686".
        EXPECT_EQ(back, std::to_string(row.expected));
    }
}

TEST_F(WallObjectTest, InTheWalkthroughAtNightAHouseLightShinesInItsColourFromItsLantern) {
    struct Row {
        const char* what;
        int preset;
        int lights;
    };
    const Row rows[] = {
        {"sunrise: the lamps are lit", 0, 1},
        {"noon: no light", 2, 0},
    };
    settings->shadowQuality = 0;
    AddHouse(400, 400, 240, 160);
    BuildingLight* light = AddOnWall<BuildingLight>(Vec3(470, 0, 395));
    light->SetProperty(BuildingLight::kPropIdColor, "4294959280", nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The time is set before the walkthrough starts, since the lights are counted straight
        // after the start. Noon comes second, so it also shows that the sunrise run left no light
        // behind.
        settings->SetTimeOfDay(row.preset);
        ASSERT_TRUE(scene->StartRealtime());
        std::vector<LightEffect*> lights;
        for (Effect* e : scene->Effects().Manager().Effects()) {
            // The list can hold other kinds of effect, so the kind is checked before the cast.
            if (e->IsKindOf(kClassLightEffect)) lights.push_back(static_cast<LightEffect*>(e));
        }
        // The count has to be right before lights[0] is read below.
        ASSERT_EQ(static_cast<int>(lights.size()), row.lights);
        // The marker is never drawn, by day or by night.
        EXPECT_EQ(light->GetModel()->FindNode("light_house_spot"), nullptr);
        if (row.lights == 1) {
            const LightEffect* l = lights[0];
            // The light leaves out the lantern it comes from.
            EXPECT_EQ(l->ExcludedObject(), ObjectHandle(light));
            EXPECT_NEAR(l->Colour().x, 1.0f, 1e-5f);
            // Colour channels run from 0 to 1: blue B0 is 176 / 255, about 0.69.
            EXPECT_NEAR(l->Colour().z, 0xB0 / 255.0f, 1e-5f);
            // Out of the wall (z = 400) at the lantern, shining out of the house and down.
            EXPECT_LT(l->Position().z, 400.0f);
            EXPECT_NEAR(l->Position().x, Origin(light).x, 1e-3f);
            EXPECT_GT(l->Position().y, Origin(light).y);
            // The house lies on the side of larger z, so a negative z direction points away from
            // it.
            EXPECT_LT(l->Direction().z, 0.0f);
            EXPECT_LT(l->Direction().y, 0.0f);
        }
        ASSERT_TRUE(scene->StopRealtime());
    }
}

TEST_F(WallObjectTest, InTheLightingPassAtNightTheLanternsGlassTakesHalfItsColourAndTheRestAQuarter) {
    AddHouse(400, 400, 240, 160);
    BuildingLight* light = AddOnWall<BuildingLight>(Vec3(470, 0, 395));
    light->SetProperty(BuildingLight::kPropIdColor, "4294959280", nullptr);
    settings->SetTimeOfDay(5);
    LightmapContext lighting(3);
    light->AddToLightmap(lighting);
    int glass = 0, other = 0;
    std::vector<NodeMatch> nodes;
    light->GetModel()->FindNodesByPrefix("", nodes);
    for (const NodeMatch& n : nodes) {
        const bool isGlass = n.node->GetName().find("glass") != std::string::npos;
        for (const auto& mesh : n.node->Meshes()) {
            const std::vector<std::uint32_t> colours = mesh->CopyColours();
            ASSERT_EQ(static_cast<int>(colours.size()), mesh->GetVertexCount()) << n.node->GetName();
            // The expected value comes from LampNodeColour itself, so what is checked here is that
            // a node counts as glass by its name and that its mesh carries that colour.
            EXPECT_EQ(colours.front(), LampNodeColour(0xFFFFE0B0u, isGlass)) << n.node->GetName();
            ++(isGlass ? glass : other);
        }
    }
    // Without these two checks a model with no glass or no other meshes would pass unnoticed.
    EXPECT_GT(glass, 0);
    EXPECT_GT(other, 0);
}

}  // namespace
