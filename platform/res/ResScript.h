#pragma once

// The resource script: a plain text format of our own, one statement per line.
//
//   # a comment (from '#' outside quotes to the end of the line)
//   string <id> "<text>" ["<more text>" ...]      adjacent quoted parts are joined; a line
//          "<more text>"                          that starts with quoted text continues it
//   bitmap <id> <file>
//   cursor <id> <file> <hotX> <hotY>
//   icon   <id> <file> [<file> ...]               one file per size of the same icon
//   dialog <id> <x> <y> <cx> <cy> {                a dialog template, in dialog units:
//       style <flag> ...                           the dialog's window styles (WS_, DS_ names
//       exstyle <flag> ...                         or numbers)
//       caption "<text>"
//       font <points> "<face>"                     default 8 "MS Shell Dlg"
//       helpid <n>                                 the help topic (default none)
//       <kind> <id> "<text>" <x> <y> <cx> <cy> [<flag> | -<flag>] ...
//       control "<class>" <id> "<text>" <x> <y> <cx> <cy> [<flag> | -<flag>] ...
//   }
//
// Control kinds and the styles they start with (each also WS_CHILD | WS_VISIBLE; a flag adds
// a style, "-flag" removes one): pushbutton, defpushbutton (WS_TABSTOP), checkbox,
// autocheckbox (WS_TABSTOP), radiobutton, autoradiobutton, groupbox, ltext, ctext, rtext
// (WS_GROUP), icon, bitmap (text "#<resource id>"), edittext (WS_BORDER, WS_TABSTOP),
// combobox (CBS_DROPDOWNLIST, WS_VSCROLL, WS_TABSTOP), trackbar (WS_TABSTOP), progress
// (WS_BORDER). Control ids are -1..65535; -1 is a control nobody addresses.
//
// Ids are 1..65535 and namespaced by type (string 2070 and bitmap 2070 are different
// things). Quoted text takes the escapes \\ \" \n \r \t and \xHH; a file name may be quoted
// when it holds blanks. File names are relative to the compiler's search roots.
//   menu <id> {                                    a menu bar or a menu of popups:
//       popup "<text>" {                           a popup of the items up to its '}'
//       item <id> "<text>" [grayed] [checked]      a command ("\t" parts the key shown)
//       separator
//   }
//   accelerators <id> {                            key -> command:
//       key <key> <id> [ctrl] [shift] [alt]        <key> a quoted letter or digit ("N"), or a
//   }                                              virtual-key name (VK_DELETE, VK_RETURN, VK_F1)
//
// New statements keep the block form: '{' at the end of the line, a line holding '}' to close.

#include <cstdint>
#include <string>
#include <vector>

namespace res {

struct ScriptString {
    int id = 0;
    std::string text;
    int line = 0;
};

struct ScriptImage {
    enum class Kind { Bitmap = 1, Cursor = 2, Icon = 3 };
    Kind kind = Kind::Bitmap;
    int id = 0;
    std::vector<std::string> files;  // one, except for icons
    int hotX = 0;
    int hotY = 0;
    int line = 0;
};

struct ScriptDialogItem {
    std::string className;
    std::string text;
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int line = 0;
};

struct ScriptDialog {
    int id = 0;
    std::string caption;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int pointSize = 8;
    std::string face = "MS Shell Dlg";
    int helpId = 0;
    std::vector<ScriptDialogItem> items;
    int line = 0;
};

struct ScriptMenuItem {
    int depth = 0;  // 0: an item of the menu itself, 1: of its popups, ...
    int id = 0;     // 0 for popups and separators
    std::string text;
    std::uint32_t flags = 0;  // the menu layer's MF_ values
    int line = 0;
};

struct ScriptMenu {
    int id = 0;
    std::vector<ScriptMenuItem> items;  // in order, each popup followed by its items
    int line = 0;
};

struct ScriptAccelerator {
    int key = 0;  // virtual key
    int id = 0;
    std::uint32_t flags = 0;  // FVIRTKEY | FSHIFT | FCONTROL | FALT
};

struct ScriptAccelerators {
    int id = 0;
    std::vector<ScriptAccelerator> entries;
    int line = 0;
};

struct Script {
    std::vector<ScriptString> strings;
    std::vector<ScriptImage> images;
    std::vector<ScriptDialog> dialogs;
    std::vector<ScriptMenu> menus;
    std::vector<ScriptAccelerators> accelerators;
};

// The value of a style name the script may use (WS_, WS_EX_, DS_, BS_, SS_, ES_, CBS_, TBS_,
// PBS_, LVS_ names); false for an unknown name.
bool StyleValue(const std::string& name, std::uint32_t& value);

// Parses `text`. On the first error returns false with "line N: ..." in `error`.
bool ParseScript(const std::string& text, Script& out, std::string& error);

}  // namespace res
