// The property panel: building, value changes and their undo, layout, focus, and the faults
// the panel mends (case-only edits, a panel deleted mid-drag, colours above 2^31).

#include "app/math/Units.h"
#include "platform/dialog/ColorDialog.h"
#include "tests/ui/PropTestSupport.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/props/ArtWidgets.h"
#include "ui/props/ChoiceWidgets.h"
#include "ui/props/GroupWidgets.h"
#include "ui/props/MixedPropDlg.h"
#include "ui/props/NumberWidgets.h"
#include "ui/props/PropChangeCmd.h"
#include "ui/props/PropPanelHost.h"
#include "ui/props/TextWidgets.h"

namespace proptest {
namespace {

// Checks the property panel from a widget's input to the edited objects and back. A widget reports
// an id, a text and a final flag to OnControl; previews are applied at once inside one edit of the
// object, and the final change leaves one command in the global undo history, or writes straight
// into the list when the panel edits defaults. The objects record the calls and edit brackets they
// get, so tests compare those records as well as values. Units, edit points mode, the undo history
// and the panel host are global, and tests that switch a mode or host put it back. CountCalls adds
// one for each recorded call with the given id.
int CountCalls(const EditableThing& t, int id) {
    int n = 0;
    for (const EditableThing::Call& c : t.calls) n += c.id == id;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Pure rules

TEST(PropWidgetRules, SliderStepsAndPositions) {
    struct Row {
        float sliderMin, sliderMax;
        const char* value;
        float step;
        int position;
    };
    // The step is a hundredth of the slider's range, and the position is (value - minimum) / step,
    // rounded: -100..100 gives a step of 2, so the value 0 lies at 100 / 2 = 50. The position
    // itself is not limited, which is why 50 on a 0..10 slider gives 500.
    const Row rows[] = {
        {0.0f, 10.0f, "5.000000", 0.1f, 50},
        {0.0f, 10.0f, "50.000000", 0.1f, 500},   // past the slider's end: the slider clamps
        {0.0f, 10.0f, "0.150000", 0.1f, 2},      // halves away from zero
        {0.0f, 10.0f, "-0.150000", 0.1f, -2},
        {0.0f, 10.0f, "", 0.1f, 0},              // no value: the left end
        {5.0f, 5.0f, "7.000000", 1.0f, 2},       // an empty range steps by 1
        {0.0f, 0.00005f, "1.000000", 1.0f, 1},   // below 0.000001 per step: 1
        {-100.0f, 100.0f, "0.000000", 2.0f, 50},
    };
    for (const Row& r : rows) {
        const float step = NumberSlider::StepOf(r.sliderMin, r.sliderMax);
        EXPECT_NEAR(step, r.step, 1e-6f) << r.value;
        EXPECT_EQ(NumberSlider::PositionOf(r.value, r.sliderMin, step), r.position) << r.value;
    }
}

// Colours travel as unsigned decimal text with the alpha in the top byte, so an opaque colour is
// above 2^31: 4281558681 is 0xFF336699. A signed reading could not hold it.
TEST(PropWidgetRules, ColoursReadUnsignedAndTextsSummarise) {
    EXPECT_EQ(ColorGroup::ParseColour("4281558681"), 0xFF336699u);
    EXPECT_EQ(ColorGroup::ParseColour("4294967295"), 0xFFFFFFFFu);
    EXPECT_EQ(ColorGroup::ParseColour("0"), 0u);
    EXPECT_EQ(ColorGroup::ParseColour(""), 0u);
    EXPECT_EQ(ColorGroup::ParseColour("4294967296"), 0u);  // beyond 32 bits: no colour
    EXPECT_EQ(ColorGroup::ParseColour("-1"), 0u);

    EXPECT_EQ(TextGroup::Summary("one line"), "one line");
    EXPECT_EQ(TextGroup::Summary("first\nsecond"), "first...");
    // A long first line is cut to 298 characters before the dots are added, so the result is 301
    // long.
    EXPECT_EQ(TextGroup::Summary(std::string(400, 'x') + "\ny"), std::string(298, 'x') + "...");
    EXPECT_EQ(TextGroup::Summary(""), "");

    // The thumbnail always ends in .bmp, whatever the art's own type, and lies in a preview folder
    // beside it.
    EXPECT_EQ(ArtPicture::ThumbnailPath("data\\rock\\rock30.jpg"), "data\\rock\\preview\\preview_rock30.bmp");
    EXPECT_EQ(ArtPicture::ThumbnailPath("data\\accessory\\bench.ism"), "data\\accessory\\preview\\preview_bench.bmp");
}

TEST(PropWidgetRules, TheTextDialogKeepsLineEndsAndItsLimit) {
    EXPECT_EQ(TextDlg::ToEditText("a\nb"), "a\r\nb");
    EXPECT_EQ(TextDlg::FromEditText("a\r\nb\r\n"), "a\nb\n");
    // The limit holds both ways and counts the text after conversion: 5000 characters come back as
    // 4095.
    EXPECT_EQ(TextDlg::ToEditText(std::string(5000, 'x')).size(), 4095u);
    EXPECT_EQ(TextDlg::FromEditText(std::string(5000, 'x')).size(), 4095u);
    // The conversion stops when the edit is full: a line end that would not fit is left out.
    const std::string edge = std::string(4094, 'x') + "\n";
    // 4094 characters leave room for one more, but the line end needs two in the edit. It is
    // dropped whole, as a lone "\r" would not turn back into "\n".
    EXPECT_EQ(TextDlg::ToEditText(edge), std::string(4094, 'x'));
    // A character is never cut in half.
    const std::string wide = std::string(4094, 'x') + "\xC3\xA9";
    // The accented letter is two bytes in UTF-8, so 4094 + 2 passes 4095 and both bytes are left
    // out.
    EXPECT_EQ(TextDlg::ToEditText(wide), std::string(4094, 'x'));
}

// ---------------------------------------------------------------------------------------------
// Building

TEST_F(PanelTest, EveryEntryGetsItsWidgetInEntryOrderAndBuildingReportsNothing) {
    EditableThing* thing = Make();
    TestPanel& p = Open({thing});
    PropList list;
    // The expected order comes from the object itself, so the test follows when its entries
    // change; only the values checked further down are tied to the fixture's defaults.
    thing->GetProps(list);
    ASSERT_EQ(p.Children().size(), static_cast<std::size_t>(list.Size()));
    for (int i = 0; i < list.Size(); ++i) {
        int index = -1;
        EXPECT_EQ(p.FindControl(list[i].id, &index), p.Children()[static_cast<std::size_t>(i)]);
        EXPECT_EQ(index, i);
    }
    int missing = 0;
    // An unknown id gives no widget and an index one past the last entry. Callers must check the
    // pointer before they use the index.
    EXPECT_EQ(p.FindControl(99, &missing), nullptr);
    EXPECT_EQ(missing, list.Size());
    EXPECT_FALSE(p.IsBuilding());
    EXPECT_FALSE(p.IsEmpty());
    EXPECT_EQ(p.GetHelpId(), 635);
    EXPECT_EQ(p.ClassKey(), kClassRock);
    EXPECT_EQ(GetDlgCtrlID(p.GetHwnd()), PropDlg::kWindowId);
    // Filling the widgets sets their values, which must not be mistaken for edits: no command, no
    // call to the object and no edit bracket may come from building alone.
    EXPECT_EQ(gUndoHistory.Count(), 0);
    EXPECT_TRUE(thing->calls.empty());
    EXPECT_TRUE(thing->events.empty());

    // Value widgets hang under their group; titles and groups under the panel.
    EXPECT_EQ(p.FindControl(kTitle)->Parent(), &p);
    EXPECT_EQ(p.FindControl(kShapeGroup)->Parent(), &p);
    EXPECT_EQ(p.FindControl(kLength)->Parent(), p.FindControl(kShapeGroup));
    EXPECT_EQ(p.FindControl(kDepth)->Parent(), p.FindControl(kMoreGroup));
    // The windows are nested as the widgets are, so moving or hiding a group takes its value
    // widgets along.
    EXPECT_EQ(GetParent(p.FindControl(kLength)->GetWindow()), p.FindControl(kShapeGroup)->GetWindow());

    // What each widget shows of the object's values.
    EXPECT_EQ(GetWindowText(Item(kLength, NumberEdit::kControlId)), "5'");
    // The slider covers 0..600 here, narrower than the entry's own limit: the step is 6, and 60
    // inches (5 feet) is position 10.
    EXPECT_EQ(Widget<FloatGroup>(kLength).Slider().GetPos(), 10);  // 60 of 0..600
    EXPECT_EQ(GetWindowText(Item(kName, StringEdit::kControlId)), "Pond");
    EXPECT_EQ(Widget<CheckboxGroup>(kVisible).GetState(), SkinCheckbox::kChecked);
    EXPECT_EQ(Widget<ListboxGroup>(kKind).Selection(), 1);
    EXPECT_EQ(SendMessage(Item(kKind, ListboxGroup::kListId), dlg::CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Widget<ColorGroup>(kColour).Colour(), 0xFF336699u);
    EXPECT_EQ(GetWindowText(Item(kNote, TextGroup::kStaticId)), "first line...");
    EXPECT_EQ(GetWindowText(Item(kAngle, NumberEdit::kControlId)), "45\xC2\xB0");
    EXPECT_EQ(GetWindowText(Item(kCount, NumberEdit::kControlId)), "12");
    EXPECT_EQ(Widget<ToggleGroup>(kEditPoints).GetState(), 0);
    EXPECT_FALSE(Widget<FileGroup>(kSkin).Picture().HasPicture());
    EXPECT_EQ(Widget<RadioGroup>(kMarked).GetState(), SkinCheckbox::kUnchecked);
    std::string shown;
    Widget<UIStaticGroup>(kArea).GetValue(shown);
    EXPECT_EQ(shown, "12 sq ft");
}

// An empty value stands for "no common value" and has to stay apart from real ones: a check box
// shows its third state, not unchecked, and a list selects -1, not its first item.
TEST_F(PanelTest, EmptyValuesShowBlankFieldsAMixedBoxAnEmptyWellAndNoSelection) {
    PropList defaults;
    defaults.PushBack(PropEntry(kTitle, "Add Thing", kPropTitle));
    defaults.PushBack(PropEntry(kShapeGroup, "", kPropGroup));
    defaults.PushBack(PropEntry::InitFloat(kLength, 1, kPropNoValueFloat, 0, 0.0f, 1200.0f, "Length"));
    defaults.PushBack(PropEntry::InitChoice(kVisible, kPropNoValueInt, "Visible", kPropCheckbox));
    // The first name in the parameters is the label and the items follow, so index 0 is Round.
    defaults.PushBack(PropEntry(kKind, "", kPropList, "Kind,Round,Square"));
    defaults.PushBack(PropEntry(kColour, "", kPropColor, "Colour"));
    defaults.PushBack(PropEntry(kSkin, "", kPropTexture, "Skin", "data\\rock\\"));
    defaults.PushBack(PropEntry(kMarked, "", kPropRadio, "Marked"));
    OpenDefaults(defaults);
    EXPECT_EQ(GetWindowText(Item(kLength, NumberEdit::kControlId)), "");
    // Starts as "x" so that the empty result proves GetValue wrote to it.
    std::string value = "x";
    Widget<FloatGroup>(kLength).GetValue(value);
    EXPECT_EQ(value, "");
    EXPECT_EQ(Widget<FloatGroup>(kLength).Slider().GetPos(), 0);
    EXPECT_EQ(Widget<CheckboxGroup>(kVisible).GetState(), SkinCheckbox::kIndeterminate);
    EXPECT_EQ(Widget<ListboxGroup>(kKind).Selection(), -1);
    EXPECT_EQ(Widget<ColorGroup>(kColour).Colour(), 0u);
    EXPECT_FALSE(Widget<FileGroup>(kSkin).Picture().HasPicture());
    EXPECT_EQ(Widget<RadioGroup>(kMarked).GetState(), SkinCheckbox::kIndeterminate);
}

using PanelDeathTest = PanelTest;

TEST_F(PanelDeathTest, AnUnknownTypeAndAFinalChangeForAnotherIdEndTheProgram) {
    // The fast style forks the running process, so the child already has the fixture and panel as
    // they are here and does not run the test from its start.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Answers a message box at once, so the child cannot stall waiting for someone to close one.
    SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return wnd::IDOK; });
    PropList defaults;
    defaults.PushBack(PropEntry(kTitle, "Add Thing", kPropTitle));
    defaults.PushBack(PropEntry(kShapeGroup, "", kPropGroup));
    defaults.PushBack(PropEntry(kName, "", 16, "Name"));
    // The pattern for stderr is left empty because the message is looked for in the log instead,
    // which the parent reads after the child has ended.
    EXPECT_EXIT(OpenDefaults(defaults), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(Log().find("Invalid property type 16"), std::string::npos);

    EditableThing* thing = Make();
    TestPanel& p = Open({thing});
    // Not final: this leaves a preview of the length pending. A final change for the depth would
    // then close the wrong edit, and the panel ends the program rather than let the two mix.
    p.OnControl(kLength, "70.000000", false);
    EXPECT_EXIT(p.OnControl(kDepth, "7.000000", true), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(Log().find("A control forget to call PropDlg::OnControl() with final set to 1"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Value changes

TEST_F(PanelTest, AnAddToolPanelEditsTheDefaultsInPlaceWithoutACommand) {
    // The object only supplies a list of values here. The panel is opened on the list, so the
    // object must not hear of the change.
    EditableThing* thing = Make();
    PropList defaults;
    thing->GetProps(defaults);
    TestPanel& p = OpenDefaults(defaults);
    EXPECT_TRUE(p.IsDefaultsPanel());
    Type(Item(kName, StringEdit::kControlId), "Koi");
    Key(VK_RETURN);
    EXPECT_EQ(defaults.GetString(kName, ""), "Koi");
    EXPECT_EQ(gUndoHistory.Count(), 0);
    EXPECT_TRUE(thing->calls.empty());
    // A change to the defaults still refreshes the panel once, although there is no command behind
    // it.
    EXPECT_EQ(p.refreshes, 1);
}

// While the button is held, each movement reaches both objects at once, but only the release may
// add to the history. Otherwise one drag would take many undo steps to take back.
TEST_F(PanelTest, ASliderDragPreviewsInsideOneEditAndLeavesOneUndoStep) {
    EditableThing* a = Make();
    EditableThing* b = Make();
    a->length = 10.0f;
    b->length = 20.0f;
    TestPanel& p = Open({a, b});
    // Different values merge to a blank field.
    EXPECT_EQ(GetWindowText(Item(kLength, NumberEdit::kControlId)), "");

    const HWND slider = Item(kLength, NumberSlider::kControlId);
    ASSERT_NE(slider, nullptr);
    MouseAt(frame, At(slider, 30, 8));
    Press(frame, At(slider, 30, 8), true);
    MouseAt(frame, At(slider, 40, 8));
    MouseAt(frame, At(slider, 50, 8));
    // Held: previews, each applied at once inside one BeginEdit(0), none in the history.
    EXPECT_EQ(a->events, (std::vector<std::string>{"begin 0"}));
    EXPECT_EQ(b->events, (std::vector<std::string>{"begin 0"}));
    // The press itself sets the first value and the two moves one each, which makes 3 calls.
    EXPECT_EQ(CountCalls(*a, kLength), 3);
    EXPECT_EQ(gUndoHistory.Count(), 0);
    ASSERT_NE(p.PendingCommand(), nullptr);
    EXPECT_TRUE(p.IsEditing());
    const float held = a->length;
    // The objects began at 10 and 20, but a preview gives the same value to both.
    EXPECT_EQ(a->length, b->length);

    Press(frame, At(slider, 50, 8), false);
    // One "end" for one "begin", whatever the number of previews between them.
    EXPECT_EQ(a->events, (std::vector<std::string>{"begin 0", "end"}));
    EXPECT_EQ(b->events, (std::vector<std::string>{"begin 0", "end"}));
    EXPECT_EQ(gUndoHistory.Count(), 1);
    EXPECT_EQ(UndoText(), "Property Change");
    EXPECT_EQ(p.PendingCommand(), nullptr);
    EXPECT_FALSE(p.IsEditing());
    EXPECT_EQ(a->length, held);
    // The field shows the unit; the objects got inches as "%f".
    EXPECT_EQ(a->calls.back().text, FloatText(held));
    EXPECT_EQ(GetFocus(), Item(kLength, NumberEdit::kControlId));

    // Undo gives each object its own old value, with its own blob.
    gUndoHistory.Undo();
    // The command has to keep an old value for each object; a single one for the selection could
    // not bring back both 10 and 20.
    EXPECT_EQ(a->length, 10.0f);
    EXPECT_EQ(b->length, 20.0f);
    EXPECT_TRUE(a->calls.back().blob);
    EXPECT_EQ(a->calls.back().blobValue, 10.0f);
    gUndoHistory.Redo();
    // Redo needs only the one value at which the drag ended, not the previews before it.
    EXPECT_EQ(a->length, held);
    EXPECT_EQ(b->length, held);
}

TEST_F(PanelTest, TypedNumbersAreParsedInTheirUnitClampedAndReportedAsInches) {
    EditableThing* thing = Make();
    Open({thing});
    struct Case {
        int id;
        const char* typed;
        float stored;
        const char* shown;
    };
    // The stored values are inches: 5'6" is 5 * 12 + 6 = 66, and 250' would be 3000 but is held to
    // the entry's maximum of 1200, shown as 100'. Depth, angle and count use their own units and
    // are not converted.
    const Case cases[] = {
        {kLength, "5'6\"", 66.0f, "5'-6\""},
        {kLength, "7", 84.0f, "7'"},         // a bare number is feet
        {kLength, "250'", 1200.0f, "100'"},  // clamped to the entry's range, not the slider's
        {kDepth, "250", 100.0f, "100"},
        {kDepth, "-3", 0.0f, "0"},
        {kAngle, "90", 90.0f, "90\xC2\xB0"},
        {kCount, "7", 7.0f, "7"},
    };
    // Enter makes each typed value final, so each case ends before the next begins and adds
    // exactly one undo step, which the count after the loop relies on.
    for (const Case& c : cases) {
        Type(Item(c.id, NumberEdit::kControlId), c.typed);
        Key(VK_RETURN);
        EXPECT_EQ(thing->calls.back().id, c.id) << c.typed;
        EXPECT_EQ(thing->calls.back().text, FloatText(c.stored)) << c.typed;
        EXPECT_EQ(GetWindowText(Item(c.id, NumberEdit::kControlId)), c.shown) << c.typed;
    }
    EXPECT_EQ(gUndoHistory.Count(), static_cast<int>(std::size(cases)));
    EXPECT_TRUE(thing->events.empty());  // a typed value is one final change: no edit bracket

    // Metric lengths show metres and still arrive in inches.
    SetUnitsMetric(true);
    // Changing the unit does not touch the object; Refresh is needed for the field to show it. The
    // length is still 1200 inches from the third case, and 1200 * 0.0254 is 30.48 m.
    panel->Refresh();
    EXPECT_EQ(GetWindowText(Item(kLength, NumberEdit::kControlId)), "30.48m");
    Type(Item(kLength, NumberEdit::kControlId), "2m");
    Key(VK_RETURN);
    // The unit setting is global, so it goes back to feet before the test ends. The 2 m typed
    // above are 78.74 inches.
    SetUnitsMetric(false);
    EXPECT_NEAR(thing->length, 78.74f, 0.01f);
}

TEST_F(PanelTest, LeavingAnUnchangedFieldOrRepeatingTheValueChangesNothing) {
    EditableThing* thing = Make();
    TestPanel& p = Open({thing});
    const HWND length = Item(kLength, NumberEdit::kControlId);
    // Moves the focus into the field and out again without typing, as tabbing through a panel
    // does; leaving the field must not count as an edit.
    SetFocus(length);
    Pump();
    SetFocus(Item(kName, StringEdit::kControlId));
    Pump();
    Key(VK_RETURN);
    EXPECT_TRUE(thing->calls.empty());
    // The same value again, final, with nothing pending: no command and no refresh.
    p.OnControl(kLength, "60.000000", true);
    EXPECT_TRUE(thing->calls.empty());
    EXPECT_EQ(gUndoHistory.Count(), 0);
    // A refresh would rebuild what the fields show, so it too is left out when the value stays the
    // same.
    EXPECT_EQ(p.refreshes, 0);
}

// Texts have to be compared with regard to case when the panel looks for a change; a comparison
// that ignores case would drop the rename from "Pond" to "pond".
TEST_F(PanelTest, ARenameThatChangesOnlyTheCaseIsAnEdit) {
    EditableThing* thing = Make();
    Open({thing});
    Type(Item(kName, StringEdit::kControlId), "pond");
    Key(VK_RETURN);
    EXPECT_EQ(thing->name, "pond");
    EXPECT_EQ(gUndoHistory.Count(), 1);
    gUndoHistory.Undo();
    EXPECT_EQ(thing->name, "Pond");
}

TEST_F(PanelTest, APanelDeletedDuringADragTakesItsPreviewBackAndClosesTheEdit) {
    EditableThing* thing = Make();
    Open({thing});
    const HWND slider = Item(kLength, NumberSlider::kControlId);
    MouseAt(frame, At(slider, 30, 8));
    Press(frame, At(slider, 30, 8), true);
    MouseAt(frame, At(slider, 60, 8));
    // Makes sure that the drag really changed the length, since the checks below would prove
    // nothing if it were still 60.
    ASSERT_NE(thing->length, 60.0f);
    EXPECT_EQ(thing->EditCount(), 1);
    // With a preview still pending, the destructor has to put the old value back and then close
    // the open edit. Without the first the object would keep a value no undo could reach, and
    // without the second it would stay in editing.
    panel.reset();
    EXPECT_EQ(thing->length, 60.0f);
    EXPECT_EQ(thing->EditCount(), 0);
    EXPECT_EQ(thing->events.back(), "end");
    EXPECT_EQ(gUndoHistory.Count(), 0);
    // The button comes up after the panel is gone; this late release must not bring the preview
    // back.
    Press(frame, At(slider, 60, 8), false);
    EXPECT_EQ(thing->length, 60.0f);
}

// The command remembers the mode in which it was made, because the object is told of the mode with
// each call. Undo and redo switch to that mode for the call and then return to the current one.
TEST_F(PanelTest, AChangeMadeInEditPointsModeIsUndoneInThatMode) {
    EditableThing* thing = Make();
    TestPanel& p = Open({thing});
    gScene->SetEditPoints(true);
    p.OnControl(kDepth, "8.000000", true);
    EXPECT_TRUE(thing->calls.back().editPoints);
    // The mode is left before the undo, so the call's own mode and the current one differ and can
    // be told apart.
    gScene->SetEditPoints(false);
    gUndoHistory.Undo();
    EXPECT_EQ(thing->calls.back().text, "5.000000");
    EXPECT_TRUE(thing->calls.back().editPoints);
    EXPECT_FALSE(gScene->IsEditPoints());
    gUndoHistory.Redo();
    EXPECT_TRUE(thing->calls.back().editPoints);
    EXPECT_FALSE(gScene->IsEditPoints());
}

TEST_F(PanelTest, ChoicesReportTheirValuesAndPresses) {
    EditableThing* thing = Make();
    TestPanel& p = Open({thing});
    // A check box reports its new state, then the press.
    Click(Item(kVisible, CheckboxGroup::kBoxId));
    EXPECT_EQ(thing->visible, 0);
    // A press is recorded apart from the value change, so a panel can react to the click itself.
    EXPECT_EQ(p.buttons, std::vector<int>{kVisible});
    // A radio button toggles, and reports like a check box.
    Click(Item(kMarked, RadioGroup::kButtonId));
    EXPECT_EQ(thing->marked, "1");
    Click(Item(kMarked, RadioGroup::kButtonId));
    EXPECT_EQ(thing->marked, "0");
    EXPECT_EQ(p.buttons, (std::vector<int>{kVisible, kMarked, kMarked}));
    // Buttons and toggles only press.
    Click(Item(kApply, ButtonGroup::kButtonId));
    Click(Item(kEditPoints, ToggleGroup::kButtonId));
    EXPECT_EQ(p.buttons, (std::vector<int>{kVisible, kMarked, kMarked, kApply, kEditPoints}));
    // State -1 means that the toggle does not apply, and the button is disabled.
    Widget<ToggleGroup>(kEditPoints).SetState(-1);
    EXPECT_FALSE(IsWindowEnabled(Item(kEditPoints, ToggleGroup::kButtonId)));
    // A list reports the index chosen.
    const HWND list = Item(kKind, ListboxGroup::kListId);
    // CB_SETCURSEL does not notify the parent, so the test sends the CBN_SELCHANGE that a choice
    // by the user would cause.
    SendMessage(list, dlg::CB_SETCURSEL, 2, 0);
    SendMessage(Widget<ListboxGroup>(kKind).GetWindow(), WM_COMMAND, MAKEWPARAM(ListboxGroup::kListId, dlg::CBN_SELCHANGE),
                HandleToParam(list));
    EXPECT_EQ(thing->kind, 2);
    // The four steps are the check box, the radio button twice and the list; plain buttons and
    // toggles add none.
    EXPECT_EQ(gUndoHistory.Count(), 4);
}

TEST_F(PanelTest, ARefreshRefillsAListAndKeepsItsSelectionWithinTheItems) {
    PropList defaults;
    defaults.PushBack(PropEntry(kTitle, "Add Thing", kPropTitle));
    defaults.PushBack(PropEntry(kShapeGroup, "", kPropGroup));
    defaults.PushBack(PropEntry(kKind, "3", kPropList, "Kind,A,B,C,D"));
    TestPanel& p = OpenDefaults(defaults);
    EXPECT_EQ(Widget<ListboxGroup>(kKind).Selection(), 3);
    // The panel works on this very list, so changing entry 2 here is enough for Refresh to see the
    // new items.
    defaults[2].params = "Kind,A,B";
    p.Refresh();
    EXPECT_EQ(SendMessage(Item(kKind, ListboxGroup::kListId), dlg::CB_GETCOUNT, 0, 0), 2);
    // Index 3 no longer exists among two items, so the selection moves to the last one, 1.
    EXPECT_EQ(Widget<ListboxGroup>(kKind).Selection(), 1);
    // A long item makes the list drop wide.
    defaults[2].params = "Kind,A,A name far too long to fit in the field beside its label";
    p.Refresh();
    // The items can be wider than the field, so the list gets a scroll extent, and the scroll
    // style as well, or the end of the long name could not be reached.
    EXPECT_GE(SendMessage(Item(kKind, ListboxGroup::kListId), dlg::CB_GETHORIZONTALEXTENT, 0, 0), 130);
    EXPECT_NE(GetWindowLongPtr(Item(kKind, ListboxGroup::kListId), GWL_STYLE) & WS_HSCROLL, 0);
}

TEST_F(PanelTest, ColoursAboveTwoToTheThirtyFirstArriveWholeAndTheDialogMakesThemOpaque) {
    EditableThing* thing = Make();
    thing->colour = 0xFFFFFFFFu;
    TestPanel& p = Open({thing});
    EXPECT_EQ(Widget<ColorGroup>(kColour).Colour(), 0xFFFFFFFFu);
    // The same number as in the parsing test, now through the whole path: the text goes to the
    // object and comes back to the swatch as 0xFF336699.
    p.OnControl(kColour, "4281558681", true);
    EXPECT_EQ(thing->colour, 0xFF336699u);
    EXPECT_EQ(Widget<ColorGroup>(kColour).Colour(), 0xFF336699u);

    // The swatch opens the colour dialog on the colour; OK reports it opaque.
    int shown = 0;
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        ++shown;
        Pump();
        // The dialog opens on the current colour: 0x33, 0x66 and 0x99 are 51, 102 and 153.
        EXPECT_EQ(GetWindowText(d.GetDlgItem(dlg::kColorRedId)), "51");
        EXPECT_EQ(GetWindowText(d.GetDlgItem(dlg::kColorGreenId)), "102");
        EXPECT_EQ(GetWindowText(d.GetDlgItem(dlg::kColorBlueId)), "153");
        SetWindowText(d.GetDlgItem(dlg::kColorRedId), "200");
        SetWindowText(d.GetDlgItem(dlg::kColorGreenId), "16");
        SetWindowText(d.GetDlgItem(dlg::kColorBlueId), "8");
        // Lets the dialog take in the three typed numbers before OK reads the colour. 200, 16 and
        // 8 are C8, 10 and 08 in hex, and with full alpha that is 0xFFC81008.
        Pump();
        Click(d.GetDlgItem(wnd::IDOK));
    });
    Click(Item(kColour, ColorGroup::kSwatchId));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(thing->colour, 0xFFC81008u);
    EXPECT_EQ(thing->calls.back().text, std::to_string(0xFFC81008u));
    // Cancel leaves the colour.
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        Pump();
        // Picks another colour first, so that Cancel has something to throw away.
        Click(d.GetDlgItem(dlg::kColorBasicFirstId));
        Click(d.GetDlgItem(wnd::IDCANCEL));
    });
    Click(Item(kColour, ColorGroup::kSwatchId));
    EXPECT_EQ(thing->colour, 0xFFC81008u);
}

// The row's red (255, 0, 0) with its blue typed as 300 and held to 255 gives (255, 0, 255), which
// must be both the dialog's result and its first custom colour.
TEST_F(PanelTest, TheColourDialogPicksSwatchesAndKeepsCustomColours) {
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        Pump();
        EXPECT_FALSE(IsWindowVisible(d.GetDlgItem(dlg::kColorRedId)));  // not opened in full
        Click(d.GetDlgItem(dlg::kColorBasicFirstId + 8));                // the second row's red
        Click(d.GetDlgItem(dlg::kColorDefineId));
        EXPECT_TRUE(IsWindowVisible(d.GetDlgItem(dlg::kColorRedId)));
        EXPECT_EQ(GetWindowText(d.GetDlgItem(dlg::kColorRedId)), "255");
        SetWindowText(d.GetDlgItem(dlg::kColorBlueId), "300");  // clamped
        Click(d.GetDlgItem(dlg::kColorAddId));
        Click(d.GetDlgItem(wnd::IDOK));
    });
    dlg::ColorDialog dialog(gdi::RGB(1, 2, 3), dlg::CC_RGBINIT, frame);
    // The starting colour (1, 2, 3) is unlike the one picked, so the result cannot be a value left
    // over from opening.
    ASSERT_EQ(dialog.Show(), wnd::IDOK);
    EXPECT_EQ(dialog.GetColor(), gdi::RGB(255, 0, 255));
    EXPECT_EQ(dlg::ColorDialog::CustomColors()[0], gdi::RGB(255, 0, 255));
}

TEST_F(PanelTest, ATwoLineTextShowsItsFirstLineAndTheDialogEditsTheWhole) {
    EditableThing* thing = Make();
    Open({thing});
    // OK on the untouched text reports it unchanged: nothing to do.
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        Pump();
        EXPECT_EQ(d.TemplateId(), TextDlg::kTemplate);
        EXPECT_EQ(d.HelpId(), 157);
        // The edit needs "\r\n" where the object's text has "\n", so the text is converted on the
        // way in and back on the way out.
        EXPECT_EQ(GetWindowText(d.GetDlgItem(TextDlg::kEdit)), "first line\r\nsecond line");
        Click(d.GetDlgItem(wnd::IDOK));
    });
    Click(Item(kNote, TextGroup::kButtonId));
    // The two conversions must cancel out exactly; a stray "\r" would make OK on an untouched text
    // look like an edit.
    EXPECT_TRUE(thing->calls.empty());
    // An edit in the dialog comes back with "\n" line ends; the static opens it too.
    dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
        Pump();
        SetWindowText(d.GetDlgItem(TextDlg::kEdit), "one\r\ntwo\r\nthree");
        Click(d.GetDlgItem(wnd::IDOK));
    });
    Click(Item(kNote, TextGroup::kStaticId));
    EXPECT_EQ(thing->note, "one\ntwo\nthree");
    EXPECT_EQ(GetWindowText(Item(kNote, TextGroup::kStaticId)), "one...");
}

// ---------------------------------------------------------------------------------------------
// Layout and focus

TEST_F(PanelTest, GroupsStackAndARightColumnButtonSharesTheRowAbove) {
    EditableThing* thing = Make();
    TestPanel& p = Open({thing});
    // Gives a widget's outer rectangle in the panel's client coordinates. The widgets have
    // different parents, so one common origin is needed before their positions can be compared.
    auto rectOf = [&](int id) {
        RECT r{};
        GetWindowRect(p.FindControl(id)->GetWindow(), &r);
        POINT tl{r.left, r.top};
        ScreenToClient(p.GetHwnd(), &tl);
        return RECT{tl.x, tl.y, tl.x + RectWidth(r), tl.y + RectHeight(r)};
    };
    const RECT title = rectOf(kTitle), shape = rectOf(kShapeGroup), more = rectOf(kMoreGroup);
    EXPECT_EQ(title.left, 0);
    EXPECT_EQ(RectWidth(title), PropDlg::kWidth);
    EXPECT_EQ(shape.left, PropDlg::kLayoutLeft);
    EXPECT_EQ(shape.top, title.bottom + 6);
    RECT shapeClient{};
    GetClientRect(p.FindControl(kShapeGroup)->GetWindow(), &shapeClient);
    // The gap is measured from the group's client height, so a border around the group would not
    // count towards it.
    EXPECT_EQ(more.top, shape.top + shapeClient.bottom + 6);
    // Inside a plain group: 5 apart from the top, 5 between rows.
    const RECT length = rectOf(kLength), name = rectOf(kName);
    EXPECT_EQ(length.top, shape.top + 5);
    EXPECT_EQ(name.top, length.bottom + 5);
    EXPECT_EQ(length.left, shape.left + PropDlg::kLayoutLeft);
    // "Reset" (params "1") sits beside "Apply", 86 pixels right; the next row goes below them.
    const RECT apply = rectOf(kApply), reset = rectOf(kReset), toggle = rectOf(kEditPoints);
    // A right-hand button starts no row of its own: it takes the top of the button before it, and
    // the row below is placed from the bottom of that shared row.
    EXPECT_EQ(reset.top, apply.top);
    EXPECT_EQ(reset.left, apply.left + 86);
    EXPECT_EQ(toggle.top, apply.bottom + 5);
}

TEST_F(PanelTest, AFramedGroupCollapsesOnItsHeaderAndTheGroupsBelowMoveUp) {
    PropList defaults;
    defaults.PushBack(PropEntry(kTitle, "Add Tree", kPropTitle));
    // The parameter "1" gives a group its frame and header; the last group has none and stays
    // plain.
    defaults.PushBack(PropEntry(kShapeGroup, "Trunk", kPropGroup, "1"));
    defaults.PushBack(PropEntry::InitFloat(kLength, 1, 60.0f, 0, 0.0f, 1200.0f, "Length"));
    defaults.PushBack(PropEntry::InitFloat(kDepth, 0, 5.0f, 2, 0.0f, 100.0f, "Depth"));
    defaults.PushBack(PropEntry(kMoreGroup, "Foliage", kPropGroup, "1"));
    defaults.PushBack(PropEntry(kName, "leaf", kPropString, "Name"));
    defaults.PushBack(PropEntry(kVisible, "", kPropGroup));
    TestPanel& p = OpenDefaults(defaults);
    auto& trunk = Widget<UIGroup>(kShapeGroup);
    // Screen coordinates will do here, since the panel itself does not move and the values are
    // only compared with each other.
    auto top = [&](int id) {
        RECT r{};
        GetWindowRect(p.FindControl(id)->GetWindow(), &r);
        return r.top;
    };
    EXPECT_TRUE(trunk.Framed());
    EXPECT_FALSE(Widget<UIGroup>(kVisible).Framed());
    EXPECT_EQ(trunk.HeaderHeight(), 20);
    const int foliageBefore = top(kMoreGroup);
    const int lengthY = top(kLength);
    RECT trunkRect{};
    GetWindowRect(trunk.GetHwnd(), &trunkRect);
    EXPECT_EQ(lengthY - trunkRect.top, 20 + 5);  // under the header

    // The header is 20 high, so y = 30 falls below it and y = 5, used next, inside it.
    ClickAt(trunk.GetHwnd(), 60, 30);  // below the header: nothing
    EXPECT_TRUE(trunk.Expanded());
    ClickAt(trunk.GetHwnd(), 60, 5);
    EXPECT_FALSE(trunk.Expanded());
    EXPECT_FALSE(IsWindowVisible(p.FindControl(kLength)->GetWindow()));
    RECT collapsed{};
    GetClientRect(trunk.GetHwnd(), &collapsed);
    // Collapsed, the group keeps its header of 20 and the 5 that otherwise separate it from the
    // first row.
    EXPECT_EQ(collapsed.bottom, 20 + 5);
    EXPECT_LT(top(kMoreGroup), foliageBefore);
    // Another click on the header opens it again.
    const int lengthBefore = top(kMoreGroup);
    ClickAt(trunk.GetHwnd(), 60, 5);
    EXPECT_TRUE(trunk.Expanded());
    // lengthBefore holds the top of the second group while the first was collapsed. Opening has to
    // push that group down again, exactly to where it began.
    EXPECT_GT(top(kMoreGroup), lengthBefore);
    EXPECT_EQ(top(kMoreGroup), foliageBefore);
    EXPECT_TRUE(IsWindowVisible(p.FindControl(kLength)->GetWindow()));
}

TEST_F(PanelTest, TabCyclesThroughTheEnabledFields) {
    EditableThing* thing = Make();
    TestPanel& p = Open({thing});
    const HWND length = Item(kLength, NumberEdit::kControlId);
    const HWND name = Item(kName, StringEdit::kControlId);
    const HWND angle = Item(kAngle, NumberEdit::kControlId);
    const HWND count = Item(kCount, NumberEdit::kControlId);
    const HWND depth = Item(kDepth, NumberEdit::kControlId);
    // Only the fields with an edit control take part: two texts and lists of choices aside, that
    // is length, name, angle, count and depth. Depth comes last because its group follows the
    // first one.
    ASSERT_EQ(p.TabOrder().size(), 5u);
    SetFocus(length);
    Pump();
    // Begins with the field after length and ends with length itself, so the last Tab proves that
    // the order wraps around.
    const HWND order[] = {name, angle, count, depth, length};
    for (HWND next : order) {
        Key(VK_TAB);
        EXPECT_EQ(GetFocus(), next);
    }
    // Enter in a number field moves on too.
    Key(VK_RETURN);
    EXPECT_EQ(GetFocus(), name);
    // Disabled fields are passed over; with every other field disabled the focus stays.
    p.FindControl(kAngle)->Enable(false);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), count);
    // Leaves count as the only enabled field. The search for the next one must then stop after a
    // full round instead of running on.
    for (int id : {kLength, kName, kDepth}) p.FindControl(id)->Enable(false);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), count);
    // Moving through the fields reports nothing to the object, neither by Tab nor by Enter on an
    // unchanged number.
    EXPECT_TRUE(thing->calls.empty());
}

// ---------------------------------------------------------------------------------------------
// Titles and the mixed panel

class IconHost : public PropPanelHost {
public:
    // -1 means that the class has no icon.
    int ClassIconIndex(int classKey) override { return classKey == kClassRock ? 22 : -1; }
    const SkinBitmap* ClassIcons() override { return &icons; }
    const SkinBitmap* ClassIconAlpha() override { return &alpha; }
    SkinBitmap icons{2140};
    SkinBitmap alpha{2130};
};

TEST_F(PanelTest, TheTitleShowsTheClassIconFromTheHostAndTheMixedPanelOnlyItsTitle) {
    IconHost host;
    EXPECT_FALSE(host.icons.Empty());
    // The icons lie side by side in one strip, 45 of them and 78 pixels wide each, which the pixel
    // position below depends on.
    EXPECT_EQ(host.icons.Width(), 45 * 78);
    EditableThing* thing = Make();
    Open({thing});
    auto& title = Widget<TitleGroup>(kTitle);
    EXPECT_EQ(title.IconIndex(), -1);  // no host: no icon
    SetPropPanelHost(&host);
    // The same title widget now answers 22, so it asks the host when needed instead of keeping the
    // index from when it was built.
    EXPECT_EQ(title.IconIndex(), 22);
    InvalidateRect(title.GetHwnd(), nullptr, false);
    UpdateWindow(title.GetHwnd());
    // The rock's icon is opaque in its middle: the title shows it there, not the wood.
    RECT r{};
    GetClientRect(title.GetHwnd(), &r);
    const std::uint32_t middle = ReadPixel(title.GetHwnd(), 19, r.bottom / 2 + 4);
    // Icon 22 starts at column 22 * 78 = 1716, so its column 19 is 1735. Both readings are taken 4
    // pixels below the middle, of the title there and of the icon here.
    const std::uint32_t expected = host.icons.Bitmap().At(22 * 78 + 19, 18 + 4);
    EXPECT_EQ(middle & 0xFFFFFFu, expected & 0xFFFFFFu);
    // A caption too long to stand beside the icon starts at the left edge, and the icon gives
    // way to it rather than lying under its first letters.
    title.SetValue("Edit Realtime Camera Path Points", true, false);
    InvalidateRect(title.GetHwnd(), nullptr, false);
    UpdateWindow(title.GetHwnd());
    EXPECT_NE(ReadPixel(title.GetHwnd(), 19, r.bottom / 2 + 4) & 0xFFFFFFu, expected & 0xFFFFFFu);
    // The host is a local object, so the global pointer is cleared before it goes out of scope.
    SetPropPanelHost(nullptr);
    EXPECT_EQ(r.bottom, TitleGroup::HeightFor(gdi::Font::CreatePoint(14, "MS Shell Dlg").get()));

    // The assignment destroys the old panel, so the title reference taken from it must not be used
    // after this.
    panel = std::make_unique<MixedPropDlg>();
    Show();
    ASSERT_EQ(panel->Children().size(), 1u);
    EXPECT_EQ(GetWindowText(panel->Children()[0]->GetWindow()), "Multiple Types Selected");
    EXPECT_FALSE(panel->IsEmpty());
    // A selection of several types has no class in common, and the key is 0.
    EXPECT_EQ(panel->ClassKey(), 0);
}

}  // namespace
}  // namespace proptest
