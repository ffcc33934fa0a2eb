// Groups: the cached box of their members, one selection for all members, the visible-class
// rule of the frame, the end of an emptied group and the member list read from a file.

#include <algorithm>
#include <string>
#include <vector>

#include "app/SceneWriter.h"
#include "objects/Group.h"
#include "objects/Picture.h"
#include "tests/objects/AnnotationTestSupport.h"

namespace {

class GroupTest : public annotationtest::AnnotationFixture {
protected:
    Picture* AddPicture(const Vec3& at, float width) {
        auto* p = Make<Picture>();
        p->Place(Picture::kDefaultTexture, at, width, 60.0f, 0.0f, 0.0f, false, false);
        scene->AddObject(p, true);
        return p;
    }
    Group* AddGroup(const std::vector<Object*>& members) {
        auto* g = Make<Group>();
        g->SetMembers(members);
        scene->AddObject(g, true);
        return g;
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(GroupTest, BoundsAreTheMembersUnionAndZerosWithoutMembers) {
    Picture* a = AddPicture(Vec3(0, 0, 0), 40);
    Picture* b = AddPicture(Vec3(200, 0, 100), 80);
    Group* g = AddGroup({a, b});
    const BoundingBox box = g->GetBounds();
    EXPECT_FLOAT_EQ(box.min.x, -20.0f);
    EXPECT_FLOAT_EQ(box.max.x, 240.0f);
    EXPECT_FLOAT_EQ(box.max.z, 100.0f);
    EXPECT_FLOAT_EQ(box.max.y, 60.0f);
    // A member moved through SetMatrix-free edits is seen once the cache is marked stale.
    Remove(a);
    Remove(b);
    g->SetMatrix(Matrix());
    const BoundingBox empty = g->GetBounds();
    EXPECT_EQ(empty.min, Vec3());
    EXPECT_EQ(empty.max, Vec3());
}

TEST_F(GroupTest, SelectingOneMemberSelectsTheGroupAndDrawsOneFrame) {
    Picture* a = AddPicture(Vec3(0, 0, 0), 40);
    Picture* b = AddPicture(Vec3(200, 0, 100), 80);
    Picture* outside = AddPicture(Vec3(500, 0, 500), 40);
    Group* g = AddGroup({a, b});
    EXPECT_EQ(a->GroupHandle(), ObjectHandle(g));

    b->SetSelected(true);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(g->IsSelected());
    EXPECT_FALSE(outside->IsSelected());
    // One frame round them all; the members draw no selection marks of their own.
    EXPECT_EQ(QueuedDraws(g), 1);
    EXPECT_EQ(QueuedDraws(a), 0);
    EXPECT_EQ(QueuedDraws(outside), 0);
    wnd::RECT r{};
    ASSERT_TRUE(g->GetScreenRect(&r));
    EXPECT_EQ(r.left, -20);
    EXPECT_GE(r.right, 240);

    g->SetSelected(false);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    // In realtime no frame.
    b->SetSelected(true);
    scene->StartRealtime();
    EXPECT_EQ(QueuedDraws(g), 0);
    scene->StopRealtime();
}

TEST_F(GroupTest, MembersOfHiddenClassesAloneCannotSelectOrFrameTheGroup) {
    Picture* a = AddPicture(Vec3(0, 0, 0), 40);
    Picture* b = AddPicture(Vec3(200, 0, 100), 80);
    Group* g = AddGroup({a, b});
    scene->SetHiddenClasses({kClassPicture});
    a->SetSelected(true);
    EXPECT_FALSE(g->IsSelected());
    EXPECT_FALSE(g->GetScreenRect(nullptr));
    scene->SetHiddenClasses({});
    EXPECT_TRUE(g->GetScreenRect(nullptr));
}

TEST_F(GroupTest, AGroupLosingItsLastMemberDeletesItselfOnceAndOneMemberKeepsIt) {
    Picture* a = AddPicture(Vec3(0, 0, 0), 40);
    Picture* b = AddPicture(Vec3(200, 0, 100), 80);
    Group* g = AddGroup({a, b});
    const ObjectHandle handle(g);
    Log();
    scene->DeleteObject(a, true);
    for (int frame = 0; frame < 3; ++frame) {
        app->FlushDeletes();
        scene->Update();
    }
    EXPECT_NE(handle.Resolve(), nullptr);
    EXPECT_EQ(g->MemberHandles().size(), 1u);

    scene->DeleteObject(b, true);
    for (int frame = 0; frame < 4; ++frame) {
        app->FlushDeletes();
        scene->Update();
    }
    app->FlushDeletes();
    EXPECT_EQ(handle.Resolve(), nullptr);
    EXPECT_EQ(Count(Log(), "Deleting empty group"), 1);
    EXPECT_TRUE(All<Group>().empty());
}

TEST_F(GroupTest, AFileGroupTakesItsMembersFromTheFileNotFromItsCount) {
    Picture* a = AddPicture(Vec3(0, 0, 0), 40);
    Picture* b = AddPicture(Vec3(200, 0, 100), 80);
    AddGroup({a, b});
    std::string text = SceneText(*scene);
    // A damaged count far beyond the handles written, and a member that the file never made.
    const size_t count = text.find("Count=2");
    ASSERT_NE(count, std::string::npos);
    text.replace(count, 7, "Count=2000000000");
    ASSERT_TRUE(OpenText(text));
    std::vector<Group*> groups = All<Group>();
    ASSERT_EQ(groups.size(), 1u);
    Group* g = groups[0];
    ASSERT_EQ(g->MemberHandles().size(), 2u);
    const std::vector<Picture*> pictures = All<Picture>();
    for (Object* m : g->CountingMembers()) {
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), m), pictures.end());
        EXPECT_EQ(m->GroupHandle(), ObjectHandle(g));
    }
    EXPECT_EQ(g->CountingMembers().size(), 2u);

    // A member handle the file made nothing for is empty after loading, and the load's first
    // frame drops it.
    const size_t member = text.find("Index=", text.find("Count="));
    const size_t end = text.find('\n', member);
    text.replace(member, end - member, "Index=987654");
    ASSERT_TRUE(OpenText(text));
    g = All<Group>().at(0);
    ASSERT_EQ(g->MemberHandles().size(), 1u);
    EXPECT_FLOAT_EQ(g->CountingMembers().at(0)->GetPosition().x, 200.0f);
}

// A group whose only member is an empty group: the open's update deletes the inner one, and
// the outer one, left naming a deleted member, must go in the same open rather than stay in
// the scene (and in what is written next) with a member that is no more.
TEST_F(GroupTest, AGroupOfAnEmptyGroupGoesWithItWhenTheFileOpens) {
    AddPicture(Vec3(0, 0, 0), 40);
    Group* inner = AddGroup({});
    AddGroup({inner});
    std::string text = SceneText(*scene);
    ASSERT_TRUE(OpenText(text));
    for (Group* g : All<Group>()) {
        for (const ObjectHandle& h : g->MemberHandles()) {
            EXPECT_TRUE(h.IsEmpty() || h.Resolve()) << "a group names a deleted member";
        }
    }
    EXPECT_TRUE(All<Group>().empty());
    EXPECT_EQ(All<Picture>().size(), 1u) << "the picture outside the groups stays";
}

}  // namespace
