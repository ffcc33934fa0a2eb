// The skinned controls driven by mouse input on the in-memory backend, with its clock for the
// timers.

#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

using dlgtest::DialogTest;

// Controls sit on the fixture's parent window, which records the notifications they send. Mouse
// positions are given in the parent's coordinates. Timers run on the backend's clock, which these
// tests move forward by hand.
class SkinControlsTest : public ParentTest {
protected:
    // Lets `ms` pass in steps of `step`, dispatching what falls due.
    void Wait(int ms, int step = 10) {
        // Small steps let timers come due one after another, where a single jump would lump them
        // together. A time that is no multiple of the step is rounded up: 25 ms in steps of 10
        // waits 30.
        for (int t = 0; t < ms; t += step) {
            null::AdvanceTimeMs(static_cast<std::uint64_t>(step));
            Pump();
        }
    }
    // The offset may lie outside the control, which is how the tests aim beside it or drag past
    // its ends.
    POINT In(HWND control, int dx, int dy) {
        POINT p{dx, dy};
        ClientToScreen(control, &p);
        ScreenToClient(parent, &p);
        return p;
    }
};

TEST_F(SkinControlsTest, AButtonClicksOnlyWhenReleasedOverItself) {
    SkinButton button;
    ASSERT_TRUE(button.Create(parent, {20, 20, 120, 44}, 7, "Press"));
    HWND b = button.GetHwnd();
    const POINT inside = In(b, 50, 12);
    const POINT outside = In(b, 300, 200);
    // Hovering shows the hot face and holds the capture until the pointer leaves.
    MouseAt(parent, inside);
    EXPECT_TRUE(button.Inside());
    EXPECT_EQ(GetCapture(), b);
    MouseAt(parent, outside);
    EXPECT_FALSE(button.Inside());
    EXPECT_FALSE(button.Tracking());
    EXPECT_EQ(GetCapture(), nullptr);
    // Pressed, dragged out and released: nothing.
    MouseAt(parent, inside);
    // The press is kept while the pointer is outside, and the place of the release decides whether
    // it counts.
    Press(parent, inside, true);
    EXPECT_TRUE(button.Pressed());
    MouseAt(parent, outside);
    Press(parent, outside, false);
    EXPECT_EQ(Count(WM_COMMAND, 7), 0);
    // Pressed, out, back in and released: one click.
    MouseAt(parent, inside);
    Press(parent, inside, true);
    MouseAt(parent, outside);
    MouseAt(parent, inside);
    Press(parent, inside, false);
    EXPECT_EQ(Count(WM_COMMAND, 7), 1);
    EXPECT_FALSE(button.Pressed());
    // The keyboard presses it too.
    SetFocus(b);
    // The counts add up over the test, so 2 means one more click than before.
    Key(VK_SPACE);
    EXPECT_EQ(Count(WM_COMMAND, 7), 2);
}

TEST_F(SkinControlsTest, CheckBoxesToggleAndIndeterminateBecomesChecked) {
    SkinCheckbox box;
    ASSERT_TRUE(box.Create(parent, {20, 60, 200, 78}, 8, "Check"));
    EXPECT_EQ(box.GetState(), SkinCheckbox::kUnchecked);
    // Setting the state by code sends no command, so only the two clicks are counted below.
    box.SetState(SkinCheckbox::kIndeterminate);
    Click(box.GetHwnd());
    EXPECT_EQ(box.GetState(), SkinCheckbox::kChecked);
    Click(box.GetHwnd());
    EXPECT_EQ(box.GetState(), SkinCheckbox::kUnchecked);
    EXPECT_EQ(Count(WM_COMMAND, 8), 2);
    // A press released outside changes nothing.
    const POINT inside = CentreOf(box.GetHwnd());
    Press(parent, inside, true);
    MouseAt(parent, {380, 280});
    Press(parent, {380, 280}, false);
    EXPECT_EQ(box.GetState(), SkinCheckbox::kUnchecked);
    // The standard check messages must read and write the same state, so that code using them
    // agrees with GetState.
    EXPECT_EQ(SendMessage(box.GetHwnd(), dlg::BM_GETCHECK, 0, 0), static_cast<LRESULT>(dlg::BST_UNCHECKED));
    SendMessage(box.GetHwnd(), dlg::BM_SETCHECK, dlg::BST_CHECKED, 0);
    EXPECT_EQ(box.GetState(), SkinCheckbox::kChecked);
    EnableWindow(box.GetHwnd(), false);
    Click(box.GetHwnd());
    EXPECT_EQ(box.GetState(), SkinCheckbox::kChecked) << "a disabled box takes no click";
}

TEST_F(SkinControlsTest, CheckingARadioButtonUnchecksOnlyItsGroup) {
    Make("Button", 10, dlg::BS_AUTORADIOBUTTON | WS_GROUP, {20, 20, 150, 36}, "One");
    Make("Button", 11, dlg::BS_AUTORADIOBUTTON, {20, 40, 150, 56}, "Two");
    Make("Button", 12, dlg::BS_AUTORADIOBUTTON, {20, 60, 150, 76}, "Three");
    Make("Button", 13, dlg::BS_AUTORADIOBUTTON | WS_GROUP, {20, 80, 150, 96}, "Next group");
    SkinRadio radios[4];
    // Existing buttons are taken over here rather than created, which is why their WS_GROUP styles
    // are set beforehand.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(radios[i].Subclass(parent, 10 + i));
    // Once owner-drawn, a button no longer has the standard automatic radio behaviour, so the
    // skinned class has to uncheck the others itself.
    EXPECT_EQ(dlg::ButtonType(radios[0].GetHwnd()), dlg::BS_OWNERDRAW);
    EXPECT_EQ(radios[1].GetGroup().size(), 3u);
    // The button of the next group is checked first, so that the click has something it could
    // wrongly clear.
    radios[3].SetState(SkinCheckbox::kChecked);
    radios[0].SetState(SkinCheckbox::kChecked);
    Click(radios[1].GetHwnd());
    EXPECT_EQ(radios[0].GetState(), SkinCheckbox::kUnchecked);
    EXPECT_EQ(radios[1].GetState(), SkinCheckbox::kChecked);
    EXPECT_EQ(radios[2].GetState(), SkinCheckbox::kUnchecked);
    EXPECT_EQ(radios[3].GetState(), SkinCheckbox::kChecked) << "beyond the next WS_GROUP";
    EXPECT_EQ(Count(WM_COMMAND, 11), 1);
}

TEST_F(SkinControlsTest, ASliderNeverReportsAPositionOutsideItsRange) {
    SkinSlider slider;
    slider.SetMax(3);
    ASSERT_TRUE(slider.Create(parent, {20, 100, 220, 126}, 9, true));
    slider.SetPos(9);
    EXPECT_EQ(slider.GetPos(), 3);
    slider.SetPos(-4);
    EXPECT_EQ(slider.GetPos(), 0);
    EXPECT_EQ(Count(WM_HSCROLL, 9), 0) << "SetPos never notifies";
    // Dragging far beyond either end stops at the ends.
    HWND s = slider.GetHwnd();
    Press(parent, In(s, 16, 5), true);
    MouseAt(parent, In(s, 900, 5));
    EXPECT_EQ(slider.GetPos(), 3);
    EXPECT_TRUE(slider.Dragging());
    MouseAt(parent, In(s, -900, 5));
    EXPECT_EQ(slider.GetPos(), 0);
    // The slider is 200 pixels wide. 16 + 167 * 2 / 3 is pixel 127, two thirds along the way,
    // which is position 2 of 3.
    MouseAt(parent, In(s, 16 + (200 - 33) * 2 / 3, 5));
    EXPECT_EQ(slider.GetPos(), 2);
    Press(parent, In(s, 16 + (200 - 33) * 2 / 3, 5), false);
    EXPECT_FALSE(slider.Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    // From 2 the first step of 2 would reach 4 and is held at 3. The rest stay there.
    for (int i = 0; i < 5; ++i) slider.Step(2, false);
    EXPECT_EQ(slider.GetPos(), 3);
    // Every report is WM_HSCROLL with SB_THUMBTRACK and the slider's id.
    EXPECT_GE(Count(WM_HSCROLL, 9), 4);
    for (const Report& r : Reports()) {
        if (r.msg == WM_HSCROLL) {
            EXPECT_EQ(r.code, dlg::SB_THUMBTRACK);
        }
    }
}

TEST_F(SkinControlsTest, ArrowsShowOnHoverAndRepeatWhileHeld) {
    SkinSlider slider;
    slider.SetMax(100);
    ASSERT_TRUE(slider.Create(parent, {20, 100, 220, 126}, 9, true));
    HWND s = slider.GetHwnd();
    EXPECT_FALSE(IsWindowVisible(slider.IncreaseArrow().GetHwnd()));
    MouseAt(parent, In(s, 100, 5));
    // A timer checks the hover, so the arrows appear only after the clock has moved on.
    Wait(100);
    EXPECT_TRUE(slider.ArrowsShown());
    EXPECT_TRUE(IsWindowVisible(slider.IncreaseArrow().GetHwnd()));
    MouseAt(parent, {390, 290});
    Wait(100);
    EXPECT_FALSE(slider.ArrowsShown());
    // While another window holds the capture the arrows stay as they are.
    MouseAt(parent, In(s, 100, 5));
    // The capture is taken before any time passes, so the arrows are still hidden and have to stay
    // hidden.
    SetCapture(parent);
    Wait(200);
    EXPECT_FALSE(slider.ArrowsShown());
    ReleaseCapture();
    Wait(100);
    // The steps below click on the arrow, so there is no point in going on without it.
    ASSERT_TRUE(slider.ArrowsShown());

    // A quick click steps once, on release.
    const POINT arrow = In(slider.IncreaseArrow().GetHwnd(), 5, 8);
    MouseAt(parent, arrow);
    Press(parent, arrow, true);
    // 50 ms is well within the 200 ms delay, so no repeat can mix with the step on release.
    Wait(50);
    EXPECT_EQ(slider.GetPos(), 0);
    Press(parent, arrow, false);
    EXPECT_EQ(slider.GetPos(), 1);

    // Held for a second: nothing for the first 200 ms, then repeats no closer than 30 ms apart,
    // and one more step on release.
    Press(parent, arrow, true);
    std::vector<int> stepTimes;
    int last = slider.GetPos();
    // `t` is the time since the press. With a maximum of 100 the slider cannot run into its end
    // and cut the repeats short.
    for (int t = 10; t <= 1000; t += 10) {
        null::AdvanceTimeMs(10);
        Pump();
        if (slider.GetPos() != last) {
            stepTimes.push_back(t);
            last = slider.GetPos();
        }
    }
    Press(parent, arrow, false);
    ASSERT_FALSE(stepTimes.empty());
    EXPECT_GT(stepTimes.front(), 200);
    EXPECT_LE(stepTimes.front(), 240);
    // The clock moves in tens, so a gap above 30 is at least 40 ms.
    for (std::size_t i = 1; i < stepTimes.size(); ++i) EXPECT_GT(stepTimes[i] - stepTimes[i - 1], 30);
    // Starting by 240 ms leaves 760 for the other twelve steps, so gaps may average about 63 ms.
    EXPECT_GE(stepTimes.size(), 13u);
    EXPECT_EQ(slider.GetPos(), last + 1) << "the release steps once more";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SkinControlsTest, ATinySliderStillWorks) {
    SkinSlider slider;
    slider.SetMax(3);
    // At 20 pixels the slider is narrower than the 33 subtracted from the width in the range test,
    // so there is no room for the thumb to travel. Pressing and painting must cope with that.
    ASSERT_TRUE(slider.Create(parent, {20, 150, 40, 160}, 9, true));
    Pump();
    Press(parent, In(slider.GetHwnd(), 5, 5), true);
    Press(parent, In(slider.GetHwnd(), 5, 5), false);
    EXPECT_EQ(slider.GetPos(), 0);
    slider.SetPos(2);
    // The repaint is forced at a position other than zero. There is no check after it: getting
    // through the drawing is the test.
    InvalidateRect(slider.GetHwnd(), nullptr, false);
    Pump();
}

TEST_F(SkinControlsTest, AFrameDrawsOnlyItsEdgeAndTakesNoClicks) {
    HWND group = Make("Button", 20, dlg::BS_GROUPBOX, {50, 50, 250, 200}, "Group");
    HWND inner = Make("Button", 21, dlg::BS_PUSHBUTTON, {80, 100, 160, 124}, "Inner");
    SkinFrame frame(false);
    ASSERT_TRUE(frame.Subclass(parent, 20));
    // The last window in the list is the lowest one. At the top, the frame would paint over the
    // controls inside it.
    EXPECT_EQ(GetChildWindows(parent).back(), group) << "beneath its siblings";
    InvalidateRect(parent, nullptr, true);
    Pump();
    // The parent's background is 0xFF00FF, so that colour shows where the frame has not painted.
    // The mask drops the alpha byte.
    EXPECT_EQ(ReadPixel(parent, 150, 180) & 0xFFFFFFu, 0xFF00FFu) << "the inside shows the parent";
    EXPECT_NE(ReadPixel(parent, 150, 198) & 0xFFFFFFu, 0xFF00FFu) << "the edge is the frame's";
    EXPECT_NE(ReadPixel(parent, 70, 55) & 0xFFFFFFu, 0xFF00FFu) << "the caption's strip";
    Click(group);
    EXPECT_EQ(Count(WM_COMMAND, 20), 0);
    Click(inner);
    EXPECT_EQ(Count(WM_COMMAND, 21), 1) << "controls inside still take their clicks";
    // Only the band is the frame's window; inside it the mouse reaches the dialog.
    const struct {
        int x, y;  // in the frame
        bool frame;
    } points[] = {{100, 75, false}, {150, 140, false}, {1, 75, true}, {199, 75, true}, {100, 1, true}, {100, 149, true}, {3, 75, false}, {196, 75, false}};
    auto at = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(group, &p);
        return WindowFromPoint(p);
    };
    for (const auto& p : points) EXPECT_EQ(at(p.x, p.y), p.frame ? group : parent) << p.x << ", " << p.y;
    // The band follows the frame's size.
    MoveWindow(group, 50, 50, 100, 60, true);
    EXPECT_EQ(at(50, 30), parent);
    EXPECT_EQ(at(98, 30), group);
}

TEST_F(SkinControlsTest, StaticsAndSwatches) {
    SkinStatic label;
    ASSERT_TRUE(label.Create(parent, {20, 20, 120, 40}, 30, "Medium"));
    LinkStatic swatch;
    ASSERT_TRUE(swatch.Create(parent, {20, 60, 106, 90}, 31, 0));
    Pump();
    // A sunken static's border: the dark colour on its top and left.
    EXPECT_EQ(ReadPixel(parent, 20, 30) & 0xFFFFFFu, 0x493424u);
    EXPECT_EQ(ReadPixel(parent, 119, 30) & 0xFFFFFFu, 0xFFE4BBu);
    // The colour before the change is kept to show that the swatch was not green already.
    const std::uint32_t empty = ReadPixel(swatch.GetHwnd(), 43, 15) & 0xFFFFFFu;
    swatch.SetColor(0xFF00FF00u);
    // The test does not invalidate the swatch, so SetColor has to ask for the repaint itself.
    Pump();
    EXPECT_EQ(ReadPixel(swatch.GetHwnd(), 43, 15) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_NE(empty, 0x00FF00u);
    Click(swatch.GetHwnd());
    EXPECT_EQ(Count(WM_COMMAND, 31), 1);
}

TEST_F(SkinControlsTest, ATogglePressesOnAndOffAndAnEditHasItsSunkenBorder) {
    SkinToggle toggle;
    ASSERT_TRUE(toggle.Create(parent, {20, 20, 120, 44}, 40, "View"));
    const POINT in = CentreOf(toggle.GetHwnd());
    MouseAt(parent, in);
    EXPECT_TRUE(toggle.Hot());
    Press(parent, in, true);
    Press(parent, in, false);
    EXPECT_TRUE(toggle.IsOn());
    // The toggle acts on the press, unlike the button and the check box, which wait for the
    // release.
    Press(parent, in, true);
    EXPECT_FALSE(toggle.IsOn()) << "it changes on the press";
    Press(parent, in, false);
    EXPECT_EQ(Count(WM_COMMAND, 40), 2);
    MouseAt(parent, {380, 280});
    EXPECT_FALSE(toggle.Hot());
    EXPECT_EQ(GetCapture(), nullptr);
    toggle.SetOn(true);
    EXPECT_EQ(Count(WM_COMMAND, 40), 2) << "SetOn does not notify";

    SkinEdit edit;
    ASSERT_TRUE(edit.Create(parent, {20, 60, 200, 80}, 41, "text"));
    Pump();
    EXPECT_EQ(ReadPixel(parent, 20, 70) & 0xFFFFFFu, 0x493424u);
    EXPECT_EQ(ReadPixel(parent, 199, 70) & 0xFFFFFFu, 0xFFE4BBu);
    SetFocus(edit.GetHwnd());
    // The character lands in front of the text because the caret is still at the start after
    // taking the focus.
    Char(U'!');
    EXPECT_EQ(GetWindowText(edit.GetHwnd()), "!text") << "the standard edit does the typing";
}

TEST_F(SkinControlsTest, ControlsDieWithTheirParentAndNoTimerOutlivesThem) {
    // The slider is on the heap so that the object can outlive its window and be destroyed at a
    // chosen moment.
    auto slider = std::make_unique<SkinSlider>();
    ASSERT_TRUE(slider->Create(parent, {20, 100, 220, 126}, 9, true));
    // The handles are kept aside because the slider forgets its own once the window is gone.
    HWND s = slider->GetHwnd();
    HWND arrow = slider->IncreaseArrow().GetHwnd();
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(s));
    EXPECT_FALSE(IsWindow(arrow));
    EXPECT_EQ(slider->GetHwnd(), nullptr);
    Wait(500);  // the hover timer must not fire into the dead window
    // The destructor runs last, when there is no window left for it to destroy.
    slider.reset();
}

}  // namespace
}  // namespace uitest
