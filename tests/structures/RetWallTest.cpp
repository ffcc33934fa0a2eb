// Retaining walls and edging: the loft densities, the three ways a top meets the ground, the
// cap, the faces' directions, the scene-file record, the property rows, and records that lack
// the outline's channels.

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/SceneQueries.h"
#include "app/SceneWriter.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/OffscreenDevice.h"
#include "render/RenderResources.h"
#include "structures/Edging.h"
#include "structures/RetWall.h"
#include "terrain/Terrain.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/scene/ObjectRecordSupport.h"
#include "tests/scene/SceneTestSupport.h"

// Named, not anonymous: the test programs are unity-built with their neighbours.
namespace retwalltest {

// The map holds plain pointers to the function's own statics. Those are declared before it, so
// they exist when it is filled, and the reference returned stays good for the later tests of the
// program.
const std::map<int, const ControlClass*>& WallClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<RetWall> wall("RetWall");
    static const ControlClassOf<Edging> edging("Edging");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene}, {kClassTerrain, &terrain}, {kClassRetWall, &wall}, {kClassEdging, &edging}};
    return classes;
}

// Keeps the order of the vertex buffer. The slope test depends on that, since it reads a side face
// as pairs: the top vertex at an even index, the bottom one of the same row right after it.
std::vector<Vec3> Positions(const Mesh& mesh) {
    std::vector<Vec3> out;
    for (const MeshVertex& v : mesh.CopyVertices()) out.push_back(v.position);
    return out;
}

// Normalizing the sum gives the mean direction without dividing by the count. Opposed normals
// cancel out, so the result says something only for a face that is more or less flat.
Vec3 MeanNormal(const Mesh& mesh) {
    Vec3 sum;
    for (const MeshVertex& v : mesh.CopyVertices()) sum = sum + v.normal;
    return sum.Normalized();
}

// An unweighted mean over the vertices, not over the area. A mesh without vertices gives the
// untouched start value, which avoids a division by zero.
Vec3 MeanPosition(const Mesh& mesh) {
    Vec3 sum;
    const std::vector<Vec3> p = Positions(mesh);
    for (const Vec3& v : p) sum = sum + v;
    return p.empty() ? sum : sum * (1.0f / static_cast<float>(p.size()));
}

// A scene with the real terrain, wall and edging classes and a software device for the meshes.
class RetWallTest : public scenetest::SceneFixture {
protected:
    // The device comes first, so that it is ready before the scene starts and meshes are built.
    // The terrain pointer is fetched after the first update. A failed ASSERT here makes the test
    // body be skipped, so the tests may use terrain without checking it.
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        Start(WallClasses());
        scene->Update();
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
    }
    // The order matters: the scene with its walls goes first, the model caches are released while
    // the device still exists, and the resource caches follow once it is gone.
    void TearDown() override {
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    // Passes the address of a fixture member, which outlives the scene that TearDown takes down.
    void Configure(HeadlessOptions& options) override { options.deviceHost = &drawHost; }

    // The callable takes x and z and returns the ground height there, as in the slope test: 0.125
    // * x gives 37.5 at x 300.
    template <typename F>
    void ShapeTerrain(F height) {
        scenetest::ShapeTerrain(*scene, *terrain, height);
    }

    // A straight wall along +x at z 500, of one width and height.
    RetWall* AddWall(float from, float to, float width, float height, bool upright, bool level, bool cap,
                     bool closed = false) {
        // The outline lies at y 0, and the per-point lists need one entry for each of the two
        // points. The pair of 1.0 values is the corner sharpness, which the panel shows as 100.
        auto* w = Make<RetWall>();
        const std::vector<Vec3> points = {Vec3(from, 0, 500), Vec3(to, 0, 500)};
        w->InitFromTool(points, {1.0f, 1.0f}, closed, {width, width}, {height, height}, upright, level, cap);
        scene->AddObject(w, true);
        return w;
    }

    // The pointers are borrowed from the model, so fetch them again after an edit that rebuilds
    // the wall. Tests address the meshes by index. An open wall without a cap gives top, right,
    // left, start, end; with a cap there is no wall top, and the list starts at the right side.
    static std::vector<Mesh*> Meshes(RetWall* w) {
        std::vector<Mesh*> out;
        for (const auto& m : w->GetModel()->GetRootNode()->Meshes()) out.push_back(m.get());
        return out;
    }

    static std::string Saved(Object* o) { return scenetest::RecordText(*o); }

    template <typename T>
    T* Loaded(const std::string& text) {
        // The object is not added to the scene here. Reading the record already builds it, so its
        // meshes, shape and property rows can be examined straight away.
        auto* o = Make<T>();
        scenetest::ReadRecord(*o, text);
        return o;
    }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
    // Borrowed from the scene: set at the end of SetUp and not to be used after TearDown.
    Terrain* terrain = nullptr;
};

TEST(RetWallDensity, ColumnsRowsAndCapSidesFollowTheCellSizeWithinTheirLimits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int columns, rows, capSides;
    };
    // Columns: width / 6 (2 below 3, at most 200); rows: length / 6 (32 below 33, at most 200);
    // cap sides: thickness / 24 (2 below 3, at most 20). Values read from a file may be huge
    // or not numbers at all: the counts stay within their limits.
    const Case cases[] = {
        {6, 2, 32, 2},        {15, 3, 32, 2},       {17.9f, 3, 32, 2},  {30, 5, 32, 2},
        {60, 10, 32, 3},      {198, 33, 33, 8},     {600, 100, 100, 20}, {1194, 199, 199, 20},
        {1200, 200, 200, 20}, {1e30f, 200, 200, 20}, {-1e30f, 2, 32, 2}, {nan, 2, 32, 2},
        {inf, 200, 200, 20},  {72, 12, 32, 3},
    };
    // The expected counts show the rounding: 15 / 6 = 2.5 counts as 3 columns, and 198 / 24 = 8.25
    // as 8 cap sides. 600 / 24 = 25 is held at 20. Not-a-number ends at the lower limits, infinity
    // at the upper ones.
    for (const Case& c : cases) {
        EXPECT_EQ(RetWall::ColumnsAcross(c.value), c.columns) << c.value;
        EXPECT_EQ(RetWall::RowsAlong(c.value), c.rows) << c.value;
        EXPECT_EQ(RetWall::CapSideRows(c.value), c.capSides) << c.value;
    }
}

TEST_F(RetWallTest, TheLoftGridsTakeTheirDensitiesFromWidthAndLength) {
    struct Case {
        float width, length;
        int columns, rows;
    };
    // Length 60 would give 10 rows and is lifted to 32, so that top has 2 * 32 = 64 vertices. The
    // other two lie between the limits: 600 / 6 = 100 rows and 240 / 6 = 40 rows.
    const Case cases[] = {{6, 60, 2, 32}, {30, 600, 5, 100}, {60, 240, 10, 40}};
    for (const Case& c : cases) {
        // The walls of earlier cases stay in the scene and overlap this one, so the checks go
        // through the meshes of the wall just made.
        RetWall* w = AddWall(300, 300 + c.length, c.width, 24, true, false, false);
        const std::vector<Mesh*> meshes = Meshes(w);
        // Top, right, left, start and end faces.
        ASSERT_EQ(meshes.size(), 5u) << c.width;
        EXPECT_EQ(meshes[0]->GetVertexCount(), c.columns * c.rows) << "top " << c.width;
        // A side face is two vertices high, a top and a bottom one per row, whatever the wall's
        // height. The ends likewise have two rows across the columns of the top.
        EXPECT_EQ(meshes[1]->GetVertexCount(), 2 * c.rows) << "right face " << c.width;
        EXPECT_EQ(meshes[2]->GetVertexCount(), 2 * c.rows) << "left face " << c.width;
        EXPECT_EQ(meshes[3]->GetVertexCount(), c.columns * 2) << "end " << c.width;
    }
}

TEST_F(RetWallTest, MeshesOfOpenAndClosedWallsWithAndWithoutCap) {
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        bool closed, cap;
        size_t meshes;
    };
    const std::vector<Vec3> two = {Vec3(300, 0, 300), Vec3(500, 0, 300)};
    const std::vector<Vec3> three = {Vec3(300, 0, 300), Vec3(500, 0, 300), Vec3(400, 0, 500)};
    // The cap replaces the wall's top. Open with cap: 2 sides, 2 ends, cap top, 2 cap sides,
    // underside and 2 cap ends make 10. Closing the outline drops the wall's ends and the cap's
    // ends, which leaves 6.
    const Case cases[] = {
        {"open, no cap: top, sides, two ends", two, false, false, 5},
        {"open, cap: sides, ends, cap top, cap sides, underside, cap ends", two, false, true, 10},
        {"closed: no ends", three, true, false, 3},
        {"closed with cap", three, true, true, 6},
        {"two points closed count as open", two, true, false, 5},
    };
    for (const Case& c : cases) {
        auto* w = Make<RetWall>();
        const std::vector<float> ones(c.points.size(), 1.0f), widths(c.points.size(), 12.0f),
            heights(c.points.size(), 30.0f);
        // The wall is not added to the scene: InitFromTool alone has to build the meshes.
        w->InitFromTool(c.points, ones, c.closed, widths, heights, true, false, c.cap);
        EXPECT_EQ(Meshes(w).size(), c.meshes) << c.what;
    }
}

TEST_F(RetWallTest, EveryFaceOfAnOpenWallFacesAwayFromIt) {
    RetWall* w = AddWall(300, 600, 24, 36, true, false, false);
    // The middle of the wall's body: halfway from 300 to 600, half of the height 36, and on the
    // line z 500.
    const Vec3 centre(450, 18, 500);
    const char* names[] = {"top", "right", "left", "start", "end"};
    const std::vector<Mesh*> meshes = Meshes(w);
    ASSERT_EQ(meshes.size(), 5u);
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Vec3 out = MeanPosition(*meshes[i]) - centre;
        // For the top, the way out from the centre is (0, 18, 0), so an upward normal gives 1 and
        // one turned inwards gives -1. The bound 0.9 allows about 25 degrees between the two
        // directions.
        EXPECT_GT(MeanNormal(*meshes[i]).Dot(out.Normalized()), 0.9f) << names[i];
    }
}

TEST_F(RetWallTest, TopsAreUprightLevelOrLeaningOverASlope) {
    // Ground rising 1 in 8 along the wall (heights exact in the terrain's sixteenths, so that
    // every vertex normal is the same).
    ShapeTerrain([](float x, float) { return 0.125f * x; });
    const float h = 24.0f;

    // Upright: sides plumb, the top the height above the ground at the centre line.
    RetWall* upright = AddWall(300, 900, 30, h, true, false, false);
    // Mesh 1 is the right face because this wall has no cap. With a cap it would be the left one.
    std::vector<Vec3> right = Positions(*Meshes(upright)[1]);
    ASSERT_FALSE(right.empty());
    for (size_t i = 0; i + 1 < right.size(); i += 2) {
        const Vec3& top = right[i];
        const Vec3& bottom = right[i + 1];
        EXPECT_NEAR(top.x, bottom.x, 0.05f);
        EXPECT_NEAR(bottom.y, 0.125f * bottom.x, 0.1f);
        // The ground does not change with z, so the height under the side equals that under the
        // centre line, and the side can stand in for it. At x 300 the top is at 37.5 + 24 = 61.5.
        EXPECT_NEAR(top.y - 0.125f * top.x, h, 0.1f);
    }

    // Level: a flat top at the highest ground under the borders plus the first height, a flat
    // bottom at the lowest; upright comes on by itself.
    RetWall* level = AddWall(300, 900, 30, h, false, true, false);
    // The wall was asked for with upright off, so this can only come from level.
    EXPECT_TRUE(level->IsUpright());
    right = Positions(*Meshes(level)[1]);
    for (size_t i = 0; i + 1 < right.size(); i += 2) {
        // The highest ground is at x 900: 900 / 8 = 112.5, which puts the whole top at 136.5. The
        // lowest is at x 300: 300 / 8 = 37.5.
        EXPECT_NEAR(right[i].y, 112.5f + h, 0.1f);
        EXPECT_NEAR(right[i + 1].y, 37.5f, 0.1f);
    }

    // Neither: each side rises along the ground's normal under it, leaning back down the slope.
    RetWall* leaning = AddWall(300, 900, 30, h, false, false, false);
    right = Positions(*Meshes(leaning)[1]);
    // Leaves out the first and the last pair. With 100 rows there are 200 vertices, and i runs
    // from 2 to 196.
    for (size_t i = 2; i + 3 < right.size(); i += 2) {
        Vec3 normal;
        SurfaceHeightAt(right[i + 1], nullptr, &normal, nullptr, nullptr, kSurfaceTerrain);
        // Makes sure that the ground really slopes here, as a plumb wall would pass the checks
        // below on flat ground. For a rise of 1 in 8 the normal is about (-0.124, 0.992, 0), so a
        // height of 24 moves the top about 2.98 back and 23.8 up.
        ASSERT_LT(normal.x, -0.05f);
        const Vec3 rise = right[i] - right[i + 1];
        EXPECT_NEAR(rise.x, normal.x * h, 0.1f);
        EXPECT_NEAR(rise.y, normal.y * h, 0.1f);
        EXPECT_NEAR(rise.z, 0.0f, 0.05f);
    }
}

TEST_F(RetWallTest, TheCapOverhangsSidesAndOpenEndsAndSitsOnTheTop) {
    RetWall* w = AddWall(300, 600, 24, 36, true, false, true);
    const std::vector<Mesh*> meshes = Meshes(w);
    ASSERT_EQ(meshes.size(), 10u);
    // After the sides and ends: cap top, right and left sides, underside, ends.
    BoundingBox top;
    top.AddPoints(Positions(*meshes[4]));
    // The cap reaches 1 inch past the wall on each side and open end: 300 - 1 = 299 along x, and
    // 500 - 12 - 1 = 487 across. Its top lies at 36 for the wall plus 2 for the cap.
    EXPECT_NEAR(top.min.x, 299.0f, 0.01f);
    EXPECT_NEAR(top.max.x, 601.0f, 0.01f);
    EXPECT_NEAR(top.min.z, 487.0f, 0.01f);
    EXPECT_NEAR(top.max.z, 513.0f, 0.01f);
    EXPECT_NEAR(top.min.y, 38.0f, 0.01f);
    EXPECT_NEAR(top.max.y, 38.0f, 0.01f);
    EXPECT_GT(MeanNormal(*meshes[4]).y, 0.99f) << "cap top faces up";
    EXPECT_LT(MeanNormal(*meshes[7]).y, -0.99f) << "underside faces down";
    BoundingBox under;
    under.AddPoints(Positions(*meshes[7]));
    EXPECT_NEAR(under.max.y, 36.0f, 0.01f);
    // The length 300 gives 300 / 6 = 50 rows along the wall, and the thin cap has the least number
    // of side rows, 2.
    EXPECT_EQ(meshes[5]->GetVertexCount(), 2 * 50) << "cap sides: 2 rows for a 2-inch cap";
    EXPECT_LT(MeanNormal(*meshes[8]).x, -0.99f) << "cap start faces back";
    EXPECT_GT(MeanNormal(*meshes[9]).x, 0.99f) << "cap end faces on";
}

TEST_F(RetWallTest, ARecordWrittenAndReadBackWritesTheSameText) {
    auto* a = Make<RetWall>();
    const std::vector<Vec3> points = {Vec3(300, 0, 300), Vec3(500, 0, 320), Vec3(600, 0, 500)};
    // The widths and heights differ from point to point, so that values swapped between points or
    // channels would show in the text. Upright is passed as false, yet the record must say 1
    // because level is on.
    a->InitFromTool(points, {1.0f, 0.5f, 1.0f}, false, {12, 18, 24}, {30, 40, 50}, false, true, true);
    // Takes the cap material away from the brick7.jpg of the class table, so the record has to
    // carry the edited name.
    a->SetProperty(RetWall::kPropIdCapTexture, "data\\retwall\\brick83.jpg", nullptr);
    const std::string text = Saved(a);
    EXPECT_NE(text.find("Upright=1\nLevel=1\nTexture=data\\retwall\\brick19.jpg\nUseCap=1\n"
                        "CapTexture=data\\retwall\\brick83.jpg\n"),
              std::string::npos)
        << text;
    RetWall* b = Loaded<RetWall>(text);
    // Comparing the text covers whatever the record holds, without a check for each field.
    EXPECT_EQ(Saved(b), text);

    // The read defaults: no cap, not upright, not level, the default materials.
    RetWall* bare = Loaded<RetWall>("Index=-1\nMagic=0\n");
    EXPECT_FALSE(bare->UsesCap());
    EXPECT_FALSE(bare->IsUpright());
    EXPECT_FALSE(bare->IsLevel());
    EXPECT_EQ(bare->TextureName(), RetWall::kDefaultTexture);
    EXPECT_EQ(bare->CapTextureName(), RetWall::kDefaultCapTexture);

    // Level in the file turns upright on at the rebuild of the load.
    RetWall* levelled = Loaded<RetWall>("Index=-1\nMagic=0\nUpright=0\nLevel=1\n");
    EXPECT_TRUE(levelled->IsUpright());

    // Empty names leave the materials without textures.
    RetWall* plain = Loaded<RetWall>("Index=-1\nMagic=0\nUpright=1\nLevel=0\nTexture=\nUseCap=1\nCapTexture=\n");
    EXPECT_EQ(plain->TextureName(), "");
    EXPECT_EQ(plain->CapTextureName(), "");
    PropList rows;
    plain->GetProps(rows);
    // The fallback differs from the expected value, so a missing row cannot pass for an empty one.
    EXPECT_EQ(rows.GetString(RetWall::kPropIdTexture, "?"), "");
}

TEST_F(RetWallTest, ARecordWithoutTheOutlineChannelsGetsBothAndBuilds) {
    // Two points with no data channel, or with the width channel alone: the builder reads
    // widths and heights from both channels, so the missing ones come with value 0.
    struct Case {
        const char* what;
        std::string outline;
        float firstWidth;
    };
    // In a data key the first number is the point and the second the channel, so D1,0 is the width
    // at the second point. The second case must keep its 18 and gain just the heights.
    const Case cases[] = {
        {"no channels", "Closed=0\nNumData=0\nNumPoints=2\nCP0=300,0,300,1,1000\nCP1=500,0,300,1,1001\n", 0.0f},
        {"widths only",
         "Closed=0\nNumData=1\nNumPoints=2\nCP0=300,0,300,1,1000\nD0,0=18\nCP1=500,0,300,1,1001\nD1,0=18\n"
         "DataInfo0=6,60,0\n",
         18.0f},
    };
    for (const Case& c : cases) {
        for (const bool edging : {false, true}) {
            const std::string record =
                std::string("Index=-1\nMagic=0\nUpright=1\nLevel=0\nTexture=\nUseCap=1\nCapTexture=\n") + c.outline;
            // Both results are held as a RetWall pointer, since an Edging is a RetWall, and the
            // same checks serve for the two classes.
            RetWall* w = edging ? Loaded<Edging>(record) : Loaded<RetWall>(record);
            const std::string what = std::string(c.what) + (edging ? ", edging" : ", wall");
            ASSERT_EQ(w->GetShape()->GetPointCount(), 2) << what;
            // Stops the test before the channels are indexed below if one of them was not added.
            ASSERT_EQ(w->GetShape()->GetChannelCount(), 2) << what;
            EXPECT_FLOAT_EQ(w->GetShape()->GetChannel(RetWall::kWidthChannel).values[0], c.firstWidth) << what;
            // Looks at the second point, as the added channel needs a value for each point and not
            // just the first.
            EXPECT_FLOAT_EQ(w->GetShape()->GetChannel(RetWall::kHeightChannel).values[1], 0.0f) << what;
            // The channels take edits within their ranges again, and the wall builds.
            w->SetProperty(RetWall::kPropIdWidth, "12", nullptr);
            w->SetProperty(RetWall::kPropIdHeight, "6", nullptr);
            std::string text;
            w->GetProperty(RetWall::kPropIdWidth, text, nullptr);
            EXPECT_EQ(std::atof(text.c_str()), 12.0) << what;
            EXPECT_FALSE(Meshes(w).empty()) << what;
        }
    }
}

TEST_F(RetWallTest, PropertiesEditTheWallAndRebuildIt) {
    RetWall* w = AddWall(300, 600, 24, 36, false, false, true);
    w->SetProperty(RetWall::kPropIdLevel, "1", nullptr);
    EXPECT_TRUE(w->IsLevel());
    EXPECT_TRUE(w->IsUpright()) << "level forces upright";
    std::string text;
    w->GetProperty(RetWall::kPropIdLevel, text, nullptr);
    EXPECT_EQ(text, "1");

    w->SetProperty(RetWall::kPropIdHeight, "48", nullptr);
    BoundingBox box = w->GetBounds();
    EXPECT_NEAR(box.max.y, 50.0f, 0.01f) << "48 inches of wall and the 2-inch cap";
    w->SetProperty(RetWall::kPropIdHeight, "400", nullptr);
    // Refused means that the old 48 stays. A height cut back to 360 would give a top at 362 with
    // the cap.
    EXPECT_NEAR(w->GetBounds().max.y, 50.0f, 0.01f) << "a height beyond 360 is refused";

    w->SetProperty(RetWall::kPropIdClosed, "1", nullptr);
    w->GetProperty(RetWall::kPropIdClosed, text, nullptr);
    EXPECT_EQ(text, "1");
    // The flag is stored and reads back as 1, but the mesh count is that of an open capped wall. A
    // closed one would have 6.
    EXPECT_EQ(Meshes(w).size(), 10u) << "two points closed still build as open";

    w->SetProperty(RetWall::kPropIdTexture, "data\\retwall\\brick7.jpg", nullptr);
    w->GetProperty(RetWall::kPropIdTexture, text, nullptr);
    EXPECT_EQ(text, "data\\retwall\\brick7.jpg");
}

TEST_F(RetWallTest, RaisedGroundRaisesTheWallOnTheNextUpdate) {
    RetWall* w = AddWall(300, 600, 24, 36, true, false, false);
    EXPECT_NEAR(w->GetBounds().max.y, 36.0f, 0.01f);
    // The wall is not touched here: its new bounds must follow from the ground alone, with the
    // bottom at 20 and the top at 20 + 36 = 56.
    ShapeTerrain([](float, float) { return 20.0f; });
    EXPECT_NEAR(w->GetBounds().min.y, 20.0f, 0.1f);
    EXPECT_NEAR(w->GetBounds().max.y, 56.0f, 0.1f);
}

TEST_F(RetWallTest, TheWallsRowsInTheClassTableAndThePanel) {
    // The class table is set up before it is read. The checks below go by position in it, so the
    // order of the ids is tested first.
    RetWall::InitClass();
    const PropList& table = RetWall::PropertyTable();
    // The ids are not in numeric order: height (11) stands before sharpness (10). Row 6, closed,
    // is absent here and appears in the panel of an existing wall.
    const std::vector<int> ids = {2, 3, 4, 5, 7, 8, 9, 11, 10};
    ASSERT_EQ(table.Size(), static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(table[static_cast<int>(i)].id, ids[i]) << i;
    EXPECT_EQ(table[0].value, "Add Retaining Wall");
    EXPECT_EQ(table[2].value, "data\\retwall\\brick19.jpg");
    EXPECT_EQ(table[2].extra, "data\\retwall\\");
    EXPECT_EQ(table[3].value, "data\\retwall\\brick7.jpg");
    EXPECT_EQ(table[3].params, "Cap material");
    EXPECT_EQ(table[4].type, kPropCheckbox);
    const PropNumberParams width = table[6].ParseNumberParams();
    EXPECT_EQ(width.kind, 1);
    EXPECT_FLOAT_EQ(width.min, 6.0f);
    EXPECT_FLOAT_EQ(width.max, 60.0f);
    EXPECT_EQ(std::atof(table[6].value.c_str()), 6.0);
    const PropNumberParams height = table[7].ParseNumberParams();
    EXPECT_FLOAT_EQ(height.min, 1.0f);
    EXPECT_FLOAT_EQ(height.max, 360.0f);
    EXPECT_EQ(std::atof(table[7].value.c_str()), 36.0);
    EXPECT_EQ(table[8].ParseNumberParams().label, "Corner sharpness");

    RetWall* w = AddWall(300, 600, 24, 36, true, false, true);
    PropList rows;
    w->GetProps(rows);
    const std::vector<int> panel = {2, 3, 4, 5, 6, 7, 8, 9, 11, 10};
    ASSERT_EQ(rows.Size(), static_cast<int>(panel.size()));
    for (size_t i = 0; i < panel.size(); ++i) EXPECT_EQ(rows[static_cast<int>(i)].id, panel[i]) << i;
    EXPECT_EQ(rows[0].value, "Edit Retaining Wall");
    // The panel shows the wall's own width of 24, not the 6 of the class table.
    EXPECT_EQ(std::atof(rows.GetString(RetWall::kPropIdWidth, "").c_str()), 24.0);
    EXPECT_EQ(std::atof(rows.GetString(RetWall::kPropIdHeight, "").c_str()), 36.0);
    EXPECT_EQ(std::atof(rows.GetString(RetWall::kPropIdSharpness, "").c_str()), 100.0);
}

TEST_F(RetWallTest, AnEdgingIsALowUncappedWallWithItsOwnRangesAndRows) {
    Edging::InitClass();
    const PropList& table = Edging::PropertyTable();
    // Compared with the wall's table, the title row is 12 instead of 2, and rows 5 and 7, the cap
    // material and a checkbox, are left out.
    const std::vector<int> ids = {12, 3, 4, 8, 9, 11, 10};
    ASSERT_EQ(table.Size(), static_cast<int>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(table[static_cast<int>(i)].id, ids[i]) << i;
    EXPECT_EQ(table[0].value, "Add Edging");
    EXPECT_EQ(table[2].value, "data\\retwall\\brick83.jpg");
    EXPECT_EQ(table[2].params, "Material");
    EXPECT_FLOAT_EQ(table[4].ParseNumberParams().max, 24.0f);
    EXPECT_EQ(std::atof(table[4].value.c_str()), 2.0);
    EXPECT_FLOAT_EQ(table[5].ParseNumberParams().max, 36.0f);
    EXPECT_EQ(std::atof(table[5].value.c_str()), 6.0);

    auto* e = Make<Edging>();
    EXPECT_EQ(e->TextureName(), Edging::kDefaultTexture);
    EXPECT_EQ(e->CapTextureName(), RetWall::kDefaultCapTexture);
    const std::vector<Vec3> bed = {Vec3(300, 0, 300), Vec3(400, 0, 300), Vec3(400, 0, 400), Vec3(300, 0, 400)};
    // No flags for upright, level or cap are passed. The checks below pin what an edging gets
    // without them: upright on, the other two off.
    e->InitFromTool(bed, {0.0f, 0.0f, 0.0f, 0.0f}, true, {2, 2, 2, 2}, {4, 4, 4, 4});
    scene->AddObject(e, true);
    EXPECT_TRUE(e->IsUpright());
    EXPECT_FALSE(e->IsLevel());
    EXPECT_FALSE(e->UsesCap());
    EXPECT_EQ(Meshes(e).size(), 3u) << "closed and uncapped: top and two sides";
    const ShapeChannel& width = e->GetShape()->GetChannel(RetWall::kWidthChannel);
    EXPECT_FLOAT_EQ(width.min, 1.0f);
    EXPECT_FLOAT_EQ(width.max, 24.0f);
    EXPECT_FLOAT_EQ(width.values[0], 2.0f) << "values below the wall's range are kept";
    EXPECT_FLOAT_EQ(e->GetShape()->GetChannel(RetWall::kHeightChannel).max, 36.0f);

    PropList rows;
    e->GetProps(rows);
    const std::vector<int> panel = {12, 3, 4, 6, 8, 9, 11, 10};
    ASSERT_EQ(rows.Size(), static_cast<int>(panel.size()));
    for (size_t i = 0; i < panel.size(); ++i) EXPECT_EQ(rows[static_cast<int>(i)].id, panel[i]) << i;
    EXPECT_EQ(rows[0].value, "Edit Edging");
    EXPECT_EQ(rows[3].value, "1") << "closed";

    // Stored under its own class name with the wall's keys; widths from a file beyond the
    // edging's range stay until edited, and an edit beyond it is refused.
    const std::string text = Saved(e);
    EXPECT_NE(text.find("Upright=1\nLevel=0\nTexture=data\\retwall\\brick83.jpg\nUseCap=0\n"), std::string::npos)
        << text;
    std::string wide = text;
    const size_t at = wide.find("D0,0=2.000000");
    ASSERT_NE(at, std::string::npos) << text;
    // 13 is the length of the text searched for, so the whole entry is replaced. Just the first
    // point becomes 30 wide, and the others keep 2.
    wide.replace(at, 13, "D0,0=30.000000");
    Edging* loaded = Loaded<Edging>(wide);
    EXPECT_FLOAT_EQ(loaded->GetShape()->GetChannel(RetWall::kWidthChannel).values[0], 30.0f);
    EXPECT_FLOAT_EQ(loaded->GetShape()->GetChannel(RetWall::kWidthChannel).max, 24.0f);
    loaded->SetProperty(RetWall::kPropIdWidth, "30", nullptr);
    // Looks at the second point because the first already holds 30 from the file and would not
    // show whether the edit was refused.
    EXPECT_FLOAT_EQ(loaded->GetShape()->GetChannel(RetWall::kWidthChannel).values[1], 2.0f);
    loaded->SetProperty(RetWall::kPropIdWidth, "20", nullptr);
    // An accepted edit also replaces the out-of-range 30 that came from the file.
    EXPECT_FLOAT_EQ(loaded->GetShape()->GetChannel(RetWall::kWidthChannel).values[0], 20.0f);
}

TEST_F(RetWallTest, ASceneWithWallsAndEdgingOpensAndWritesBackTheSameText) {
    AddWall(300, 900, 18, 30, true, false, true);
    auto* e = Make<Edging>();
    e->InitFromTool({Vec3(1000, 0, 1000), Vec3(1100, 0, 1000), Vec3(1100, 0, 1100)}, {0.0f, 0.0f, 0.0f}, true,
                    {3, 3, 3}, {5, 5, 5});
    scene->AddObject(e, true);
    scene->Update();
    const std::string text = SceneText(*scene);
    ASSERT_NE(text.find("[Class]=RetWall\n"), std::string::npos);
    ASSERT_NE(text.find("[Class]=Edging\n"), std::string::npos);
    ASSERT_TRUE(OpenText(text));
    // The walls are looked up again in the opened scene, not through the pointers made before it.
    ASSERT_EQ(All<RetWall>().size(), 1u);
    ASSERT_EQ(All<Edging>().size(), 1u);
    EXPECT_EQ(Meshes(All<RetWall>()[0]).size(), 10u);
    EXPECT_EQ(Meshes(All<Edging>()[0]).size(), 3u);
    // Both texts go through CanonicalHandles first, so that handles which differ after the
    // reopening do not count as a difference.
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
}

}  // namespace retwalltest
