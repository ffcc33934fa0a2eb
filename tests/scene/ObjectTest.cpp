// The object base and the object list's orders, filters and passes.

#include <cmath>

#include "app/math/HitQuery.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using ObjectTest = SceneFixture;

TEST_F(ObjectTest, ANewObjectStartsPersistedInBothLightmapPassesAndUngrouped) {
    // Make leaves the object outside the scene, so these are the values the constructor gives,
    // before any list or update has touched them.
    TestPlant* p = Make<TestPlant>();
    // 0x2C is 0x20 + 0x08 + 0x04: three bits, for persistence and the two lightmap passes.
    EXPECT_EQ(p->Flags(), 0x2Cu);
    EXPECT_FALSE(p->IsSelected());
    EXPECT_EQ(p->EditCount(), 0);
    EXPECT_TRUE(p->GroupHandle().IsEmpty());
    EXPECT_TRUE(p->IsGroupable());
    EXPECT_TRUE(p->IsObject());
    EXPECT_TRUE(p->IsKindOf(kClassPlant));
    EXPECT_TRUE(p->IsKindOf(0));
    EXPECT_FALSE(p->IsKindOf(kClassRegion));
    // Being groupable follows from the persisted flag: clearing that one bit is enough to turn the
    // answer to false.
    p->RemoveFlags(Object::kFlagPersisted);
    EXPECT_FALSE(p->IsGroupable());
}

TEST_F(ObjectTest, SelectingOnlyAChangeSetsTheRedrawFlag) {
    TestPlant* p = Add<TestPlant>();
    p->SetSelected(true);
    scene->Update();
    // Update has to clear the flag left by the first selection, or the check after the repeated
    // SetSelected(true) would prove nothing.
    ASSERT_FALSE(scene->NeedsRedraw());
    p->SetSelected(true);
    EXPECT_FALSE(scene->NeedsRedraw());
    p->SetSelected(false);
    EXPECT_TRUE(scene->NeedsRedraw());
}

TEST_F(ObjectTest, EqualKeysPutTheNewestFirstAndKeysCompareUnsigned) {
    ObjectList list;
    struct Keyed : TestPlant {
        using TestPlant::TestPlant;
        // The override lets each object carry its own render key, so the list can be given ties
        // and a negative value.
        int GetRenderPriority() const override { return priority; }
        int priority = 0;
    };
    std::vector<Keyed*> made;
    for (int i = 0; i < 4; ++i) made.push_back(new Keyed(100 + i, 1));
    made[0]->priority = 0x7000000;
    made[1]->priority = 0x7000000;
    made[2]->priority = -1;  // 0xFFFFFFFF: after every positive priority
    made[3]->priority = 0x1000000;
    for (Keyed* k : made) list.Add(k);
    // The object order ignores the render priorities: its keys are equal here, so it is simply the
    // reverse of the order of adding.
    EXPECT_EQ(list.Objects(), (std::vector<Object*>{made[3], made[2], made[1], made[0]}));
    // 0x1000000 comes first, then the two at 0x7000000 with the later added made[1] ahead of
    // made[0]. Compared as signed numbers, the -1 of made[2] would have led the list instead of
    // ending it.
    EXPECT_EQ(list.RenderList(), (std::vector<Object*>{made[3], made[1], made[0], made[2]}));
    list.Remove(made[1]);
    // Removing an object that is no longer listed changes nothing: the count stays at 3. Remove
    // does not delete either, since made[1] is still freed with the others below.
    list.Remove(made[1]);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.IndexOf(made[1]), -1);
    for (Keyed* k : made) delete k;
}

TEST_F(ObjectTest, NextRenderPriorityTopsItsKindComparingUnsigned) {
    EXPECT_EQ(NextRenderPriority(kClassRegion, 0x3000000), 0x3000001u);  // no region yet
    TestRegion* a = Add<TestRegion>();
    TestRegion* b = Add<TestRegion>();
    // The highest priority belongs to the region added first, so an answer taken from the latest
    // region would be wrong.
    a->renderPriority = 0x3000005;
    b->renderPriority = 0x3000002;
    Add<TestPath>();  // another kind at the default priority
    struct Case {
        const char* what;
        int classKey;
        std::uint32_t start;
        std::uint32_t expected;
    } cases[] = {
        {"above the highest region", kClassRegion, 0x3000000, 0x3000006},
        {"a start above every region", kClassRegion, 0x4000000, 0x4000001},
        {"only its own kind counts", kClassPath, 0, 0x7000001},
    };
    // The result is one above the larger of the start and the highest priority of that kind:
    // 0x3000005 gives 0x3000006, while a start of 0x4000000 wins over it and gives 0x4000001. The
    // path's 0x7000000 has no effect on the two region cases.
    for (const Case& c : cases) EXPECT_EQ(NextRenderPriority(c.classKey, c.start), c.expected) << c.what;
    // Priorities compare unsigned, as the render list sorts them.
    b->renderPriority = static_cast<int>(0x80000000u);
    // As a signed number 0x80000000 is negative, and the other region's 0x3000005 would win with
    // 0x3000006.
    EXPECT_EQ(NextRenderPriority(kClassRegion, 0), 0x80000001u);
}

TEST_F(ObjectTest, HiddenClassesAreUpdatedAndSavedButNotPickedOrSelectedInRects) {
    struct Solid : TestPlant {
        using TestPlant::TestPlant;
        void HitTest(HitQuery& q) override {
            // The count tells an object that was never asked from one that was asked and lost to
            // another hit.
            ++tests;
            q.AddHit(this, Vec3(), Vec3(0, 1, 0), distance);
        }
        bool GetScreenRect(wnd::RECT* out) override {
            *out = wnd::RECT{10, 10, 20, 20};
            return true;
        }
        float distance = 50;
        int tests = 0;
    };
    ObjectList list;
    Solid a(100, 1), b(101, 1);
    b.distance = 10;
    list.Add(&a);
    list.Add(&b);  // b comes first: newest among equal keys
    list.SetHiddenClasses({kClassPlant});

    HitQuery q(Vec3(0, 100, 0), Vec3(0, -100, 0), kHitEverything);
    list.HitTest(q);
    EXPECT_FALSE(q.HasHit());
    std::vector<Object*> inRect;
    list.FindObjectsInRect(wnd::RECT{0, 0, 100, 100}, inRect);
    EXPECT_TRUE(inRect.empty());
    list.Update();
    EXPECT_EQ(a.updates, 1);

    // A first-hit pick stops at the first object that hit, though the other is nearer.
    list.SetHiddenClasses({});
    HitQuery first(Vec3(0, 100, 0), Vec3(0, -100, 0), kHitEverything | kHitFirst);
    // The swap gives b 50 and a 10. A pick of the nearest would now return a, so getting b shows
    // that the search ended at the first hit.
    std::swap(b.distance, a.distance);  // the first in the list is now the far one
    list.HitTest(first);
    EXPECT_EQ(first.hitObject, &b);
    // Still 0 after both picks: the first passed over a because its class was hidden, the second
    // because b had already hit.
    EXPECT_EQ(a.tests, 0);
    // Both corners must lie inside the rectangle (right and bottom edges outside).
    list.FindObjectsInRect(wnd::RECT{10, 10, 21, 21}, inRect);
    // The objects' far corner is at 20, which is inside a right edge of 21 but not inside one of
    // 20, as the next query shows.
    EXPECT_EQ(inRect.size(), 2u);
    inRect.clear();
    list.FindObjectsInRect(wnd::RECT{10, 10, 20, 20}, inRect);
    EXPECT_TRUE(inRect.empty());
}

TEST_F(ObjectTest, TransformsStartFromTheDragStartMatrix) {
    TestPlant* p = Add<TestPlant>();
    Matrix start;
    start.SetTranslation(10, 0, 0);
    // The start matrix's (10, 0, 0) plus the offset (5, 1, 0) gives (15, 1, 0).
    p->Translate(start, Vec3(), Vec3(5, 1, 0));
    EXPECT_EQ(p->matrix.GetTranslation(), Vec3(15, 1, 0));
    // The turn is applied to the start matrix again, not to the (15, 1, 0) left by Translate: a
    // quarter turn about the origin takes (10, 0, 0) to (0, 0, -10).
    p->Rotate(start, Vec3(0, 0, 0), Vec3(), 0.0f, kHalfPi);
    EXPECT_TRUE(p->matrix.GetTranslation().NearlyEqual(Vec3(0, 0, -10), 1e-4f));
    // The start position is also the centre of scaling, so it stays at (10, 0, 0) while the x axis
    // doubles. Nothing of the rotation before remains.
    p->Scale(start, Vec3(10, 0, 0), Vec3(), Vec3(1, 1, 1), Vec3(1, 0, 0));
    EXPECT_TRUE(p->matrix.GetTranslation().NearlyEqual(Vec3(10, 0, 0), 1e-5f));
    EXPECT_FLOAT_EQ(p->matrix.m[0][0], 2.0f);
    // Translating a pasted set moves attached objects only when their host stays behind.
    struct Attached : TestPlant {
        using TestPlant::TestPlant;
        bool IsAttached() const override { return true; }
        Object* GetHost() override { return host; }
        Object* host = nullptr;
    };
    Attached child(200, 1);
    child.host = p;
    p->matrix = Matrix();
    // The child's host p is in the set, so the child's own matrix is left alone; in the next call
    // the host is absent and the child takes the offset itself.
    TranslateObjects({p, &child}, Vec3(24, 0, 24));
    EXPECT_EQ(child.matrix.GetTranslation(), Vec3());
    TranslateObjects({&child}, Vec3(24, 0, 24));
    EXPECT_EQ(child.matrix.GetTranslation(), Vec3(24, 0, 24));
}

TEST_F(ObjectTest, BoundsOfNothingAreTheEmptyBox) {
    EXPECT_EQ(GetObjectListBounds({}), BoundingBox());
    TestPlant* p = Add<TestPlant>();
    p->matrix.SetTranslation(100, 0, 100);
    const BoundingBox box = GetObjectListBounds({p});
    // The test plant reaches 6 units from its position in x and z: 100 - 6 = 94.
    EXPECT_EQ(box.min, Vec3(94, 0, 94));
    p->SetSelected(true);
    EXPECT_EQ(scene->GetSelectionBounds(), box);
    p->SetSelected(false);
    // With nothing selected the scene answers with the terrain's bounds, unlike
    // GetObjectListBounds, which gives the empty box for an empty list.
    EXPECT_EQ(scene->GetSelectionBounds(), scene->GetTerrain()->GetBounds());
}

TEST_F(ObjectTest, PlacementNumbersFromFilesAreChecked) {
    EXPECT_TRUE(IsUsableScale(Vec3(1, 2, 0.5f)));
    EXPECT_FALSE(IsUsableScale(Vec3(1, 0, 1)));
    // NaN compares unequal to everything, zero included, so a test for zero alone would let it
    // through.
    EXPECT_FALSE(IsUsableScale(Vec3(1, NAN, 1)));
    EXPECT_FALSE(IsUsableScale(Vec3(INFINITY, 1, 1)));
    Matrix m;
    EXPECT_TRUE(IsUsablePlacement(m));
    m.Scale(1, 0, 1);
    EXPECT_FALSE(IsUsablePlacement(m));
    Matrix n;
    n.m[3][0] = NAN;
    EXPECT_FALSE(IsUsablePlacement(n));
}

TEST_F(ObjectTest, ClassTablesStartWithTheirTitleAndRegisterOnce) {
    ASSERT_EQ(gClassDefaults.size(), 1u);
    EXPECT_EQ(gClassDefaults[0].classKey, kClassPlant);
    EXPECT_EQ(Object::PropertyTable().Size(), 1);
    EXPECT_EQ(Object::PropertyTable()[0].id, 1);
    EXPECT_EQ(Object::PropertyTable()[0].type, kPropTitle);
    gControlRegistry.InitAll();  // a second run of the class initialisations
    EXPECT_EQ(gClassDefaults.size(), 1u);
    EXPECT_EQ(TestPlant::Table().Size(), 4);
    // The table belongs to the class and outlives this test's objects, so RestoreAll must bring
    // the default text back or the change would reach later users of the table.
    TestPlant::Table()[2].value = "12";
    ClassDefaults::RestoreAll();
    EXPECT_EQ(TestPlant::Table()[2].value, "0.000000");
}

}  // namespace
}  // namespace scenetest
