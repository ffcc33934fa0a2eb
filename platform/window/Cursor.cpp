// Cursor objects. The backend's cursor is made on first use and released at Shutdown, so a
// cursor table loaded before the display is up (or on a display without cursor support)
// still works as far as the program can tell.

#include <algorithm>

#include "platform/window/Cursor.h"
#include "platform/window/Window_local.h"

namespace wnd {
namespace detail {

namespace {

// Clearing nativeFailed as well lets the next ApplyCursor try creation again, for instance after
// the layer has been restarted.
void ReleaseNative(Cursor& cursor) {
    if (cursor.native && Running()) B().DestroyNativeCursor(cursor.native);
    cursor.native = nullptr;
    cursor.nativeFailed = false;
}

}  // namespace

void ApplyCursor(HCURSOR cursor) {
    if (!cursor) {
        B().ShowNativeCursor(nullptr);
        return;
    }
    // A failed creation is remembered, so the backend is not asked again each time this cursor is
    // shown.
    if (!cursor->native && !cursor->nativeFailed) {
        cursor->native = B().CreateNativeCursor(*cursor);
        cursor->nativeFailed = cursor->native == nullptr;
    }
    // Passing null would hide the pointer; a cursor that could not be created leaves the previous
    // shape showing instead.
    if (cursor->native) B().ShowNativeCursor(cursor->native);
}

// Drops only the backend's side: the Cursor objects stay, so handles the program holds remain
// usable.
void ReleaseNativeCursors() {
    State& s = S();
    for (Cursor* c : s.cursors) ReleaseNative(*c);
    for (auto& [id, c] : s.systemCursors) ReleaseNative(*c);
}

}  // namespace detail

using namespace detail;

HCURSOR LoadSystemCursor(int idc) {
    static const int kKnown[] = {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_SIZENWSE, IDC_SIZENESW,
                                 IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING};
    // Checked before the lookup below, since operator[] would add an empty entry for an unknown
    // id.
    if (std::find(std::begin(kKnown), std::end(kKnown), idc) == std::end(kKnown)) return nullptr;
    auto& slot = S().systemCursors[idc];
    if (!slot) {
        slot = std::make_unique<Cursor>();
        slot->systemId = idc;
    }
    return slot.get();
}

HCURSOR CreateCursorFromPixels(int width, int height, const std::uint32_t* pixels, int hotX, int hotY) {
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    auto* cursor = new Cursor;
    cursor->width = width;
    cursor->height = height;
    // The hot spot is forced inside the image: with width 32, a hotX of 40 becomes 31 and -5
    // becomes 0.
    cursor->hotX = std::clamp(hotX, 0, width - 1);
    cursor->hotY = std::clamp(hotY, 0, height - 1);
    // The pixels are copied, so the caller may free its buffer. The cast makes the product size_t,
    // not int.
    cursor->pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    S().cursors.insert(cursor);
    return cursor;
}

void DestroyCursor(HCURSOR cursor) {
    State& s = S();
    if (!cursor || cursor->systemId || !s.cursors.count(cursor)) return;
    // Must come before the release and delete, or currentCursor would keep pointing at freed
    // memory.
    if (s.currentCursor == cursor) SetCursor(LoadSystemCursor(IDC_ARROW));
    ReleaseNative(*cursor);
    s.cursors.erase(cursor);
    delete cursor;
}

HCURSOR SetCursor(HCURSOR cursor) {
    State& s = S();
    const HCURSOR previous = s.currentCursor;
    // Setting the cursor already current returns early, without a call to the backend.
    if (cursor == previous) return previous;
    s.currentCursor = cursor;
    ApplyCursor(cursor);
    return previous;
}

HCURSOR GetCursor() { return Running() ? S().currentCursor : nullptr; }

bool GetCursorInfo(HCURSOR cursor, int* width, int* height, int* hotX, int* hotY) {
    if (!cursor) return false;
    if (width) *width = cursor->width;
    if (height) *height = cursor->height;
    if (hotX) *hotX = cursor->hotX;
    if (hotY) *hotY = cursor->hotY;
    return true;
}

}  // namespace wnd
