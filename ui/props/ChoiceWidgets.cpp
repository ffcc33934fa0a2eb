/*
 * Builds the choice and action rows of the property panel and moves their values in and out as
 * text. Each constructor makes the group window first, gives up if that fails, and only then makes
 * the controls inside it. Input from a control arrives in OnCommand, which checks the control's id
 * and passes the event on under the group's own mId, or hands a new value to Report. Values from
 * outside enter through SetValue, whose notify flag decides whether those groups that hold an
 * editable value tell the parent.
 */
#include "ui/props/ChoiceWidgets.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "app/FilePaths.h"
#include "platform/dialog/ColorDialog.h"
#include "platform/dialog/Controls.h"
#include "platform/gdi/Font.h"

using namespace wnd;

namespace {

// "1" or more checked, "0" (or less) unchecked, empty mixed.
int CheckState(const std::string& text) {
    // The empty test comes first because atoi reads an empty text as 0, which would turn mixed
    // into unchecked. "2" reads as checked, "-1" as unchecked.
    if (text.empty()) return SkinCheckbox::kIndeterminate;
    return std::atoi(text.c_str()) >= 1 ? SkinCheckbox::kChecked : SkinCheckbox::kUnchecked;
}

// The way back from CheckState: mixed gives the empty text, so a value read and set again restores
// the same state.
std::string CheckText(int state) {
    if (state == SkinCheckbox::kIndeterminate) return {};
    return state == SkinCheckbox::kChecked ? "1" : "0";
}

}  // namespace

// ButtonGroup ---------------------------------------------------------------------------------

ButtonGroup::ButtonGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& caption,
                         bool rightColumn)
    : PropWidget(parent, id), mRightColumn(rightColumn) {
    RECT at = layoutRect;
    // Only the left edge moves, as the size is passed separately. The rise into the row above
    // comes later, from GetTopMargin.
    if (rightColumn) at.left += kLabelWidth;
    if (!CreateWidget("ButtonGroup", at, kWidth, kHeight, nullptr)) return;
    mButton.Create(GetHwnd(), {0, 0, kWidth, kHeight}, kButtonId, caption);
    // The group window keeps a copy of the caption, which SetValue compares with.
    SetWindowText(GetHwnd(), caption);
}

void ButtonGroup::SetValue(const std::string& text, bool final, bool notify) {
    // Both windows get the same text, so comparing with the group's copy is enough. A caption is
    // no user value: nothing is reported, whatever notify says.
    if (GetWindowText(GetHwnd()) == text) return;
    SetWindowText(GetHwnd(), text);
    SetWindowText(mButton.GetHwnd(), text);
}

void ButtonGroup::OnCommand(int id, int code, HWND control) {
    // The parent gets mId, since kButtonId is the same in each button group and would not tell
    // them apart.
    if (id == kButtonId && code == dlg::BN_CLICKED && mParent) mParent->OnButton(mId);
}

// ToggleGroup ---------------------------------------------------------------------------------

ToggleGroup::ToggleGroup(PropControl* parent, int id, const RECT& layoutRect, int state, const std::string& caption)
    : PropWidget(parent, id) {
    if (!CreateWidget("ToggleGroup", layoutRect, kWidth, kHeight, nullptr)) return;
    mToggle.Create(GetHwnd(), {0, 0, kWidth, kHeight}, kButtonId, caption);
    SetWindowText(GetHwnd(), caption);
    // This comes after Create because SetState can only store the number while the toggle has no
    // window.
    SetState(state);
}

void ToggleGroup::SetValue(const std::string& text, bool final, bool notify) {
    if (GetWindowText(GetHwnd()) == text) return;
    SetWindowText(GetHwnd(), text);
    SetWindowText(mToggle.GetHwnd(), text);
}

void ToggleGroup::SetState(int state) {
    // Stored before the window test, so GetState answers even when no toggle could be made.
    mState = state;
    if (!mToggle.GetHwnd()) return;
    // -1 disables the toggle and shows it off, 0 is enabled and off, 1 enabled and on.
    EnableWindow(mToggle.GetHwnd(), state >= 0);
    mToggle.SetOn(state == 1);
}

void ToggleGroup::OnCommand(int id, int code, HWND control) {
    // A press leaves mState alone; it changes only through SetState.
    if (id == kButtonId && code == dlg::BN_CLICKED && mParent) mParent->OnButton(mId);
}

// CheckboxGroup -------------------------------------------------------------------------------

CheckboxGroup::CheckboxGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                             const std::string& label)
    : PropWidget(parent, id) {
    const int width = kRowWidth - 2 * gCharWidth;
    if (!CreateWidget("CheckboxGroup", layoutRect, width, kHeight, "Error creating checkbox window")) return;
    mBox.Create(GetHwnd(), {0, 0, width, kHeight}, kBoxId, label);
    // The starting value is set without notify, so building the panel does not look like an edit
    // to the parent.
    SetValue(value, true, false);
}

void CheckboxGroup::SetValue(const std::string& text, bool final, bool notify) {
    mBox.SetState(CheckState(text));
    // The text goes out as it came in: "5" checks the box and is reported as "5", while GetValue
    // then gives "1".
    if (notify && mParent) mParent->OnControl(mId, text, final);
}

void CheckboxGroup::GetValue(std::string& out) { out = CheckText(mBox.GetState()); }

void CheckboxGroup::OnCommand(int id, int code, HWND control) {
    if (id != kBoxId || code != dlg::BN_CLICKED) return;
    // The state is read as the box shows it when the click arrives. The value goes out before the
    // press is told.
    Report(mBox.GetState() == SkinCheckbox::kChecked ? "1" : "0");
    if (mParent) mParent->OnButton(mId);
}

// RadioGroup ----------------------------------------------------------------------------------

RadioGroup::RadioGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                       const std::string& caption)
    : PropWidget(parent, id) {
    const int width = kRowWidth - 2 * gCharWidth;
    // The product is taken before the division to keep the fraction: a character height of 13
    // gives 182 / 8 = 22, where 13 / 8 first would give 14.
    const int height = 14 * gCharHeight / 8;
    if (!CreateWidget("RadioGroup", layoutRect, width, height, nullptr)) return;
    mRadio.Create(GetHwnd(), {0, 0, width, height}, kButtonId, "UIRadio");
    if (!caption.empty()) SetWindowText(mRadio.GetHwnd(), caption);
    SetValue(value, true, false);
}

void RadioGroup::SetValue(const std::string& text, bool final, bool notify) {
    mRadio.SetState(CheckState(text));
    // Mixed counts as not checked, so after SetValue("") the first click turns mChecked to true
    // and reports "1".
    mChecked = mRadio.GetState() == SkinCheckbox::kChecked;
    if (notify && mParent) mParent->OnControl(mId, text, final);
}

void RadioGroup::GetValue(std::string& out) { out = CheckText(mRadio.GetState()); }

void RadioGroup::OnCommand(int id, int code, HWND control) {
    if (id != kButtonId || code != dlg::BN_CLICKED) return;
    // The button has checked itself by the time its click arrives; a click toggles, so the
    // widget decides from its own reading of the state before the click.
    mChecked = !mChecked;
    // Overwrites what the button did to itself, so that the picture, mChecked and the reported
    // text agree.
    mRadio.SetState(mChecked ? SkinCheckbox::kChecked : SkinCheckbox::kUnchecked);
    Report(mChecked ? "1" : "0");
    if (mParent) mParent->OnButton(mId);
}

// ListboxGroup --------------------------------------------------------------------------------

ListboxGroup::ListboxGroup(PropControl* parent, int id, const RECT& layoutRect, const std::string& value,
                           const std::string& label, const std::vector<std::string>& items)
    : PropWidget(parent, id) {
    if (!CreateWidget("ListboxGroup", layoutRect, kRowWidth, kHeight, "Error creating listbox group window")) return;
    CreateLabel("UIEditLabel", label, 16);
    // The control classes have to be registered before a "ComboBox" window can be created.
    dlg::RegisterStandardControls();
    // The list runs from the label's edge to x = 215. The height of 400 is for the dropped list,
    // not for the closed row.
    mList = CreateWindowEx(0, "ComboBox", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | dlg::CBS_DROPDOWNLIST,
                           kLabelWidth, 0, 215 - kLabelWidth, 400, GetHwnd(), kListId);
    if (mList) SendMessage(mList, WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 0);
    // Items go in before the value, since an index can only be selected once its item exists.
    Fill(items);
    SetValue(value, true, false);
}

void ListboxGroup::Fill(const std::vector<std::string>& items) {
    if (!mList) return;
    // This also drops the selection, which is why SetItems reads it before calling Fill.
    SendMessage(mList, dlg::CB_RESETCONTENT, 0, 0);
    int widest = 0;
    for (const std::string& item : items) {
        SendMessage(mList, dlg::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        if (gAppFont) widest = std::max(widest, gAppFont->TextWidth(gdi::DecodeUtf8(item)));
    }
    // Long items scroll sideways in the dropped list rather than being cut.
    auto style = static_cast<std::uint32_t>(GetWindowLongPtr(mList, GWL_STYLE));
    // The bit is cleared as well as set, so a refill with short items loses the scroll bar again:
    // 130 pixels has it, 129 does not.
    style = widest >= kWideItem ? (style | WS_HSCROLL) : (style & ~static_cast<std::uint32_t>(WS_HSCROLL));
    SetWindowLongPtr(mList, GWL_STYLE, static_cast<LONG_PTR>(style));
    SendMessage(mList, dlg::CB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest), 0);
}

int ListboxGroup::Selection() const {
    // No list and no selection both give -1.
    return mList ? static_cast<int>(SendMessage(mList, dlg::CB_GETCURSEL, 0, 0)) : -1;
}

void ListboxGroup::SetValue(const std::string& text, bool final, bool notify) {
    // Index -1 clears the selection.
    const int index = text.empty() ? -1 : std::atoi(text.c_str());
    if (mList) SendMessage(mList, dlg::CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    if (notify && mParent) mParent->OnControl(mId, index < 0 ? std::string() : std::to_string(index), final);
}

void ListboxGroup::GetValue(std::string& out) {
    const int sel = Selection();
    out = sel < 0 ? std::string() : std::to_string(sel);
}

void ListboxGroup::SetItems(const std::vector<std::string>& items) {
    const int sel = Selection();
    Fill(items);
    // With item 4 selected and three new items, last is 2 and item 2 gets selected. No selection
    // stays -1, and an empty list gives last = -1, which also clears it. The parent is not told.
    const int last = static_cast<int>(items.size()) - 1;
    if (mList) SendMessage(mList, dlg::CB_SETCURSEL, static_cast<WPARAM>(std::min(sel, last)), 0);
}

void ListboxGroup::OnCommand(int id, int code, HWND control) {
    // CBN_SELCHANGE follows a choice by the user, not CB_SETCURSEL, so SetValue does not come back
    // through here.
    if (id != kListId || code != dlg::CBN_SELCHANGE) return;
    const int sel = Selection();
    if (sel >= 0) Report(std::to_string(sel));
}

// ColorGroup ----------------------------------------------------------------------------------

std::uint32_t ColorGroup::ParseColour(const std::string& text) {
    // Opaque colours lie above 2^31: the text is read unsigned, whole.
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    // Rejects a text without leading digits, an overflow and anything beyond 32 bits. The minus
    // sign needs its own test because strtoull accepts it and wraps: "-18446744073709551615" would
    // read as 1.
    if (end == text.c_str() || errno == ERANGE || v > 0xFFFFFFFFull || text.find('-') != std::string::npos) return 0;
    return static_cast<std::uint32_t>(v);
}

ColorGroup::ColorGroup(PropControl* parent, int id, const RECT& layoutRect, std::uint32_t colour,
                       const std::string& label)
    : PropWidget(parent, id) {
    if (!CreateWidget("ColorGroup", layoutRect, kRowWidth, kHeight, "Error creating color group window")) return;
    CreateLabel("UIColorLabel", label, kHeight);
    mSwatch.Create(GetHwnd(), {kLabelWidth, 0, 172, kHeight}, kSwatchId, colour);
}

void ColorGroup::SetValue(const std::string& text, bool final, bool notify) {
    const std::uint32_t colour = ParseColour(text);
    if (colour != mSwatch.GetColor()) mSwatch.SetColor(colour);
    // The report carries the text as given, even when the swatch already had that colour; an empty
    // text is never reported.
    if (notify && !text.empty()) Report(text);
}

void ColorGroup::GetValue(std::string& out) {
    char text[16];
    // Printed unsigned because opaque colours pass 2^31: opaque black is 4294967295 - 16777215 =
    // 4278190080. Ten digits at most fit the buffer.
    std::snprintf(text, sizeof text, "%u", mSwatch.GetColor());
    out = text;
}

void ColorGroup::ChooseColour() {
    const std::uint32_t c = mSwatch.GetColor();
    // A COLORREF keeps red in its low byte, while this colour has red in bits 16 to 23, so the
    // channels are taken apart: 0xFF102030 becomes 0x00302010. The alpha is dropped.
    const gdi::COLORREF initial = gdi::RGB(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                           static_cast<int>(c & 0xFF));
    dlg::ColorDialog dialog(initial, dlg::CC_RGBINIT | dlg::CC_FULLOPEN, GetHwnd());
    if (dialog.Show() != IDOK) return;
    const gdi::COLORREF chosen = dialog.GetColor();
    // Alpha is set to full whatever it was before, so a chosen black is 0xFF000000 and stays
    // distinct from 0, the empty well.
    const std::uint32_t argb = 0xFF000000u | (static_cast<std::uint32_t>(gdi::GetRValue(chosen)) << 16) |
                               (static_cast<std::uint32_t>(gdi::GetGValue(chosen)) << 8) |
                               static_cast<std::uint32_t>(gdi::GetBValue(chosen));
    char text[16];
    std::snprintf(text, sizeof text, "%u", argb);
    // Going through SetValue updates the swatch and reports in one step; a cancelled dialog has
    // already returned.
    SetValue(text, true, true);
}

void ColorGroup::OnCommand(int id, int code, HWND control) {
    if (id == kSwatchId) ChooseColour();
}

// CameraGroup ---------------------------------------------------------------------------------

CameraGroup::CameraGroup(PropControl* parent, int id, const RECT& layoutRect) : PropWidget(parent, id) {
    if (!CreateWidget("CameraGroup", layoutRect, kWidth, kHeight, "Error creating camera group window")) return;
    dlg::RegisterStandardControls();
    // Without a caption window the group still gets its picture, which starts just below the
    // caption's 16 pixels.
    if (HWND caption = CreateWindowEx(0, "Static", ResourceStringFirstLine(kCaptionString),
                                      WS_CHILD | WS_VISIBLE | dlg::SS_LEFT, 0, 0, kWidth, 16, GetHwnd(), -1)) {
        SendMessage(caption, WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 0);
    }
    mPicture.Create(GetHwnd(), {0, 17, kWidth, kHeight}, 100);
}

void CameraGroup::SetValue(const std::string& text, bool final, bool notify) {
    // Kept even if it does not parse, so GetValue returns exactly what was set.
    mText = text;
    float v[5];
    char tail = 0;
    // The extra %c catches anything after the fifth number: "1,2,3,4,5" converts 5 fields,
    // "1,2,3,4,5x" 6 and "1,2,3,4" only 4, and just the first shows a view.
    if (std::sscanf(text.c_str(), "%f,%f,%f,%f,%f%c", &v[0], &v[1], &v[2], &v[3], &v[4], &tail) == 5) {
        mPicture.SetCamera(v[0], v[1], v[2], v[3], v[4]);
    } else {
        mPicture.Clear();
    }
}
