/*
 * Turns number text into a clamped value and back, and keeps the edit, the slider and the panel in
 * step. A slider move goes through the edit, which reports to the FloatGroup, which passes the
 * value on under its own id. The panel answers with SetValue without notify, which updates both
 * controls and reports nothing, so the round trip ends there.
 */
#include "ui/props/NumberWidgets.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "app/PropEntry.h"
#include "platform/dialog/Controls.h"
#include "platform/window/Input.h"

using namespace wnd;

// NumberEdit ----------------------------------------------------------------------------------

float NumberEdit::Clamp(float value) const {
    // A number that is none at all ("nan" typed) is the bottom of the range.
    if (std::isnan(value)) return mMin;
    // The upper bound is tested first and wins when the range is reversed: min 10 and max 5 give 5
    // for any number.
    if (std::max(value, mMin) >= mMax) return mMax;
    if (value <= mMin) return mMin;
    return value;
}

void NumberEdit::SetValue(const std::string& text, bool final, bool notify) {
    if (text.empty()) {
        // mValue keeps its old number here; the empty mShown is what marks the field as blank for
        // GetValue.
        mShown.clear();
        SetWindowText(GetHwnd(), "");
        return;
    }
    mValue = Clamp(static_cast<float>(std::atof(text.c_str())));
    mShown = FormatValue(mKind, mValue, mPrecision);
    SetWindowText(GetHwnd(), mShown);
    UpdateWindow(GetHwnd());
    SendMessage(GetHwnd(), dlg::EM_SETSEL, 0, -1);
    SendMessage(GetHwnd(), dlg::EM_SCROLLCARET, 0, 0);
    // Numbers travel as "%f" of the stored unit, whatever unit the field shows.
    if (notify && mParent) mParent->OnControl(mId, FloatText(mValue), final);
}

void NumberEdit::GetValue(std::string& out) { out = mShown.empty() ? std::string() : FloatText(mValue); }

void NumberEdit::Commit() {
    const std::string typed = GetWindowText(GetHwnd());
    // An untouched field is not parsed again, so the stored value is not replaced by its rounded
    // display.
    if (strcasecmp(typed.c_str(), mShown.c_str()) == 0) return;
    const float value = Clamp(ParseValue(mKind, typed));
    SetValue(FloatText(value), true, true);
}

LRESULT NumberEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONUP) {
        // The base handles the click first, since its caret placement would otherwise undo the
        // selection made here.
        const LRESULT result = PropEdit::WindowProc(msg, wParam, lParam);
        SendMessage(GetHwnd(), dlg::EM_SETSEL, 0, -1);
        return result;
    }
    return PropEdit::WindowProc(msg, wParam, lParam);
}

// NumberSlider --------------------------------------------------------------------------------

NumberSlider::NumberSlider(PropControl* parent, NumberEdit& edit, float sliderMin, float sliderMax)
    : PropControl(kControlId, parent), mEdit(edit), mSliderMin(sliderMin), mStep(StepOf(sliderMin, sliderMax)) {}

float NumberSlider::StepOf(float sliderMin, float sliderMax) {
    // A range of 0 to 50 gives a step of 0.5. Equal ends would give 0, and PositionOf divides by
    // the step.
    const float step = (sliderMax - sliderMin) * 0.01f;
    return std::fabs(step) < 0.000001f ? 1.0f : step;
}

int NumberSlider::PositionOf(const std::string& text, float sliderMin, float step) {
    if (text.empty()) return 0;
    // With sliderMin 0 and step 0.5, "12.5" is position 25.
    const double steps = (std::atof(text.c_str()) - sliderMin) / step;
    // Infinity goes to an end and NaN to 0; the later clamp keeps large finite counts within what
    // an int can hold.
    if (!std::isfinite(steps)) return steps > 0 ? kPositions : 0;
    // std::round takes halves away from zero.
    return static_cast<int>(std::round(std::clamp(steps, -1e6, 1e6)));
}

void NumberSlider::SetValue(const std::string& text, bool final, bool notify) {
    SetPos(PositionOf(text, mSliderMin, mStep));
}

void NumberSlider::OnChange(int pos, bool tracking) {
    // The field takes the focus first, so that a value typed elsewhere is committed before
    // this drag's preview opens its command.
    mEdit.TakeFocus();
    // The reverse of PositionOf: position 25 with step 0.5 and sliderMin 0 sends 12.5.
    mEdit.SetValue(FloatText(static_cast<float>(pos) * mStep + mSliderMin), !tracking, true);
}

// FloatGroup ----------------------------------------------------------------------------------

FloatGroup::FloatGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value, float min,
                       float max, float sliderMin, float sliderMax, int precision, const std::string& label,
                       ValueKind kind)
    : PropWidget(parent, id), mEdit(this, kind, precision, min, max), mSlider(this, mEdit, sliderMin, sliderMax) {
    if (!CreateWidget("FloatGroup", layoutRect, kRowWidth, kHeight, "Error creating float group window")) return;
    CreateLabel("UIEditLabel", label, kHeight);
    mEdit.CreateField(GetHwnd(), {175, 0, 215, kHeight});
    mSlider.Create(GetHwnd(), {kLabelWidth, 0, 172, kHeight}, NumberSlider::kControlId);
    SetValue(value, true, false);
}

void FloatGroup::SetValue(const std::string& text, bool final, bool notify) {
    if (notify) return;
    mEdit.SetValue(text, final, false);
    mSlider.SetValue(text, final, false);
    SetWindowText(GetHwnd(), text);
}

void FloatGroup::OnControl(int id, const std::string& text, bool final) {
    // The base version is named because this class's own SetValue returns at once when notify is
    // true.
    if (id == NumberEdit::kControlId) PropControl::SetValue(text, final, true);
}
