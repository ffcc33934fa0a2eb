#pragma once

// A window's stored placement: the 44-byte record the program keeps in a binary profile value
// of section "Settings" ("AppWindow" for the main frame, "ArtBrowser" for the art browser),
// written when the window goes and taken again when it next opens.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/window/WinTypes.h"

struct FramePlacement {
    static constexpr std::size_t kSize = 44;
    std::uint32_t flags = 0;
    std::uint32_t showCmd = 1;
    wnd::POINT minPosition{-1, -1};
    wnd::POINT maxPosition{-1, -1};
    wnd::RECT normalPosition;

    std::vector<std::uint8_t> Encode() const;
    // False for a record of another length or a normal rectangle that is empty.
    bool Decode(const std::vector<std::uint8_t>& bytes);

    // The window's rectangle (screen) and whether it is minimised, maximised or neither.
    static FramePlacement Of(wnd::HWND hwnd);
    // The placement stored under `key`, when one is stored, decodes and lies (at least in part)
    // on this desktop: a record from another screen, or damaged, is left alone.
    static std::optional<FramePlacement> Load(const char* key);
    void Store(const char* key) const;
};
