// The live-effect list: update order, deletion through the deferred path, clearing at
// shutdown, and the scene's effect set with its hooks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Object.h"
#include "render/EffectLibrary.h"
#include "render/EffectManager.h"
#include "tests/effects/EffectTestSupport.h"

namespace {

using namespace effecttest;

class EffectManagerTest : public EffectFixture {
protected:
    TestLight* Make(const std::string& id, int lifeFrames = 1000000) {
        auto* e = static_cast<TestLight*>(app->CreateObject(kClassLightEffect));
        e->id = id;
        e->lifeFrames = lifeFrames;
        return e;
    }
    std::vector<std::string> Ids(const EffectManager& m) const {
        std::vector<std::string> out;
        for (Effect* e : m.Effects()) out.push_back(static_cast<TestLight*>(e)->id);
        return out;
    }
    // The events since the last call.
    std::vector<std::string> Events() {
        std::vector<std::string> out;
        out.swap(gEvents);
        return out;
    }
};

TEST_F(EffectManagerTest, AnEffectThatEndsLeavesAtOnceTheRestAreUpdatedAndItIsDeletedNextFrame) {
    EffectManager list;
    EXPECT_EQ(list.Add(Make("a")), 0);
    EXPECT_EQ(list.Add(Make("b", 1)), 1);
    EXPECT_EQ(list.Add(Make("c")), 2);
    EXPECT_EQ(list.Add(Make("d", 1)), 3);  // the last one ends too
    // Taken while "b" is still listed, because after the update the list can no longer lead to it.
    const ObjectHandle b = list.At(1)->Handle();

    list.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update a", "update b", "update c", "update d"}));
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"a", "c"}));
    // Handed to deferred deletion: no longer resolvable, but the memory stays until the flush.
    EXPECT_EQ(app->ResolveHandle(b), nullptr);

    app->FlushDeletes();
    // Deletion runs in the reverse of list order: "d" goes before "b".
    EXPECT_EQ(Events(), (std::vector<std::string>{"delete d", "delete b"}));

    list.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update a", "update c"}));
}

TEST_F(EffectManagerTest, AStepThatRemovesOtherEffectsOrClearsTheListIsSafe) {
    EffectManager list;
    // The update hook is a plain function pointer, so its lambdas cannot capture; they reach the
    // list through this static.
    static EffectManager* sList;
    sList = &list;
    TestLight* a = Make("a");
    TestLight* b = Make("b", 1);
    list.Add(a);
    list.Add(b);
    list.Add(Make("c"));
    // "b" ends, and on its way removes "a" (before it) from the list.
    b->onUpdate = [](StandIn*) { sList->Remove(sList->At(0)); };
    list.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"update a", "update b", "update c"}));
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"c"}));

    // "c" reports that it lives on, yet it has just emptied the list, so the pass must neither
    // keep it nor go on to stale entries.
    static_cast<TestLight*>(list.At(0))->onUpdate = [](StandIn*) { sList->Clear(); };
    list.Add(Make("d"));
    list.Update();
    EXPECT_EQ(list.Count(), 0u);
    app->FlushDeletes();
}

TEST_F(EffectManagerTest, RenderDrawsInListOrderAndAddKeepsOneEntryPerEffect) {
    EffectManager list;
    TestLight* a = Make("a");
    list.Add(a);
    list.Add(Make("b"));
    // Adding a listed effect again returns its existing index, and null gives -1; neither changes
    // the count.
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Count(), 2u);

    // Moving between lists: the effect is only ever in one.
    EffectManager other;
    EXPECT_EQ(other.Add(a), 0);
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"b"}));
    EXPECT_EQ(a->Manager(), &other);

    // The stand-ins never touch the context.
    alignas(64) unsigned char storage[64] = {};
    list.Add(Make("c"));
    list.Render(*reinterpret_cast<RenderContext*>(storage));
    EXPECT_EQ(Events(), (std::vector<std::string>{"render b", "render c"}));
}

TEST_F(EffectManagerTest, AnEffectDeletedOutsideTheListLeavesIt) {
    EffectManager list;
    list.Add(Make("a"));
    TestLight* b = Make("b");
    list.Add(b);
    list.Add(Make("c"));
    // The destructor runs inside this call, so "delete b" precedes the updates. The list must have
    // dropped its pointer by then, or the next update would use freed memory.
    app->DeleteNow(b);
    EXPECT_EQ(Ids(list), (std::vector<std::string>{"a", "c"}));
    list.Update();
    EXPECT_EQ(Events(), (std::vector<std::string>{"delete b", "update a", "update c"}));
}

TEST_F(EffectManagerTest, ClearHandsEveryEffectToDeferredDeletionUnlessTheApplicationIsTerminating) {
    {
        EffectManager list;
        list.Add(Make("a"));
        list.Add(Make("b"));
        list.Clear();
        EXPECT_EQ(list.Count(), 0u);
        // Clearing empties the list at once but only queues the deletions.
        EXPECT_TRUE(Events().empty());
        app->FlushDeletes();
        EXPECT_EQ(Events(), (std::vector<std::string>{"delete b", "delete a"}));
    }
    {
        EffectManager list;
        TestLight* c = Make("c");
        list.Add(c);
        AppTestAccess::SetTerminating(*app, true);
        // While terminating, the effect is detached but not queued, so the flush finds nothing to
        // delete.
        list.Clear();
        app->FlushDeletes();
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(list.Count(), 0u);
        EXPECT_EQ(c->Manager(), nullptr);
        AppTestAccess::SetTerminating(*app, false);
    }
    // "c" is still in the object table: the application's teardown deletes it.
    program.EndApp();
    EXPECT_EQ(Events(), (std::vector<std::string>{"delete c"}));
}

TEST_F(EffectManagerTest, AListDestroyedBeforeItsEffectsLeavesThemUnattached) {
    TestLight* a = Make("a");
    {
        EffectManager list;
        list.Add(a);
        // Set while the list still exists, so that its destruction merely detaches "a", which
        // stays alive for the check below.
        AppTestAccess::SetTerminating(*app, true);
    }
    EXPECT_EQ(a->Manager(), nullptr);
    program.EndApp();  // deletes "a", which must not reach for the list
    EXPECT_EQ(Events(), (std::vector<std::string>{"delete a"}));
}

// A scene object as the effect set sees it: only its handle matters.
class Owner : public Object {
public:
    // Index and magic are given directly, so an owner can live on the stack and each has a
    // distinct handle.
    Owner(int index, std::uint32_t magic) : Object(index, magic) {}
    const BoundingBox& GetBounds() override { return mBounds; }
    const Matrix* GetMatrix() override { return &mMatrix; }
    void SetMatrix(const Matrix&) override {}

private:
    BoundingBox mBounds;
    Matrix mMatrix;
};

TEST_F(EffectManagerTest, TheSceneSetCreatesAddsAndRemovesEffectsByOwner) {
    OrderedSource source;
    source.Add("data\\effect\\lamp.txt", "Type=Light\n");
    source.Add("data\\effect\\spray.txt", "Type=Particle\n");
    // The second line has no key and value, so this definition is rejected and the library holds
    // two of the three.
    source.Add("data\\effect\\bad.txt", "Type=Light\noops\n");
    DataStore store;
    DataStore* saved = gDataStore;
    // Must be in place before the set is constructed, since that is when the library is read.
    gDataStore = &store;
    store.AddSource(std::make_unique<OrderedSource>(source));

    Owner fountain(100, 7);
    Owner lamp(101, 9);
    {
        SceneEffects set;
        ASSERT_EQ(gSceneEffects, &set);
        EXPECT_EQ(set.Library().Count(), 2u);

        Effect* spray = set.CreateEffect("spray", Vec3(), Vec3(0, 1, 0), &fountain);
        Effect* light = set.CreateEffect("lamp", Vec3(), Vec3(), &lamp);
        Effect* loose = set.CreateEffect("lamp", Vec3(), Vec3(), nullptr);
        EXPECT_EQ(set.CreateEffect("bad", Vec3(), Vec3(), &lamp), nullptr);
        ASSERT_TRUE(spray && light && loose);
        EXPECT_EQ(spray->Owner(), fountain.Handle());
        EXPECT_TRUE(loose->Owner().IsEmpty());
        // Three, not four: the failed "bad" creation leaves no entry behind.
        EXPECT_EQ(set.Manager().Count(), 3u);

        set.Manager().Update();
        set.RemoveEffectsOf(&fountain);
        EXPECT_EQ(set.Manager().Count(), 2u);
        EXPECT_EQ(set.Manager().IndexOf(spray), -1);

        // The removed effect's memory lasts until the flush, which is why the same pointer can be
        // passed a second time.
        set.RemoveEffect(light);
        set.RemoveEffect(light);  // no longer in the list: nothing happens
        EXPECT_EQ(set.Manager().Effects(), (std::vector<Effect*>{loose}));

        // A null owner matches effects created without one; "loose" is the sole entry left, so the
        // count goes from 1 to 0.
        set.RemoveEffectsOf(nullptr);
        EXPECT_EQ(set.Manager().Count(), 0u);
        app->FlushDeletes();
    }
    EXPECT_EQ(gSceneEffects, nullptr);

    // No data store: the library cannot be read, which is logged, and the set still works.
    gDataStore = nullptr;
    {
        SceneEffects set;
        EXPECT_EQ(set.Library().Count(), 0u);
        EXPECT_EQ(set.CreateEffect("lamp", Vec3(), Vec3(), nullptr), nullptr);
    }
    EXPECT_NE(Log().find("Error loading effect library"), std::string::npos);
    // The global pointed at a store local to this test, so the earlier one is put back before that
    // store goes away.
    gDataStore = saved;
}

}  // namespace
