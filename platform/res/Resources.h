#pragma once

// Resources compiled into the program from its resource script. Ids are namespaced by type:
// string 2070, dialog 2070 and bitmap 2070 are different things.

#include <cstddef>
#include <string>

namespace res {

// The string table entry, or null when the program has none with that id.
const char* LoadResString(int id);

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

}  // namespace res
