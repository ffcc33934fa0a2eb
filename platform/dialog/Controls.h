#pragma once

// The standard controls of the dialogs: their window classes, messages, notifications and
// colours. The classes ("Static", "Button", "Edit", "ComboBox", "msctls_trackbar32",
// "msctls_progress32", "ScrollBar", "SysListView32" of ListView.h) are registered on first use
// by the dialog layer, or explicitly through RegisterStandardControls. Controls draw through
// platform/gdi and ask their parent for colours with the WM_CTLCOLOR* messages (wParam:
// gdi::DC*, lParam: the control; the answer is a gdi::Brush* or 0 for the default look).

#include <cstdint>
#include <string>

#include "platform/dialog/ControlStyles.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Input.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace dlg {

using namespace wnd;

// Registers the standard control classes (once; later calls do nothing).
void RegisterStandardControls();

// Classic system colours of the unskinned look.
inline constexpr gdi::COLORREF kColorFace = gdi::RGB(212, 208, 200);
inline constexpr gdi::COLORREF kColorHighlight = gdi::RGB(255, 255, 255);
inline constexpr gdi::COLORREF kColorShadow = gdi::RGB(128, 128, 128);
inline constexpr gdi::COLORREF kColorDarkShadow = gdi::RGB(64, 64, 64);
inline constexpr gdi::COLORREF kColorWindow = gdi::RGB(255, 255, 255);
inline constexpr gdi::COLORREF kColorText = gdi::RGB(0, 0, 0);
inline constexpr gdi::COLORREF kColorGrayText = gdi::RGB(128, 128, 128);
inline constexpr gdi::COLORREF kColorSelection = gdi::RGB(10, 36, 106);
inline constexpr gdi::COLORREF kColorSelectionText = gdi::RGB(255, 255, 255);
// The brush of the dialog face colour (lives for the whole run).
gdi::Brush* FaceBrush();

// The font a control draws with: the one WM_SETFONT gave it, else the default GUI font.
const gdi::Font* ControlFont(HWND control);

// Asks the parent of `control` for its colours with `message` (a WM_CTLCOLOR* message) on
// `dc`. Without an answer the DC gets the default text colour and the default brush of the
// message is answered (white for edits and lists, the face colour for the rest).
gdi::Brush* QueryControlColours(HWND control, gdi::DC& dc, UINT message);

// WM_CTLCOLOR* types, as the skin's CtlColor compares them (message - WM_CTLCOLORMSGBOX).
inline constexpr int CTLCOLOR_MSGBOX = 0;
inline constexpr int CTLCOLOR_EDIT = 1;
inline constexpr int CTLCOLOR_LISTBOX = 2;
inline constexpr int CTLCOLOR_BTN = 3;
inline constexpr int CTLCOLOR_DLG = 4;
inline constexpr int CTLCOLOR_SCROLLBAR = 5;
inline constexpr int CTLCOLOR_STATIC = 6;

// What WM_GETDLGCODE answers: the keys a control handles itself and what kind it is.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Dialog messages.
inline constexpr UINT DM_GETDEFID = WM_USER + 0;  // answers MAKELONG(id, DC_HASDEFID)
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr LRESULT DC_HASDEFID = 0x534B;
inline constexpr UINT WM_SETICON = 0x0080;  // wParam ICON_SMALL/ICON_BIG, lParam const gdi::Bitmap*
inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;

// Owner drawing: WM_DRAWITEM's lParam.
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    gdi::DC* hDC = nullptr;
    RECT rcItem;
};

// Buttons.
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;  // wParam: style, lParam: redraw
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
inline constexpr LRESULT BST_PUSHED = 4;
inline constexpr LRESULT BST_FOCUS = 8;
inline constexpr int BN_CLICKED = 0;

// Statics.
inline constexpr UINT STM_SETICON = 0x0170;   // wParam: const gdi::Bitmap* (alpha), borrowed
inline constexpr UINT STM_GETICON = 0x0171;
inline constexpr UINT STM_SETIMAGE = 0x0172;  // wParam IMAGE_BITMAP/IMAGE_ICON, lParam const gdi::Bitmap*
inline constexpr UINT STM_GETIMAGE = 0x0173;
inline constexpr WPARAM IMAGE_BITMAP = 0;
inline constexpr WPARAM IMAGE_ICON = 1;
inline constexpr int STN_CLICKED = 0;

// Edits.
inline constexpr UINT EM_GETSEL = 0x00B0;     // answers MAKELONG(start, end)
inline constexpr UINT EM_SETSEL = 0x00B1;     // wParam start, lParam end (-1: the end)
inline constexpr UINT EM_REPLACESEL = 0x00C2;  // lParam const char*
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
// Multi-line edits (ES_MULTILINE) also answer these; lines are the lines as shown, after
// word wrapping.
inline constexpr UINT EM_LINESCROLL = 0x00B6;  // lParam: lines to scroll down (negative: up)
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;  // wParam line (-1: the caret's); answers its first character
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;  // wParam character (-1: the caret); answers its line
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr int EN_SETFOCUS = 0x0100;
inline constexpr int EN_KILLFOCUS = 0x0200;
inline constexpr int EN_CHANGE = 0x0300;
inline constexpr int EN_UPDATE = 0x0400;

// Combo boxes.
inline constexpr UINT CB_ADDSTRING = 0x0143;      // lParam const char*; answers the index
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;      // wParam index, lParam std::string*
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_SETFOCUS = 3;
inline constexpr int CBN_KILLFOCUS = 4;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_CLOSEUP = 8;
inline constexpr int CBN_SELENDOK = 9;
inline constexpr int CBN_SELENDCANCEL = 10;

// Trackbars; they tell their parent with WM_HSCROLL (LOWORD(wParam) a TB_ code, lParam the
// trackbar).
inline constexpr UINT TBM_GETPOS = WM_USER + 0;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;       // wParam redraw, lParam position
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;     // lParam MAKELPARAM(min, max)
inline constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
inline constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr int TB_LINEUP = 0;
inline constexpr int TB_LINEDOWN = 1;
inline constexpr int TB_PAGEUP = 2;
inline constexpr int TB_PAGEDOWN = 3;
inline constexpr int TB_THUMBPOSITION = 4;
inline constexpr int TB_THUMBTRACK = 5;
inline constexpr int TB_TOP = 6;
inline constexpr int TB_BOTTOM = 7;
inline constexpr int TB_ENDTRACK = 8;

// Scroll bars ("ScrollBar", SBS_VERT: the only kind the program uses). The bar draws and takes
// the mouse; what a press means goes to the parent as WM_VSCROLL (LOWORD(wParam) an SB_ code,
// HIWORD(wParam) the thumb's position for SB_THUMBTRACK and SB_THUMBPOSITION, lParam the bar),
// and the parent moves the bar with SetScrollInfo, as a window with its own scroll bar does.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;
inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
struct SCROLLINFO {
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    UINT nPage = 0;  // positions visible at once; the position runs up to nMax - nPage + 1
    int nPos = 0;
    int nTrackPos = 0;  // where the thumb is being dragged (read only)
};
inline constexpr UINT SBM_SETSCROLLINFO = 0x00E9;  // wParam redraw, lParam const SCROLLINFO*; answers the position
inline constexpr UINT SBM_GETSCROLLINFO = 0x00EA;  // lParam SCROLLINFO* (fMask says what to fill)
// The scroll bar's width (the system's vertical scroll bar width).
inline constexpr int kScrollBarWidth = 16;
int SetScrollInfo(HWND bar, const SCROLLINFO& info, bool redraw);
bool GetScrollInfo(HWND bar, SCROLLINFO& info);

// Progress bars.
inline constexpr UINT PBM_SETRANGE = WM_USER + 1;
inline constexpr UINT PBM_SETPOS = WM_USER + 2;
inline constexpr UINT PBM_DELTAPOS = WM_USER + 3;
inline constexpr UINT PBM_SETSTEP = WM_USER + 4;
inline constexpr UINT PBM_STEPIT = WM_USER + 5;
inline constexpr UINT PBM_SETRANGE32 = WM_USER + 6;  // wParam low, lParam high
inline constexpr UINT PBM_GETRANGE = WM_USER + 7;    // wParam TRUE: answers the low end, else the high
inline constexpr UINT PBM_GETPOS = WM_USER + 8;

// The button kind (BS_* type) of a window of the Button class.
inline std::uint32_t ButtonType(HWND hwnd) {
    return static_cast<std::uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

// Sends WM_COMMAND (id, code, control) to the control's parent.
void NotifyParent(HWND control, int code);

}  // namespace dlg
