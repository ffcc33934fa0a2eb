#pragma once

// Menus: menu bars across the top of a top-level window, popup menus tracked modally (the
// context menu), their items' texts, check marks and enabled states, mnemonics ("&File") and
// the keys shown after a tab ("&New\tCtrl+N"); and accelerator tables, which turn keys into
// commands. Built from the program's menu and accelerator resources or in code.
//
// While a popup is open its owner hears WM_INITMENUPOPUP (before it shows: the owner sets the
// items' states), WM_MENUSELECT as the highlight moves (wParam: the item's id, or its position
// for a popup item, with its MF_ flags in the high word; lParam: the menu) and once more when the
// menu closes (flags 0xFFFF, menu null), and WM_HELP (HELPINFO of a menu item) for F1. A chosen
// command is posted to the owner as WM_COMMAND. A menu bar opens by a click on it or by Alt and
// an item's mnemonic; in a popup the arrows, Enter, Escape and the mnemonics work.
//
// The message loops that take the program's input call PreTranslateMenuMessage after the
// dialogs' own pre-translation: it opens the bars and runs each top-level window's own
// pre-translation (its accelerators). User-interface thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/Window.h"

namespace dlg {

using wnd::HWND;
using wnd::MSG;
using wnd::RECT;

struct Menu;
using HMENU = Menu*;
struct AcceleratorTable;
using HACCEL = AcceleratorTable*;

inline constexpr unsigned MF_BYCOMMAND = 0x0;
inline constexpr unsigned MF_ENABLED = 0x0;
inline constexpr unsigned MF_UNCHECKED = 0x0;
inline constexpr unsigned MF_STRING = 0x0;
inline constexpr unsigned MF_GRAYED = 0x1;
inline constexpr unsigned MF_DISABLED = 0x2;
inline constexpr unsigned MF_CHECKED = 0x8;
inline constexpr unsigned MF_POPUP = 0x10;
inline constexpr unsigned MF_HILITE = 0x80;
inline constexpr unsigned MF_BYPOSITION = 0x400;
inline constexpr unsigned MF_SEPARATOR = 0x800;
inline constexpr unsigned kMenuStateFailed = 0xFFFFFFFFu;

inline constexpr unsigned TPM_LEFTALIGN = 0x0;
inline constexpr unsigned TPM_RIGHTBUTTON = 0x2;
inline constexpr unsigned TPM_RETURNCMD = 0x100;

// What WM_HELP carries in lParam (a null lParam counts as a window's request).
inline constexpr int HELPINFO_WINDOW = 1;
inline constexpr int HELPINFO_MENUITEM = 2;
struct HELPINFO {
    int iContextType = HELPINFO_WINDOW;
    int iCtrlId = 0;  // the highlighted item's command for a menu item
};

// Building ---------------------------------------------------------------------------------
HMENU CreateMenu();       // a bar
HMENU CreatePopupMenu();  // a popup
// Destroys the menu and its popups; false for a menu not made here or already destroyed.
bool DestroyMenu(HMENU menu);
bool IsMenu(HMENU menu);
// MF_STRING with a command id, MF_POPUP with `idOrPopup` the popup (which the menu then owns),
// or MF_SEPARATOR; MF_GRAYED and MF_CHECKED may be added.
bool AppendMenu(HMENU menu, unsigned flags, std::uintptr_t idOrPopup, const std::string& text);
// The program's menu resource; null when it has none.
HMENU LoadMenu(int resourceId);

// Items: by command (MF_BYCOMMAND, searched through the popups too) or by position ------------
int GetMenuItemCount(HMENU menu);
// The command at a position; -1 for a popup, a separator or no such position.
int GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
std::string GetMenuString(HMENU menu, unsigned item, unsigned flags);
// Replaces the item's text (ModifyMenu's string form).
bool SetMenuItemText(HMENU menu, unsigned item, unsigned flags, const std::string& text);
// MF_CHECKED or MF_UNCHECKED; answers the previous state, kMenuStateFailed for no such item.
unsigned CheckMenuItem(HMENU menu, unsigned item, unsigned flags);
// MF_ENABLED, MF_GRAYED or MF_DISABLED; answers the previous state, kMenuStateFailed for none.
unsigned EnableMenuItem(HMENU menu, unsigned item, unsigned flags);
// The item's MF_ flags; kMenuStateFailed for no such item.
unsigned GetMenuState(HMENU menu, unsigned item, unsigned flags);
bool InsertMenu(HMENU menu, unsigned position, unsigned flags, std::uintptr_t idOrPopup, const std::string& text);
// Removes the item (and destroys its popup, if any).
bool DeleteMenu(HMENU menu, unsigned item, unsigned flags);

// The bar of a top-level window ---------------------------------------------------------------
// Shows the bar across the top of the window (null takes it away); the window does not own it.
bool SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
// Draws the bar again (after its items changed).
bool DrawMenuBar(HWND window);
// The screen rectangle of a bar's item (`window` the bar's window) or of an open popup's item
// (`window` the popup's window); false when it is not shown.
bool GetMenuItemRect(HWND window, HMENU menu, int position, RECT* rect);

// Tracking -----------------------------------------------------------------------------------
// Shows the popup at the screen point and runs it until an item is chosen or it is dismissed
// (Escape, a click elsewhere). With TPM_RETURNCMD the chosen command is answered and nothing is
// posted; otherwise it is posted to `owner` as WM_COMMAND and the answer is whether one was
// chosen. TPM_RIGHTBUTTON lets the right button choose too.
int TrackPopupMenu(HMENU menu, unsigned flags, int x, int y, HWND owner);
// The window of the popup open now, null when none.
HWND GetOpenMenuWindow();

// Tests drive an open menu through the window layer's input: the hook runs whenever the open
// menu waits for input, with the popup's window; a wait that the hook leaves without input
// closes the menu.
using MenuHook = std::function<void(HWND popup, HMENU menu)>;
void SetMenuHookForTesting(MenuHook hook);

// Accelerators -------------------------------------------------------------------------------
struct ACCEL {
    unsigned flags = 0;  // FVIRTKEY | FSHIFT | FCONTROL | FALT
    int key = 0;         // virtual key
    int command = 0;
};
inline constexpr unsigned FVIRTKEY = 0x01;
inline constexpr unsigned FSHIFT = 0x04;
inline constexpr unsigned FCONTROL = 0x08;
inline constexpr unsigned FALT = 0x10;

HACCEL CreateAcceleratorTable(const std::vector<ACCEL>& entries);
HACCEL LoadAccelerators(int resourceId);  // null when the program has none
bool DestroyAcceleratorTable(HACCEL table);
// The command a key message (WM_KEYDOWN, WM_SYSKEYDOWN) stands for, with the modifiers held as
// it was sent; 0 when none.
int FindAccelerator(HACCEL table, const MSG& msg);
// Sends the key's command to `window` as WM_COMMAND (1 in the high word of wParam); false when
// the message is no accelerator of the table.
bool TranslateAccelerator(HWND window, HACCEL table, const MSG& msg);

// Pre-translation ----------------------------------------------------------------------------
// A top-level window's own look at the messages of its windows before they are dispatched;
// true takes the message. Null removes it; it goes with the window.
using PreTranslateHook = std::function<bool(MSG& msg)>;
void SetPreTranslateHook(HWND topLevel, PreTranslateHook hook);
// Opens a bar on its click or its Alt + mnemonic, then runs the top-level window's hook; true
// when the message was taken.
bool PreTranslateMenuMessage(MSG* msg);

}  // namespace dlg
