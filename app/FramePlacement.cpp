/*
 * Turns a window's placement into a little-endian byte record and back, and keeps that record in
 * the user profile. Storing runs Encode and writes the bytes; loading reads them, runs Decode and
 * then checks the result against the desktop, so a caller gets either a usable placement or
 * nothing. Of fills a placement from a live window but stores nothing itself.
 */
#include "app/FramePlacement.h"

#include "platform/profile/Profile.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"

namespace {

constexpr const char* kSection = "Settings";

// Lowest byte first, whatever the processor's byte order: 44 becomes 2C 00 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Goes through the unsigned value so negative coordinates survive: -1 is stored as FF FF FF FF and
// comes back as -1.
int GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(GetU32(p)); }

}  // namespace

std::vector<std::uint8_t> FramePlacement::Encode() const {
    std::vector<std::uint8_t> out;
    out.reserve(kSize);
    // The record opens with its own length, which Decode compares with kSize. The order of these
    // fields must match the offsets there.
    PutU32(out, static_cast<std::uint32_t>(kSize));
    PutU32(out, flags);
    PutU32(out, showCmd);
    PutU32(out, static_cast<std::uint32_t>(minPosition.x));
    PutU32(out, static_cast<std::uint32_t>(minPosition.y));
    PutU32(out, static_cast<std::uint32_t>(maxPosition.x));
    PutU32(out, static_cast<std::uint32_t>(maxPosition.y));
    PutU32(out, static_cast<std::uint32_t>(normalPosition.left));
    PutU32(out, static_cast<std::uint32_t>(normalPosition.top));
    PutU32(out, static_cast<std::uint32_t>(normalPosition.right));
    PutU32(out, static_cast<std::uint32_t>(normalPosition.bottom));
    return out;
}

bool FramePlacement::Decode(const std::vector<std::uint8_t>& bytes) {
    // The size test comes first, so the length field is read only when its four bytes exist.
    if (bytes.size() != kSize || GetU32(bytes.data()) != kSize) return false;
    const std::uint8_t* p = bytes.data();
    // Filled aside and copied at the end, so a refused record leaves this object unchanged.
    FramePlacement read;
    read.flags = GetU32(p + 4);
    read.showCmd = GetU32(p + 8);
    read.minPosition = {GetI32(p + 12), GetI32(p + 16)};
    read.maxPosition = {GetI32(p + 20), GetI32(p + 24)};
    read.normalPosition = {GetI32(p + 28), GetI32(p + 32), GetI32(p + 36), GetI32(p + 40)};
    if (wnd::IsRectEmpty(read.normalPosition)) return false;
    *this = read;
    return true;
}

FramePlacement FramePlacement::Of(wnd::HWND hwnd) {
    // Flags and the minimised and maximised positions keep their defaults, 0 and (-1, -1).
    FramePlacement p;
    wnd::GetWindowRect(hwnd, &p.normalPosition);
    if (wnd::IsIconic(hwnd)) {
        p.showCmd = wnd::SW_SHOWMINIMIZED;
    } else if (wnd::IsZoomed(hwnd)) {
        p.showCmd = wnd::SW_SHOWMAXIMIZED;
    } else {
        p.showCmd = wnd::SW_SHOWNORMAL;
    }
    return p;
}

std::optional<FramePlacement> FramePlacement::Load(const char* key) {
    std::vector<std::uint8_t> stored;
    FramePlacement placement;
    if (!profile::UserProfile().GetBinary(kSection, key, stored) || !placement.Decode(stored)) return std::nullopt;
    // Any overlap with the desktop is enough; the rectangle is not moved or cut to fit.
    if (wnd::IsRectEmpty(wnd::IntersectRect(wnd::GetDesktopRect(), placement.normalPosition))) return std::nullopt;
    return placement;
}

void FramePlacement::Store(const char* key) const { profile::UserProfile().WriteBinary(kSection, key, Encode()); }
