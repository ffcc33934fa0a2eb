// The placed model: its size, its place on (and tilt with) the terrain, its properties, its
// walkthrough fall-off, its scene-file keys and its part in the lightmap bake.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "objects/Accessory.h"
#include "render/LightmapBuilder.h"
#include "tests/lightmap/LightmapTestSupport.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/objects/TerrainShaping.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

constexpr const char* kBoxModel = "data\\accessory\\box.ism";      // 40 x 20 x 10
constexpr const char* kPostModel = "data\\accessory\\post.ism";    // 6 x 30 x 6
constexpr const char* kSmallModel = "data\\accessory\\small.ism";  // largest extent 20
constexpr const char* kLargeModel = "data\\accessory\\large.ism";  // largest extent 80

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

// The bytes of a model file holding one closed box, its faces charts of their own.
std::string BoxModelFile(const Vec3& lo, const Vec3& hi) {
    Model model("");
    model.MakeEmpty();
    model.SetRootNode(std::make_unique<ModelNode>("root", &model));
    model.GetRootNode()->AddMesh(lmtest::Box(lo, hi));
    return modeltest::Written(model);
}

void ExpectVec3Near(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Records every draw of a mesh whose material names it, with the accessory root's matrix at
// that moment (the walkthrough fall-off changes it only while it draws).
class DrawRecorder : public scenetest::FixedObject {
public:
    static constexpr int sClassKey = kClassText;
    DrawRecorder(int index, std::uint32_t magic) : FixedObject(index, magic) {}
    TW_OBJECT_CLASS(Object, "Text")
    void OnDrawMaterial(RenderContext&, Material&) override {
        if (watched) matrices.push_back(watched->GetModel()->GetRootNode()->GetMatrix());
    }
    Accessory* watched = nullptr;
    std::vector<Matrix> matrices;
};

const std::map<int, const ControlClass*>& AccessoryClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<Accessory> accessory("Accessory");
    static const ControlClassOf<DrawRecorder> recorder("Text");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene}, {kClassTerrain, &terrain}, {kClassAccessory, &accessory}, {kClassText, &recorder}};
    return classes;
}

// A scene with the real terrain and the real accessory class, a data store holding a few box
// models, and a software device for their meshes.
class AccessoryTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        data.files->Add("data\\default\\default.ism", BoxModelFile(Vec3(-6, 0, -6), Vec3(6, 12, 6)));
        data.files->Add(kBoxModel, BoxModelFile(Vec3(-20, 0, -5), Vec3(20, 20, 5)));
        data.files->Add(kPostModel, BoxModelFile(Vec3(-3, 0, -3), Vec3(3, 30, 3)));
        data.files->Add(kSmallModel, BoxModelFile(Vec3(-10, 0, -4), Vec3(10, 12, 4)));
        data.files->Add(kLargeModel, BoxModelFile(Vec3(-40, 0, -10), Vec3(40, 30, 10)));
        Start(AccessoryClasses());
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
        scene->Update();
    }
    void TearDown() override {
        // The objects let go of their models before the caches and the device go.
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    void Configure(HeadlessOptions& options) override { options.deviceHost = &drawHost; }

    Accessory* AddAccessory(const std::string& model, const Vec3& position, const Vec3& anglesDeg = Vec3(),
                            float elevation = 0.0f, bool align = false) {
        auto* a = Make<Accessory>();
        a->Place(model, position, Vec3(), anglesDeg, elevation, align, true);
        scene->AddObject(a, true);
        return a;
    }

    // Terrain heights from a function of the plan position, then one scene frame (the terrain
    // rebuilds, the accessories follow).
    template <typename F>
    void ShapeTerrain(F height) {
        objectstest::ShapeTerrain(*scene, *terrain, height);
    }

    static Vec3 Origin(Accessory* a) { return a->GetMatrix()->GetTranslation(); }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
    Terrain* terrain = nullptr;
};

TEST_F(AccessoryTest, ANewAccessoryShowsItsModelAtNaturalSizeAndANewModelResetsTheSize) {
    Accessory* a = AddAccessory(kBoxModel, Vec3(500, 0, 500));
    ExpectVec3Near(a->ModelSize(), Vec3(40, 20, 10), 1e-3f, "model size");
    ExpectVec3Near(a->Size(), Vec3(40, 20, 10), 1e-3f, "size");
    ExpectVec3Near(a->GetScale(), Vec3(1, 1, 1), 1e-5f, "scale");
    ExpectVec3Near(a->GetBounds().min, Vec3(480, 0, 495), 1e-3f, "bounds min");
    ExpectVec3Near(a->GetBounds().max, Vec3(520, 20, 505), 1e-3f, "bounds max");

    // Twice as large, then another model: the new model's own size, not the old scale.
    a->SetProperty(Accessory::kPropIdSizeX, "80", nullptr);
    ExpectVec3Near(a->Size(), Vec3(80, 40, 20), 1e-3f, "scaled");
    a->SetProperty(Accessory::kPropIdModel, kPostModel, nullptr);
    ExpectVec3Near(a->Size(), Vec3(6, 30, 6), 1e-3f, "after a new model");
    std::string text;
    a->GetProperty(Accessory::kPropIdModel, text, nullptr);
    EXPECT_EQ(text, kPostModel) << "the source file's name, not the instance's";
    EXPECT_EQ(a->GetModel()->GetName(), kPostModel);

    // A file that is missing still places the default model, at its size.
    a->SetProperty(Accessory::kPropIdModel, "data\\accessory\\missing.ism", nullptr);
    ExpectVec3Near(a->Size(), Vec3(12, 12, 12), 1e-3f, "default model");
    EXPECT_TRUE(std::isfinite(a->GetMatrix()->m[0][0]));
}

TEST_F(AccessoryTest, TheTerrainNotTheStoredHeightPlacesTheModel) {
    Accessory* a = AddAccessory(kBoxModel, Vec3(600, 999, 600), Vec3(), 5.0f);
    EXPECT_NEAR(Origin(a).y, 5.0f, 1e-3f) << "flat ground at 0, raised by the elevation";
    EXPECT_FLOAT_EQ(a->Pos().y, 999.0f) << "the stored y is kept";

    ShapeTerrain([](float, float) { return 30.0f; });
    EXPECT_NEAR(Origin(a).y, 35.0f, 0.1f) << "the next frame follows the raised ground";
    EXPECT_NEAR(a->GetBounds().min.y, 35.0f, 0.1f);

    // Another accessory underneath is no ground: only the terrain carries it.
    Accessory* above = AddAccessory(kPostModel, Vec3(600, 0, 600));
    EXPECT_NEAR(Origin(above).y, 30.0f, 0.1f);
}

TEST_F(AccessoryTest, AlignToTerrainTiltsWithTheSlopeUnderTheModel) {
    // The ground rises along +z at 10 degrees.
    const float slope = std::tan(10.0f * kDegToRad);
    struct Case {
        const char* what;
        bool sloped;
        float heading;
        float angleX, angleZ;
    };
    const Case cases[] = {
        {"level ground", false, 30.0f, 0.0f, 0.0f},
        {"facing up the slope", true, 0.0f, 10.0f, 0.0f},
        {"across the slope", true, 90.0f, 0.0f, -10.0f},
        {"facing down the slope", true, 180.0f, -10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ShapeTerrain([&](float, float z) { return c.sloped ? (z - 800.0f) * slope + 100.0f : 0.0f; });
        Accessory* a = AddAccessory(kLargeModel, Vec3(800, 0, 800), Vec3(25, c.heading, -15), 0.0f, true);
        EXPECT_NEAR(a->Angles().x, c.angleX, 0.3f) << c.what;
        EXPECT_NEAR(a->Angles().y, c.heading, 1e-4f) << c.what;
        EXPECT_NEAR(a->Angles().z, c.angleZ, 0.3f) << c.what;
        scene->DeleteObject(a, true);
    }
}

TEST_F(AccessoryTest, SwitchingAlignToTerrainClearsTheTiltUnlessValuesComeWithIt) {
    Accessory* a = AddAccessory(kBoxModel, Vec3(700, 0, 700), Vec3(12, 40, 8));
    a->SetProperty(Accessory::kPropIdAlignToTerrain, "0", nullptr);
    ExpectVec3Near(a->Angles(), Vec3(0, 40, 0), 1e-5f, "switched off");

    a->SetProperty(Accessory::kPropIdAngleX, "12", nullptr);
    a->SetProperty(Accessory::kPropIdAlignToTerrain, "1", nullptr);
    EXPECT_TRUE(a->AlignToTerrain());
    ExpectVec3Near(a->Angles(), Vec3(0, 40, 0), 1e-5f, "switched on over level ground");

    // A multi-selection edit restores each object's own angles.
    const PropRawValues angles = {3, 50, 4};
    a->SetProperty(Accessory::kPropIdAlignToTerrain, "0", &angles);
    EXPECT_FALSE(a->AlignToTerrain());
    ExpectVec3Near(a->Angles(), Vec3(3, 50, 4), 1e-5f, "raw angles");
    std::string text;
    PropRawValues raw;
    a->GetProperty(Accessory::kPropIdAlignToTerrain, text, &raw);
    EXPECT_EQ(text, "0");
    EXPECT_EQ(raw, angles);
}

TEST_F(AccessoryTest, SizeEditsKeepTheModelsProportionsWithAspectOn) {
    struct Case {
        const char* what;
        bool aspect;
        int id;
        const char* value;
        Vec3 size;
    };
    const Case cases[] = {
        {"width, aspect on", true, Accessory::kPropIdSizeX, "80", Vec3(80, 40, 20)},
        {"height, aspect on", true, Accessory::kPropIdSizeY, "40", Vec3(80, 40, 20)},
        {"depth, aspect on", true, Accessory::kPropIdSizeZ, "5", Vec3(20, 10, 5)},
        {"height, aspect off", false, Accessory::kPropIdSizeY, "40", Vec3(40, 40, 10)},
        {"zero refused", true, Accessory::kPropIdSizeY, "0", Vec3(40, 20, 10)},
        {"no number refused", false, Accessory::kPropIdSizeX, "nan", Vec3(40, 20, 10)},
    };
    for (const Case& c : cases) {
        Accessory* a = AddAccessory(kBoxModel, Vec3(900, 0, 900));
        a->SetProperty(Accessory::kPropIdAspect, c.aspect ? "1" : "0", nullptr);
        a->SetProperty(c.id, c.value, nullptr);
        ExpectVec3Near(a->Size(), c.size, 1e-3f, c.what);
        const Vec3 bounds = a->GetBounds().Size();
        ExpectVec3Near(bounds, c.size, 1e-2f, std::string(c.what) + ": drawn at that size");
        scene->DeleteObject(a, true);
    }

    // Turning aspect on brings y and z back in line with x.
    Accessory* a = AddAccessory(kBoxModel, Vec3(900, 0, 900));
    a->SetProperty(Accessory::kPropIdAspect, "0", nullptr);
    a->SetProperty(Accessory::kPropIdSizeZ, "30", nullptr);
    a->SetProperty(Accessory::kPropIdAspect, "1", nullptr);
    ExpectVec3Near(a->Size(), Vec3(40, 20, 10), 1e-3f, "aspect on again");
}

TEST_F(AccessoryTest, TransformToolsMoveTurnAndScaleThePlacement) {
    Accessory* a = AddAccessory(kBoxModel, Vec3(1000, 0, 1000), Vec3(0, 10, 0));
    const Matrix start = *a->GetMatrix();
    a->Translate(start, a->GetPosition(), Vec3(50, 0, -20));
    ExpectVec3Near(a->Pos(), Vec3(1050, 0, 980), 1e-3f, "moved");

    // A quarter turn about a pivot 100 to the west: from the pivot's east to its north or south,
    // the heading turned with it.
    a->Rotate(start, Vec3(950, 0, 980), a->GetPosition(), a->GetAngle(), 90.0f * kDegToRad);
    EXPECT_NEAR(a->Pos().x, 950.0f, 1e-2f);
    EXPECT_NEAR(std::fabs(a->Pos().z - 980.0f), 100.0f, 1e-2f);
    EXPECT_NEAR(a->Angles().y, 100.0f, 1e-3f);
    EXPECT_NEAR(a->GetAngle() * kRadToDeg, 100.0f, 1e-3f);

    // Scaling about the object's own position: never below 4 an axis.
    a->Scale(start, a->GetPosition(), a->GetPosition(), a->GetScale(), Vec3(1.0f, -0.5f, -0.99f));
    ExpectVec3Near(a->Size(), Vec3(80, 10, 4), 1e-3f, "scaled");
    ExpectVec3Near(a->GetScale(), Vec3(2.0f, 0.5f, 0.4f), 1e-4f, "scale");
}

TEST_F(AccessoryTest, TheWalkthroughShrinksAndDropsSmallModelsByDistance) {
    auto* recorder = Add<DrawRecorder>();
    struct Case {
        const char* model;
        float distance;
        int draws;   // 0 or 1
        float shrink;  // the x scale of the root while drawn
    };
    const Case cases[] = {
        {kSmallModel, 300.0f, 1, 1.0f},   {kSmallModel, 360.0f, 1, 1.0f}, {kSmallModel, 540.0f, 1, 0.5f},
        {kSmallModel, 717.0f, 0, 0.0f},   {kSmallModel, 800.0f, 0, 0.0f}, {kLargeModel, 300.0f, 1, 1.0f},
        {kLargeModel, 5000.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        Accessory* a = AddAccessory(c.model, Vec3(1344, 0, 1344));
        std::vector<Mesh*> meshes;
        a->GetModel()->GetMeshes(meshes);
        for (Mesh* mesh : meshes) mesh->GetMaterial().SetDrawHook(recorder->Handle());
        recorder->watched = a;
        recorder->matrices.clear();
        const Matrix placed = *a->GetMatrix();
        const Vec3 centre = a->GetBounds().Center();
        // Looking at the model along -z from `distance` away.
        drawHost.draw = [&](RenderContext& rc) { a->RenderFaded(rc); };
        device->Device().RenderToBitmap(modeltest::LookingAt(centre + Vec3(0, 0, c.distance), centre), nullptr, 32, 32,
                                        0xFF000000u);
        const std::string what = std::string(c.model) + " at " + std::to_string(c.distance);
        ASSERT_EQ(static_cast<int>(recorder->matrices.size()), c.draws) << what;
        if (c.draws > 0) {
            EXPECT_NEAR(recorder->matrices[0].m[0][0], c.shrink, 1e-3f) << what;
            EXPECT_NEAR(recorder->matrices[0].m[1][1], 1.0f, 1e-3f) << what;
        }
        EXPECT_TRUE(a->GetMatrix()->NearlyEqual(placed, 1e-6f)) << what << ": the placement is put back";
        recorder->watched = nullptr;
        scene->DeleteObject(a, true);
    }
}

// While a drag asks for simplified drawing, an unselected accessory draws only the white box
// of its model; a selected one, and every one without the flag, draws its model.
TEST_F(AccessoryTest, SimplifiedDrawingShowsOnlyTheBoxOfAnUnselectedModel) {
    auto* recorder = Add<DrawRecorder>();
    Accessory* a = AddAccessory(kLargeModel, Vec3(1344, 0, 1344));
    std::vector<Mesh*> meshes;
    a->GetModel()->GetMeshes(meshes);
    for (Mesh* mesh : meshes) mesh->GetMaterial().SetDrawHook(recorder->Handle());
    recorder->watched = a;
    const Vec3 centre = a->GetBounds().Center();
    drawHost.draw = [&](RenderContext& rc) { a->Render(rc); };
    struct Case {
        bool simplified, selected;
        int modelDraws;
        bool boxLines;
    };
    const Case cases[] = {{true, false, 0, true}, {true, true, 1, false}, {false, false, 1, false}};
    for (const Case& c : cases) {
        gSettings->drawFlags = c.simplified ? AppSettings::kSimplifiedDrawing : 0u;
        a->SetSelected(c.selected);
        recorder->matrices.clear();
        const auto bitmap = device->Device().RenderToBitmap(
            modeltest::LookingAt(centre + Vec3(0, 40, 200), centre), nullptr, 64, 64, 0xFF000000u);
        ASSERT_TRUE(bitmap);
        bool white = false;
        for (int y = 0; y < bitmap->height && !white; ++y) {
            for (int x = 0; x < bitmap->width && !white; ++x) white = bitmap->Pixel(x, y) == 0xFFFFFFu;
        }
        const std::string what = std::string("simplified ") + (c.simplified ? "on" : "off") + ", " +
                                 (c.selected ? "selected" : "unselected");
        EXPECT_EQ(static_cast<int>(recorder->matrices.size()), c.modelDraws) << what;
        if (c.boxLines) {
            EXPECT_TRUE(white) << what << ": the box's lines are drawn";
        }
    }
    gSettings->drawFlags = 0;
    recorder->watched = nullptr;
}

TEST_F(AccessoryTest, TheSevenKeysRoundTripAndAMissingAspectLoadsOff) {
    Accessory* a = AddAccessory(kBoxModel, Vec3(321.5f, 7.25f, 654.75f), Vec3(0, 33, 0), 4.5f);
    a->SetProperty(Accessory::kPropIdSizeX, "60", nullptr);
    a->SetProperty(Accessory::kPropIdAspect, "0", nullptr);
    a->SetProperty(Accessory::kPropIdAngleZ, "-7", nullptr);
    MemoryStream out;
    out.Allocate(4096);
    {
        Persist persist(&out);
        a->Save(persist);
    }
    const std::string text(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.Tell()));
    EXPECT_EQ(text,
              "Index=-1\nMagic=0\nPath=data\\accessory\\box.ism\nElevation=4.500000\n"
              "Pos=321.500000,7.250000,654.750000\nSize=60.000000,30.000000,15.000000\n"
              "Angles=0.000000,33.000000,-7.000000\nAlignToTerrain=0\nAspect=0\n");

    const auto load = [&](const std::string& section) {
        auto* b = Make<Accessory>();
        MemoryStream in;
        in.SetData(section.data(), section.size());
        Persist persist(&in);
        b->Load(persist);
        return b;
    };
    Accessory* b = load(text);
    EXPECT_EQ(b->ModelName(), kBoxModel);
    EXPECT_FLOAT_EQ(b->Elevation(), 4.5f);
    ExpectVec3Near(b->Pos(), Vec3(321.5f, 7.25f, 654.75f), 1e-4f, "pos");
    ExpectVec3Near(b->Size(), Vec3(60, 30, 15), 1e-4f, "size");
    ExpectVec3Near(b->Angles(), Vec3(0, 33, -7), 1e-4f, "angles");
    EXPECT_FALSE(b->AlignToTerrain());
    EXPECT_FALSE(b->Aspect());
    EXPECT_TRUE(b->GetMatrix()->NearlyEqual(*a->GetMatrix(), 1e-3f)) << "placed where it was";

    // An old section without "Aspect" (and without a size) loads with aspect off at the
    // model's natural size; a new accessory has aspect on.
    Accessory* old = load("Index=-1\nMagic=0\nPath=data\\accessory\\box.ism\nPos=10,0,10\nAlignToTerrain=1\n");
    EXPECT_FALSE(old->Aspect());
    EXPECT_TRUE(old->AlignToTerrain());
    ExpectVec3Near(old->Size(), Vec3(40, 20, 10), 1e-4f, "natural size");
    EXPECT_TRUE(Make<Accessory>()->Aspect());

    // Numbers that cannot place anything leave a usable placement.
    Accessory* bad = load("Index=-1\nMagic=0\nPath=data\\accessory\\box.ism\nElevation=nan\nPos=inf,0,5\n"
                          "Size=10,0,-3\nAngles=nan,0,0\n");
    ExpectVec3Near(bad->Size(), Vec3(40, 20, 10), 1e-4f, "unusable size: natural size");
    EXPECT_TRUE(IsUsablePlacement(*bad->GetMatrix()));
    EXPECT_TRUE(bad->GetBounds().IsValid());
}

TEST_F(AccessoryTest, TheClassTableRowsAndTheObjectsRows) {
    Accessory::InitClass();
    const PropList& table = Accessory::PropertyTable();
    ASSERT_EQ(table.Size(), 5);
    const int ids[] = {2, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table[i].id, ids[i]);
    EXPECT_EQ(table[0].value, "Add Accessory");
    EXPECT_EQ(table[2].value, "data\\accessory\\bridge1.ism");
    EXPECT_EQ(table[2].extra, "data\\accessory\\");
    EXPECT_EQ(table[3].type, kPropCheckbox);
    const PropNumberParams elevation = table[4].ParseNumberParams();
    EXPECT_EQ(elevation.kind, 1);
    EXPECT_FLOAT_EQ(elevation.min, -120.0f);
    EXPECT_FLOAT_EQ(elevation.max, 600.0f);
    EXPECT_FLOAT_EQ(elevation.sliderMin, 0.0f);
    EXPECT_FLOAT_EQ(elevation.sliderMax, 120.0f);

    Accessory* a = AddAccessory(kPostModel, Vec3(100, 0, 100), Vec3(), 12.0f, true);
    PropList rows;
    a->GetProps(rows);
    ASSERT_EQ(rows.Size(), 5);
    EXPECT_EQ(rows[0].value, "Edit Accessory");
    EXPECT_EQ(rows[2].value, kPostModel);
    EXPECT_EQ(rows.GetInt(Accessory::kPropIdAlignToTerrain, -1), 1);
    EXPECT_FLOAT_EQ(rows.GetFloat(Accessory::kPropIdElevation, 0.0f), 12.0f);
    // A subclass's own title stays first.
    PropList sub;
    sub.PushBack(PropEntry(14, "Edit Rock", kPropTitle));
    a->GetProps(sub);
    EXPECT_EQ(sub.Size(), 5);
    EXPECT_EQ(sub[0].id, 14);
}

// The bake over the real terrain and an accessory at sunrise: a tall post throws its long
// shadow west over the ground, and its own faces get their light on a sheet.
class AccessoryBakeTest : public lmtest::LightmapFixture {
protected:
    void SetUp() override {
        LightmapFixture::SetUp();
        // The real accessory class in place of the fixture's stand-in, and the terrain baked.
        std::map<int, const ControlClass*> classes = scenetest::StandardClasses();
        static const ControlClassOf<Accessory> accessory("Accessory");
        classes[kClassAccessory] = &accessory;
        scenetest::RegisterClasses(classes);
        scene->SetHiddenClasses({});
        settings->timeOfDay = 0;
        data.files->Add("data\\default\\default.ism", BoxModelFile(Vec3(-6, 0, -6), Vec3(6, 12, 6)));
        data.files->Add(kPostModel, BoxModelFile(Vec3(-24, 0, -24), Vec3(24, 96, 24)));
    }
    void TearDown() override {
        // The accessories let go of their models before the caches and the device go.
        for (Accessory* a : added) {
            scene->RemoveObject(a, true);
            app->DeleteNow(a);
        }
        render::ReleaseModelCaches();
        LightmapFixture::TearDown();
    }
    Accessory* AddAccessory(const std::string& model, const Vec3& position) {
        auto* a = static_cast<Accessory*>(app->CreateObject(kClassAccessory));
        a->Place(model, position, Vec3(), Vec3(), 0.0f, false, true);
        scene->AddObject(a, true);
        added.push_back(a);
        return a;
    }
    std::vector<Accessory*> added;
};

TEST_F(AccessoryBakeTest, ThePostShadowsTheGroundAndIsLitItself) {
    Accessory* post = AddAccessory(kPostModel, Vec3(1344, 0, 1344));
    LightmapBuilder builder(*scene);
    ASSERT_TRUE(builder.Build());

    auto* lightmap = static_cast<Texture*>(scene->GetTerrain()->Lightmap());
    ASSERT_NE(lightmap, nullptr);
    // Texel j shows the terrain vertex trunc(j x 448 / 512), six units apart.
    const auto ground = [&](float x, float z) {
        TextureLock lock(lightmap, Texture::kLockReadOnly, 0);
        return lock.Row(static_cast<int>(z / 6.0f * 512 / 448) + 1)[static_cast<int>(x / 6.0f * 512 / 448) + 1];
    };
    const Vec3 up(0, 1, 0);
    // The sun stands 15 degrees over the east: 96 high, the shadow reaches about 358 west.
    EXPECT_EQ(ground(1344 - 100, 1344), lmtest::SunTexel(0, up, true)) << "just west of the post";
    EXPECT_EQ(ground(1344 - 300, 1344), lmtest::SunTexel(0, up, true)) << "far west, still in the long shadow";
    EXPECT_EQ(ground(1344 + 100, 1344), lmtest::SunTexel(0, up, false)) << "east of the post, in the sun";
    EXPECT_EQ(ground(1344 - 200, 1344 + 150), lmtest::SunTexel(0, up, false)) << "beside the shadow";

    // Each face of the post has light of its own on the sheet: none keeps the unlit texel, the
    // top faces the sky and the east side faces the sun, each lit as the bake lights them.
    ASSERT_EQ(builder.Sheets().size(), 1u);
    auto* sheet = builder.Sheets()[0].As<Texture>();
    std::vector<Mesh*> meshes;
    post->GetModel()->GetMeshes(meshes);
    ASSERT_EQ(meshes.size(), 1u);
    const std::vector<LightmapUV> uvs = meshes[0]->CopyLightmapUVs();
    ASSERT_EQ(uvs.size(), 24u) << "four corners to a face";
    TextureLock lock(sheet, Texture::kLockReadOnly, 0);
    const std::uint32_t top = lmtest::SunTexel(0, up, false);
    const std::uint32_t east = lmtest::SunTexel(0, Vec3(1, 0, 0), false);
    ASSERT_NE(top, east);
    int topFaces = 0, eastFaces = 0;
    for (size_t face = 0; face < 6; ++face) {
        float u = 0.0f, v = 0.0f;
        for (size_t k = 0; k < 4; ++k) {
            u += uvs[face * 4 + k].u * 0.25f;
            v += uvs[face * 4 + k].v * 0.25f;
        }
        const int x = static_cast<int>(u * LightmapBuilder::kSheetSize);
        const std::uint32_t texel = lock.Row(static_cast<int>(v * LightmapBuilder::kSheetSize))[x];
        EXPECT_NE(texel, 0xFF7F7F7Fu) << "face " << face;
        topFaces += texel == top;
        eastFaces += texel == east;
    }
    EXPECT_EQ(topFaces, 1);
    EXPECT_EQ(eastFaces, 1);
}

}  // namespace
