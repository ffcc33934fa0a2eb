#pragma once

// The Number widget: a label, a slider and an edit field kept in step. The edit shows the
// value in its unit (feet and inches, metres, degrees, seconds...) and always reports it as
// "%f" of the stored unit (inches, degrees, ...); the slider spans its own range in 100 steps
// and sends a preview per step while it is held, then one final value.

#include <string>

#include "app/math/Units.h"
#include "ui/props/PropEdit.h"
#include "ui/props/PropWidget.h"
#include "ui/skin/SkinControls.h"

class NumberEdit : public PropEdit {
public:
    NumberEdit(PropControl* parent, ValueKind kind, int precision, float min, float max)
        : PropEdit(parent, true), mKind(kind), mPrecision(precision), mMin(min), mMax(max) {}

    // Empty: a blank field, nothing reported. Otherwise the number is clamped to [min, max],
    // shown in its unit (selected) and, with `notify`, reported as that text.
    void SetValue(const std::string& text, bool final, bool notify) override;
    // "%f" of the value; empty for a blank field.
    void GetValue(std::string& out) override;

    float Value() const { return mValue; }
    const std::string& ShownText() const { return mShown; }
    // The value clamped to [min, max] the way typed and dragged values are.
    float Clamp(float value) const;

protected:
    // A typed text that differs from the shown one is parsed in the unit, clamped and
    // reported as final.
    void Commit() override;
    // A click selects the whole field, ready to be typed over.
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    ValueKind mKind;
    int mPrecision;
    float mMin;
    float mMax;
    float mValue = 0.0f;
    std::string mShown;
};

class NumberSlider : public SkinSlider, public PropControl {
public:
    static constexpr int kControlId = 101;
    static constexpr int kPositions = 100;

    NumberSlider(PropControl* parent, NumberEdit& edit, float sliderMin, float sliderMax);

    // (sliderMax - sliderMin) / 100, or 1 when that is below 0.000001 in magnitude.
    static float StepOf(float sliderMin, float sliderMax);
    // The position of a value text: the number of steps from sliderMin, rounded half away
    // from zero; the empty text is position 0. The slider clamps it to 0..100.
    static int PositionOf(const std::string& text, float sliderMin, float step);

    // Only moves the slider; never reports.
    void SetValue(const std::string& text, bool final, bool notify) override;
    wnd::HWND GetWindow() override { return GetHwnd(); }
    void Enable(bool enable) override { wnd::EnableWindow(GetHwnd(), enable); }
    bool IsEnabled() override { return wnd::IsWindowEnabled(GetHwnd()); }

    float StepSize() const { return mStep; }
    // Every user move: the value of the position goes through the edit (clamped to the
    // entry's range, shown in its unit), final once the slider is let go.
    void OnChange(int pos, bool tracking) override;

private:
    NumberEdit& mEdit;
    float mSliderMin;
    float mStep;
};

class FloatGroup : public PropWidget {
public:
    static constexpr int kHeight = 16;

    FloatGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value, float min, float max,
               float sliderMin, float sliderMax, int precision, const std::string& label, ValueKind kind);

    // From the panel (notify false): the edit, the slider and the window text. With notify it
    // does nothing: the group's reports come from its edit.
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override { mEdit.GetValue(out); }
    // Only the edit's reports go on, as the entry's value.
    void OnControl(int id, const std::string& text, bool final) override;

    NumberEdit& Edit() { return mEdit; }
    NumberSlider& Slider() { return mSlider; }

protected:
    wnd::HWND MainControl() override { return mEdit.GetHwnd(); }

private:
    NumberEdit mEdit;
    NumberSlider mSlider;
};
