/*
 * Answers look-ups by id in sorted resource tables: strings, images, dialogs, menus and
 * accelerators. The detail functions take a table as a parameter and binary search its arrays, so
 * an array out of order makes them miss entries without any error. The functions in the outer
 * namespace pass them the one installed table, and with none installed they give the same null,
 * empty or false answer as for an unknown id. Pointers handed out lead into the table itself, so
 * they last only as long as its data.
 */
#include "platform/res/ResTable.h"

#include <algorithm>
#include <cstdlib>

namespace res::detail {
namespace {

// The images of one kind and id, as a range of the sorted array.
std::pair<const ImageEntry*, const ImageEntry*> ImagesOf(const Table& table, ImageKind kind, int id) {
    // Width is left out of the key, so all sizes of one image compare equal and the range holds
    // them in ascending width. An unknown kind or id gives lo == hi.
    const ImageEntry* begin = table.images;
    const ImageEntry* end = table.images + table.imageCount;
    auto key = [](const ImageEntry& e) { return std::pair(e.kind, e.id); };
    auto wanted = std::pair(static_cast<int>(kind), id);
    auto lo = std::lower_bound(begin, end, wanted, [&](const ImageEntry& e, auto w) { return key(e) < w; });
    auto hi = std::upper_bound(lo, end, wanted, [&](auto w, const ImageEntry& e) { return w < key(e); });
    return {lo, hi};
}

}  // namespace

const char* FindString(const Table& table, int id) {
    const StringEntry* end = table.strings + table.stringCount;
    const StringEntry* it =
        std::lower_bound(table.strings, end, id, [](const StringEntry& e, int v) { return e.id < v; });
    // lower_bound stops at the first id not less than the wanted one, which may be a larger id or
    // the end, hence both tests.
    return (it != end && it->id == id) ? it->text : nullptr;
}

// Works in a single pass and never rescans what it has written, so a '%' inside the argument stays
// as it is. With argument "x", "%s of 5%%" gives "x of 5%", and "%%s" gives "%s". A '%' at the
// very end, or before another character, is copied unchanged.
std::string SubstituteArgument(const std::string& text, const std::string& argument) {
    std::string out;
    out.reserve(text.size() + argument.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == 's' || next == '1') {
                out += argument;
                ++i;
                continue;
            }
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string FormatString(const Table& table, int id, const std::string& argument) {
    const char* text = FindString(table, id);
    return text ? SubstituteArgument(text, argument) : std::string();
}

// Picks the width nearest to preferredSize, and the larger one on a tie. With widths 16, 32 and 48
// and a preferred 24, the search starts at 48 (distance 24), moves to 16 (distance 8), then to 32,
// which is equally near but wider.
ResData FindImage(const Table& table, ImageKind kind, int id, int preferredSize) {
    auto [lo, hi] = ImagesOf(table, kind, id);
    // Must come before hi - 1, which is an entry of this image only when the range is not empty.
    if (lo == hi) return {};
    const ImageEntry* best = hi - 1;  // sorted by width: the largest
    if (preferredSize > 0) {
        for (const ImageEntry* e = lo; e != hi; ++e) {
            int d = std::abs(e->width - preferredSize);
            int bestD = std::abs(best->width - preferredSize);
            if (d < bestD || (d == bestD && e->width > best->width)) best = e;
        }
    }
    return ResData{best->data, best->size};
}

// Leaves x and y untouched when it returns false.
bool FindHotSpot(const Table& table, int id, int& x, int& y) {
    auto [lo, hi] = ImagesOf(table, ImageKind::Cursor, id);
    if (lo == hi) return false;
    x = lo->hotX;
    y = lo->hotY;
    return true;
}

const DialogResource* FindDialog(const Table& table, int id) {
    const DialogResource* end = table.dialogs + table.dialogCount;
    const DialogResource* it =
        std::lower_bound(table.dialogs, end, id, [](const DialogResource& d, int v) { return d.id < v; });
    return (it != end && it->id == id) ? it : nullptr;
}

const MenuResource* FindMenu(const Table& table, int id) {
    const MenuResource* end = table.menus + table.menuCount;
    const MenuResource* it = std::lower_bound(table.menus, end, id, [](const MenuResource& m, int v) { return m.id < v; });
    // A table that sets no menus keeps the null array and zero count, and every id then answers
    // null.
    return table.menus && it != end && it->id == id ? it : nullptr;
}

const AcceleratorResource* FindAccelerators(const Table& table, int id) {
    const AcceleratorResource* end = table.accelerators + table.acceleratorCount;
    const AcceleratorResource* it =
        std::lower_bound(table.accelerators, end, id, [](const AcceleratorResource& a, int v) { return a.id < v; });
    return table.accelerators && it != end && it->id == id ? it : nullptr;
}

}  // namespace res::detail

// The installed table: a plain pointer, set before any other thread starts, and constant-
// initialised so that a static initialiser may install a table in any order.
namespace res {
namespace {
constinit const detail::Table* gInstalled = nullptr;
}  // namespace

// Keeps the pointer and not a copy, so the table must outlive its installation. The result lets a
// caller put the previous table back; null uninstalls.
const ResourceTable* InstallResourceTable(const ResourceTable* table) {
    const ResourceTable* previous = gInstalled;
    gInstalled = table;
    return previous;
}

const ResourceTable* InstalledResourceTable() { return gInstalled; }

const char* LoadResString(int id) { return gInstalled ? detail::FindString(*gInstalled, id) : nullptr; }

// A missing string and an empty one look the same here; LoadResString tells them apart by its
// null.
std::string ResString(int id) {
    const char* text = LoadResString(id);
    return text ? text : std::string();
}

std::string FormatResString(int id, const std::string& argument) {
    return gInstalled ? detail::FormatString(*gInstalled, id, argument) : std::string();
}

ResData BitmapData(int id) {
    return gInstalled ? detail::FindImage(*gInstalled, detail::ImageKind::Bitmap, id, 0) : ResData{};
}

ResData CursorData(int id) {
    return gInstalled ? detail::FindImage(*gInstalled, detail::ImageKind::Cursor, id, 0) : ResData{};
}

ResData IconData(int id) { return IconData(id, 0); }

ResData IconData(int id, int preferredSize) {
    return gInstalled ? detail::FindImage(*gInstalled, detail::ImageKind::Icon, id, preferredSize) : ResData{};
}

bool CursorHotSpot(int id, int& x, int& y) { return gInstalled && detail::FindHotSpot(*gInstalled, id, x, y); }

const DialogResource* LoadDialogResource(int id) {
    return gInstalled ? detail::FindDialog(*gInstalled, id) : nullptr;
}

const MenuResource* LoadMenuResource(int id) { return gInstalled ? detail::FindMenu(*gInstalled, id) : nullptr; }

const AcceleratorResource* LoadAcceleratorResource(int id) {
    return gInstalled ? detail::FindAccelerators(*gInstalled, id) : nullptr;
}

}  // namespace res
