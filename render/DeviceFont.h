#pragma once

// The render device's diagnostic font: the face of the interface ("MS Shell Dlg") with a cell
// height of 14 pixels and normal weight, as the devices draw their frame rate and the queued
// text overlays with it. It only lays the text out as pixels; each device puts those pixels
// where its picture is made (the hardware device as a textured quad, the software device
// straight onto the presented back buffer).
//
// Made by the device's reset and dropped before the next one. Single-threaded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gdi {
class Font;
}

class DeviceFont {
public:
    static constexpr int kHeight = 14;

    // The text's coverage as an image: width x height bytes, 0 (none) to 255 (full), row after
    // row. Empty for an empty text.
    struct Coverage {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> values;
        std::uint8_t At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
    };

    DeviceFont();
    ~DeviceFont();
    DeviceFont(const DeviceFont&) = delete;
    DeviceFont& operator=(const DeviceFont&) = delete;

    // False when no font file could be found; such a font draws nothing.
    bool IsValid() const { return mFont != nullptr; }
    // The line height (ascent + descent) in pixels.
    int LineHeight() const;
    Coverage Layout(const std::string& text) const;

    // Blends the text in `colour` (0xAARRGGBB; its alpha scales the coverage) over a 32-bit
    // X8R8G8B8 or A8R8G8B8 picture with the cell's top-left at (x, y), clipped to the picture.
    // `pitch` is in bytes. The picture's alpha bytes are left as they were.
    void BlendOnto(std::uint8_t* bits, int pitch, int width, int height, int x, int y, const std::string& text,
                   std::uint32_t colour) const;

private:
    std::unique_ptr<gdi::Font> mFont;
};
