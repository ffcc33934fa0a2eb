#pragma once

// The list view ("SysListView32") in its report form: columns under a header that may show
// small images, rows of cells, full-row selection and, with LVS_EX_CHECKBOXES, a check box at
// the start of every row (the check-box list). Messages and notifications keep the values of
// the platform the program was designed against; texts travel as std::string. It tells its
// parent through WM_NOTIFY (wParam: the id, lParam: an NMHDR-headed structure).
//
// With LVS_EX_INFOTIP, a pointer that rests on a cell shows a tool tip (ToolTip.h) with the
// cell's text, which the parent may change through LVN_GETINFOTIP.
//
// Not drawn: column dragging and sorting.

#include <string>

#include "platform/dialog/Controls.h"
#include "platform/dialog/ImageList.h"

namespace dlg {

inline constexpr const char* WC_LISTVIEW = "SysListView32";

// Styles: LVS_* in ControlStyles.h (the report view is the one kind drawn).
// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE).
inline constexpr std::uint32_t LVS_EX_CHECKBOXES = 0x0004;
inline constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x0020;
inline constexpr std::uint32_t LVS_EX_INFOTIP = 0x0400;

// Messages.
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
inline constexpr UINT LVM_INSERTITEM = LVM_FIRST + 7;      // lParam const LVITEM*; answers the index or -1
inline constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
inline constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;    // wParam start (-1), lParam LVNI_*
inline constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;    // wParam row, lParam RECT* (the whole row)
inline constexpr UINT LVM_HITTEST = LVM_FIRST + 18;        // lParam LVHITTESTINFO*; answers the row or -1
inline constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
inline constexpr UINT LVM_SETCOLUMN = LVM_FIRST + 26;      // wParam column, lParam const LVCOLUMN*
inline constexpr UINT LVM_INSERTCOLUMN = LVM_FIRST + 27;   // wParam column, lParam const LVCOLUMN*
inline constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
inline constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;
inline constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
inline constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;   // wParam row (-1: all), lParam const LVITEM*
inline constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;   // wParam row, lParam mask
inline constexpr UINT LVM_GETITEMTEXT = LVM_FIRST + 45;    // wParam row, lParam LVITEM* (iSubItem in, text out)
inline constexpr UINT LVM_SETITEMTEXT = LVM_FIRST + 46;    // wParam row, lParam const LVITEM*
inline constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;  // wParam mask (0: all), lParam styles
inline constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
// Ours: the images of the header (lParam const ImageList*, borrowed; answers the old one). A
// column shows image LVCOLUMN::iImage of it.
inline constexpr UINT LVM_SETHEADERIMAGELIST = LVM_FIRST + 0x100;

// Columns.
inline constexpr UINT LVCF_FMT = 0x1;
inline constexpr UINT LVCF_WIDTH = 0x2;
inline constexpr UINT LVCF_TEXT = 0x4;
inline constexpr UINT LVCF_IMAGE = 0x10;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr int LVCFMT_RIGHT = 1;
inline constexpr int LVCFMT_CENTER = 2;
struct LVCOLUMN {
    UINT mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    std::string text;
    int iImage = -1;
};

// Rows.
inline constexpr UINT LVIF_TEXT = 0x1;
inline constexpr UINT LVIF_STATE = 0x8;
inline constexpr UINT LVIS_FOCUSED = 0x1;
inline constexpr UINT LVIS_SELECTED = 0x2;
inline constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;  // the check box: state image 1 unticked, 2 ticked
constexpr UINT INDEXTOSTATEIMAGEMASK(int i) { return static_cast<UINT>(i) << 12; }
struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    std::string text;
};
inline constexpr LPARAM LVNI_ALL = 0x0;
inline constexpr LPARAM LVNI_FOCUSED = 0x1;
inline constexpr LPARAM LVNI_SELECTED = 0x2;

inline constexpr UINT LVHT_NOWHERE = 0x1;
inline constexpr UINT LVHT_ONITEMLABEL = 0x4;
inline constexpr UINT LVHT_ONITEMSTATEICON = 0x8;
struct LVHITTESTINFO {
    POINT pt;  // client coordinates
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};

// Notifications (WM_NOTIFY).
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    int code = 0;
};
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int LVN_ITEMCHANGED = -101;
inline constexpr int LVN_GETINFOTIP = -157;
// LVN_GETINFOTIP: the tip about to show for a cell; `text` comes with the cell's text and the
// parent may replace it (empty: no tip).
struct NMLVGETINFOTIP {
    NMHDR hdr;
    std::string text;
    int iItem = -1;
    int iSubItem = 0;
};
// How long the pointer rests on a cell before its tip shows, and how often the list looks.
inline constexpr int kInfoTipDelayMs = 500;
inline constexpr int kInfoTipPollMs = 100;
// NM_CLICK and NM_DBLCLK: the row and column under the mouse (-1 for no row).
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    POINT ptAction;
};
// LVN_ITEMCHANGED: a row's state changed (selection, focus or its check box).
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = LVIF_STATE;
};

// The calls the dialogs make, over the messages above.
int ListView_InsertColumn(HWND list, int column, const std::string& text, int width, int format = LVCFMT_LEFT);
bool ListView_SetColumnImage(HWND list, int column, int image);
int ListView_InsertItem(HWND list, int row, const std::string& text);
bool ListView_SetItemText(HWND list, int row, int column, const std::string& text);
std::string ListView_GetItemText(HWND list, int row, int column);
int ListView_GetItemCount(HWND list);
bool ListView_DeleteAllItems(HWND list);
void ListView_SetCheckState(HWND list, int row, bool checked);
bool ListView_GetCheckState(HWND list, int row);
std::uint32_t ListView_SetExtendedStyle(HWND list, std::uint32_t styles);
// The row at a client point, or -1.
int ListView_HitTest(HWND list, POINT p);
// The first selected row, or -1.
int ListView_GetSelectedRow(HWND list);
// The client rectangle of a row (the full row); false when there is no such row.
bool ListView_GetRowRect(HWND list, int row, RECT* rect);

}  // namespace dlg
