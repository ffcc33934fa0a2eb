/*
 * Checks the resource cache: name lookup, slot reuse, reference counting, purging by age, and the
 * order of device events and deletions. Probe stands in for a real resource and counts its loads
 * and unloads, while the fixture's journal collects events from the probes it creates. Time comes
 * from the global gTimeMs, which the tests set by hand before loading or using something, since
 * the stamp taken then decides what a later Purge may unload.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/Resource.h"
#include "tests/data/DataTestSupport.h"

namespace {

// A resource that records its loads, unloads and device events in a shared journal.
class Probe final : public Resource {
public:
    Probe(std::string_view name, std::vector<std::string>* journal) : Resource(name), mJournal(journal) {}
    ~Probe() override {
        // Name() still works here because the base part is destroyed only after this body has run.
        if (mJournal) mJournal->push_back("delete " + Name());
    }
    void Load() override {
        ++loads;
        MarkLoaded();
    }
    void Unload() override { ++unloads; }
    void OnLostDevice() override { mJournal->push_back("lost " + Name()); }
    void OnResetDevice() override { mJournal->push_back("reset " + Name()); }

    int loads = 0;
    int unloads = 0;

private:
    std::vector<std::string>* mJournal;
};

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override { gTimeMs = 100; }
    // The clock is global, so it is set back for the tests that follow.
    void TearDown() override { gTimeMs = 0; }
    Probe* AddLoaded(ResourceCache& cache, std::string_view name) {
        auto* p = static_cast<Probe*>(cache.Add(std::make_unique<Probe>(name, &journal)));
        p->Load();
        return p;
    }

    BaseDirScope base{"\\srv\\tw\\"};
    // Must outlive the caches, since probes write to it while being destroyed. The tests keep
    // their caches as locals, which are gone before the fixture.
    std::vector<std::string> journal;
};

TEST_F(ResourceTest, NamesAreNormalisedAndFoundWithoutCase) {
    ResourceCache cache;
    Probe* x = AddLoaded(cache, "\\srv\\tw\\data\\x.tga");
    EXPECT_EQ(x->Name(), "data\\x.tga");
    EXPECT_EQ(cache.Find("data\\x.tga"), x);
    EXPECT_EQ(cache.Find("\\SRV\\TW\\DATA\\X.TGA"), x);
    EXPECT_EQ(cache.Find(".\\data\\X.tga"), x);
    EXPECT_EQ(cache.Find("data\\y.tga"), nullptr);
    EXPECT_EQ(x->UseCount(), 1);  // the cache's own hold
}

TEST_F(ResourceTest, AddFillsTheFirstFreeSlotAndANewNameMappingWins) {
    ResourceCache cache;
    Probe* a = AddLoaded(cache, "data\\a.ism");
    AddLoaded(cache, "data\\b.ism");
    cache.Delete(a);
    EXPECT_EQ(journal.back(), "delete data\\a.ism");
    EXPECT_EQ(cache.Find("data\\a.ism"), nullptr);
    Probe* c = AddLoaded(cache, "data\\c.ism");
    // Deleting a freed slot 0 and c takes it, so the count stays at 2.
    EXPECT_EQ(cache.Slot(0), c);
    EXPECT_EQ(cache.SlotCount(), 2u);
    // Same name apart from case. The older b stays in slot 1 and b2 takes a new slot, but lookups
    // now give b2.
    Probe* b2 = AddLoaded(cache, "DATA\\B.ISM");
    EXPECT_EQ(cache.Find("data\\b.ism"), b2);
    EXPECT_EQ(cache.SlotCount(), 3u);
}

TEST_F(ResourceTest, PurgeUnloadsOnlyWhatNothingHoldsAndNobodyUsedForASecond) {
    ResourceCacheList list;
    ResourceCache* models = list.Add(std::make_unique<ResourceCache>());
    // The false argument keeps this cache out of purging by age: the shader is loaded at the same
    // time as old and just as unheld, yet stays loaded.
    ResourceCache* shaders = list.Add(std::make_unique<ResourceCache>(false));
    gTimeMs = 2000;
    Probe* old = AddLoaded(*models, "data\\old.ism");
    Probe* held = AddLoaded(*models, "data\\held.ism");
    Probe* shader = AddLoaded(*shaders, "data\\shader\\model.fx");
    ResourceRef hold(held);
    EXPECT_EQ(held->UseCount(), 2);

    gTimeMs = 2900;
    Probe* recent = AddLoaded(*models, "data\\recent.ism");
    Probe* never = static_cast<Probe*>(models->Add(std::make_unique<Probe>("data\\never.ism", &journal)));

    list.Purge(3500);  // limit 2500: used at 2000 is old enough, at 2900 is not
    EXPECT_EQ(old->unloads, 1);
    EXPECT_FALSE(old->IsLoaded());
    EXPECT_EQ(held->unloads, 0);
    EXPECT_EQ(recent->unloads, 0);
    EXPECT_EQ(never->unloads, 0);  // not loaded: nothing to unload
    EXPECT_EQ(shader->unloads, 0);  // shaders are never purged by age

    // A use loads it again and stamps it.
    gTimeMs = 3600;
    old->Use();
    EXPECT_EQ(old->loads, 2);
    EXPECT_EQ(old->LastUseMs(), 3600u);
    old->Use();
    EXPECT_EQ(old->loads, 2);

    // Letting go of the last hold makes the held one purgeable.
    hold.Clear();
    list.Purge(1000000);
    EXPECT_EQ(held->unloads, 1);
}

TEST_F(ResourceTest, NothingIsPurgedBeforeTheClockPasses1000) {
    ResourceCacheList list;
    ResourceCache* cache = list.Add(std::make_unique<ResourceCache>());
    gTimeMs = 0;
    Probe* early = AddLoaded(*cache, "data\\early.tga");
    // Loaded before the first frame: the stamp must still say "loaded".
    EXPECT_TRUE(early->IsLoaded());
    early->Use();
    EXPECT_EQ(early->loads, 1);
    // The age limit is 1000 less than the time given: 0 here, so nothing is old enough, then 2 for
    // the call with 1002, which is enough.
    list.Purge(1000);
    EXPECT_EQ(early->unloads, 0);
    list.Purge(1002);
    EXPECT_EQ(early->unloads, 1);
}

TEST_F(ResourceTest, RefsCountHoldersThroughCopiesAndMoves) {
    ResourceCache cache;
    Probe* a = AddLoaded(cache, "data\\a.tga");
    Probe* b = AddLoaded(cache, "data\\b.tga");
    {
        ResourceRef r1(a);
        ResourceRef r2 = r1;
        // The cache, r1 and r2 make 3. The move hands r2's hold to r3 and leaves r2 empty, so the
        // count does not change.
        EXPECT_EQ(a->UseCount(), 3);
        ResourceRef r3 = std::move(r2);
        EXPECT_EQ(a->UseCount(), 3);
        EXPECT_FALSE(r2);
        r3 = ResourceRef(b);
        EXPECT_EQ(a->UseCount(), 2);
        EXPECT_EQ(b->UseCount(), 2);
        const ResourceRef& same = r1;
        r1 = same;  // self-assignment keeps the count
        EXPECT_EQ(a->UseCount(), 2);
        std::vector<ResourceRef> list(3, r3);
        // The cache, r3 and the three copies in the list.
        EXPECT_EQ(b->UseCount(), 5);
    }
    EXPECT_EQ(a->UseCount(), 1);
    EXPECT_EQ(b->UseCount(), 1);
}

TEST_F(ResourceTest, DeviceEventsAndDeletionFollowTheListOrder) {
    {
        // The caches are added animations first, and that order rules the events although the
        // texture was loaded first. The inner block ends the list's life so that the deletions are
        // in the journal before it is compared.
        ResourceCacheList list;
        ResourceCache* animations = list.Add(std::make_unique<ResourceCache>());
        ResourceCache* textures = list.Add(std::make_unique<ResourceCache>());
        AddLoaded(*textures, "data\\t.tga");
        AddLoaded(*animations, "data\\a.isa");
        AddLoaded(*animations, "data\\a2.isa");
        list.OnLostDevice();
        list.OnResetDevice();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"lost data\\a.isa", "lost data\\a2.isa", "lost data\\t.tga",
                                                 "reset data\\a.isa", "reset data\\a2.isa", "reset data\\t.tga",
                                                 // newest slot first within a cache
                                                 "delete data\\a2.isa", "delete data\\a.isa",
                                                 "delete data\\t.tga"}));
}

}  // namespace
