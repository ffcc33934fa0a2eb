#pragma once

// The common colour dialog: 48 basic colours and 16 custom colours to pick from, and (when
// open in full, or after "Define Custom Colors >>") the colour's red, green and blue fields
// with a swatch of the current colour and "Add to Custom Colors". The custom colours are kept
// for the rest of the run.
//
// Colours are COLORREF values 0x00BBGGRR, as the program passes them.

#include <array>
#include <cstdint>

#include "platform/dialog/Dialog.h"

namespace dlg {

// Flags, with the values the program was designed against.
inline constexpr std::uint32_t CC_RGBINIT = 0x00000001;
inline constexpr std::uint32_t CC_FULLOPEN = 0x00000002;

// Control ids (those of the classic dialog where it has the control).
inline constexpr int kColorRedId = 706;
inline constexpr int kColorGreenId = 707;
inline constexpr int kColorBlueId = 708;
inline constexpr int kColorCurrentId = 709;
inline constexpr int kColorAddId = 712;
inline constexpr int kColorDefineId = 719;
inline constexpr int kColorBasicFirstId = 720;   // 48 swatches, row by row
inline constexpr int kColorCustomFirstId = 800;  // 16 swatches
inline constexpr int kColorBasicCount = 48;
inline constexpr int kColorCustomCount = 16;

class ColorDialog : public Dialog {
public:
    // With CC_RGBINIT the dialog starts at `colour` (else black); CC_FULLOPEN shows the
    // defining part at once.
    explicit ColorDialog(gdi::COLORREF colour, std::uint32_t flags = CC_RGBINIT, HWND parent = nullptr);

    // Runs the dialog: IDOK with the chosen colour, IDCANCEL otherwise. Where nobody can
    // answer (CanInteract) nothing is shown and the answer is IDCANCEL.
    int Show();
    gdi::COLORREF GetColor() const { return mColour; }
    // Whether the red, green and blue fields are shown.
    bool FullOpen() const { return mFullOpen; }

    static const std::array<gdi::COLORREF, kColorBasicCount>& BasicColors();
    static std::array<gdi::COLORREF, kColorCustomCount>& CustomColors();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static DialogTemplate MakeTemplate();
    void ShowDefinePart(bool show);
    // The current colour into the fields (without reading them back) and the swatch.
    void ShowColour();
    // The fields into the current colour; a field that is not a number 0..255 is clamped.
    void ReadFields();
    void DrawSwatch(const DRAWITEMSTRUCT& item);
    gdi::COLORREF SwatchColour(int id) const;

    gdi::COLORREF mColour;
    bool mFullOpen;
    bool mFilling = false;  // the fields are being written: their change notices are ours
    int mSelected = -1;      // the swatch id last picked
    int mNextCustom = 0;
};

}  // namespace dlg
