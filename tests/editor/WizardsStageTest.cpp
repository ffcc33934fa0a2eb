// The scene wizards on the editor stage, driven by clicks on their real windows: the frame's
// navigation and its questions to the pages, the Pond and House wizards' paste into the middle
// of the lot, and the whole-lot wizard's new scene with its fence round the lot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/Command.h"
#include "app/ObjectList.h"
#include "app/Scene.h"
#include "app/Shape.h"
#include "app/math/BoundingBox.h"
#include "editor/wizards/SceneTemplates.h"
#include "editor/wizards/WizardDlg.h"
#include "editor/wizards/WizardPages.h"
#include "editor/wizards/Wizards.h"
#include "platform/dialog/ControlStyles.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "program/HeadlessProgram.h"
#include "tests/support/TestSupport.h"
#include "ui/art/ArtBrowser.h"
#include "ui/art/ThumbButton.h"
#include "ui/dialogs/PromptDlg.h"

namespace {

using wnd::HWND;
using wnd::POINT;
using wnd::events::MouseButton;

// Drives the editor's wizards from outside, by sending mouse events to real windows on a headless
// editor stage. A test hands RunWizard one callback that opens a wizard and another that clicks
// through it; the modal hook runs the second while the dialog is up, so the opening call returns
// once those clicks have closed it. Questions asked on the way are collected in `prompts` and
// answered with `promptAnswer`, which a test can change at any moment, even halfway through a
// wizard. Afterwards the tests compare the global scene, its selection and the undo history with
// what they noted before.
class WizardsStageTest : public ::testing::Test {
protected:
    // The device check comes before the stage starts, so a machine without a software device skips
    // the test. GoogleTest still calls TearDown after a skip or a failed assertion here, so
    // TearDown has to cope with a stage that was not started.
    void SetUp() override {
        // The last argument 0 keeps a value already present in the environment. OpenAL Soft reads
        // this variable when it opens a device, so it has to be set before the stage starts.
        setenv("ALSOFT_DRIVERS", "null", 0);
        if (!CanStartHeadlessDevice(HeadlessDevice::kExactSoftware)) GTEST_SKIP() << "no software device here";
        HeadlessOptions options = HeadlessProgram::EditorStageOptions(testsupport::BinDir() + "/../tksaver.dat",
                                                                      HeadlessDevice::kExactSoftware);
        ASSERT_TRUE(stage.Start(std::move(options))) << stage.Error();
        frame = stage.StageFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(gScene, nullptr);
        // The hook reads `promptAnswer` when the box appears, not when the hook is set. It
        // captures the fixture, which is why TearDown has to remove it.
        wnd::SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
            prompts.push_back(text);
            return promptAnswer;
        });
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        wnd::SetMessageBoxHook(nullptr);
        stage.End();
    }

    // Runs `run` (which opens a wizard); `act` drives the wizard frame once it shows. The art
    // browser, when a style picture opens it, is answered by `browse` (default: Cancel).
    bool RunWizard(const std::function<bool()>& run, const std::function<void(WizardDlg&)>& act,
                   const std::function<void(dlg::Dialog&)>& browse = {}) {
        // The hook is entered again while it is still running: a click made by `act` can open a
        // prompt or the art browser, which arrives here as a nested call. The order of the casts
        // decides who answers: the wizard first, then the prompt, and whatever is left counts as
        // the browser.
        dlg::SetModalHookForTesting([&](dlg::Dialog& shown) {
            stage.Pump();
            if (auto* wizard = dynamic_cast<WizardDlg*>(&shown)) {
                act(*wizard);
                return;
            }
            if (auto* prompt = dynamic_cast<PromptDlg*>(&shown)) {
                // Prompt dialogs and message boxes share one list and one answer, so a test need
                // not know which of the two a question uses.
                prompts.push_back(prompt->Text());
                shown.EndDialog(promptAnswer);
                return;
            }
            if (browse) {
                browse(shown);
            } else {
                shown.EndDialog(wnd::IDCANCEL);
            }
        });
        const bool finished = run();
        // The hook holds references to this call's parameters, so it must be gone before they are.
        dlg::SetModalHookForTesting({});
        stage.Pump();
        return finished;
    }

    // A client rectangle starts at 0,0, so half of right and bottom is the centre: a 75 by 23
    // button gives 37,11. The point then goes through screen coordinates, because mouse events are
    // sent to the top-level window and not to the control.
    static POINT CentreIn(HWND control, HWND top) {
        wnd::RECT r{};
        wnd::GetClientRect(control, &r);
        POINT p{r.right / 2, r.bottom / 2};
        wnd::ClientToScreen(control, &p);
        wnd::ScreenToClient(top, &p);
        return p;
    }
    // A point of `control`'s client area in the top-level window's client coordinates.
    static POINT PointIn(HWND control, POINT local) {
        HWND top = wnd::GetAncestor(control, wnd::GA_ROOT);
        wnd::ClientToScreen(control, &local);
        wnd::ScreenToClient(top, &local);
        return local;
    }
    // The pointer is moved to the spot before the button goes down, as with a real mouse. Pumping
    // at the end lets the click take effect before the caller looks at the result, including any
    // modal dialog it opens.
    void ClickAt(HWND top, POINT p) {
        wnd::events::MouseMove(top, p.x, p.y);
        wnd::events::MouseButtonEvent(top, p.x, p.y, MouseButton::Left, true);
        wnd::events::MouseButtonEvent(top, p.x, p.y, MouseButton::Left, false);
        stage.Pump();
    }
    // A missing control fails the test, but the assertion returns from this helper alone; the
    // caller carries on with its next step.
    void Click(HWND control) {
        ASSERT_NE(control, nullptr);
        HWND top = wnd::GetAncestor(control, wnd::GA_ROOT);
        ClickAt(top, CentreIn(control, top));
    }
    // A left drag inside `control` from one of its client points to another.
    void DragIn(HWND control, POINT from, POINT to) {
        // Both ends are converted before the button goes down, so the path stays fixed even if the
        // control moves or redraws during the drag.
        HWND top = wnd::GetAncestor(control, wnd::GA_ROOT);
        const POINT a = PointIn(control, from);
        const POINT b = PointIn(control, to);
        wnd::events::MouseMove(top, a.x, a.y);
        wnd::events::MouseButtonEvent(top, a.x, a.y, MouseButton::Left, true);
        stage.Pump();
        for (int i = 1; i <= 6; ++i) {
            // Multiplying before dividing makes the sixth step land exactly on the end point. A
            // drag of 400 passes 66, 133, 200, 266, 333 and 400; dividing first would stop at 396.
            // Pumping after each step has the moves handled one by one.
            wnd::events::MouseMove(top, a.x + (b.x - a.x) * i / 6, a.y + (b.y - a.y) * i / 6);
            stage.Pump();
        }
        wnd::events::MouseButtonEvent(top, b.x, b.y, MouseButton::Left, false);
        stage.Pump();
    }
    void Press(WizardDlg& wizard, int button) { Click(wizard.GetDlgItem(button)); }
    // A button counts as shown when it exists, is visible and is enabled, so a hidden button and a
    // greyed one both give false.
    static bool Shown(WizardDlg& wizard, int id) {
        HWND h = wizard.GetDlgItem(id);
        return h && wnd::IsWindowVisible(h) && wnd::IsWindowEnabled(h);
    }
    static std::string Text(HWND h) { return h ? wnd::GetWindowText(h) : std::string(); }

    // Returned by value, so a list taken before a wizard runs is a snapshot that later changes to
    // the scene leave alone. The pointers in it are borrowed from the scene.
    std::vector<Object*> SceneObjects() const { return gScene->GetObjectList().Objects(); }

    HeadlessProgram stage;
    HWND frame = nullptr;
    std::vector<std::string> prompts;
    int promptAnswer = wnd::IDYES;
};

// The centre of the outline box of the objects of the kinds, as the wizards centre templates.
Vec3 OutlineCentre(const std::vector<Object*>& objects, std::initializer_list<int> kinds) {
    return OutlinesCentre(OutlinesOfKinds(objects, std::vector<int>(kinds)));
}

// A page that counts what the frame asks it and answers as told.
class ProbePage : public WizardPage {
public:
    using WizardPage::WizardPage;
    bool OnCreatePage() override {
        ++created;
        return WizardPage::OnCreatePage();
    }
    // Returning false keeps the frame on this page; the test flips `mayLeave` between two presses
    // of Next to see both outcomes.
    bool OnKillActive() override {
        ++asked;
        return mayLeave;
    }
    // 0 lets the frame go on to the following page of its list, while a page id makes it jump
    // there: with 2078 the first page leads straight to the third.
    int OnWizardNext() override { return next; }
    bool OnWizardFinish() override {
        ++finished;
        return true;
    }
    bool OnQueryCancel() override {
        ++cancelAsked;
        return true;
    }
    int created = 0, asked = 0, finished = 0, cancelAsked = 0;
    bool mayLeave = true;
    int next = 0;
};

TEST_F(WizardsStageTest, TheFrameMovesBetweenPagesAsThePagesAnswer) {
    // One page: Finish from the start, and Next nowhere.
    {
        ProbePage only(2076, wizards::kPondCaption);
        // Each flag starts at the opposite of what is expected, so the checks fail if the callback
        // never runs.
        bool finishShown = false, nextShown = true;
        const bool finished = RunWizard(
            [&] {
                WizardDlg wizard(WizardDlg::kTemplate, frame, 154);
                wizard.AddPage(&only, 2076);
                return wizard.DoModal() == WizardDlg::kFinish;
            },
            [&](WizardDlg& w) {
                finishShown = Shown(w, WizardDlg::kFinish);
                nextShown = Shown(w, WizardDlg::kNext);
                EXPECT_EQ(Text(w.GetHwnd()), "Pond Wizard");
                Press(w, WizardDlg::kFinish);
            });
        EXPECT_TRUE(finished);
        EXPECT_TRUE(finishShown);
        EXPECT_FALSE(nextShown);
        EXPECT_EQ(only.finished, 1);
    }
    // Three pages: the first skips the second; a page that refuses to be left keeps everything;
    // going back from the last shows Next again; Cancel answered No changes nothing; Finish asks
    // only the pages seen.
    {
        // The pages are declared outside the callback that builds the frame. The frame is handed
        // their addresses, and the counters are read after it has been destroyed.
        ProbePage first(2076, wizards::kPondCaption), second(2077, wizards::kPondCaption),
            third(2078, wizards::kPondCaption);
        first.next = 2078;
        struct Step {
            bool back, next, finish;
            WizardPage* active;
        };
        std::vector<Step> steps;
        const auto record = [&](WizardDlg& w) {
            // Back is tested for being enabled alone, whereas Next and Finish must be visible as
            // well. Each entry describes the frame after the press before it.
            steps.push_back({wnd::IsWindowEnabled(w.GetDlgItem(WizardDlg::kBack)), Shown(w, WizardDlg::kNext),
                             Shown(w, WizardDlg::kFinish), w.ActivePage()});
        };
        const bool finished = RunWizard(
            [&] {
                WizardDlg wizard(WizardDlg::kTemplate, frame, 154);
                wizard.AddPage(&first, 2076);
                wizard.AddPage(&second, 2077);
                wizard.AddPage(&third, 2078);
                return wizard.DoModal() == WizardDlg::kFinish;
            },
            [&](WizardDlg& w) {
                record(w);  // 0: the first page
                first.mayLeave = false;
                Press(w, WizardDlg::kNext);
                record(w);  // 1: refused, nothing made
                // Pages are created when they are first reached, so a refused Next must leave the
                // third one without a window.
                EXPECT_FALSE(third.IsCreated());
                first.mayLeave = true;
                Press(w, WizardDlg::kNext);
                record(w);  // 2: the third page, the second skipped
                Press(w, WizardDlg::kBack);
                record(w);  // 3: back on the second (the list's previous)
                Press(w, WizardDlg::kNext);
                record(w);  // 4: the third again
                // No answers the cancel question and keeps the wizard open. The value stays in
                // force afterwards, but the Finish that follows asks nothing.
                promptAnswer = wnd::IDNO;
                Click(w.GetDlgItem(wnd::IDCANCEL));
                record(w);  // 5: still there
                Press(w, WizardDlg::kFinish);
            });
        EXPECT_TRUE(finished);
        ASSERT_EQ(steps.size(), 6u);
        // The first page offers Next alone, the second Back and Next, and the third Back and
        // Finish. Steps 0 and 1 are equal because the refusal changes nothing, as are 4 and 5
        // because the cancel was declined.
        const Step expected[] = {{false, true, false, &first},  {false, true, false, &first},
                                 {true, false, true, &third},   {true, true, false, &second},
                                 {true, false, true, &third},   {true, false, true, &third}};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].back, expected[i].back) << "step " << i;
            EXPECT_EQ(steps[i].next, expected[i].next) << "step " << i;
            EXPECT_EQ(steps[i].finish, expected[i].finish) << "step " << i;
            EXPECT_EQ(steps[i].active, expected[i].active) << "step " << i;
        }
        // Comparing the whole list also proves that nothing else was asked, neither here nor in
        // the single-page run above, since `prompts` is not cleared in between.
        EXPECT_EQ(prompts, std::vector<std::string>{"Are you sure you want to cancel the wizard?"});
        // Returning to a page does not build it again: the third is shown at steps 2 and 4 but
        // created once. The second is created by Back, although Next had jumped over it.
        EXPECT_EQ(first.created, 1);
        EXPECT_EQ(second.created, 1);
        EXPECT_EQ(third.created, 1);
        // Every page seen was asked once at Cancel and finishes once.
        EXPECT_EQ(first.cancelAsked + second.cancelAsked + third.cancelAsked, 3);
        EXPECT_EQ(first.finished + second.finished + third.finished, 3);
    }
    // A page never shown takes no part in Finish.
    {
        ProbePage first(2076, wizards::kPondCaption), skipped(2077, wizards::kPondCaption),
            last(2078, wizards::kPondCaption);
        first.next = 2078;
        // The block before left the answer at No, so it is put back to the fixture's default.
        promptAnswer = wnd::IDYES;
        const bool finished = RunWizard(
            [&] {
                WizardDlg wizard(WizardDlg::kTemplate, frame, 154);
                wizard.AddPage(&first, 2076);
                wizard.AddPage(&skipped, 2077);
                wizard.AddPage(&last, 2078);
                return wizard.DoModal() == WizardDlg::kFinish;
            },
            [&](WizardDlg& w) {
                Press(w, WizardDlg::kNext);
                Press(w, WizardDlg::kFinish);
            });
        EXPECT_TRUE(finished);
        EXPECT_EQ(skipped.created, 0);
        EXPECT_EQ(skipped.finished, 0);
        EXPECT_EQ(first.finished + last.finished, 2);
    }
}

// The pond wizard has three pages, so two presses of Next and one of Finish complete it. The list,
// the undo count and the selection then show what it did to the scene.
TEST_F(WizardsStageTest, ThePondLandsInTheMiddleSelectedAndOneUndoRemovesIt) {
    const std::vector<Object*> before = SceneObjects();
    const int history = gUndoHistory.Count();
    std::vector<std::string> titles;
    const bool finished = RunWizard([&] { return RunPondWizard(frame); },
                                    [&](WizardDlg& w) {
                                        for (int i = 0; i < 3; ++i) {
                                            // The title is read before the press, because the
                                            // press changes which page is active.
                                            titles.push_back(Text(w.ActivePage()->GetDlgItem(WizardPage::kTitle)));
                                            Press(w, i < 2 ? WizardDlg::kNext : WizardDlg::kFinish);
                                        }
                                    });
    ASSERT_TRUE(finished);
    EXPECT_EQ(titles, (std::vector<std::string>{"Welcome to the Pond Wizard", "Select Pond Style",
                                                 "Completing the Pond Wizard"}));
    stage.Tick();
    std::vector<Object*> added;
    for (Object* o : SceneObjects()) {
        // New objects are found by address: whatever was not in the earlier snapshot was added by
        // the wizard.
        if (std::find(before.begin(), before.end(), o) == before.end()) added.push_back(o);
    }
    ASSERT_FALSE(added.empty());
    std::vector<Object*> selected;
    gScene->GetSelection(selected, true);
    // The selection may come in another order than the scene's list, so both are sorted by address
    // and compared as sets.
    std::sort(selected.begin(), selected.end());
    std::vector<Object*> sortedAdded = added;
    std::sort(sortedAdded.begin(), sortedAdded.end());
    EXPECT_EQ(selected, sortedAdded);
    const Vec3 centre = OutlineCentre(added, {kClassPond, kClassStream});
    // The middle of the lot is at 1344 on both axes. The centre is taken over ponds and streams
    // alone, the kinds by which the template is placed, so other added objects may lie off centre.
    EXPECT_NEAR(centre.x, 1344.0f, 0.01f);
    EXPECT_NEAR(centre.z, 1344.0f, 0.01f);
    EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool);
    // The wizard adds one undo entry however many objects it brings, so a single Undo must give
    // back the same objects in the same order.
    EXPECT_EQ(gUndoHistory.Count(), history + 1);

    gUndoHistory.Undo();
    stage.Tick();
    EXPECT_EQ(SceneObjects(), before);
}

TEST_F(WizardsStageTest, TheHouseStylePictureOpensTheArtBrowserOnTheStyles) {
    std::vector<std::string> browsed;
    const bool finished = RunWizard(
        [&] { return RunHouseWizard(frame); },
        [&](WizardDlg& w) {
            Press(w, WizardDlg::kNext);
            auto* page = dynamic_cast<StylePage*>(w.ActivePage());
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->Picture(), nullptr);
            EXPECT_EQ(page->Picture()->GetLook(), 2);
            // The click opens the art browser, and `browse` answers it while the click is still
            // being pumped. The page therefore already holds the chosen file on the next line.
            Click(page->Picture()->GetHwnd());
            EXPECT_EQ(page->File(), "data\\building\\style\\house style2.sty");
            Press(w, WizardDlg::kNext);
            Press(w, WizardDlg::kFinish);
        },
        [&](dlg::Dialog& d) {
            auto* browser = dynamic_cast<ArtBrowser*>(&d);
            ASSERT_NE(browser, nullptr);
            // Folder and category are joined into one string, so a single comparison later checks
            // both, and also that the browser opened exactly once.
            browsed.push_back(browser->Folder() + "|" + std::to_string(browser->Category()));
            browser->SelectName("data\\building\\style\\house style2.sty");
            browser->PressOK();
        });
    EXPECT_TRUE(finished);
    EXPECT_EQ(browsed, std::vector<std::string>{"data\\building\\style\\|9"});
    // The new objects are taken from the selection here, because a finished wizard leaves what it
    // added selected.
    std::vector<Object*> selected;
    gScene->GetSelection(selected, true);
    const Vec3 centre = OutlineCentre(selected, {kClassBuilding, kClassDeck});
    EXPECT_NEAR(centre.x, 1344.0f, 0.01f);
    EXPECT_NEAR(centre.z, 1344.0f, 0.01f);
}

// No wizard opens in this test. RunWizard is used for its modal hook, which would answer the error
// if it came as a dialog, so the callback for the frame is empty.
TEST_F(WizardsStageTest, ATemplateThatYieldsNothingAddsNoUndoEntry) {
    const int history = gUndoHistory.Count();
    const std::size_t objects = SceneObjects().size();
    // Starting at -1 makes the later 0 a real answer from the call rather than a leftover.
    int added = -1;
    RunWizard(
        [&] {
            added = AddTemplateCentred("data\\pond\\no such style.sty", {kClassPond, kClassStream});
            return true;
        },
        [](WizardDlg&) {});
    EXPECT_EQ(added, 0);
    EXPECT_EQ(gUndoHistory.Count(), history);
    EXPECT_EQ(SceneObjects().size(), objects);
    EXPECT_EQ(prompts, std::vector<std::string>{"Error opening data\\pond\\no such style.sty"});
}

// The whole-lot wizard clicked through to its plan, where `onPlan` may drag the items; answers
// the fences of the new scene.
struct LotRun {
    // The object lists are filled from whatever scene is current after the run. They describe the
    // new lot only if `finished` is true, so tests check that first.
    bool finished = false;
    std::vector<Object*> fences;
    std::vector<Object*> houses;
    std::vector<std::string> labels;
};

class LotWizardTest : public WizardsStageTest {
protected:
    // The indexes pick one of four sizes, 0 to 3: 50, 100, 150 or 200 feet, or 15, 30, 45 or 60
    // metres. An empty `onPlan` leaves the items at their default places.
    LotRun RunLot(int widthIndex, int lengthIndex, const std::function<void(LotPlan&)>& onPlan) {
        LotRun run;
        run.finished = RunWizard([&] { return RunLotWizard(frame); },
                                 [&](WizardDlg& w) {
                                     Press(w, WizardDlg::kNext);  // the lot size
                                     WizardPage* size = w.ActivePage();
                                     // Eight consecutive ids are read starting at the first width,
                                     // which gives the four widths followed by the four lengths.
                                     for (int id = LotSizePage::kFirstWidth; id < LotSizePage::kFirstWidth + 8; ++id) {
                                         run.labels.push_back(Text(size->GetDlgItem(id)));
                                     }
                                     Click(size->GetDlgItem(LotSizePage::kFirstWidth + widthIndex));
                                     Click(size->GetDlgItem(LotSizePage::kFirstLength + lengthIndex));
                                     // Four presses lead from the size page to the plan; the pages
                                     // between keep their defaults. The cast and assertion below
                                     // catch a change in the number of pages.
                                     for (int i = 0; i < 4; ++i) Press(w, WizardDlg::kNext);
                                     auto* positions = dynamic_cast<PositionPage*>(w.ActivePage());
                                     ASSERT_NE(positions, nullptr);
                                     if (onPlan) onPlan(positions->Plan());
                                     Press(w, WizardDlg::kNext);
                                     Press(w, WizardDlg::kFinish);
                                 });
        stage.Tick();
        for (Object* o : SceneObjects()) {
            if (o->IsKindOf(kClassFence)) run.fences.push_back(o);
            if (o->IsKindOf(kClassBuilding)) run.houses.push_back(o);
        }
        return run;
    }
    // Drags an item of the plan by a point `grab` away from its position, by `by`.
    void DragItem(LotPlan& plan, LotPlan::Item item, POINT grab, POINT by) {
        const POINT at = plan.ItemPosition(item);
        const POINT from{at.x + grab.x, at.y + grab.y};
        // Items can overlap on the plan, so this makes sure that the chosen point really picks up
        // the wanted item before anything is dragged.
        ASSERT_EQ(plan.ItemAt(from), item);
        DragIn(plan.GetHwnd(), from, POINT{from.x + by.x, from.y + by.y});
    }
};

TEST_F(LotWizardTest, AFenceRoundTheLotStopsShortOfTheHouseWhereItCrossesASide) {
    // An unmodified scene lets the wizard open without its question about saving, as the empty
    // `prompts` at the end confirms.
    gScene->SetModified(false);
    // The defaults: a 100' lot in the middle, the house across its near side.
    Vec3 fenceCentre;
    const LotRun run = RunLot(1, 1, [&](LotPlan& plan) { fenceCentre = plan.PlanToWorld(plan.ItemPosition(LotPlan::kFence)); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.labels, (std::vector<std::string>{"50'", "100'", "150'", "200'", "50'", "100'", "150'", "200'"}));
    ASSERT_EQ(run.fences.size(), 1u);
    ASSERT_EQ(run.houses.size(), 1u);
    const std::vector<Vec3> fence = run.fences[0]->GetShape()->WorldPoints();
    ASSERT_GE(fence.size(), 4u);
    EXPECT_GT(fence.front().Distance(fence.back()), 100.0f);  // an open run
    // Both ends lie 4 inches outside the house's outline, on the lot's near side.
    std::vector<Vec3> walls = run.houses[0]->GetShape()->WorldPoints();
    for (const Vec3& end : {fence.front(), fence.back()}) {
        // Scene units are inches: a 100' lot is 1200 deep, so its near side lies 600 from the
        // fence's centre.
        EXPECT_NEAR(end.z, fenceCentre.z - 600.0f, 0.05f);
        float nearest = 1e9f;
        for (std::size_t i = 0; i < walls.size(); ++i) {
            const Vec3& a = walls[i];
            const Vec3& b = walls[(i + 1) % walls.size()];
            // The near side runs along x, so the gap is measured in x, and only to walls of
            // constant x. The index wraps round so that the wall from the last point to the first
            // is included. With no such wall, `nearest` stays at 1e9 and the check fails.
            if (std::fabs(a.x - b.x) < 1e-3f) nearest = std::min(nearest, std::fabs(end.x - a.x));
        }
        EXPECT_NEAR(nearest, 4.0f, 0.05f);
    }
    EXPECT_TRUE(prompts.empty());
}

TEST_F(LotWizardTest, AHouseInsideTheLotLeavesTheFenceAClosedRectangleWhereItWasDragged) {
    gScene->SetModified(false);
    POINT fenceAt{};
    const LotRun run = RunLot(3, 3, [&](LotPlan& plan) {
        // The house up into the lot's middle, the fence a little left by its right side: the
        // house stays inside.
        const POINT house = plan.ItemPosition(LotPlan::kHouse);
        const POINT fence = plan.ItemPosition(LotPlan::kFence);
        // The drag ends 10 pixels above the fence's centre wherever the house began: from y 150
        // with the fence at 100 the distance is -60, which puts it at 90.
        DragItem(plan, LotPlan::kHouse, {0, 0}, {0, fence.y - 10 - house.y});
        // The fence is grabbed on its right side because the house now covers the middle. The
        // corner's x is an offset from the fence's position, just as `grab` expects.
        DragItem(plan, LotPlan::kFence, {plan.FenceLine()[1].x, 0}, {-6, 0});
        fenceAt = plan.ItemPosition(LotPlan::kFence);
        EXPECT_EQ(fenceAt.x, fence.x - 6);
    });
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.fences.size(), 1u);
    const std::vector<Vec3> fence = run.fences[0]->GetShape()->WorldPoints();
    // A closed rectangle has its four corners plus the first one repeated, unlike the open run
    // that stops at a house.
    ASSERT_EQ(fence.size(), 5u);
    EXPECT_LT(fence.front().Distance(fence.back()), 0.01f);
    BoundingBox box;
    box.SetEmpty();
    for (const Vec3& p : fence) box.Extend(p);
    // 200 feet times 12 gives 2400 inches on each side.
    EXPECT_NEAR(box.max.x - box.min.x, 2400.0f, 0.05f);
    EXPECT_NEAR(box.max.z - box.min.z, 2400.0f, 0.05f);
    EXPECT_LT((box.min.x + box.max.x) * 0.5f, 1344.0f - 20.0f);  // dragged to the left
}

TEST_F(LotWizardTest, MetricLotsAreWholeMetres) {
    gScene->SetModified(false);
    // The setting has to be in place before the wizard opens, since the size labels are expected
    // in metres.
    gSettings->SetMetric(true);
    const LotRun run = RunLot(1, 1, {});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.labels, (std::vector<std::string>{"15m", "30m", "45m", "60m", "15m", "30m", "45m", "60m"}));
    ASSERT_EQ(run.fences.size(), 1u);
    BoundingBox box;
    box.SetEmpty();
    for (const Vec3& p : run.fences[0]->GetShape()->WorldPoints()) box.Extend(p);
    // 30 m divided by 0.0254 is 1181.1024 inches, clearly apart from the 1200 of a 100' lot.
    EXPECT_NEAR(box.max.x - box.min.x, 1181.1024f, 0.05f);
}

TEST_F(LotWizardTest, CancelAfterTheSavePromptLeavesTheSceneAndFinishReplacesIt) {
    gScene->SetModified(true);
    const std::vector<Object*> before = SceneObjects();
    // Cancelling the save question must make the wizard give up before its frame appears, hence
    // the flag that the callback would set.
    promptAnswer = wnd::IDCANCEL;
    bool shown = false;
    EXPECT_FALSE(RunWizard([&] { return RunLotWizard(frame); }, [&](WizardDlg&) { shown = true; }));
    EXPECT_FALSE(shown);
    EXPECT_EQ(SceneObjects(), before);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "This wizard will erase the current tarnwick. Do you want to save your changes before continuing?");

    // The scene still counts as modified, so the question comes again; No goes on without saving.
    promptAnswer = wnd::IDNO;
    const LotRun run = RunLot(1, 1, {});
    ASSERT_TRUE(run.finished);
    // A new, untitled scene: the opened scene's camera tour is gone, one house and one fence
    // stand on the lot.
    EXPECT_TRUE(gScene->IsUntitled());
    int cameras = 0;
    for (Object* o : SceneObjects()) cameras += o->IsKindOf(kClassRealtimeCamera) ? 1 : 0;
    EXPECT_EQ(cameras, 0);
    EXPECT_EQ(run.houses.size(), 1u);
    EXPECT_EQ(run.fences.size(), 1u);
}

TEST_F(LotWizardTest, DraggingTheHouseIntoACornerStopsAtThePlanEdge) {
    gScene->SetModified(false);
    RunLot(1, 1, [&](LotPlan& plan) {
        const wnd::RECT bounds = plan.ItemBounds(LotPlan::kHouse);
        // The distance is chosen to overshoot the plan to the left and downwards. The bounds are
        // relative to the item's position, so those read before the drag still apply after it.
        DragItem(plan, LotPlan::kHouse, {0, 0}, {-400, 400});
        const POINT at = plan.ItemPosition(LotPlan::kHouse);
        wnd::RECT client{};
        wnd::GetClientRect(plan.GetHwnd(), &client);
        EXPECT_EQ(at.x + bounds.left, 0);
        EXPECT_EQ(at.y + bounds.bottom, client.bottom);
        EXPECT_EQ(client.right, client.bottom);  // the plan is square
    });
}

}  // namespace
