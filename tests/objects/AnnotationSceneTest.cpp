// Pictures, texts, dimensions, groups and lot boundaries together in a scene: the scene file
// reads back to the same text, annotations vanish in the walkthrough, nothing of them goes
// into the saver's realtime data, and a file with dimensions switched off keeps them hidden.

#include <string>
#include <vector>

#include "app/SceneWriter.h"
#include "app/math/HitQuery.h"
#include "objects/Dimension.h"
#include "objects/Group.h"
#include "objects/LotBoundary.h"
#include "objects/Picture.h"
#include "objects/Text.h"
#include "tests/objects/AnnotationTestSupport.h"

namespace {

class AnnotationSceneTest : public annotationtest::AnnotationFixture {
protected:
    // Plain pointers to the objects just added. After OpenText the tests look the new objects up
    // through All instead of using these.
    struct Objects {
        Picture* picture;
        Text* text;
        Dimension* dimension;
        LotBoundary* lot;
        Group* group;
    };
    // Adds one object of each class and runs one frame, so they have joined the scene when the
    // caller gets them. The picture and the text have to exist before the group, which takes their
    // pointers as members.
    Objects AddOneOfEach() {
        Objects o{};
        o.picture = Make<Picture>();
        o.picture->Place("data\\picture\\tree43.tga", Vec3(120, 0, 80), 96, 144, 0.5f, 12, false, true);
        scene->AddObject(o.picture, true);
        o.text = Make<Text>();
        o.text->Place(Vec3(-200, 2, 40), "Tranquil\nGarden", 0, Text::kBold, 0xFFC0A080u, 18, 30, Text::kAlignCenter);
        scene->AddObject(o.text, true);
        o.dimension = Make<Dimension>();
        o.dimension->InitFromTool({Vec3(0, 0, 0), Vec3(240, 0, 0), Vec3(240, 0, 180)}, 0xFFFFFF40u, 36);
        scene->AddObject(o.dimension, true);
        o.lot = Make<LotBoundary>();
        o.lot->InitFromTool({Vec3(-600, 0, -600), Vec3(600, 0, -600), Vec3(600, 0, 600), Vec3(-600, 0, 600)},
                            0xFF0000FFu);
        scene->AddObject(o.lot, true);
        o.group = Make<Group>();
        // The read-back test expects the members in this order, the picture first and then the
        // text.
        o.group->SetMembers({o.picture, o.text});
        scene->AddObject(o.group, true);
        scene->Update();
        return o;
    }
};

TEST_F(AnnotationSceneTest, ASceneOfEveryClassReadsBackToTheSameText) {
    AddOneOfEach();
    const std::string first = SceneText(*scene);
    for (const char* name : {"Picture", "Text", "Dimension", "LotBoundary", "Group"}) {
        // Without this check a class missing from both texts would still compare equal below.
        EXPECT_FALSE(scenetest::EntryLines(first, name).empty()) << name;
    }
    ASSERT_TRUE(OpenText(first));
    scene->Update();
    const std::string second = SceneText(*scene);
    // Compared through CanonicalHandles, so that handles numbered differently after the read do
    // not count as a change.
    EXPECT_EQ(scenetest::CanonicalHandles(second), scenetest::CanonicalHandles(first));
    // The group names the new picture and text.
    const std::vector<Group*> groups = All<Group>();
    ASSERT_EQ(groups.size(), 1u);
    const std::vector<Object*> members = groups[0]->CountingMembers();
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0], All<Picture>().at(0));
    EXPECT_EQ(members[1], All<Text>().at(0));
}

TEST_F(AnnotationSceneTest, AnnotationsDrawNothingInRealtimeAndNothingGoesIntoTheRealtimeData) {
    const Objects o = AddOneOfEach();
    // Selected before the counting, so the group's row holds a selected group to one draw in the
    // design view and none in the walk.
    o.group->SetSelected(true);
    struct Case {
        Object* object;
        int designView;
        int realtime;
    };
    // The picture has no row here; this test holds it to the flags and the saved data alone.
    const Case cases[] = {
        {o.text, 1, 0}, {o.dimension, 1, 0}, {o.lot, 1, 0}, {o.group, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(QueuedDraws(c.object), c.designView) << c.object->GetClassName();
    ASSERT_TRUE(scene->StartRealtime());
    for (const Case& c : cases) EXPECT_EQ(QueuedDraws(c.object), c.realtime) << c.object->GetClassName();

    // No lightmap pass takes them, and the saver's data file gets no byte from them: a scene
    // of these classes alone writes an empty file and reads it back.
    for (Object* object : {static_cast<Object*>(o.picture), static_cast<Object*>(o.text),
                           static_cast<Object*>(o.dimension), static_cast<Object*>(o.lot),
                           static_cast<Object*>(o.group)}) {
        EXPECT_FALSE(object->HasFlag(Object::kFlagLightmapOdd)) << object->GetClassName();
        EXPECT_FALSE(object->HasFlag(Object::kFlagLightmapEven)) << object->GetClassName();
    }
    // Saved twice within the same walk, first with the five objects and then after their removal.
    // Equal end positions mean that they added no bytes.
    MemoryStream with;
    with.Allocate(1 << 20);
    scene->SaveLightmaps(with);
    // The group leaves first, ahead of the picture and text it has as members.
    for (Object* object : {static_cast<Object*>(o.group), static_cast<Object*>(o.picture), static_cast<Object*>(o.text),
                           static_cast<Object*>(o.dimension), static_cast<Object*>(o.lot)}) {
        scene->RemoveObject(object, true);
    }
    MemoryStream without;
    without.Allocate(1 << 20);
    scene->SaveLightmaps(without);
    EXPECT_EQ(with.Tell(), without.Tell());
    scene->StopRealtime();
}

TEST_F(AnnotationSceneTest, AFileWithDimensionsOffLoadsThemHiddenUpdatesAndSavesThem) {
    auto* d = Make<Dimension>();
    d->InitFromTool({Vec3(500, 0, 600), Vec3(700, 0, 600)}, Dimension::kDefaultLineColour, 48);
    scene->AddObject(d, true);
    settings->SetAutoDim(false);
    const std::string text = SceneText(*scene);
    ASSERT_NE(text.find("FilterCount=1\n0=13\n"), std::string::npos) << text;

    // Switched back on before the file is opened, so the false read below can come from the file
    // alone.
    settings->SetAutoDim(true);
    ASSERT_TRUE(OpenText(text));
    EXPECT_FALSE(settings->autoDim);
    const std::vector<Dimension*> loaded = All<Dimension>();
    ASSERT_EQ(loaded.size(), 1u);
    // Frames run with the dimension hidden, since updating has to go on working when drawing is
    // off.
    for (int frame = 0; frame < 3; ++frame) scene->Update();
    // The file's read made the scene's terrain afresh.
    terrain = scene->GetTerrain();
    ShapeTerrain([](float, float) { return 20.0f; });
    // The ground now lies at 20 and InitFromTool was given 48, so the first point belongs at 20 +
    // 48 = 68. A hidden dimension still follows the terrain.
    EXPECT_NEAR(loaded[0]->GetShape()->WorldPoints()[0].y, 68.0f, 0.5f);

    // Not drawn, not picked, still saved with the filter.
    DiscardDeferredItems();
    Matrix projection;
    MatrixPerspectiveFovLH(projection, 1.0f, 1.0f, 6.0f, 24000.0f);
    RenderContext rc(Camera(), projection);
    // Drawn through the object list, not by calling the dimension's own Render as QueuedDraws
    // does, so hiding done by the list counts too. The queue is shared, hence the discard before
    // and after.
    scene->GetObjectList().Render(rc);
    EXPECT_TRUE(gDeferredItems.empty());
    DiscardDeferredItems();
    // The ray drops through x = 600, z = 600, the middle of the line from x = 500 to 700, so a
    // miss comes from the hiding and not from the aim.
    HitQuery pick(Vec3(600, 500, 600), Vec3(600, -500, 600), kHitObjects, nullptr, nullptr, nullptr, 1);
    scene->HitTest(pick);
    EXPECT_EQ(pick.hitObject, nullptr);
    const std::string again = SceneText(*scene);
    EXPECT_FALSE(scenetest::EntryLines(again, "Dimension").empty());
    // Saving the loaded scene has to keep both the entry and the filter, or a second round trip
    // would show the dimension or lose it.
    EXPECT_NE(again.find("FilterCount=1\n0=13\n"), std::string::npos);
}

}  // namespace
