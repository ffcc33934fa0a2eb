// The scene document: pending lists, tools and input, documents in a row, selection with undo,
// copy and paste, realtime membership.

#include <sys/stat.h>

#include <algorithm>

#include "app/MovieRecorder.h"
#include "app/SceneCommands.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using SceneDocumentTest = SceneFixture;

TEST_F(SceneDocumentTest, InitMakesTheSkyTheTerrainAndTheMoveTool) {
    ASSERT_NE(scene->GetSkybox(), nullptr);
    ASSERT_NE(scene->GetTerrain(), nullptr);
    EXPECT_TRUE(scene->Contains(scene->GetSkybox()));
    EXPECT_TRUE(scene->Contains(scene->GetTerrain()));
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
    EXPECT_EQ(scene->GetTerrain()->Side(), 448);
    // Drawing order: the sky first, then the terrain.
    const auto& render = scene->GetObjectList().RenderList();
    ASSERT_EQ(render.size(), 2u);
    EXPECT_EQ(render[0], scene->GetSkybox());
    EXPECT_EQ(render[1], scene->GetTerrain());
    // Update order: the terrain first.
    EXPECT_EQ(scene->GetObjectList().Objects()[0], scene->GetTerrain());
}

TEST_F(SceneDocumentTest, WithoutSkyAndToolClassesTheSceneStillInitialises) {
    // The fixture has already started a scene with all the standard classes, so that one is taken
    // down before Start builds another from the reduced map.
    TearDown();
    std::map<int, const ControlClass*> classes = StandardClasses();
    classes.erase(kClassSkybox);
    classes.erase(kClassMoveTool);
    Start(classes);
    EXPECT_EQ(scene->GetSkybox(), nullptr);
    EXPECT_EQ(scene->CurrentTool(), nullptr);
    // With no current tool a key press is reported as unhandled, rather than passed to a null
    // tool.
    EXPECT_FALSE(scene->OnKeyDown(13));
    const std::string log = Log();
    EXPECT_NE(log.find("the Skybox class is not part of this build"), std::string::npos);
    // 73 is the key of the move tool, the one Init asks for and the map above no longer holds.
    EXPECT_NE(log.find("tool class 73 is not part of this build"), std::string::npos);
}

TEST_F(SceneDocumentTest, PendingListsApplyInTheirOrder) {
    TestPlant* a = Make<TestPlant>();
    // Added and removed before the next update: it ends up outside the list.
    scene->AddObject(a, false);
    scene->AddObject(a, false);
    // Adding an object that is already waiting does not queue it twice.
    EXPECT_EQ(scene->PendingAdds().size(), 1u);
    scene->RemoveObject(a, false);
    scene->Update();
    EXPECT_FALSE(scene->Contains(a));
    // A count of 0 shows that the removal cancelled the waiting addition; the object did not enter
    // and then leave.
    EXPECT_EQ(a->added, 0);
    EXPECT_EQ(a->removed, 1);  // removal notifies even an object that never entered

    // Deleted objects stop resolving at once and go at the next flush.
    TestPlant* b = Add<TestPlant>();
    EXPECT_EQ(b->added, 1);
    // The handle is taken while the object lives, because it can still be asked after the
    // deletion, when the pointer must no longer be followed.
    const ObjectHandle handle = b->Handle();
    scene->DeleteObject(b, true);
    EXPECT_FALSE(scene->Contains(b));
    EXPECT_EQ(handle.Resolve(), nullptr);
    app->FlushDeletes();

    // Terminating: nothing is queued.
    TestPlant* c = Make<TestPlant>();
    AppTestAccess::SetTerminating(*app, true);
    scene->AddObject(c, true);
    // The flag is lowered right after the one call under test, so that the checks and the teardown
    // run in the normal state.
    AppTestAccess::SetTerminating(*app, false);
    EXPECT_FALSE(scene->Contains(c));
    EXPECT_TRUE(scene->PendingAdds().empty());
}

TEST_F(SceneDocumentTest, InRealtimeAdditionsWaitForTheNextUpdate) {
    ASSERT_TRUE(scene->StartRealtime());
    // A second start is refused and changes nothing; StopRealtime answers false in the same way
    // when realtime is not running.
    EXPECT_FALSE(scene->StartRealtime());
    EXPECT_EQ(scene->CurrentToolKey(), kClassRealtimeTool);
    TestPlant* a = Make<TestPlant>();
    // Passing true does not put the object in at once while realtime runs: it enters with the next
    // Update.
    scene->AddObject(a, true);
    EXPECT_FALSE(scene->Contains(a));
    scene->Update();
    EXPECT_TRUE(scene->Contains(a));
    // Only the walkthrough tool while realtime runs.
    EXPECT_EQ(scene->SetTool(kClassRotateTool), scene->CurrentTool());
    EXPECT_EQ(scene->CurrentToolKey(), kClassRealtimeTool);

    TestActor* actor = Add<TestActor>();
    scene->Update();
    ASSERT_TRUE(scene->Contains(actor));
    EXPECT_TRUE(scene->StopRealtime());
    EXPECT_FALSE(scene->StopRealtime());
    // The actor added during realtime leaves the scene when realtime stops.
    EXPECT_FALSE(scene->Contains(actor));
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
}

TEST_F(SceneDocumentTest, SetToolKeepsTheSameToolAndReplacesOthers) {
    SceneTool* move = scene->CurrentTool();
    ASSERT_NE(move, nullptr);
    // Asking for the current tool's key returns the same object, so whatever state the tool holds
    // is kept.
    EXPECT_EQ(scene->SetTool(kClassMoveTool), move);
    SceneTool* rotate = scene->SetTool(kClassRotateTool);
    EXPECT_NE(rotate, move);
    EXPECT_EQ(scene->PreviousToolKey(), kClassMoveTool);
    EXPECT_EQ(gToolLog.events.back(), "activate RotateTool");
    // A class that is not a tool, or not built, leaves the tool as it is.
    EXPECT_EQ(scene->SetTool(kClassPlant), rotate);
    EXPECT_EQ(scene->SetTool(kClassZoomTool), rotate);
    // A deferred event with parameter 0 switches tools; others are ignored.
    scene->OnEvent(DeferredEvent{scene->Handle(), 1, kClassMoveTool});
    EXPECT_EQ(scene->CurrentToolKey(), kClassRotateTool);
    scene->OnEvent(DeferredEvent{scene->Handle(), 0, kClassMoveTool});
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
}

TEST_F(SceneDocumentTest, AToolReplacedFromItsOwnHandlerLivesUntilTheHandlerReturns) {
    auto* tool = static_cast<TestTool<kClassMoveTool>*>(scene->CurrentTool());
    // The test tool asks the scene for this other tool from inside its own key handler, which is
    // the case where deleting the old tool at once would pull the object from under running code.
    tool->switchTo = kClassRotateTool;
    // Cleared so that the whole list can be compared below, where a "delete MoveTool" entry would
    // show up if the tool went too early.
    gToolLog.events.clear();
    EXPECT_TRUE(scene->OnKeyDown(65));
    EXPECT_EQ(scene->CurrentToolKey(), kClassRotateTool);
    // The old tool was still running its handler: it goes at the next flush, not during it.
    EXPECT_EQ(gToolLog.events, (std::vector<std::string>{"key MoveTool", "activate RotateTool"}));
    app->FlushDeletes();
    // From this flush on the local tool pointer is dangling; only the log is looked at.
    EXPECT_EQ(gToolLog.events.back(), "delete MoveTool");
}

TEST_F(SceneDocumentTest, EditPointsModeSwapsTheTransformTools) {
    scene->SetEditPoints(true);
    // The result tells whether the tool had to change: true when the move tool gives way to its
    // point version, false when the call is repeated in the same mode.
    EXPECT_TRUE(scene->SyncToolWithEditPoints());
    EXPECT_EQ(scene->CurrentToolKey(), kClassSubMoveTool);
    EXPECT_FALSE(scene->SyncToolWithEditPoints());
    scene->SetEditPoints(false);
    EXPECT_TRUE(scene->SyncToolWithEditPoints());
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
}

TEST_F(SceneDocumentTest, TwoScenesInARowKeepNothingOfTheFirst) {
    const std::string first =
        "FileVersion=102\n[Settings]=0\nSoundVolume=40\n[SceneObjects]=0\n[Class]=Plant\nIndex=1\nMagic=1\n"
        "Index=-1\nMagic=0\nPosition=1,0,1\nModel=a\nFilterCount=0\n";
    ASSERT_TRUE(OpenText(first, "first.tks"));
    TestActor* actor = Add<TestActor>();
    // Opening the second document deletes the actor, so its disappearance can be checked only
    // through a handle taken beforehand.
    const ObjectHandle actorHandle = actor->Handle();
    ASSERT_EQ(All<TestPlant>().size(), 1u);
    ASSERT_EQ(settings->soundVolume, 40);
    // Set by hand so that the check below shows the flag being cleared by opening, not merely
    // never set.
    scene->SetModified(true);

    const std::string second = "FileVersion=102\n[SceneObjects]=0\nFilterCount=0\n";
    ASSERT_TRUE(OpenText(second, "second.tks"));
    EXPECT_TRUE(All<TestPlant>().empty());
    EXPECT_EQ(actorHandle.Resolve(), nullptr);
    // The second text has no [Settings] section, so the 100 cannot come from the file: opening
    // must put the default back over the first document's 40.
    EXPECT_EQ(settings->soundVolume, 100);
    EXPECT_FALSE(scene->IsModified());
    EXPECT_EQ(scene->Path(), "second.tks");
    EXPECT_EQ(gUndoHistory.Count(), 0);
    // The new document has its sky and terrain again.
    EXPECT_NE(scene->GetSkybox(), nullptr);
    EXPECT_NE(scene->GetTerrain(), nullptr);
}

TEST_F(SceneDocumentTest, SelectAllRecordsOnlyAChange) {
    TestPlant* a = Add<TestPlant>();
    TestPlant* b = Add<TestPlant>();
    TestRegion* hidden = Add<TestRegion>();
    scene->SetHiddenClasses({kClassRegion});

    scene->SetAllSelected(true);
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());
    EXPECT_FALSE(hidden->IsSelected());
    // The terrain is not hidden, yet selecting everything leaves it out.
    EXPECT_FALSE(scene->GetTerrain()->IsSelected());
    EXPECT_EQ(gUndoHistory.Count(), 1);
    EXPECT_FALSE(scene->IsModified());  // selection does not modify the document

    scene->SetAllSelected(true);  // everything visible is selected already
    // A call that changes no selection adds no undo step, so one Undo takes back the visible
    // change and not an empty entry.
    EXPECT_EQ(gUndoHistory.Count(), 1);

    gUndoHistory.Undo();
    EXPECT_FALSE(a->IsSelected() || b->IsSelected());
    gUndoHistory.Redo();
    EXPECT_TRUE(a->IsSelected() && b->IsSelected());

    scene->SetAllSelected(false);
    // Clearing the selection is a change of its own: after the Redo one step is in the history,
    // and this makes two.
    EXPECT_EQ(gUndoHistory.Count(), 2);
    EXPECT_EQ(scene->CountSelected(false), 0);
}

TEST_F(SceneDocumentTest, SelectAllPointsInEditPointsMode) {
    TestRegion* r = Add<TestRegion>();
    r->MakePoints({0, 120, 60});
    r->SetSelected(true);
    scene->SetEditPoints(true);
    scene->SetAllSelected(true);
    std::vector<PointRef> points;
    scene->GetSelectedPoints(points);
    EXPECT_EQ(points.size(), 3u);
    // Only selecting the points is recorded; the direct SetSelected on the region left no step.
    EXPECT_EQ(gUndoHistory.Count(), 1);
    gUndoHistory.Undo();
    // The vector still holds the three points of the earlier call, so an empty result also needs
    // GetSelectedPoints to clear it first.
    scene->GetSelectedPoints(points);
    EXPECT_TRUE(points.empty());
}

TEST_F(SceneDocumentTest, CopyAndPasteGoThroughAPrivateFile) {
    TestPlant* a = Add<TestPlant>();
    a->matrix.SetTranslation(100, 0, 200);
    a->model = "data\\plant\\fern.ism";
    TestPlant* dependent = Make<TestPlant>();  // copied with a, though not selected
    a->dependent = dependent;
    a->SetSelected(true);

    ASSERT_TRUE(scene->Copy());
    ASSERT_FALSE(host.copiedFrom.empty());
    // The file was private to us and is gone again.
    EXPECT_EQ(host.copiedFrom.find("___$$$"), std::string::npos);
    struct stat st {};
    // A stat result other than 0 means that nothing can be found under that path any more.
    EXPECT_NE(stat(host.copiedFrom.c_str(), &st), 0);
    EXPECT_EQ(host.clipboard.rfind("FileVersion=102\n[SceneObjects]=0\n", 0), 0u);
    // One bracket belongs to [SceneObjects] and one to the [Class] line of each copied plant, the
    // selected one and its dependent.
    EXPECT_EQ(std::count(host.clipboard.begin(), host.clipboard.end(), '['), 1 + 2);

    ASSERT_TRUE(scene->CanPaste());
    scene->Paste();
    const auto plants = All<TestPlant>();
    ASSERT_EQ(plants.size(), 3u);  // a, and two pasted
    std::vector<Object*> selection;
    scene->GetSelection(selection, true);
    ASSERT_EQ(selection.size(), 2u);
    // The order of the copies in the selection is left open, so any of them may be the one at
    // (100, 0, 200) + (24, 0, 24) = (124, 0, 224).
    bool movedCopy = false;
    for (Object* o : selection) {
        const Vec3 p = static_cast<TestPlant*>(o)->matrix.GetTranslation();
        movedCopy |= p == Vec3(124, 0, 224);
    }
    EXPECT_TRUE(movedCopy);
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(scene->IsModified());

    // One Undo takes back the whole paste: both copies go, and the selection that pasting had
    // moved to them returns to a.
    gUndoHistory.Undo();
    EXPECT_EQ(All<TestPlant>().size(), 1u);
    EXPECT_TRUE(a->IsSelected());
}

TEST_F(SceneDocumentTest, ForeignClipboardDataIsRefusedWithAPrompt) {
    TestPlant* a = Add<TestPlant>();
    const size_t before = scene->GetObjectList().Count();
    // The version and the section are valid here, but the record names the class Scene, which may
    // not be made from a file as an object. The second text fails on its version.
    host.clipboard = "FileVersion=102\n[SceneObjects]=0\n[Class]=Scene\nIndex=1\nMagic=1\nFilterCount=0\n";
    scene->Paste();
    host.clipboard = "FileVersion=7\n";
    scene->Paste();
    EXPECT_EQ(scene->GetObjectList().Count(), static_cast<int>(before));
    EXPECT_TRUE(scene->Contains(a));
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_NE(prompts[0].find("is not a valid tarnwick"), std::string::npos);
    // A refused paste leaves no undo step, and each of the two gave exactly one prompt.
    EXPECT_EQ(gUndoHistory.Count(), 0);
}

TEST_F(SceneDocumentTest, CutCopiesThenDeletes) {
    TestPlant* a = Add<TestPlant>();
    a->SetSelected(true);
    scene->Cut();
    EXPECT_FALSE(scene->Contains(a));
    EXPECT_FALSE(host.clipboard.empty());
    // Copying and deleting appear to the user as a single step with its own name.
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Cut");
    gUndoHistory.Undo();
    // The same object comes back, not a new one read from the clipboard: the command has to keep
    // it alive while it is out of the scene, as the pointer is used again here.
    EXPECT_TRUE(scene->Contains(a));
}

TEST_F(SceneDocumentTest, GroupingTakesPersistedObjectsOutsideGroups) {
    TestPlant* a = Add<TestPlant>();
    TestPlant* b = Add<TestPlant>();
    TestActor* notPersisted = Add<TestActor>();
    for (Object* o : std::vector<Object*>{a, b, notPersisted}) o->SetSelected(true);
    scene->Group();
    const auto groups = All<TestGroup>();
    ASSERT_EQ(groups.size(), 1u);
    // The list puts the newest object first, so b comes before a.
    EXPECT_EQ(groups[0]->Members(), (std::vector<Object*>{b, a}));  // selection in list order
    EXPECT_EQ(a->GroupHandle().Resolve(), groups[0]);
    EXPECT_TRUE(notPersisted->GroupHandle().IsEmpty());

    // Selecting one member selects the group, and the group its members.
    scene->DeselectAll();
    a->SetSelected(true);
    EXPECT_TRUE(groups[0]->IsSelected());
    EXPECT_TRUE(b->IsSelected());

    scene->Ungroup();
    EXPECT_TRUE(All<TestGroup>().empty());
    EXPECT_TRUE(a->GroupHandle().IsEmpty());
    // The first Undo takes back the ungrouping and the second the grouping itself; the selection
    // calls in between recorded nothing.
    gUndoHistory.Undo();
    EXPECT_EQ(All<TestGroup>().size(), 1u);
    EXPECT_EQ(a->GroupHandle().Resolve(), All<TestGroup>()[0]);
    gUndoHistory.Undo();
    EXPECT_TRUE(All<TestGroup>().empty());
    EXPECT_TRUE(a->GroupHandle().IsEmpty());
}

// The groups an ungroup command is made for are in the scene until it runs: one that never
// runs (dropped with the history) must not delete them.
TEST_F(SceneDocumentTest, AnUngroupThatNeverRanLeavesItsGroupsInTheScene) {
    TestPlant* a = Add<TestPlant>();
    TestPlant* b = Add<TestPlant>();
    a->SetSelected(true);
    b->SetSelected(true);
    scene->Group();
    ASSERT_EQ(All<TestGroup>().size(), 1u);
    TestGroup* group = All<TestGroup>()[0];
    const ObjectHandle handle = group->Handle();
    // The command is built and destroyed without being executed. Its destructor may free groups
    // only when they were taken out of the scene by running it.
    delete new UngroupCommand({group});
    // A deletion queued by the destructor would be carried out here, so the handle is checked
    // after the flush and not before.
    app->FlushDeletes();
    EXPECT_EQ(handle.Resolve(), group);
    EXPECT_TRUE(scene->Contains(group));
}

TEST_F(SceneDocumentTest, DeleteSelectionInEditPointsModeWithoutPointsDeletesObjects) {
    TestPlant* a = Add<TestPlant>();
    a->SetSelected(true);
    scene->SetEditPoints(true);
    // No points are selected, so the call falls back to the selected object and leaves the edit
    // points mode.
    scene->DeleteSelection();
    EXPECT_FALSE(scene->IsEditPoints());
    EXPECT_FALSE(scene->Contains(a));
    // An empty selection executes nothing.
    const int count = gUndoHistory.Count();
    scene->DeleteSelection();
    EXPECT_EQ(gUndoHistory.Count(), count);
}

TEST_F(SceneDocumentTest, ThePanelFollowsTheSelection) {
    TestPlant* a = Add<TestPlant>();
    TestRegion* r = Add<TestRegion>();
    struct Case {
        std::vector<Object*> selected;
        const char* panel;
    } cases[] = {{{}, "empty"}, {{a}, "object"}, {{a, r}, "mixed"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        scene->SetSelection(c.selected);
        host.panels.clear();
        scene->Update();
        // Each Update shows one panel after a change of selection; the list is cleared before it
        // so that earlier updates do not count.
        ASSERT_EQ(host.panels.size(), 1u);
        EXPECT_EQ(host.panels[0], c.panel);
    }
}

TEST_F(SceneDocumentTest, ContextHelpFallsBackByObjectCount) {
    scene->ShowContextHelp();
    for (int i = 0; i < 2; ++i) Add<TestPlant>();
    scene->ShowContextHelp();
    // Nothing is selected in either call, so the topic depends on how much is in the scene: 118
    // with only the sky and terrain, 635 once two plants are there.
    EXPECT_EQ(host.help, (std::vector<int>{118, 635}));
}

TEST_F(SceneDocumentTest, AutosaveOnlyLogsAndWaitsAnotherPeriod) {
    ASSERT_TRUE(OpenText("FileVersion=102\n[SceneObjects]=0\nFilterCount=0\n", "saved.tks"));
    scene->SetModified(true);
    // One second past a full period: autoSaveFreq times 60, plus 1.
    gTime += settings->autoSaveFreq * 60.0f + 1.0f;
    scene->Update();
    scene->Update();
    const std::string log = Log();
    const size_t first = log.find("Auto saving...");
    ASSERT_NE(first, std::string::npos);
    // The second Update comes at the same time as the first, so it must find the period restarted
    // and log nothing.
    EXPECT_EQ(log.find("Auto saving...", first + 1), std::string::npos);
}

// A recorder whose start fails, or succeeds and ends after a number of frames.
class FakeRecorder : public MovieRecorder {
public:
    FakeRecorder(std::string file, bool initOk) : mFile(std::move(file)), mInitOk(initOk) {}
    bool Init() override {
        // The file is written even when the start is going to fail, so the scene has something to
        // clean up or to leave alone.
        testsupport::WriteWholeFile(mFile, "RIFF");
        return mInitOk;
    }
    // With frames at 2 the first call returns true and the second false, which ends the recording
    // after two steps.
    bool Step() override { return --frames > 0; }
    void Cancel() override { cancelled = true; }
    bool IsCancelled() const override { return cancelled; }
    bool Finish() override { return true; }
    const std::string& FileName() const override { return mFile; }
    int frames = 2;
    bool cancelled = false;

private:
    std::string mFile;
    bool mInitOk;
};

TEST_F(SceneDocumentTest, AMovieThatFailsToStartKeepsAFileTheUserHad) {
    const std::string existing = dir.File("holiday.avi");
    testsupport::WriteWholeFile(existing, "the user's own movie");
    // The file was there before the recording, so a failed start must not remove it.
    EXPECT_FALSE(scene->CreateMovie(std::make_unique<FakeRecorder>(existing, false), nullptr));
    struct stat st {};
    EXPECT_EQ(stat(existing.c_str(), &st), 0);

    const std::string fresh = dir.File("new.avi");
    EXPECT_FALSE(scene->CreateMovie(std::make_unique<FakeRecorder>(fresh, false), nullptr));
    // This path did not exist until the recorder's Init wrote to it, so the scene deletes what the
    // failed start left behind.
    EXPECT_NE(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(prompts.size(), 2u);

    // A recording that runs to its end stops realtime; the next update finishes it.
    ASSERT_TRUE(scene->CreateMovie(std::make_unique<FakeRecorder>(fresh, true), nullptr));
    EXPECT_TRUE(scene->IsRecordingMovie());
    // Two calls use up the recorder's two frames: the first goes on, the second reaches the end
    // and stops realtime.
    scene->UpdateMovie();
    scene->UpdateMovie();
    EXPECT_FALSE(scene->IsRealtime());
    scene->Update();
    EXPECT_FALSE(scene->IsRecordingMovie());
    // After a recording that succeeded the file stays, unlike the one from the failed start at the
    // same path.
    EXPECT_EQ(stat(fresh.c_str(), &st), 0);
}

}  // namespace
}  // namespace scenetest
