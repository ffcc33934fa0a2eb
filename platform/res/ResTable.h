#pragma once

// The tables the resource compiler (twrc) generates for one program, and the look-ups behind
// Resources.h. Each program's generated source defines one function answering its table
// (named by its build step); Resources.h searches whichever table the program installed.

#include <cstddef>
#include <string>

#include "platform/res/Resources.h"

namespace res::detail {

enum class ImageKind : int { Bitmap = 1, Cursor = 2, Icon = 3 };

struct StringEntry {
    int id;
    const char* text;
};

struct ImageEntry {
    int kind;  // ImageKind
    int id;
    const unsigned char* data;
    std::size_t size;
    int width;
    int height;
    int hotX;  // cursors only
    int hotY;
};

// The arrays are sorted: strings by id, images by (kind, id, width), dialogs by id.
struct Table {
    const StringEntry* strings;
    std::size_t stringCount;
    const ImageEntry* images;
    std::size_t imageCount;
    const DialogResource* dialogs;
    std::size_t dialogCount;
    const MenuResource* menus = nullptr;  // sorted by id
    std::size_t menuCount = 0;
    const AcceleratorResource* accelerators = nullptr;  // sorted by id
    std::size_t acceleratorCount = 0;
};

const char* FindString(const Table& table, int id);
std::string FormatString(const Table& table, int id, const std::string& argument);
// The largest image of that kind and id when `preferredSize` <= 0.
ResData FindImage(const Table& table, ImageKind kind, int id, int preferredSize);
bool FindHotSpot(const Table& table, int id, int& x, int& y);
const DialogResource* FindDialog(const Table& table, int id);
const MenuResource* FindMenu(const Table& table, int id);
const AcceleratorResource* FindAccelerators(const Table& table, int id);

// "%s" and "%1" become `argument`, "%%" becomes "%"; nothing else is interpreted.
std::string SubstituteArgument(const std::string& text, const std::string& argument);

}  // namespace res::detail
