// Regions and paths in a scene: the mask's size and fill, the cut-in profile, the terrain
// they shape and give back, the draw order and its undoable renumbering, picks, the property
// tables, and what a scene file gives them (sound values for damaged ones).

#include <cmath>
#include <string>

#include "app/Command.h"
#include "app/PropPanel.h"
#include "app/SceneWriter.h"
#include "app/math/HitQuery.h"
#include "tests/terrain/RegionTestSupport.h"

namespace regiontest {
namespace {

// A scene file's start before its objects.
constexpr const char* kFileStart = "FileVersion=102\n[SceneObjects]=0\n";

// ---------------------------------------------------------------------------------------------
// The mask

TEST(RegionMaskTest, SizesArePowersOfTwoFromFourTexelsAUnitHalvedOnLowVideoMemory) {
    struct Case {
        float w, d;
        bool low;
        int width, height;
    } cases[] = {
        {100, 20, false, 512, 128}, {100, 20, true, 256, 64}, {1, 1, false, 64, 64},  {16, 16, false, 64, 64},
        {16.5f, 33, false, 128, 256}, {5000, 0, false, 512, 64}, {5000, 0, true, 256, 32},
    };
    for (const Case& c : cases) {
        const BoundingBox bounds(Vec3(40, 0, 70), Vec3(40 + c.w, 0, 70 + c.d));
        const RegionMask::Layout l = RegionMask::SizeFor(bounds, c.low);
        EXPECT_EQ(l.width, c.width) << c.w << " x " << c.d;
        EXPECT_EQ(l.height, c.height) << c.w << " x " << c.d;
    }
    // The bounds land on texels 1.5 .. size - 0.5: a margin of a texel on every side.
    const RegionMask::Layout l = RegionMask::SizeFor(BoundingBox(Vec3(40, 0, 70), Vec3(140, 0, 90)), false);
    EXPECT_TRUE(Vec3(40, 5, 70).Transform(l.worldToTexel).NearlyEqual(Vec3(1.5f, 0, 1.5f), 1e-4f));
    EXPECT_TRUE(Vec3(140, 5, 90).Transform(l.worldToTexel).NearlyEqual(Vec3(511.5f, 0, 127.5f), 1e-3f));
}

// The texels set in one row of a fill: first and one past the last (equal: none).
std::pair<int, int> RowSpan(const std::vector<std::uint16_t>& texels, int width, int y) {
    int first = -1, end = -1;
    for (int x = 0; x < width; ++x) {
        if (texels[static_cast<size_t>(y * width + x)] == RegionMask::kCovered) {
            if (first < 0) first = x;
            end = x + 1;
        }
    }
    return {first, end};
}

TEST(RegionMaskTest, TheScanFillCoversTexelCentresBetweenCrossingPairs) {
    const int w = 16, h = 16;
    std::vector<std::uint16_t> t;
    // A square from 2.2 to 9.7: rows 2..9 (centres 2.5 .. 9.5), texels from ceil(1.7) = 2 to
    // floor(9.2) = 9, not included.
    RegionMask::Fill(t, w, h, {Vec3(2.2f, 0, 2.2f), Vec3(9.7f, 0, 2.2f), Vec3(9.7f, 0, 9.7f), Vec3(2.2f, 0, 9.7f)});
    EXPECT_EQ(RowSpan(t, w, 1), std::make_pair(-1, -1));
    for (int y = 2; y <= 9; ++y) EXPECT_EQ(RowSpan(t, w, y), std::make_pair(2, 9)) << y;
    EXPECT_EQ(RowSpan(t, w, 10), std::make_pair(-1, -1));

    // A U: rows through both arms have two spans and the gap between them stays empty (the
    // even-odd pairing); a shared vertex does not break the pairs.
    RegionMask::Fill(t, w, h,
                     {Vec3(1, 0, 1), Vec3(13, 0, 1), Vec3(13, 0, 12), Vec3(9, 0, 12), Vec3(9, 0, 5), Vec3(5, 0, 5), Vec3(5, 0, 12),
                      Vec3(1, 0, 12)});
    const auto at = [&](int x, int y) { return t[static_cast<size_t>(y * w + x)]; };
    EXPECT_EQ(at(2, 8), RegionMask::kCovered);
    EXPECT_EQ(at(6, 8), 0);
    EXPECT_EQ(at(10, 8), RegionMask::kCovered);
    EXPECT_EQ(at(6, 2), RegionMask::kCovered);  // the bottom of the U joins them

    // Fewer than three points, a point that is no number, or no area: nothing.
    RegionMask::Fill(t, w, h, {Vec3(1, 0, 1), Vec3(9, 0, 9)});
    EXPECT_EQ(std::count(t.begin(), t.end(), 0), w * h);
    RegionMask::Fill(t, w, h, {Vec3(1, 0, 1), Vec3(NAN, 0, 9), Vec3(9, 0, 1)});
    EXPECT_EQ(std::count(t.begin(), t.end(), 0), w * h);
    RegionMask::Fill(t, w, h, {Vec3(1, 0, 1), Vec3(5, 0, 5), Vec3(9, 0, 9)});
    EXPECT_EQ(std::count(t.begin(), t.end(), 0), w * h);
}

TEST(RegionMaskTest, BoxLevelsAverageEachNibbleAndTheRimIsZeroOnEveryLevel) {
    const std::vector<std::uint16_t> level0 = {0xFFFF, 0x0000, 0xF0F0, 0x0F0F,  //
                                               0xFFFF, 0xFFFF, 0xF0F0, 0x0F0F};
    std::vector<std::uint16_t> level1;
    RegionMask::HalveBox(level0, 4, 2, level1);
    ASSERT_EQ(level1.size(), 2u);
    EXPECT_EQ(level1[0], 0xBBBB);  // three of four full: 45 / 4 rounds to 11
    EXPECT_EQ(level1[1], 0x8888);  // 30 / 4 rounds to 8
    struct Case {
        int w, h;
        int zeros;
    } cases[] = {{8, 8, 28}, {4, 2, 8}, {2, 2, 4}, {1, 1, 1}, {3, 3, 8}};
    for (const Case& c : cases) {
        std::vector<std::uint16_t> t(static_cast<size_t>(c.w * c.h), 0xFFFF);
        RegionMask::ZeroRim(t, c.w, c.h);
        EXPECT_EQ(std::count(t.begin(), t.end(), 0), c.zeros) << c.w << " x " << c.h;
    }
}


TEST_F(RegionFixture, ARegionsMaskIsSizedByItsBoundsAndSoftUnlessBeingEdited) {
    Region* r = AddRegion(Rectangle(400, 400, 500, 420));
    RegionMask& mask = r->Mask();
    EXPECT_EQ(mask.Width(), 512);
    EXPECT_EQ(mask.Height(), 128);
    EXPECT_EQ(mask.LevelCount(), 10);
    EXPECT_EQ(mask.Name().rfind("__RegionMask", 0), 0u) << mask.Name();
    // Full in the middle, 0 on the rim of every level, and blurred at the edge.
    EXPECT_EQ(mask.Texel(256, 64), RegionMask::kCovered);
    int soft = 0;
    for (int x = 0; x < 8; ++x) {
        const int alpha = mask.Texel(x, 64) >> 12;
        soft += alpha > 0 && alpha < 15;
    }
    EXPECT_GT(soft, 0);
    for (int level = 0; level < mask.LevelCount(); ++level) {
        const int w = std::max(1, 512 >> level), h = std::max(1, 128 >> level);
        const std::vector<std::uint16_t>& t = mask.Level(level);
        for (int x = 0; x < w; ++x) ASSERT_EQ(t[static_cast<size_t>(x)], 0) << level;
        for (int y = 0; y < h; ++y) ASSERT_EQ(t[static_cast<size_t>(y * w + w - 1)], 0) << level;
    }
    // While its points are dragged the edge is hard: no blur.
    r->BeginEdit(2);
    r->OnShapeChanged();
    for (int x = 0; x < 8; ++x) {
        const std::uint16_t texel = mask.Texel(x, 64);
        EXPECT_TRUE(texel == 0 || texel == RegionMask::kCovered) << x;
    }
    r->EndEdit();
    EXPECT_GT(mask.Texel(1, 64) >> 12, 0);
}

TEST(RegionProfileTest, TheCutInRisesFromTheDeadBandAndSaturates) {
    struct Case {
        float d, dmax, height;
        int raw;
    } cases[] = {
        {0, 100, 12, 0},                  // within the dead band (and outside)
        {100, 100, 12, 192},              // the deepest point takes the whole height
        {50, 100, 12, 155},               // (1 - 0.5^2.4) x 192 = 155.7, truncated
        {50, 100, -12, -155},             // lowered ground truncates toward zero too
        {100, 100, 3000, 32767},          // 3000 x 16 does not wrap
        {100, 100, -3000, -32768},
        {NAN, 100, 12, 0},
        {50, 100, NAN, 0},
        {50, 100, INFINITY, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Region::ProfileOffset(c.d, c.dmax, c.height), c.raw) << c.d << " " << c.height;
}

TEST_F(RegionFixture, ARaisedRegionShapesTheGroundAndGivesItBackAtHeightZero) {
    Region* r = AddRegion(Rectangle(600, 600, 840, 840), 12.0f);
    scene->Update();
    const float middle = GroundAt(720, 720);
    EXPECT_GT(middle, 6.0f);
    EXPECT_LE(middle, 12.0f);
    // On the outline the dead band leaves only what the smoothing spreads out to it; beyond
    // the footprint's zeroed border nothing changes.
    EXPECT_LT(GroundAt(600, 720), 1.0f);
    EXPECT_FLOAT_EQ(GroundAt(594, 720), 0.0f);
    EXPECT_FLOAT_EQ(GroundAt(560, 720), 0.0f);
    // The outline is draped on the ground it raised, once the terrain's change reached it.
    scene->Update();
    EXPECT_FLOAT_EQ(r->GetShape()->GetPoint(0).y, GroundAt(600, 600));

    ASSERT_NE(r->GetTerrainDelta(), nullptr);
    r->SetProperty(Region::kPropIdHeight, "0.000000", nullptr);
    EXPECT_EQ(r->GetTerrainDelta(), nullptr);
    scene->Update();
    for (float x = 600; x <= 840; x += 12) EXPECT_FLOAT_EQ(GroundAt(x, 720), 0.0f) << x;
}

TEST_F(RegionFixture, NoCellFartherThanTheDeadBandFromTheEdgeMeansNoRise) {
    // 20 units across: every grid vertex inside lies within 12 of an outline point.
    Region* r = AddRegion(Rectangle(600, 600, 620, 620), 24.0f);
    const std::int16_t* grid = r->GetTerrainDelta();
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < r->OffsetWidth() * r->OffsetHeight(); ++i) ASSERT_EQ(grid[i], 0) << i;
    scene->Update();
    EXPECT_FLOAT_EQ(GroundAt(610, 610), 0.0f);
}

TEST_F(RegionFixture, AFlatRegionLeavesTheTerrainAloneWhenMovedOrAddedButDragsBracketIt) {
    Terrain* terrain = scene->GetTerrain();
    scene->Update();
    Region* r = AddRegion(Rectangle(100, 100, 300, 300));
    EXPECT_TRUE(terrain->DirtyRect().IsEmpty());
    r->BeginEdit(1);
    Matrix moved;
    moved.SetTranslation(Vec3(48, 0, 0));
    r->SetMatrix(moved);
    EXPECT_FALSE(terrain->IsEditing());
    r->EndEdit();
    EXPECT_TRUE(terrain->DirtyRect().IsEmpty());
    EXPECT_FLOAT_EQ(r->GetBounds().min.x, 148.0f);
    // A point drag holds the terrain in its edit bracket, which ends with a whole rebuild.
    r->BeginEdit(2);
    EXPECT_TRUE(terrain->IsEditing());
    EXPECT_TRUE(r->HasTerrainEdit());
    r->EndEdit();
    EXPECT_FALSE(terrain->IsEditing());
    EXPECT_FALSE(r->HasTerrainEdit());
    EXPECT_EQ(terrain->DirtyRect(), terrain->BoundsRect());
}

TEST_F(RegionFixture, ADragSmoothsTheCutInOnceAndTheEndOfTheEditRestoresFullQuality) {
    Region* r = AddRegion(Rectangle(600, 600, 840, 840), 12.0f);
    ASSERT_NE(r->GetTerrainDelta(), nullptr);
    const std::vector<std::int16_t> full = r->OffsetGrid();
    r->BeginEdit(2);
    r->OnShapeChanged();
    ASSERT_NE(r->GetTerrainDelta(), nullptr);
    const std::vector<std::int16_t> dragged = r->OffsetGrid();
    ASSERT_EQ(dragged.size(), full.size());
    EXPECT_NE(dragged, full);
    // Fewer passes leave the steep rise from the rim steeper: the peak stays at least as high.
    EXPECT_GE(*std::max_element(dragged.begin(), dragged.end()), *std::max_element(full.begin(), full.end()));
    r->EndEdit();
    ASSERT_NE(r->GetTerrainDelta(), nullptr);
    EXPECT_EQ(r->OffsetGrid(), full);
}

TEST_F(RegionFixture, RemovingARaisedRegionGivesTheGroundBack) {
    Region* r = AddRegion(Rectangle(600, 600, 840, 840), 12.0f);
    scene->Update();
    ASSERT_GT(GroundAt(720, 720), 6.0f);
    scene->RemoveObject(r, true);
    scene->Update();
    EXPECT_FLOAT_EQ(GroundAt(720, 720), 0.0f);
    scene->AddObject(r, true);
    scene->Update();
    EXPECT_GT(GroundAt(720, 720), 6.0f);
}

TEST_F(RegionFixture, AMoveKeepsTheOffsetGridAndATurnRebuildsIt) {
    Region* r = AddRegion(Rectangle(600, 600, 840, 840), 12.0f);
    const std::int16_t* before = r->GetTerrainDelta();
    ASSERT_NE(before, nullptr);
    const std::vector<std::int16_t> values = r->OffsetGrid();
    Matrix moved;
    moved.SetTranslation(Vec3(60, 0, 0));
    r->SetMatrix(moved);
    EXPECT_EQ(r->OffsetGrid(), values);
    Matrix turned;
    turned.RotateY(0.3f);
    r->SetMatrix(turned);
    EXPECT_TRUE(r->OffsetGrid().empty());
    EXPECT_NE(r->GetTerrainDelta(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Draw order

TEST_F(RegionFixture, NewRegionsTakeTheTopAndNothingLeavesTheBand) {
    Region* a = AddRegion(Rectangle(100, 100, 200, 200));
    Region* b = AddRegion(Rectangle(150, 150, 250, 250));
    EXPECT_EQ(static_cast<std::uint32_t>(a->GetRenderPriority()), 0x3800000u);
    EXPECT_EQ(static_cast<std::uint32_t>(b->GetRenderPriority()), 0x3800001u);
    b->SetRenderPriority(0xFFFFFFF0u);
    EXPECT_EQ(static_cast<std::uint32_t>(b->GetRenderPriority()), Region::kLastPriority);
    Path* p = AddPath({Vec3(100, 0, 500), Vec3(400, 0, 500)}, {36, 36});
    EXPECT_EQ(static_cast<std::uint32_t>(p->GetRenderPriority()), Region::kLastPriority);
    a->SetRenderPriority(0);
    EXPECT_EQ(static_cast<std::uint32_t>(a->GetRenderPriority()), Region::kFirstPriority);
    // Between the terrain and the lightmap pass.
    EXPECT_GT(a->GetRenderPriority(), scene->GetTerrain()->GetRenderPriority());
    EXPECT_LT(b->GetRenderPriority(), 0x4000000);
}

TEST_F(RegionFixture, BringToTopAndSendToBottomRenumberTheRegionsAndUndo) {
    Region* a = AddRegion(Rectangle(100, 100, 200, 200));
    Region* b = AddRegion(Rectangle(120, 120, 220, 220));
    Region* c = AddRegion(Rectangle(140, 140, 240, 240));
    a->SetRenderPriority(0x3800010);
    b->SetRenderPriority(0x3800005);
    c->SetRenderPriority(0x3800020);
    scene->SortRenderList();
    const auto priorities = [&] {
        return std::vector<std::uint32_t>{static_cast<std::uint32_t>(a->GetRenderPriority()),
                                          static_cast<std::uint32_t>(b->GetRenderPriority()),
                                          static_cast<std::uint32_t>(c->GetRenderPriority())};
    };
    const std::vector<std::uint32_t> start = priorities();
    struct Case {
        const char* what;
        bool top;
        std::vector<std::uint32_t> abc;  // the priorities of A, B and C afterwards
    } cases[] = {
        {"Bring to Top", true, {0x3000003, 0x3000001, 0x3000002}},     // B, C, A
        {"Send to Bottom", false, {0x3000001, 0x3000002, 0x3000003}},  // A, B, C
    };
    scene->SetSelection({a});
    for (const Case& k : cases) {
        k.top ? scene->BringToTop() : scene->SendToBottom();
        ASSERT_NE(gUndoHistory.GetUndoText(), nullptr) << k.what;
        EXPECT_EQ(std::string(gUndoHistory.GetUndoText()), k.what);
        EXPECT_EQ(priorities(), k.abc) << k.what;
        // The render list follows.
        std::vector<Object*> order;
        for (Object* o : scene->GetObjectList().RenderList()) {
            if (o->IsKindOf(kClassRegion)) order.push_back(o);
        }
        std::vector<std::pair<std::uint32_t, Object*>> sorted = {{k.abc[0], a}, {k.abc[1], b}, {k.abc[2], c}};
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(order, (std::vector<Object*>{sorted[0].second, sorted[1].second, sorted[2].second})) << k.what;
        gUndoHistory.Undo();
        EXPECT_EQ(priorities(), start) << k.what;
        gUndoHistory.Redo();
        EXPECT_EQ(priorities(), k.abc) << k.what;
        gUndoHistory.Undo();
    }
    EXPECT_EQ(std::string(gUndoHistory.GetRedoText()), "Send to Bottom");

    // None or all selected, or nothing that would move: no command.
    const int commands = gUndoHistory.Index();
    scene->DeselectAll();
    scene->BringToTop();
    scene->SetSelection({a, b, c});
    scene->SendToBottom();
    EXPECT_EQ(gUndoHistory.Index(), commands);
    scene->SetSelection({a});
    scene->SendToBottom();  // renumbers A, B, C
    scene->SendToBottom();  // already so
    EXPECT_EQ(gUndoHistory.Index(), commands + 1);
}

// ---------------------------------------------------------------------------------------------
// Picks and paths

TEST_F(RegionFixture, OnlyScreenPicksHitTheGroundInsideTheOutline) {
    Region* r = AddRegion(Rectangle(100, 100, 300, 300));
    struct Case {
        float x, z;
        int mode;
        bool hit;
    } cases[] = {{200, 200, 1, true}, {110, 290, 1, true}, {200, 200, 0, false}, {200, 200, 4, false}, {320, 200, 1, false}};
    for (const Case& c : cases) {
        HitQuery q(Vec3(c.x, 500, c.z - 100), Vec3(c.x, -500, c.z + 100), kHitEverything, nullptr, nullptr, nullptr, c.mode);
        r->HitTest(q);
        EXPECT_EQ(q.hitObject == r, c.hit) << c.x << "," << c.z << " mode " << c.mode;
        if (c.hit) {
            EXPECT_NEAR(q.hitPoint.y, 0.0f, 1e-3f);
        }
    }
}

TEST_F(RegionFixture, APathIsARibbonOfItsWidthsAroundAnOpenCentreLine) {
    // Sharp corners: the ribbon is the rectangle around the centre line.
    auto* p = Make<Path>();
    p->InitFromTool({Vec3(100, 0, 400), Vec3(400, 0, 400)}, {1.0f, 1.0f}, {48, 48});
    scene->AddObject(p, true);
    EXPECT_FALSE(p->GetShape()->IsClosed());
    const BoundingBox& b = p->GetBounds();
    EXPECT_NEAR(b.min.z, 376.0f, 0.5f);
    EXPECT_NEAR(b.max.z, 424.0f, 0.5f);
    EXPECT_NEAR(b.min.x, 100.0f, 0.5f);
    EXPECT_NEAR(b.max.x, 400.0f, 0.5f);
    // Closing the centre line through an edit is undone at once.
    p->GetShape()->SetClosed(true);
    p->OnShapeChanged();
    EXPECT_FALSE(p->GetShape()->IsClosed());
    // A width edit of every point; one outside 12..360 is refused.
    p->SetProperty(Path::kPropIdWidth, "120", nullptr);
    p->SetProperty(Path::kPropIdWidth, "1000", nullptr);
    std::string text;
    p->GetProperty(Path::kPropIdWidth, text, nullptr);
    EXPECT_EQ(text, "120.000000");
    EXPECT_NEAR(p->GetBounds().max.z, 460.0f, 0.5f);

    // One point: no ribbon, an empty mask and no ground change even when raised.
    Path* dot = AddPath({Vec3(800, 0, 800)}, {36});
    EXPECT_TRUE(dot->Ribbon().empty());
    const std::vector<std::uint16_t>& level0 = dot->Mask().Level(0);
    EXPECT_EQ(std::count(level0.begin(), level0.end(), 0), static_cast<long>(level0.size()));
    dot->SetTopologyHeight(6.0f);
    EXPECT_EQ(dot->GetTerrainDelta(), nullptr);
}

TEST_F(RegionFixture, AWidthEditOfSelectedPointsChangesTheRibbonOnlyNearThem) {
    std::vector<Vec3> centre;
    for (int i = 0; i < 6; ++i) centre.emplace_back(200.0f + 200.0f * static_cast<float>(i), 0.0f, 800.0f);
    Path* p = AddPath(centre, std::vector<float>(6, 36.0f));
    const std::vector<Vec3> before = p->Ribbon();
    scene->SetEditPoints(true);
    p->SetSelected(true);
    p->SetPointSelected(4, true);
    p->SetPointSelected(5, true);
    p->SetProperty(Path::kPropIdWidth, "48", nullptr);
    std::string text;
    p->GetProperty(Path::kPropIdWidth, text, nullptr);
    EXPECT_EQ(text, "48.000000");
    EXPECT_EQ(p->GetShape()->GetChannel(0).values, (std::vector<float>{36, 36, 36, 36, 48, 48}));
    const std::vector<Vec3> after = p->Ribbon();
    ASSERT_EQ(after.size(), before.size());
    int movedNear = 0, movedFar = 0;
    for (size_t k = 0; k < after.size(); ++k) {
        if (after[k].NearlyEqual(before[k], 1e-3f)) continue;
        // Near: within the curve segments that the two points shape (the spline's reach).
        (before[k].x >= 600.0f ? movedNear : movedFar) += 1;
    }
    EXPECT_GT(movedNear, 0);
    EXPECT_EQ(movedFar, 0);
}

TEST_F(RegionFixture, APathLoadedRaisedShapesTheGroundInsideItsRibbon) {
    const std::string text = std::string(kFileStart) + "[Class]=Path\nIndex=21\nMagic=22\nIndex=-1\nMagic=0\nGroundTexture=data\\region\\stone14.jpg\n"
                             "GrassTexture=data\\region\\grass_shell.tga\nTopologyHeight=6.000000\nRenderPriority=58720257\n"
                             "Closed=0\nNumData=1\nNumPoints=2\nCP0=600,0,600,0,1000\nD0,0=96\nCP1=1000,0,600,0,1001\n"
                             "D1,0=96\nDataInfo0=12,360,0\n";
    ASSERT_TRUE(OpenText(text)) << (prompts.empty() ? "" : prompts.back());
    ASSERT_EQ(All<Path>().size(), 1u);
    scene->Update();
    EXPECT_GT(GroundAt(800, 600), 1.0f);
    EXPECT_FLOAT_EQ(GroundAt(800, 700), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Properties and files

std::vector<int> Ids(const PropList& list) {
    std::vector<int> out;
    for (const PropEntry& e : list.Entries()) out.push_back(e.id);
    return out;
}

TEST_F(RegionFixture, PropertyTablesOfRegionAndPath) {
    EXPECT_EQ(Ids(Region::PropertyTable()), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Ids(Path::PropertyTable()), (std::vector<int>{8, 3, 4, 6, 7, 9}));
    EXPECT_EQ(Region::PropertyTable()[0].value, "Add Region");
    EXPECT_EQ(Path::PropertyTable()[0].value, "Add Path");
    EXPECT_EQ(Region::PropertyTable().GetString(4, ""), "data\\region\\grass13.jpg");
    EXPECT_EQ(Path::PropertyTable().GetString(4, ""), "data\\region\\patio3.jpg");
    EXPECT_FLOAT_EQ(Path::PropertyTable().GetFloat(9, 0), 36.0f);
    const PropNumberParams width = Path::PropertyTable()[5].ParseNumberParams();
    EXPECT_NE(Path::PropertyTable()[5].params.find("Width:"), std::string::npos);
    EXPECT_FLOAT_EQ(width.min, 12.0f);
    EXPECT_FLOAT_EQ(width.sliderMax, 120.0f);

    Region* r = AddRegion(Rectangle(100, 100, 200, 200), 6.0f);
    PropList list;
    r->GetProps(list);
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(list[0].value, "Edit Region");
    EXPECT_EQ(list.GetFloat(5, 0), 6.0f);
    EXPECT_EQ(r->CreatePropDlg({r}), nullptr);
    Path* p = AddPath({Vec3(100, 0, 400), Vec3(400, 0, 400)}, {24, 48});
    list.Clear();
    p->GetProps(list);
    EXPECT_EQ(Ids(list), (std::vector<int>{8, 3, 4, 6, 7, 9}));
    EXPECT_EQ(list.GetString(4, ""), "data\\region\\patio3.jpg");
    EXPECT_EQ(list.GetString(9, ""), "");  // the points' widths differ

    // A scene's "[DefaultProps]" replaces the class defaults: new regions and paths take its
    // materials, until a new document restores the defaults.
    Region::PropertyTable().FindEntry(4)->value = "data\\region\\mulch1.jpg";
    Path::PropertyTable().FindEntry(4)->value = "data\\region\\gravel1.jpg";
    // The section as the scene writer writes it: every class table's values in order.
    std::string props = "[DefaultProps]=" + std::to_string(gClassDefaults.size()) + "\nVersion=" +
                        std::to_string(ObjectList::kDefaultPropsVersion) + "\n";
    for (const ClassDefaults& entry : gClassDefaults) {
        props += "Count=" + std::to_string(entry.table->Size()) + "\n";
        for (const PropEntry& e : entry.table->Entries()) props += "ID" + std::to_string(e.id) + "=" + e.value + "\n";
    }
    ClassDefaults::RestoreAll();
    EXPECT_EQ(Make<Region>()->GroundTextureName(), "data\\region\\grass13.jpg");
    ASSERT_TRUE(OpenText(std::string(kFileStart) + props));
    EXPECT_TRUE(scene->HadDefaultProps());
    EXPECT_EQ(Make<Region>()->GroundTextureName(), "data\\region\\mulch1.jpg");
    EXPECT_EQ(Make<Path>()->GroundTextureName(), "data\\region\\gravel1.jpg");
    scene->New();
    EXPECT_EQ(Make<Region>()->GroundTextureName(), "data\\region\\grass13.jpg");
}

TEST_F(RegionFixture, RegionsAndPathsSaveAndLoadBackToTheSameText) {
    AddRegion(Rectangle(300, 300, 600, 500), 12.0f);
    Region* low = AddRegion({Vec3(900, 0, 900), Vec3(1200, 0, 950), Vec3(1100, 0, 1200)}, -12.0f);
    low->SetGroundTexture("data\\region\\mulch1.jpg");
    Path* p = AddPath({Vec3(100, 0, 1400), Vec3(500, 0, 1500), Vec3(900, 0, 1400)}, {36, 60, 24});
    p->SetTopologyHeight(6.0f);
    Region* bare = AddRegion(Rectangle(1500, 1500, 1600, 1600));
    bare->SetGroundTexture("");
    scene->Update();
    const std::string text = SceneText(*scene);
    ASSERT_TRUE(OpenText(text));
    scene->Update();
    EXPECT_EQ(All<Region>().size(), 3u);
    EXPECT_EQ(All<Path>().size(), 1u);
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
    EXPECT_NE(text.find("GrassTexture=data\\region\\grass_shell.tga"), std::string::npos);
}

TEST_F(RegionFixture, DamagedValuesLoadAsSoundOnes) {
    const std::string region = std::string(kFileStart) + "[Class]=Region\nIndex=21\nMagic=22\nIndex=-1\nMagic=0\nGroundTexture=data\\region\\gravel1.jpg\n"
                               "GrassTexture=x\nTopologyHeight=%s\nRenderPriority=%s\nClosed=0\nNumData=0\nNumPoints=3\n"
                               "CP0=100,0,100,0,1\nCP1=300,0,100,0,2\nCP2=200,0,300,0,3\n";
    struct Case {
        const char* height;
        const char* priority;
        float topology;
        std::uint32_t render;
    } cases[] = {
        {"nan", "0", 0.0f, Region::kFirstPriority},
        {"inf", "4294967295", 0.0f, Region::kLastPriority},
        {"-12", "117440512", -12.0f, Region::kLastPriority},  // the everything-else priority
        {"6", "58720260", 6.0f, 0x3800004u},
    };
    for (const Case& c : cases) {
        char text[1024];
        std::snprintf(text, sizeof text, region.c_str(), c.height, c.priority);
        ASSERT_TRUE(OpenText(text)) << c.height;
        ASSERT_EQ(All<Region>().size(), 1u);
        Region* r = All<Region>()[0];
        EXPECT_EQ(r->TopologyHeight(), c.topology) << c.height;
        EXPECT_EQ(static_cast<std::uint32_t>(r->GetRenderPriority()), c.render) << c.priority;
        EXPECT_TRUE(r->GetShape()->IsClosed());
        EXPECT_EQ(r->GroundTextureName(), "data\\region\\gravel1.jpg");
    }
    // Path widths out of range come into 12..360 (one that is no number reads 0, then 12), and
    // the range is the path's whatever the file says.
    const std::string path = std::string(kFileStart) + "[Class]=Path\nIndex=21\nMagic=22\nIndex=-1\nMagic=0\nGroundTexture=\nGrassTexture=\nTopologyHeight=0\n"
                             "RenderPriority=58720257\nClosed=1\nNumData=1\nNumPoints=3\nCP0=100,0,100,0,1\nD0,0=1e9\n"
                             "CP1=300,0,100,0,2\nD1,0=-5\nCP2=500,0,100,0,3\nD2,0=nan\nDataInfo0=0,1e9,0\n";
    ASSERT_TRUE(OpenText(path));
    ASSERT_EQ(All<Path>().size(), 1u);
    const Shape& shape = *All<Path>()[0]->GetShape();
    EXPECT_FALSE(shape.IsClosed());
    EXPECT_EQ(shape.GetChannel(0).values, (std::vector<float>{360.0f, 12.0f, 12.0f}));
    EXPECT_FLOAT_EQ(shape.GetChannel(0).min, 12.0f);
    EXPECT_FLOAT_EQ(shape.GetChannel(0).max, 360.0f);
    EXPECT_EQ(All<Path>()[0]->GroundTextureName(), "");
}

}  // namespace
}  // namespace regiontest
