/*
 * Tests how the app creates, finds, calls and deletes its controls. A control sits in a numbered
 * slot and carries a magic number; a handle stores both and resolves only while they match a live
 * control, so a reused slot does not revive old handles. Deletion has two steps: DeleteLater makes
 * the control dead to handles at once, and FlushDeletes frees it and its slot. Events, input and
 * listener calls are checked against that rule, using Probe controls made through a registry the
 * fixture fills itself.
 */
#include <gtest/gtest.h>

#include "app/App.h"
#include "program/HeadlessProgram.h"
#include "tests/app/AppTestSupport.h"

namespace {

// A descriptor whose key is given at construction, so tests can fill a registry freely.
class ProbeClass : public ControlClass {
public:
    // Keeps the name pointer without copying the text, so the name must outlive the descriptor;
    // string literals do.
    ProbeClass(int key, const char* name) : mKey(key), mName(name) {}
    Control* Create(int index, std::uint32_t magic) const override { return new Probe(index, magic); }
    int GetClassKey() const override { return mKey; }
    const char* GetClassName() const override { return mName; }
    void InitClass() const override { ++inits; }
    // Mutable because InitClass is const in the interface, yet the test has to count its calls.
    mutable int inits = 0;

private:
    int mKey;
    const char* mName;
};

class ObjectTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppGlobals();
        // The registry is global, so entries left by other code are dropped first; the probe class
        // is then the only one, under key 1.
        gControlRegistry.Clear();
        gControlRegistry.Register(&probe);
        ASSERT_TRUE(program.Start(HeadlessProgram::AppOptions()));
        app = &program.GetApp();
    }
    void TearDown() override {
        program.End();
        app = nullptr;
        // The registry points at this fixture's probe member, so it must be emptied before the
        // fixture goes away, and after the program that uses it has ended.
        gControlRegistry.Clear();
    }
    // The cast holds because key 1 belongs to the probe class, whose Create returns a Probe.
    Probe* Make() { return static_cast<Probe*>(app->CreateObject(1)); }

    ProbeClass probe{1, "Probe"};
    HeadlessProgram program;
    App* app = nullptr;
};

TEST_F(ObjectTableTest, FlushDeletesFromTheEndAndReusesTheLastFreedSlotWithANewMagic) {
    Probe* a = Make();
    Probe* b = Make();
    Probe* c = Make();
    ASSERT_EQ(a->Index(), 0);
    ASSERT_EQ(b->Index(), 1);
    ASSERT_EQ(c->Index(), 2);
    const ObjectHandle oldB = b->Handle();

    // The callback captures nothing, so it records into a static, which outlives the test and has
    // to be cleared by hand.
    static std::vector<int> order;
    order.clear();
    b->onDestroy = c->onDestroy = [](Probe* p) { order.push_back(p->Index()); };
    app->DeleteLater(b);
    app->DeleteLater(c);
    app->FlushDeletes();

    // c in slot 2 was queued last and is destroyed first, then b in slot 1. The free list grows in
    // the same order, and a new control takes its last entry, slot 1.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(app->FreeSlots(), (std::vector<int>{2, 1}));
    Probe* d = Make();
    EXPECT_EQ(d->Index(), 1);
    EXPECT_NE(d->Magic(), oldB.magic);
    // Slot 1 is occupied again, by d; only the changed magic keeps the old handle from reaching
    // the wrong control.
    EXPECT_EQ(oldB.Resolve(), nullptr);
    EXPECT_EQ(d->Handle().Resolve(), d);
}

TEST_F(ObjectTableTest, HandlesThatMustNotResolve) {
    Probe* a = Make();
    const ObjectHandle live = a->Handle();
    EXPECT_EQ(live.Resolve(), a);

    struct Case {
        const char* what;
        ObjectHandle handle;
    } cases[] = {
        {"empty handle", ObjectHandle()},
        {"index past the table", ObjectHandle(5, live.magic)},
        {"negative index", ObjectHandle(-2, live.magic)},
        {"wrong magic", ObjectHandle(live.index, live.magic + 1)},
        {"magic 0 read from a file", ObjectHandle(live.index, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.handle.Resolve(), nullptr) << c.what;

    // Queued for deletion: dead at once, though the object still lives until the flush.
    app->DeleteLater(a);
    EXPECT_EQ(live.Resolve(), nullptr);
    // Magic 0 must not serve as a match for a dead control either.
    EXPECT_EQ(ObjectHandle(live.index, 0).Resolve(), nullptr);
    app->FlushDeletes();
}

TEST_F(ObjectTableTest, DeleteNowOfAQueuedControlFreesItOnce) {
    Probe* a = Make();
    static int destroyed;
    destroyed = 0;
    a->onDestroy = [](Probe*) { ++destroyed; };
    app->DeleteLater(a);
    app->DeleteLater(a);  // a second request changes nothing
    app->DeleteNow(a);
    app->FlushDeletes();
    EXPECT_EQ(destroyed, 1);
    // One entry, not two: a slot listed twice would later be given to two controls at once.
    EXPECT_EQ(app->FreeSlots(), (std::vector<int>{0}));
}

TEST_F(ObjectTableTest, AControlDeletedInsideItsOwnHandlerLivesUntilTheHandlerReturns) {
    Probe* tool = Make();
    app->ActiveList().Append(tool);
    static bool destroyedDuringHandler;
    static bool inHandler;
    destroyedDuringHandler = inHandler = false;
    tool->onDestroy = [](Probe*) {
        if (inHandler) destroyedDuringHandler = true;
    };
    tool->onKey = [](Probe* self, int) {
        inHandler = true;
        // The control is still on the call stack here, so even DeleteNow has to put off freeing
        // it.
        gApp->DeleteNow(self);  // a tool replaced from inside its own key handler
        self->keys.push_back(-1);  // still safe to touch its own members
        inHandler = false;
    };
    app->OnKeyDown(0x1B);
    EXPECT_FALSE(destroyedDuringHandler);
    // Reads the control through the raw pointer, which works only because it stays allocated until
    // the flush below. Keep this line before FlushDeletes.
    EXPECT_EQ(tool->Handle().Resolve(), nullptr);
    app->FlushDeletes();
    // Freeing the control also takes it off the active list, so no dangling pointer is left for
    // the next key or update.
    EXPECT_TRUE(app->ActiveList().Items().empty());
}

TEST_F(ObjectTableTest, EventsPostedDuringDispatchWaitForTheNextOneAndDeadTargetsAreDropped) {
    Probe* a = Make();
    Probe* b = Make();
    a->onEvent = [](Probe* self, const DeferredEvent& e) {
        // Value 1 posts value 2 from inside the dispatch. Were it delivered in the same round, a
        // control that posts on every event could keep one dispatch running forever.
        if (e.value == 1) gApp->PostEvent({self->Handle(), 0, 2});
    };
    app->PostEvent({a->Handle(), 0, 1});
    app->PostEvent({b->Handle(), 0, 7});
    app->DeleteLater(b);
    app->FlushDeletes();

    app->DispatchEvents();
    EXPECT_EQ(a->events, (std::vector<int>{1}));
    app->DispatchEvents();
    EXPECT_EQ(a->events, (std::vector<int>{1, 2}));
}

TEST_F(ObjectTableTest, InputGoesToTheFirstTakerInListOrder) {
    // With no control in the active list nobody can take the input, so both calls report false.
    EXPECT_FALSE(app->OnKeyDown(0x0D));
    EXPECT_FALSE(app->OnMouseMove({1, 2}));

    Probe* view = Make();
    Probe* scene = Make();
    app->ActiveList().Append(view);
    app->ActiveList().Append(scene);
    scene->handles = true;
    EXPECT_TRUE(app->OnKeyDown(0x0D));
    // The view saw the key but did not take it, so it went on to the scene; once the view handles
    // keys, the scene's count stays at 1.
    EXPECT_EQ(view->keys.size(), 1u);
    EXPECT_EQ(scene->keys.size(), 1u);

    view->handles = true;
    EXPECT_TRUE(app->OnKeyDown(0x20));
    EXPECT_EQ(scene->keys.size(), 1u);

    // While terminating a mouse move is reported handled and reaches nobody.
    AppTestAccess::SetTerminating(*app, true);
    EXPECT_TRUE(app->OnMouseMove({3, 4}));
    EXPECT_EQ(view->moves + scene->moves, 0);
}

TEST_F(ObjectTableTest, NotifyListenersDropsDeadListenersAndNotifiesTheRestOnceInOrder) {
    Probe* sender = Make();
    Probe* l1 = Make();
    Probe* l2 = Make();
    Probe* l3 = Make();
    sender->AddListener(l1->Handle());
    sender->AddListener(l2->Handle());
    sender->AddListener(l3->Handle());
    app->DeleteLater(l2);
    app->FlushDeletes();

    sender->NotifyListeners(0x10005, nullptr, 0);
    EXPECT_EQ(l1->notified, (std::vector<int>{0x10005}));
    EXPECT_EQ(l3->notified, (std::vector<int>{0x10005}));
    // The dead listener is removed from the list, not just skipped: three entries become two.
    EXPECT_EQ(sender->Listeners().size(), 2u);
}

TEST_F(ObjectTableTest, DestructorDeletesEveryRemainingControl) {
    static int destroyed;
    destroyed = 0;
    for (int i = 0; i < 4; ++i) Make()->onDestroy = [](Probe*) { ++destroyed; };
    // None of the four was queued for deletion, so ending the app must free them itself. The app
    // pointer is not used after this.
    program.EndApp();
    EXPECT_EQ(destroyed, 4);
}

TEST_F(ObjectTableTest, RegistryFindsNamesWithoutCaseAndInitialisesOnlyRegisteredClasses) {
    // The empty entry takes key 2. Lookups by name and InitAll walk past it, so they have to cope
    // with a null class.
    gControlRegistry.Register(nullptr);  // a key reserved for a class not in this build
    EXPECT_EQ(gControlRegistry.FindByName("PROBE"), &probe);
    EXPECT_EQ(gControlRegistry.FindByName("probe"), &probe);
    EXPECT_EQ(gControlRegistry.FindByKey(0), nullptr);
    EXPECT_EQ(gControlRegistry.FindByKey(2), nullptr);
    EXPECT_EQ(gControlRegistry.FindByKey(99), nullptr);
    gControlRegistry.InitAll();
    EXPECT_EQ(probe.inits, 1);

    Control* c = app->CreateObjectByName("pRoBe");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsKindOf(0));  // every Control is of the abstract root's key
}

using ObjectTableDeathTest = ObjectTableTest;

TEST_F(ObjectTableDeathTest, UnknownClassesEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // Each EXPECT_EXIT runs in its own forked child, so the parent's app survives for the next
    // check.
    EXPECT_EXIT(app->CreateObjectByName("Control"), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(app->CreateObject(0), ::testing::ExitedWithCode(1), "");
    // Key 2 now exists but holds no class, which must end the program just like the unregistered
    // name and key 0 above.
    gControlRegistry.Register(nullptr);
    EXPECT_EXIT(app->CreateObject(2), ::testing::ExitedWithCode(1), "");
}

}  // namespace
