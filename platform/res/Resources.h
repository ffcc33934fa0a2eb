#pragma once

// Resources compiled into the program from its resource script. Ids are namespaced by type:
// string 2070, dialog 2070 and bitmap 2070 are different things.
//
// Each program has a table of its own (twrc makes it from the program's script, reached through
// a function the script's build step names); the program installs it first thing in main(),
// and every look-up below searches the installed table. Without one, every look-up answers
// nothing.

#include <cstddef>
#include <cstdint>
#include <string>

namespace res {

namespace detail {
struct Table;
}
using ResourceTable = detail::Table;

// Makes `table` (null: none) the one the look-ups search; answers the table installed before,
// so that a test can put it back.
const ResourceTable* InstallResourceTable(const ResourceTable* table);
const ResourceTable* InstalledResourceTable();

// The string table entry, or null when the program has none with that id.
const char* LoadResString(int id);
// The same as text: empty when the program has none with that id.
std::string ResString(int id);

// Formats string `id` with one argument (its "%s" or "%1" replaced textually, never used as
// a printf format). An unknown id gives an empty text.
std::string FormatResString(int id, const std::string& argument);

// The bytes of the image file behind a bitmap, cursor or icon id, embedded at build time
// (PNG or BMP as authored under assets/); an empty span when the id is unknown.
struct ResData {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    bool empty() const { return size == 0; }
};
ResData BitmapData(int id);
ResData CursorData(int id);
// An icon may come in several sizes: IconData(id) answers the largest, the second form the
// one whose width is nearest `preferredSize` (the larger of two equally near).
ResData IconData(int id);
ResData IconData(int id, int preferredSize);

// The hot spot of cursor `id` in pixels from its top-left corner; false for an unknown id.
bool CursorHotSpot(int id, int& x, int& y);

// A dialog template: the dialog's box and its controls in dialog units (a quarter of the
// font's average character width across, an eighth of its height down), with their window
// classes, texts, ids and styles as the resource script gives them. A static's text "#<n>"
// names the bitmap or icon resource n it shows.
struct DialogItem {
    const char* className;  // "Button", "Static", "Edit", "ComboBox", "msctls_trackbar32", ...
    const char* text;
    int id;  // -1 for a control nobody addresses
    int x, y, cx, cy;
    std::uint32_t style;
    std::uint32_t exStyle;
};
struct DialogResource {
    int id;
    const char* caption;
    std::uint32_t style;
    std::uint32_t exStyle;
    int x, y, cx, cy;
    int pointSize;     // of the dialog's font
    const char* face;  // the font's face name
    int helpId;        // 0: the dialog has no help topic
    const DialogItem* items;
    std::size_t itemCount;
};
// Null when the program has no dialog with that id.
const DialogResource* LoadDialogResource(int id);

// A menu: its items in order, each popup followed by its own items one level deeper.
inline constexpr std::uint32_t kMenuGrayed = 0x1;      // MF_GRAYED
inline constexpr std::uint32_t kMenuChecked = 0x8;     // MF_CHECKED
inline constexpr std::uint32_t kMenuPopup = 0x10;      // MF_POPUP
inline constexpr std::uint32_t kMenuSeparator = 0x800; // MF_SEPARATOR
struct MenuItemResource {
    int depth;
    int id;  // 0 for popups and separators
    const char* text;
    std::uint32_t flags;
};
struct MenuResource {
    int id;
    const MenuItemResource* items;
    std::size_t itemCount;
};
const MenuResource* LoadMenuResource(int id);

// An accelerator table: virtual key and modifiers -> command.
inline constexpr std::uint32_t kAccelVirtKey = 0x01;  // FVIRTKEY
inline constexpr std::uint32_t kAccelShift = 0x04;    // FSHIFT
inline constexpr std::uint32_t kAccelControl = 0x08;  // FCONTROL
inline constexpr std::uint32_t kAccelAlt = 0x10;      // FALT
struct AcceleratorEntry {
    std::uint32_t flags;
    int key;
    int command;
};
struct AcceleratorResource {
    int id;
    const AcceleratorEntry* entries;
    std::size_t count;
};
const AcceleratorResource* LoadAcceleratorResource(int id);

}  // namespace res
