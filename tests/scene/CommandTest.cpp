// The undo history and the point and object commands.

#include "app/SceneCommands.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using CommandTest = SceneFixture;

// Counts its calls; owns nothing.
class CountingCommand : public Command {
public:
    // The id goes to Command, and the history's texts come from it: 5014 reads as "Group".
    CountingCommand(int id, int* dos, int* undos, int* deaths) : Command(id), mDo(dos), mUndo(undos), mDeaths(deaths) {}
    // The tests hand each command over with a bare new and never delete it, so every count here is
    // a deletion made by the history, which owns what it executes.
    ~CountingCommand() override { ++*mDeaths; }
    void Do() override { ++*mDo; }
    void Undo() override { ++*mUndo; }

private:
    int* mDo;
    int* mUndo;
    int* mDeaths;
};

// Traces one history through its whole life. Three executes put the index at 2, two undos at 0;
// the next execute drops the two undone commands and leaves two, and undoing both takes the index
// to -1. Do runs four times in all, since neither Redo has anything ahead of it.
TEST_F(CommandTest, TheHistoryIsLinear) {
    int dos = 0, undos = 0, deaths = 0;
    gUndoHistory.Undo();  // empty: nothing
    EXPECT_EQ(gUndoHistory.GetUndoText(), nullptr);
    for (int i = 0; i < 3; ++i) gUndoHistory.Execute(new CountingCommand(5014, &dos, &undos, &deaths));
    gUndoHistory.Redo();  // at the newest: nothing
    EXPECT_EQ(dos, 3);
    // Executed commands mark the scene as changed; a recorded point selection does not, as the
    // last test checks.
    EXPECT_TRUE(scene->IsModified());

    gUndoHistory.Undo();
    gUndoHistory.Undo();
    EXPECT_EQ(undos, 2);
    // The index is that of the newest command still done, so 0 means that the first of the three
    // stands.
    EXPECT_EQ(gUndoHistory.Index(), 0);
    ASSERT_NE(gUndoHistory.GetRedoText(), nullptr);
    EXPECT_STREQ(gUndoHistory.GetRedoText(), "Group");

    // A new command after two undos destroys both undone ones; nothing is left to redo.
    gUndoHistory.Execute(new CountingCommand(5015, &dos, &undos, &deaths));
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(gUndoHistory.Count(), 2);
    EXPECT_EQ(gUndoHistory.GetRedoText(), nullptr);
    gUndoHistory.Redo();
    EXPECT_EQ(dos, 4);

    gUndoHistory.Undo();
    gUndoHistory.Undo();
    EXPECT_EQ(gUndoHistory.GetUndoText(), nullptr);
    gUndoHistory.Clear();
    // Two died when the new command replaced them; Clear deletes the two still held, although both
    // are undone.
    EXPECT_EQ(deaths, 4);
    EXPECT_EQ(gUndoHistory.Index(), -1);
}

// The Edit menu's undo and redo texts: the first line of each command's string.
TEST_F(CommandTest, EachCommandIsDescribedByTheFirstLineOfItsString) {
    const struct {
        int id;
        const char* text;
    } cases[] = {{5001, "Delete"}, {5002, "Delete"},       {5005, "Select"}, {5006, "Select"},
                 {5010, "Insert Point"}, {5014, "Group"}, {5015, "Ungroup"}, {57635, "Cut"},
                 {57637, "Paste"}, {1310, "Realtime"}};
    int dos = 0, undos = 0, deaths = 0;
    for (const auto& c : cases) {
        // Each command becomes the newest one done, so the undo text read next is its own.
        gUndoHistory.Execute(new CountingCommand(c.id, &dos, &undos, &deaths));
        EXPECT_STREQ(gUndoHistory.GetUndoText(), c.text) << "string " << c.id;
    }
}

// Follows the ownership of an added object: the scene has it while the command is done, the
// command holds it once undone, and it dies with that command.
TEST_F(CommandTest, AnUndoneAddDeletesItsObjectWhenTheHistoryMovesOn) {
    TestPlant* plant = Make<TestPlant>();
    // Taken while the plant lives: after the deletion the handle can still be asked, where the
    // bare pointer must not be followed.
    const ObjectHandle handle = plant->Handle();
    gUndoHistory.Execute(new AddObjectCommand({}, plant, 1200));
    EXPECT_TRUE(scene->Contains(plant));
    EXPECT_TRUE(plant->IsSelected());
    gUndoHistory.Undo();
    EXPECT_FALSE(scene->Contains(plant));
    EXPECT_EQ(handle.Resolve(), plant);  // held by the command
    // An empty selection is enough here; executing any new command discards the undone add, and
    // the plant with it.
    gUndoHistory.Execute(new SelectCommand({}, {}));
    EXPECT_EQ(handle.Resolve(), nullptr);
}

TEST_F(CommandTest, AddingShowsAHiddenClass) {
    // Only the class of the added object is shown again, so the region class must stay hidden.
    scene->SetHiddenClasses({kClassRegion, kClassPlant});
    gUndoHistory.Execute(new AddObjectCommand({}, Make<TestPlant>(), 1200));
    EXPECT_EQ(scene->HiddenClasses(), (std::vector<int>{kClassRegion}));
}

TEST_F(CommandTest, DeleteTakesDependentsAndUndoPutsAllBack) {
    TestPlant* a = Add<TestPlant>();
    TestPlant* dependent = Add<TestPlant>();
    a->dependent = dependent;
    // Only the first plant is named; the second goes because the first reports it as its
    // dependent.
    gUndoHistory.Execute(new DeleteCommand({a}, kStringDeleteSelection));
    EXPECT_FALSE(scene->Contains(a));
    EXPECT_FALSE(scene->Contains(dependent));
    gUndoHistory.Undo();
    EXPECT_TRUE(scene->Contains(a));
    EXPECT_TRUE(scene->Contains(dependent));
}

// A path of six points with one data channel; points 2 and 5 get distinct sharpness, values
// and selection.
TestPath* MakePath(Scene* scene) {
    auto* path = static_cast<TestPath*>(gApp->CreateObject(kClassPath));
    scene->AddObject(path, true);
    path->MakePoints({0, 60, 120, 180, 240, 300});
    Shape& s = path->shape;
    s.SetChannelCount(1);
    s.SetChannelInfo(0, 0, 100, nullptr, false);
    // The values run 0, 10, up to 50, so each one tells which point it belonged to.
    for (int i = 0; i < 6; ++i) s.GetChannel(0).values[static_cast<size_t>(i)] = 10.0f * static_cast<float>(i);
    std::vector<float> sharp = {0, 0, 0.25f, 0, 0, 0.75f};
    std::vector<Vec3> pts;
    for (int i = 0; i < 6; ++i) pts.push_back(s.GetPoint(i));
    std::vector<int> ids;
    for (int i = 0; i < 6; ++i) ids.push_back(s.GetPointId(i));
    // Copied before Set replaces the points and handed back after it, so the channel ends with
    // these values whatever Set does to it.
    std::vector<float> values = s.GetChannel(0).values;
    s.Set(Matrix(), pts, sharp, false, &ids);
    s.SetChannelInfo(0, 0, 100, &values, false);
    s.RebuildCurve();
    // Selects the path as an object; tests that need selected points choose them afterwards.
    path->SetSelected(true);
    return path;
}

TEST_F(CommandTest, DeletingPointsTwoAndFivePutsThemBackWithEverything) {
    TestPath* path = MakePath(scene);
    Shape& s = path->shape;
    // Ids are noted because indices shift: once point 2 is gone, the old point 3 answers to index
    // 2.
    const int id2 = s.GetPointId(2);
    const int id5 = s.GetPointId(5);
    s.SetPointSelected(2, true);
    s.SetPointSelected(5, true);
    // Building the path and selecting points may have counted changes already; from here only the
    // command's count.
    path->shapeChanges = 0;

    // Named in descending order, yet undo must return each point to its own index.
    auto* command = new DeletePointsCommand({PointRef(path, 5), PointRef(path, 2)});
    gUndoHistory.Execute(command);
    ASSERT_EQ(s.GetPointCount(), 4);
    EXPECT_EQ(s.FindPointById(id2), -1);
    EXPECT_EQ(s.FindPointById(id5), -1);
    EXPECT_EQ(path->shapeChanges, 1);  // once per object, not per point
    // The points left lie at 0, 60, 180 and 240, so the old point 4 is now at index 3.
    EXPECT_EQ(s.GetPoint(3).x, 240.0f);

    // With the selection emptied first, points 2 and 5 can be selected after the undo only if the
    // command recorded it.
    s.DeselectAllPoints();
    gUndoHistory.Undo();
    ASSERT_EQ(s.GetPointCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(s.GetPoint(i).x, 60.0f * static_cast<float>(i));
    EXPECT_EQ(s.GetPointId(2), id2);
    EXPECT_EQ(s.GetPointId(5), id5);
    EXPECT_FLOAT_EQ(s.Sharpness()[2], 0.25f);
    EXPECT_FLOAT_EQ(s.Sharpness()[5], 0.75f);
    EXPECT_FLOAT_EQ(s.GetChannel(0).values[2], 20.0f);
    EXPECT_FLOAT_EQ(s.GetChannel(0).values[5], 50.0f);
    EXPECT_TRUE(s.IsPointSelected(2));
    EXPECT_TRUE(s.IsPointSelected(5));
    EXPECT_FALSE(s.IsPointSelected(3));
    // A new point after the undo does not reuse a restored id.
    EXPECT_GT(s.NextId(), id5);
}

// Naming five of six points would leave a single one, so the command turns into the deletion of
// the whole path.
TEST_F(CommandTest, DeletingAllButOnePointOfAnOpenOutlineDeletesTheObject) {
    TestPath* path = MakePath(scene);
    TestPlant* hanging = Add<TestPlant>();
    path->hanging = hanging;
    path->hangingPoint = 0;
    std::vector<PointRef> points;
    for (int i = 1; i < 6; ++i) points.emplace_back(path, i);
    auto* command = new DeletePointsCommand(points);
    // Already settled when the command is built, before it executes: no points to delete, one
    // object.
    EXPECT_EQ(command->PointCount(), 0);
    EXPECT_EQ(command->ObjectCount(), 1);
    gUndoHistory.Execute(command);
    EXPECT_FALSE(scene->Contains(path));
    EXPECT_TRUE(scene->Contains(hanging));  // it hangs on point 0, which was not named
    gUndoHistory.Undo();
    ASSERT_TRUE(scene->Contains(path));
    EXPECT_EQ(path->shape.GetPointCount(), 6);
}

TEST_F(CommandTest, ObjectsHangingOnADeletedPointGoWithIt) {
    TestPath* path = MakePath(scene);
    TestPlant* hanging = Add<TestPlant>();
    path->hanging = hanging;
    path->hangingPoint = 3;
    gUndoHistory.Execute(new DeletePointsCommand({PointRef(path, 3), PointRef(path, 3)}));
    EXPECT_EQ(path->shape.GetPointCount(), 5);  // the repeated point is deleted once
    EXPECT_FALSE(scene->Contains(hanging));
    gUndoHistory.Undo();
    EXPECT_TRUE(scene->Contains(hanging));
    EXPECT_EQ(path->shape.GetPointCount(), 6);
}

TEST_F(CommandTest, InsertPointUndoRestoresTheSelection) {
    TestPath* path = MakePath(scene);
    Shape& s = path->shape;
    s.SetPointSelected(4, true);
    // Keeps the grid from moving the new point away from x = 90.
    settings->gridSnap = false;
    auto* command = new InsertPointCommand(path, Vec3(90, 0, 0), 0);
    gUndoHistory.Execute(command);
    // 90 lies between point 1 at 60 and point 2 at 120, so the new point takes index 2.
    ASSERT_EQ(command->InsertedIndex(), 2);
    EXPECT_EQ(s.GetPointCount(), 7);
    EXPECT_TRUE(s.IsPointSelected(2));
    // The formerly selected point 4 has moved up to index 5 and lost its selection to the new
    // point.
    EXPECT_FALSE(s.IsPointSelected(5));
    gUndoHistory.Undo();
    EXPECT_EQ(s.GetPointCount(), 6);
    EXPECT_TRUE(s.IsPointSelected(4));
}

TEST_F(CommandTest, SelectingPointsRecordsOnlyAChange) {
    TestPath* path = MakePath(scene);
    std::vector<PointRef> before;
    scene->GetSelectedPoints(before);
    path->SetPointSelected(1, true);
    // The argument is the selection as it was before, not the one wanted: point 1 is already
    // selected directly, and the call records the step from none to point 1.
    scene->SelectPoints(before);
    EXPECT_EQ(gUndoHistory.Count(), 1);
    EXPECT_FALSE(scene->IsModified());
    // The earlier selection given now equals the current one, so nothing is recorded.
    scene->SelectPoints({PointRef(path, 1)});
    EXPECT_EQ(gUndoHistory.Count(), 1);
    gUndoHistory.Undo();
    EXPECT_FALSE(path->IsPointSelected(1));
}

}  // namespace
}  // namespace scenetest
