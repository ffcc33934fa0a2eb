// The house: its geometry (walls, corner boards, flat and pitched roofs with overhang, floor),
// its scene-file record, its properties and the placements it refuses.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneWriter.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/OffscreenDevice.h"
#include "render/RenderResources.h"
#include "structures/Building.h"
#include "structures/RoofFace.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/scene/ObjectRecordSupport.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

// Hangs on a house as a door does: snaps to the nearest wall of its house whenever its
// matrix is set, and re-places itself in its update when the house changed. It counts both.
class HangingThing : public scenetest::FixedObject {
public:
    // Carries the door's class key, so the class table below makes this type wherever a scene asks
    // for a door.
    static constexpr int sClassKey = kClassDoor;
    HangingThing(int index, std::uint32_t magic) : FixedObject(index, magic) {}
    TW_OBJECT_CLASS(Object, "Door")
    bool IsAttached() const override { return true; }
    // Resolves the handle afresh on each call and gives null when no house is set. The casts to
    // Building below hold because Hang, which sets the host, takes a Building.
    Object* GetHost() override { return static_cast<Object*>(host.Resolve()); }
    // The call is counted and the matrix stored before the house is looked up, so a thing without
    // a house simply keeps the matrix it was given.
    void SetMatrix(const Matrix& m) override {
        ++snaps;
        matrix = m;
        if (auto* b = static_cast<Building*>(GetHost())) {
            WallSpot spot;
            const Vec3 at = m.GetTranslation();
            // A distance of 9999999 or more counts as no wall found: the matrix then stays as
            // passed in, and pointId and fraction keep their old values.
            if (b->NearestWallPoint(at, at + Vec3(0, 1, 0), spot) < 9999999.0f) {
                pointId = spot.pointId;
                fraction = spot.fraction;
                b->WallFrame(matrix, spot, 0.0f);
            }
        }
    }
    // Re-places the thing from its stored pointId and fraction instead of searching again, so it
    // keeps its relative place along the wall when the house is rebuilt. It needs the house's
    // changed flag still set at this moment, and does nothing otherwise.
    void Update() override {
        auto* b = static_cast<Building*>(GetHost());
        if (!b || !b->HasChanged()) return;
        ++replacements;
        WallSpot spot{b, pointId, fraction};
        b->WallFrame(matrix, spot, 0.0f);
    }
    ObjectHandle host;
    // An id of the wall's starting point, not its index; the tests compare it with GetPointId(0).
    int pointId = 0;
    float fraction = 0.0f;
    int snaps = 0;
    // Counts only those updates that found the house changed, so a test can tell a real follow-up
    // from an idle update.
    int replacements = 0;
};

const std::map<int, const ControlClass*>& BuildingClasses() {
    // The map stores addresses of these objects, so they are statics like the map itself and are
    // built before it.
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<Building> building("Building");
    static const ControlClassOf<HangingThing> door("Door");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene}, {kClassTerrain, &terrain}, {kClassBuilding, &building}, {kClassDoor, &door}};
    return classes;
}

// Plan outlines (y 0) at some distance from the lot's corner.
std::vector<Vec3> Square(float x, float z, float side) {
    // The corner order matters to the tests: edge 0 runs along +x at the smaller z, and edge 1
    // runs along +z at the larger x. Edge i starts at corner i.
    return {Vec3(x, 0, z), Vec3(x + side, 0, z), Vec3(x + side, 0, z + side), Vec3(x, 0, z + side)};
}

// An L of two 100-wide wings: six corners, one of them reflex.
std::vector<Vec3> ElShape(float x, float z) {
    // The reflex corner is index 3, at (x + 100, z + 100).
    return {Vec3(x, 0, z),           Vec3(x + 200, 0, z),       Vec3(x + 200, 0, z + 100),
            Vec3(x + 100, 0, z + 100), Vec3(x + 100, 0, z + 200), Vec3(x, 0, z + 200)};
}

// Looks at the root's direct children only. A null model, a missing root and an unknown name all
// give null, which lets a test check that a part was not built. The pointer belongs to the tree,
// so fetch it again after a rebuild.
ModelNode* Child(Model* model, const std::string& name) {
    ModelNode* root = model ? model->GetRootNode() : nullptr;
    if (!root) return nullptr;
    for (const auto& child : root->Children()) {
        if (child->GetName() == name) return child.get();
    }
    return nullptr;
}

// Every vertex of a node's own meshes, in the node's space.
std::vector<Vec3> Positions(const ModelNode* node) {
    // The node's own matrix is not applied, so a height read here is relative to the node and not
    // to the ground.
    std::vector<Vec3> out;
    if (!node) return out;
    for (const auto& mesh : node->Meshes()) {
        for (const MeshVertex& v : mesh->CopyVertices()) out.push_back(v.position);
    }
    return out;
}

// A scene with the real terrain and house classes, the default textures in a data store and
// a software device for the meshes.
class BuildingTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        // The device is up before the scene starts because houses build their meshes on it. If the
        // assertion below fails, the test body does not run.
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        Start(BuildingClasses());
        scene->Update();
    }
    void TearDown() override {
        // The houses let go of their models before the caches and the device go.
        SceneFixture::TearDown();
        // Cached models go while the device still exists, and the resource caches are emptied
        // after it is gone.
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    void Configure(HeadlessOptions& options) override { options.deviceHost = &drawHost; }

    // The defaults (45 degrees, on the ground, walls 120 high) are what the expected heights in
    // the tests rest on. Mind the order: InitFromTool takes wall height, elevation and pitch, the
    // reverse of this helper.
    Building* AddHouse(const std::vector<Vec3>& outline, float pitch = 45.0f, float elevation = 0.0f,
                       float wallHeight = 120.0f) {
        auto* b = Make<Building>();
        b->InitFromTool(outline, wallHeight, elevation, pitch, Building::kDefaultRoofTexture,
                        Building::kDefaultWallTexture, Building::kDefaultTrimColor);
        scene->AddObject(b, true);
        return b;
    }

    // A thing hung on the house at a plan point, registered with it.
    HangingThing* Hang(Building* b, const Vec3& at) {
        auto* t = Add<HangingThing>();
        // The host must be set before the matrix, since SetMatrix finds the wall through it; the
        // other way round the thing would stay where it was put. This first snap is why snaps
        // stands at 1 after hanging.
        t->host.Set(b);
        t->SetMatrix(Matrix::Translation(at));
        b->AttachWallObject(t);
        return t;
    }

    static std::string Saved(Object* o) { return scenetest::RecordText(*o); }

    // The house is read from the text but not put into the scene with AddObject.
    Building* Loaded(const std::string& text) {
        auto* b = Make<Building>();
        scenetest::ReadRecord(*b, text);
        return b;
    }

    // Triangles of the trim mesh among the Walls node's meshes (the only solid-colour one).
    static int TrimTriangles(Building* b) {
        // A house without a Walls node, or without a model, counts as 0 triangles.
        int triangles = 0;
        if (ModelNode* walls = Child(b->GetModel(), "Walls")) {
            for (const auto& mesh : walls->Meshes()) {
                if (mesh->GetMaterial().IsSolidColour()) triangles += mesh->GetTriangleCount();
            }
        }
        return triangles;
    }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
};

TEST_F(BuildingTest, ARecordWrittenAndReadBackWritesTheSameText) {
    // Pitch, elevation and wall height are three different numbers, so two fields swapped on
    // writing or reading would show.
    Building* a = AddHouse(ElShape(300, 400), 32.5f, 6.0f, 96.0f);
    a->SetProperty(Building::kPropIdTrimColor, "4286611584", nullptr);  // 0xFF808080
    Shape& shape = *a->GetShape();
    // One value per outline point, where value i belongs to the edge that starts at point i: edges
    // 1 and 5 of the L are gabled.
    std::vector<float> gables = {0, 1, 0, 0, 0, 1};
    shape.SetChannelInfo(Building::kGableChannel, 0.0f, 1.0f, &gables, true);
    // The channel was written straight into the shape, past SetProperty, so the test asks for the
    // rebuild itself.
    a->Rebuild();
    const std::string text = Saved(a);
    // The six keys must stand next to each other in this order, numbers with six decimals and the
    // colour as an unsigned decimal.
    EXPECT_NE(text.find("RoofTexture=data\\building\\roof\\roof46.jpg\nWallTexture=data\\building\\wall\\wall1.tga\n"
                        "WallHeight=96.000000\nElevation=6.000000\nRoofPitch=32.500000\nTrimColor=4286611584\n"),
              std::string::npos)
        << text;
    Building* b = Loaded(text);
    EXPECT_EQ(Saved(b), text);
    // Equal texts alone would also come out if a field were lost on both writes, so some values
    // are read from the loaded house directly.
    EXPECT_FLOAT_EQ(b->WallHeight(), 96.0f);
    EXPECT_EQ(b->TrimColor(), 0xFF808080u);
    // IsGableWall wants a point id, so the index is translated first.
    EXPECT_TRUE(b->IsGableWall(b->GetShape()->GetPointId(1)));
    EXPECT_FALSE(b->IsGableWall(b->GetShape()->GetPointId(2)));

    // A record without the numbers gives walls of height 0, not the class default.
    Building* bare = Loaded("Index=-1\nMagic=0\n");
    EXPECT_FLOAT_EQ(bare->WallHeight(), 0.0f);
    // A missing texture key, unlike a missing number, falls back to the default.
    EXPECT_EQ(bare->RoofTextureName(), Building::kDefaultRoofTexture);

    // Texture names that climb out of the data folder are refused for the defaults.
    Building* climbing = Loaded("Index=-1\nMagic=0\nRoofTexture=..\\..\\etc\\passwd\nWallTexture=/etc/shadow\n");
    EXPECT_EQ(climbing->RoofTextureName(), Building::kDefaultRoofTexture);
    EXPECT_EQ(climbing->WallTextureName(), Building::kDefaultWallTexture);
}

TEST_F(BuildingTest, ASceneWithAHouseOpensAndWritesBackTheSameText) {
    Building* a = AddHouse(ElShape(300, 400), 30.0f);
    std::vector<float> gables = {1, 0, 0, 0, 0, 0};
    a->GetShape()->SetChannelInfo(Building::kGableChannel, 0.0f, 1.0f, &gables, true);
    a->Rebuild();
    scene->Update();
    const std::string text = SceneText(*scene);
    ASSERT_NE(text.find("[Class]=Building\n"), std::string::npos);
    // Opening replaces what the scene held, so from here on the house is fetched through All and
    // the old pointer is not used.
    ASSERT_TRUE(OpenText(text));
    const std::vector<Building*> houses = All<Building>();
    ASSERT_EQ(houses.size(), 1u);
    EXPECT_TRUE(houses[0]->LastBuildSucceeded());
    EXPECT_TRUE(houses[0]->GetBounds().IsValid());
    // Handles may get other numbers on loading, so both texts are brought to canonical handles
    // before they are compared.
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
}

TEST_F(BuildingTest, TwoHousesGetModelsOfTheirOwn) {
    Building* a = AddHouse(Square(100, 100, 100));
    Building* b = AddHouse(Square(400, 100, 100));
    ASSERT_NE(a->GetModel(), nullptr);
    ASSERT_NE(b->GetModel(), nullptr);
    EXPECT_NE(a->GetModel()->GetName(), b->GetModel()->GetName());
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(a->GetModel()->GetName().rfind("Building", 0), 0u);
}

TEST_F(BuildingTest, CornerBoardsStandOnlyAtConvexCorners) {
    // Four quads of two triangles per board.
    struct Case {
        const char* what;
        std::vector<Vec3> outline;
        int boards;
    };
    // In the third outline the path turns at (200, 100) by atan(20 / 100), about 11.3 degrees.
    // That is below 20, so five corners give four boards.
    const Case cases[] = {
        {"square", Square(100, 100, 100), 4},
        {"L: the reflex corner has none", ElShape(100, 100), 5},
        {"a corner flatter than 20 degrees has none",
         {Vec3(100, 0, 100), Vec3(200, 0, 100), Vec3(300, 0, 120), Vec3(300, 0, 300), Vec3(100, 0, 300)},
         4},
    };
    for (const Case& c : cases) {
        Building* b = AddHouse(c.outline);
        // The square must show 4 * 8 = 32 trim triangles and the L 5 * 8 = 40. Earlier houses stay
        // in the scene, but the count reads this house's model alone.
        EXPECT_EQ(TrimTriangles(b), c.boards * 8) << c.what;
    }
}

TEST_F(BuildingTest, PitchesBelowTheThresholdGiveAFlatRoofOnTheWalls) {
    struct Case {
        float pitch;
        bool flat;
    };
    // The threshold is pinned from both sides: 0.01 itself is still flat, 0.02 already slopes.
    for (const Case& c : {Case{0.0f, true}, Case{0.01f, true}, Case{0.02f, false}, Case{45.0f, false}}) {
        Building* b = AddHouse(Square(100, 100, 100), c.pitch);
        ModelNode* roof = Child(b->GetModel(), "Roof");
        ASSERT_NE(roof, nullptr) << c.pitch;
        // 120 is AddHouse's default wall height; change both together.
        const float wallTop = b->BaseHeight() + 120.0f;
        const float y = roof->GetMatrix().GetTranslation().y;
        if (c.flat) {
            EXPECT_FLOAT_EQ(y, wallTop) << c.pitch;
            EXPECT_EQ(roof->Meshes().size(), 1u) << "no fascia on a flat roof: " << c.pitch;
            // These heights are in the node's space, so 0 means level with the wall top, where the
            // node stands.
            for (const Vec3& p : Positions(roof)) EXPECT_FLOAT_EQ(p.y, 0.0f) << c.pitch;
        } else {
            // A pitched roof starts one fascia width above the walls, which leaves room for the
            // edge mesh counted below.
            EXPECT_FLOAT_EQ(y, wallTop + Building::kFasciaWidth) << c.pitch;
            EXPECT_EQ(roof->Meshes().size(), 2u) << "roof and edges: " << c.pitch;
        }
        EXPECT_TRUE(b->LastBuildSucceeded()) << c.pitch;
    }
}

TEST_F(BuildingTest, TheEavesStandElevenPointNineOutsideTheWalls) {
    Building* b = AddHouse(Square(100, 100, 100), 45.0f);
    ASSERT_TRUE(b->LastBuildSucceeded());
    const std::vector<Vec3> roof = Positions(Child(b->GetModel(), "Roof"));
    ASSERT_FALSE(roof.empty());
    BoundingBox box;
    box.AddPoints(roof);
    // The square runs from 100 to 200, so the eaves must lie at 88.1 and 211.9 on both axes.
    // Comparing node-space positions with plan coordinates works because the Roof node is shifted
    // in height alone.
    EXPECT_NEAR(box.min.x, 100.0f - 11.9f, 1e-3f);
    EXPECT_NEAR(box.max.x, 200.0f + 11.9f, 1e-3f);
    EXPECT_NEAR(box.min.z, 100.0f - 11.9f, 1e-3f);
    EXPECT_NEAR(box.max.z, 200.0f + 11.9f, 1e-3f);
}

TEST_F(BuildingTest, GableEdgesRaiseWallsIntoTheRoof) {
    // Walls node meshes that are not the trim: the lofted walls, then the gables when any.
    const auto gableTop = [](Building* b) {
        // Starts below any real height, so a house without a Walls node fails the comparison
        // instead of passing by chance.
        float top = -1.0f;
        ModelNode* walls = Child(b->GetModel(), "Walls");
        if (!walls) return top;
        for (const auto& mesh : walls->Meshes()) {
            // The corner boards share this node but are no wall material, so they must not decide
            // the highest point.
            if (mesh->GetMaterial().IsSolidColour()) continue;
            for (const MeshVertex& v : mesh->CopyVertices()) top = std::max(top, v.position.y);
        }
        return top;
    };
    struct Case {
        const char* what;
        std::vector<float> gables;
        float expectedTop;  // highest wall-material vertex
    };
    // A 200 x 100 box at 45 degrees: the ridge stands 50 above the walls. With every edge
    // gabled the first (front) edge still slopes: one plane rises to the back wall, which is
    // a gable of its full depth (less the lean of the near-vertical gable planes).
    const Case cases[] = {
        {"hipped", {0, 0, 0, 0}, 120.0f},
        {"short ends gabled", {0, 1, 0, 1}, 170.0f},
        {"every edge gabled: the first still slopes", {1, 1, 1, 1}, 219.1f},
    };
    for (const Case& c : cases) {
        Building* b = AddHouse({Vec3(100, 0, 100), Vec3(300, 0, 100), Vec3(300, 0, 200), Vec3(100, 0, 200)});
        // SetChannelInfo takes a pointer to a list it may change, and the case is const, so it
        // gets a copy.
        std::vector<float> gables = c.gables;
        b->GetShape()->SetChannelInfo(Building::kGableChannel, 0.0f, 1.0f, &gables, true);
        b->Rebuild();
        EXPECT_TRUE(b->LastBuildSucceeded()) << c.what;
        // With the short ends gabled the ridge lies halfway across the depth of 100, so the top is
        // 120 + 50 = 170. With one plane over the full depth it would be 120 + 100 = 220 before
        // the lean; the tolerance of 0.5 still tells 219.1 from that.
        EXPECT_NEAR(gableTop(b), c.expectedTop, 0.5f) << c.what;
        EXPECT_FALSE(Child(b->GetModel(), "Roof")->Meshes().empty()) << c.what;
    }
}

TEST_F(BuildingTest, ARaisedHouseGetsAFloorFacingDownAtItsBase) {
    // An elevation of exactly 1 still counts as standing on the ground; 2 is the first value here
    // that gets a floor.
    for (float elevation : {0.0f, 1.0f, 2.0f, 30.0f}) {
        Building* b = AddHouse(Square(100, 100, 100), 45.0f, elevation);
        ModelNode* floor = Child(b->GetModel(), "Floor");
        if (elevation <= 1.0f) {
            EXPECT_EQ(floor, nullptr) << elevation;
            continue;
        }
        ASSERT_NE(floor, nullptr) << elevation;
        EXPECT_FLOAT_EQ(b->BaseHeight(), elevation) << "flat ground at 0";
        EXPECT_FLOAT_EQ(floor->GetMatrix().GetTranslation().y, elevation);
        ASSERT_EQ(floor->Meshes().size(), 1u);
        for (const MeshVertex& v : floor->Meshes()[0]->CopyVertices()) {
            // The normals point straight down, because the floor is seen from below.
            EXPECT_FLOAT_EQ(v.normal.y, -1.0f);
        }
    }
}

TEST_F(BuildingTest, HungThingsGoWithTheHouseAndSnapAgainWhenPointsComeOrGo) {
    Building* b = AddHouse(Square(100, 100, 100));
    Building* other = AddHouse(Square(400, 100, 100));
    HangingThing* front = Hang(b, Vec3(150, 0, 90));  // near the wall from point 0 to 1
    // Ten outside the wall from point 1 to point 2, which runs along x = 200.
    HangingThing* side = Hang(b, Vec3(210, 0, 150));
    HangingThing* elsewhere = Hang(other, Vec3(450, 0, 90));
    b->AttachWallObject(front);  // once only
    EXPECT_EQ(b->AttachedHandles().size(), 2u);
    EXPECT_EQ(front->pointId, b->GetShape()->GetPointId(0));
    // The wall runs from x = 100 to x = 200 and the thing hangs at 150, so the fraction is 0.5;
    // the ten units in front of the wall are lost in the snap.
    EXPECT_NEAR(front->fraction, 0.5f, 1e-5f);
    EXPECT_NEAR(front->matrix.GetTranslation().x, 150.0f, 1e-3f);
    EXPECT_NEAR(front->matrix.GetTranslation().z, 100.0f, 1e-3f) << "on the wall line";

    // The whole house takes its things along; one of its points takes nothing.
    std::vector<Object*> dependents = {side};
    // The list already holds side, so the result also shows that dependents are appended without
    // repeating one that is there. The index -1 stands for the whole house.
    b->CollectDependents(dependents, -1);
    EXPECT_EQ(dependents, (std::vector<Object*>{side, front}));
    std::vector<Object*> atPoint;
    b->CollectDependents(atPoint, 0);
    EXPECT_TRUE(atPoint.empty());
    (void)elsewhere;

    // Deleting a point snaps every thing of this house again; a rebuild re-places them in the
    // same call.
    const int frontSnaps = front->snaps;
    // The walls of both things survive the loss of point 3, yet they snap again: the house does
    // not work out which walls were touched.
    EXPECT_TRUE(b->DeletePoint(3, true));
    EXPECT_EQ(front->snaps, frontSnaps + 1);
    // The one snap is from Hang; the other house's edit must not reach this thing.
    EXPECT_EQ(elsewhere->snaps, 1);
    // Read after the point was deleted, since that edit may have re-placed the thing as well.
    const int replaced = side->replacements;
    // No scene update follows: the house itself runs the updates of its things before SetProperty
    // returns.
    b->SetProperty(Building::kPropIdWallHeight, "96", nullptr);
    EXPECT_EQ(side->replacements, replaced + 1);
    EXPECT_FALSE(b->HasChanged()) << "cleared again after the things followed";

    b->DetachWallObject(front);
    EXPECT_EQ(b->AttachedHandles().size(), 1u);
}

TEST_F(BuildingTest, AnUnchangedGableValueDoesNotRebuild) {
    Building* b = AddHouse(Square(100, 100, 100));
    // A rebuild gives the model a new root node, so the address alone tells whether one took
    // place.
    const ModelNode* root = b->GetModel()->GetRootNode();
    // The house starts without gables, so 0 is the value it already has.
    b->SetProperty(Building::kPropIdGableRoof, "0", nullptr);
    EXPECT_EQ(b->GetModel()->GetRootNode(), root);
    b->SetProperty(Building::kPropIdGableRoof, "1", nullptr);
    EXPECT_NE(b->GetModel()->GetRootNode(), root);
    root = b->GetModel()->GetRootNode();
    // The table's ids run from 2 to 11, so 99 names no row.
    b->SetProperty(99, "1", nullptr);
    EXPECT_EQ(b->GetModel()->GetRootNode(), root) << "an unknown row changes nothing";
}

TEST_F(BuildingTest, RaisedGroundUnderTheHouseRaisesItOnTheNextUpdate) {
    Building* b = AddHouse(Square(300, 300, 100), 45.0f, 10.0f);
    EXPECT_FLOAT_EQ(b->BaseHeight(), 10.0f);
    Terrain* terrain = scene->GetTerrain();
    ASSERT_NE(terrain, nullptr);
    std::vector<std::int16_t>& base = terrain->BaseHeights();
    // This writes straight into the terrain's own heights, so the terrain has to be told through
    // InvalidateRect; null covers the whole lot.
    std::fill(base.begin(), base.end(), HeightToRaw(24.0f));
    terrain->InvalidateRect(nullptr);
    scene->Update();
    // 24 of ground plus 10 of elevation. The tolerance of 0.1 leaves room for heights being stored
    // as 16-bit integers.
    EXPECT_NEAR(b->BaseHeight(), 34.0f, 0.1f) << "the lowest ground under the outline plus the elevation";
    for (const Vec3& p : b->OutlinePoints()) EXPECT_NEAR(p.y, b->BaseHeight(), 1e-3f) << "drawn at the foot";
}

TEST_F(BuildingTest, TooFewPointsAfterSimplificationLeaveAnEmptyModel) {
    // The middle point lies on the line through its neighbours and goes: two remain.
    Building* b = AddHouse({Vec3(100, 0, 100), Vec3(150, 0, 100.5f), Vec3(200, 0, 100)});
    EXPECT_FALSE(b->LastBuildSucceeded());
    // A failed build still leaves a model with a root, just without children, so code that walks
    // the tree needs no special case.
    ASSERT_NE(b->GetModel()->GetRootNode(), nullptr);
    EXPECT_TRUE(b->GetModel()->GetRootNode()->Children().empty());
    EXPECT_NE(Log().find("Invalid building shape"), std::string::npos);
}

TEST_F(BuildingTest, AShortOverhangLimitNeverPullsTheEavesIn) {
    // Two ends of a short edge whose paths meet after 0.05 of overhang: the limit is below the
    // safety margin, and the eaves stay where they are instead of moving inwards.
    RoofFace face;
    face.points = {Vec3(0, 0, 0), Vec3(0.1f, 0, 0), Vec3(0.05f, 0, 1)};
    // The two ends approach each other by 2 per unit of overhang and start 0.1 apart, so they meet
    // at 0.05. The third point has no direction and stays put.
    face.directions = {Vec3(1, 0, -1), Vec3(-1, 0, -1), Vec3()};
    std::vector<RoofFace> faces = {face};
    EXPECT_NEAR(Building::OverhangLimit(faces, 12.0f), 0.05f, 1e-4f);
    // The limit less the margin is 0.05 - 0.1 = -0.05; applied as it is, that would move the
    // points inwards, so the offset stops at 0.
    Building::OffsetRoofFaces(faces, 12.0f);
    for (size_t k = 0; k < face.points.size(); ++k) {
        EXPECT_EQ(faces[0].points[k], face.points[k]) << k;
    }
    // Without a collapse the whole overhang less the margin is taken.
    faces = {face};
    faces[0].directions = {Vec3(0, 0, -1), Vec3(0, 0, -1), Vec3()};
    // Parallel paths do not meet, and 9999999 stands for no limit.
    EXPECT_FLOAT_EQ(Building::OverhangLimit(faces, 12.0f), 9999999.0f);
    Building::OffsetRoofFaces(faces, 12.0f);
    // The overhang of 12 less the margin of 0.1 gives 11.9, along the direction -z.
    EXPECT_NEAR(faces[0].points[0].z, -11.9f, 1e-5f);
}

TEST_F(BuildingTest, APlacementThatCannotBeInvertedIsRefusedAndTheHouseStays) {
    Building* b = AddHouse(Square(100, 100, 100));
    Matrix moved = Matrix::Translation(Vec3(50, 0, 0));
    b->SetMatrix(moved);
    EXPECT_EQ(*b->GetMatrix(), moved);
    const BoundingBox before = b->GetBounds();
    // The result is dropped on purpose: the call takes the earlier log text away, so the search
    // below sees the refusals.
    Log();
    // A scale of 0 gives a determinant of 0, while NaN gives one that compares equal to nothing,
    // so a plain test against 0 would let it through.
    for (const Matrix& bad : {Matrix::Scaling(0, 1, 1), Matrix::Scaling(NAN, 1, 1)}) {
        b->SetMatrix(bad);
        EXPECT_EQ(*b->GetMatrix(), moved);
        EXPECT_EQ(b->GetBounds(), before);
    }
    EXPECT_NE(Log().find("Building: ignoring a placement that cannot be inverted"), std::string::npos);
    // The house can be moved on afterwards.
    b->SetMatrix(Matrix::Translation(Vec3(60, 0, 0)));
    // A matrix is a placement and not a step: going from 50 to 60 shifts the bounds by 10.
    EXPECT_NEAR(b->GetBounds().min.x, before.min.x + 10.0f, 1e-3f);
}

TEST_F(BuildingTest, EveryCornerTurnsSharpOnRebuildEvenWithPointsSelected) {
    Building* b = AddHouse(Square(100, 100, 100));
    Shape& shape = *b->GetShape();
    shape.SetSharpnessPercent(50.0f);
    // A selected point in edit mode is the case where a change could reach the selection alone;
    // the rebuild has to sharpen the other corners too.
    shape.SetPointSelected(1, true);
    scene->SetEditPoints(true);
    b->Rebuild();
    for (float s : shape.Sharpness()) EXPECT_FLOAT_EQ(s, 1.0f);
    scene->SetEditPoints(false);
}

TEST_F(BuildingTest, TrimColourTextsAreUnsigned32BitValues) {
    Building* b = AddHouse(Square(100, 100, 100));
    struct Case {
        const char* text;
        std::uint32_t expected;
    };
    // Negative texts wrap into 32 bits: 4294967296 - 11610 = 4294955686. The rows run on one house
    // and build on each other, since a refused text expects the colour of the row before, so their
    // order matters.
    const Case cases[] = {
        {"4294955686", 0xFFFFD2A6u},  // the default, as written
        {"-11610", 0xFFFFD2A6u},      // the same colour in its signed form
        {"4278190080", 0xFF000000u},
        {"4294967296", 0xFF000000u},  // beyond 32 bits: refused, the last colour stays
        {"red", 0xFF000000u},
        {"", 0xFF000000u},
    };
    for (const Case& c : cases) {
        b->SetProperty(Building::kPropIdTrimColor, c.text, nullptr);
        EXPECT_EQ(b->TrimColor(), c.expected) << c.text;
        std::string text;
        b->GetProperty(Building::kPropIdTrimColor, text, nullptr);
        // The property reads back in unsigned form, also after it was set as -11610.
        EXPECT_EQ(text, std::to_string(c.expected)) << c.text;
    }
}

TEST_F(BuildingTest, TheGableRowFollowsThePointsAnEditAffects) {
    Building* b = AddHouse(Square(100, 100, 100));
    EXPECT_EQ(b->GetGableFlagState(), 0);
    b->SetProperty(Building::kPropIdGableRoof, "1", nullptr);
    EXPECT_EQ(b->GetGableFlagState(), 1);
    Shape& shape = *b->GetShape();
    std::vector<float> mixed = {1, 0, 1, 0};
    shape.SetChannelInfo(Building::kGableChannel, 0.0f, 1.0f, &mixed, true);
    // Edges that disagree give the no-value mark, whereas edit mode without a selection gives the
    // no-selection mark below.
    EXPECT_EQ(b->GetGableFlagState(), kPropNoValueInt);
    scene->SetEditPoints(true);
    EXPECT_EQ(b->GetGableFlagState(), kPropNoSelectionInt);
    shape.SetPointSelected(0, true);
    shape.SetPointSelected(1, true);
    // An edge counts when both its ends are selected. Edges 1 and 3 touch the selection with one
    // end each, so their zeros do not make the answer mixed.
    EXPECT_EQ(b->GetGableFlagState(), 1) << "the segment from point 0 to point 1";
    scene->SetEditPoints(false);
}

TEST_F(BuildingTest, TheClassTableRows) {
    Building::InitClass();
    const PropList& table = Building::PropertyTable();
    const int ids[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    ASSERT_EQ(table.Size(), 10);
    // Row i holds id i + 2; the rows below are looked up by position, not by id.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(table[i].id, ids[i]);
    EXPECT_EQ(table[0].value, "Add House");
    EXPECT_EQ(table[2].value, "data\\building\\roof\\roof46.jpg");
    EXPECT_EQ(table[2].extra, "data\\building\\roof\\");
    EXPECT_EQ(table[3].value, "data\\building\\wall\\wall1.tga");
    const PropNumberParams height = table[4].ParseNumberParams();
    EXPECT_EQ(height.kind, 1);
    EXPECT_FLOAT_EQ(height.min, 12.0f);
    EXPECT_FLOAT_EQ(height.max, 600.0f);
    // The slider ends at 360 although the row's largest value is 600.
    EXPECT_FLOAT_EQ(height.sliderMax, 360.0f);
    EXPECT_EQ(height.label, "Height");
    const PropNumberParams pitch = table[6].ParseNumberParams();
    EXPECT_EQ(pitch.kind, 2);
    EXPECT_FLOAT_EQ(pitch.max, 70.0f);
    EXPECT_EQ(pitch.label, "Pitch");
    EXPECT_EQ(table[7].type, kPropColor);
    // The default trim colour, in the same unsigned text that a record writes.
    EXPECT_EQ(table[7].value, "4294955686");
    EXPECT_EQ(table[8].type, kPropToggle);
    EXPECT_EQ(table[9].type, kPropCheckbox);
}

}  // namespace
