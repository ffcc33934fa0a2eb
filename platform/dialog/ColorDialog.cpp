/*
 * Runs a modal colour picker with a fixed palette, a row of user-defined swatches and an optional
 * part for typing red, green and blue. mColour is the current choice: a swatch click sets it and
 * refreshes the fields through ShowColour, while typing sets it through ReadFields. The mFilling
 * flag keeps these two directions from feeding each other. Swatches are owner-drawn, so their
 * colours are looked up by control id each time they are painted.
 */
#include "platform/dialog/ColorDialog.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace dlg {

namespace {

// Dialog-unit layout.
constexpr int kSwatchW = 16, kSwatchH = 12, kSwatchStep = 18, kSwatchRowStep = 14;
constexpr int kLeft = 7, kBasicTop = 17, kLeftWidth = 8 * kSwatchStep;
// The positions build on one another, so a change of swatch size moves everything below and to the
// right. Here the custom label lands at 17 + 6 * 14 + 4 = 105 and the custom swatches at 115.
constexpr int kCustomLabelTop = kBasicTop + 6 * kSwatchRowStep + 4;
constexpr int kCustomTop = kCustomLabelTop + 10;
constexpr int kDefineTop = kCustomTop + 2 * kSwatchRowStep + 4;
constexpr int kButtonsTop = kDefineTop + 18;
constexpr int kRight = kLeft + kLeftWidth + 10;
constexpr int kRightWidth = 110;
constexpr int kLabelIdBase = 730;  // the field labels, 730..732; "Basic colors:" and "Custom colors:" 733, 734

int Clamp255(int v) { return std::clamp(v, 0, 255); }

}  // namespace

// MakeTemplate runs before the members below are initialised and so must not read them. Without
// CC_RGBINIT the passed colour is ignored and the choice starts as black; with it, the top byte is
// masked off so that comparisons with palette entries work.
ColorDialog::ColorDialog(gdi::COLORREF colour, std::uint32_t flags, HWND parent)
    : Dialog(MakeTemplate(), parent),
      mColour((flags & CC_RGBINIT) ? (colour & 0x00FFFFFFu) : 0),
      mFullOpen((flags & CC_FULLOPEN) != 0) {}

const std::array<gdi::COLORREF, kColorBasicCount>& ColorDialog::BasicColors() {
    static const std::array<gdi::COLORREF, kColorBasicCount> colours = [] {
        // Six rows of eight: light tints, pure hues, mid tones, deep tones, darks, greys.
        const int rows[6][8][3] = {
            {{255, 128, 128}, {255, 255, 128}, {128, 255, 128}, {0, 255, 128}, {128, 255, 255}, {0, 128, 255}, {255, 128, 192}, {255, 128, 255}},
            {{255, 0, 0}, {255, 255, 0}, {128, 255, 0}, {0, 255, 64}, {0, 255, 255}, {0, 128, 192}, {128, 128, 192}, {255, 0, 255}},
            {{128, 64, 64}, {255, 128, 64}, {0, 255, 0}, {0, 128, 128}, {0, 64, 128}, {128, 128, 255}, {128, 0, 64}, {255, 0, 128}},
            {{128, 0, 0}, {255, 128, 0}, {0, 128, 0}, {0, 128, 64}, {0, 0, 255}, {0, 0, 160}, {128, 0, 128}, {128, 0, 255}},
            {{64, 0, 0}, {128, 64, 0}, {0, 64, 0}, {0, 64, 64}, {0, 0, 128}, {0, 0, 64}, {64, 0, 64}, {64, 0, 128}},
            {{0, 0, 0}, {128, 128, 0}, {128, 128, 64}, {128, 128, 128}, {64, 128, 128}, {192, 192, 192}, {64, 0, 64}, {255, 255, 255}},
        };
        std::array<gdi::COLORREF, kColorBasicCount> out{};
        for (int r = 0; r < 6; ++r) {
            // Stored row by row, so the index matches the id order and grid positions used in
            // MakeTemplate. The array must hold at least 48 entries.
            for (int c = 0; c < 8; ++c) out[static_cast<std::size_t>(r * 8 + c)] = gdi::RGB(rows[r][c][0], rows[r][c][1], rows[r][c][2]);
        }
        return out;
    }();
    return colours;
}

// The array is static and handed out by reference: colours added in one dialog are still there in
// the next one, for as long as the process runs. The slots start white.
std::array<gdi::COLORREF, kColorCustomCount>& ColorDialog::CustomColors() {
    static std::array<gdi::COLORREF, kColorCustomCount> colours = [] {
        std::array<gdi::COLORREF, kColorCustomCount> out{};
        out.fill(gdi::RGB(255, 255, 255));
        return out;
    }();
    return colours;
}

DialogTemplate ColorDialog::MakeTemplate() {
    DialogTemplate t;
    t.caption = "Color";
    t.cx = kRight + kRightWidth + 7;
    t.cy = kButtonsTop + 21;
    auto add = [&](const char* cls, int id, const std::string& text, std::uint32_t style, int x, int y, int cx, int cy) {
        DialogItemTemplate item;
        item.className = cls;
        item.id = id;
        item.text = text;
        item.style = WS_CHILD | WS_VISIBLE | style;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        t.items.push_back(item);
    };
    add("Static", kLabelIdBase + 3, "&Basic colors:", SS_LEFT, kLeft, 5, kLeftWidth, 8);
    for (int i = 0; i < kColorBasicCount; ++i) {
        // SS_NOTIFY makes a static control report clicks, which OnCommand relies on. Only the
        // first swatch has the tab stop and group styles, so the palette counts as one stop.
        // Swatch 10 sits in column 2 of row 1, at x = 7 + 2 * 18 = 43 and y = 17 + 14 = 31.
        add("Static", kColorBasicFirstId + i, "", SS_OWNERDRAW | SS_NOTIFY | (i == 0 ? WS_TABSTOP | WS_GROUP : 0),
            kLeft + (i % 8) * kSwatchStep, kBasicTop + (i / 8) * kSwatchRowStep, kSwatchW, kSwatchH);
    }
    add("Static", kLabelIdBase + 4, "&Custom colors:", SS_LEFT, kLeft, kCustomLabelTop, kLeftWidth, 8);
    for (int i = 0; i < kColorCustomCount; ++i) {
        add("Static", kColorCustomFirstId + i, "", SS_OWNERDRAW | SS_NOTIFY | (i == 0 ? WS_TABSTOP | WS_GROUP : 0),
            kLeft + (i % 8) * kSwatchStep, kCustomTop + (i / 8) * kSwatchRowStep, kSwatchW, kSwatchH);
    }
    add("Button", kColorDefineId, "&Define Custom Colors >>", BS_PUSHBUTTON | WS_TABSTOP, kLeft, kDefineTop,
        kLeftWidth - 4, 14);
    add("Button", IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, kLeft, kButtonsTop, 44, 14);
    add("Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, kLeft + 50, kButtonsTop, 44, 14);
    // The defining part.
    add("Static", kColorCurrentId, "", SS_OWNERDRAW, kRight, kBasicTop, 44, 32);
    const char* names[3] = {"&Red:", "&Green:", "Bl&ue:"};
    for (int i = 0; i < 3; ++i) {
        const int y = kBasicTop + 40 + i * 16;
        add("Static", kLabelIdBase + i, names[i], SS_LEFT, kRight, y + 2, 30, 8);
        // The edit ids are counted up from kColorRedId, so the green and blue ids must follow it
        // directly in that order.
        add("Edit", kColorRedId + i, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kRight + 32, y, 30, 12);
    }
    add("Button", kColorAddId, "&Add to Custom Colors", BS_PUSHBUTTON | WS_TABSTOP, kRight, kDefineTop,
        kRightWidth, 14);
    return t;
}

int ColorDialog::Show() {
    if (!CanInteract()) return IDCANCEL;
    // Any result other than IDOK, a failure to open included, is reported as a cancel.
    return DoModal() == IDOK ? IDOK : IDCANCEL;
}

bool ColorDialog::OnInitDialog() {
    ShowDefinePart(mFullOpen);
    for (int i = 0; i < kColorBasicCount; ++i) {
        // The loop does not stop at a match, so the last one wins: {64, 0, 64} occurs at 38 and
        // 46, and 46 gets the mark.
        if (BasicColors()[static_cast<std::size_t>(i)] == mColour) mSelected = kColorBasicFirstId + i;
    }
    ShowColour();
    return Dialog::OnInitDialog();
}

void ColorDialog::ShowDefinePart(bool show) {
    mFullOpen = show;
    const int ids[] = {kColorCurrentId, kColorRedId, kColorGreenId, kColorBlueId, kColorAddId,
                       kLabelIdBase, kLabelIdBase + 1, kLabelIdBase + 2};
    for (int id : ids) {
        if (HWND c = GetDlgItem(id)) {
            ShowWindow(c, show ? SW_SHOW : SW_HIDE);
            // Hiding alone would leave the controls enabled, so they are disabled as well to keep
            // input away from them.
            EnableWindow(c, show);
        }
    }
    // The button works once: when the part is open, nothing in the dialog closes it again.
    if (HWND define = GetDlgItem(kColorDefineId)) EnableWindow(define, !show);
}

void ColorDialog::ShowColour() {
    // Setting a field's text raises EN_CHANGE, which would otherwise call ReadFields while the
    // fields are half filled. Going from (255, 0, 0) to (0, 128, 0), the new red would be read
    // with the old green, turning mColour black before the green field was written.
    mFilling = true;
    SetWindowText(GetDlgItem(kColorRedId), std::to_string(gdi::GetRValue(mColour)));
    SetWindowText(GetDlgItem(kColorGreenId), std::to_string(gdi::GetGValue(mColour)));
    SetWindowText(GetDlgItem(kColorBlueId), std::to_string(gdi::GetBValue(mColour)));
    mFilling = false;
    InvalidateRect(GetDlgItem(kColorCurrentId), nullptr, false);
}

void ColorDialog::ReadFields() {
    // An empty or non-numeric field counts as 0, "300" as 255 and "-5" as 0. The typed text itself
    // is not corrected.
    auto field = [&](int id) { return Clamp255(std::atoi(GetWindowText(GetDlgItem(id)).c_str())); };
    mColour = gdi::RGB(field(kColorRedId), field(kColorGreenId), field(kColorBlueId));
    InvalidateRect(GetDlgItem(kColorCurrentId), nullptr, false);
}

gdi::COLORREF ColorDialog::SwatchColour(int id) const {
    if (id >= kColorBasicFirstId && id < kColorBasicFirstId + kColorBasicCount) {
        return BasicColors()[static_cast<std::size_t>(id - kColorBasicFirstId)];
    }
    if (id >= kColorCustomFirstId && id < kColorCustomFirstId + kColorCustomCount) {
        return CustomColors()[static_cast<std::size_t>(id - kColorCustomFirstId)];
    }
    // Ids outside both palettes, such as the sample of the current colour, show the choice itself.
    return mColour;
}

void ColorDialog::DrawSwatch(const DRAWITEMSTRUCT& item) {
    if (!item.hDC) return;
    gdi::DC& dc = *item.hDC;
    const RECT r = item.rcItem;
    gdi::Draw3dRect(dc, r, kColorShadow, kColorHighlight);
    gdi::FillSolidRect(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, SwatchColour(static_cast<int>(item.CtlID)));
    // Drawn last, over the sunken edge, so the selected swatch stands out without changing size.
    if (static_cast<int>(item.CtlID) == mSelected) {
        gdi::Draw3dRect(dc, {r.left, r.top, r.right, r.bottom}, kColorText, kColorText);
    }
}

bool ColorDialog::OnCommand(int id, int code, HWND control) {
    const bool basic = id >= kColorBasicFirstId && id < kColorBasicFirstId + kColorBasicCount;
    const bool custom = id >= kColorCustomFirstId && id < kColorCustomFirstId + kColorCustomCount;
    if ((basic || custom) && code == STN_CLICKED) {
        const int old = mSelected;
        mSelected = id;
        mColour = SwatchColour(id);
        // The previously selected swatch must be repainted too, or its dark frame would stay on
        // screen.
        if (old > 0) InvalidateRect(GetDlgItem(old), nullptr, false);
        InvalidateRect(control, nullptr, false);
        ShowColour();
        return true;
    }
    if ((id == kColorRedId || id == kColorGreenId || id == kColorBlueId) && code == EN_CHANGE) {
        if (!mFilling) ReadFields();
        return true;
    }
    if (id == kColorDefineId && code == BN_CLICKED) {
        // Must come before the focus moves, since the red field is hidden and disabled until then.
        ShowDefinePart(true);
        GotoDlgCtrl(GetDlgItem(kColorRedId));
        return true;
    }
    if (id == kColorAddId && code == BN_CLICKED) {
        ReadFields();
        const int slot = mNextCustom;
        CustomColors()[static_cast<std::size_t>(slot)] = mColour;
        // Slots are filled in turn; after the last one the first is overwritten.
        mNextCustom = (mNextCustom + 1) % kColorCustomCount;
        InvalidateRect(GetDlgItem(kColorCustomFirstId + slot), nullptr, false);
        return true;
    }
    return false;
}

void ColorDialog::OnOK() {
    // With the part closed, mColour already holds the starting colour or the last swatch clicked,
    // so the fields need not be read.
    if (mFullOpen) ReadFields();
    EndDialog(IDOK);
}

LRESULT ColorDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DRAWITEM && lParam) {
        DrawSwatch(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        // A nonzero answer tells the sender that the item has been drawn; other messages go on to
        // the base class.
        return 1;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

}  // namespace dlg
