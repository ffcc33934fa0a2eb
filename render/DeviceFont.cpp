// The devices' diagnostic font.

#include "render/DeviceFont.h"

#include <algorithm>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"

DeviceFont::DeviceFont() {
    gdi::LogFont spec;
    spec.height = kHeight;
    spec.weight = gdi::FW_NORMAL;
    spec.face = "MS Shell Dlg";
    mFont = gdi::Font::Create(spec);
}

DeviceFont::~DeviceFont() = default;

int DeviceFont::LineHeight() const { return mFont ? mFont->Metrics().height : 0; }

// Draws the text once into an off-screen bitmap of its measured size and copies out one channel.
// Without a font, or for text that measures nothing, the result keeps width and height 0, so
// BlendOnto's loops then run zero times.
DeviceFont::Coverage DeviceFont::Layout(const std::string& text) const {
    Coverage out;
    if (!mFont || text.empty()) return out;
    const int width = mFont->TextWidth(gdi::DecodeUtf8(text));
    const int height = mFont->Metrics().height;
    if (width <= 0 || height <= 0) return out;
    // White glyphs over black: each pixel's red channel is then the glyph's coverage.
    gdi::Bitmap cell(width, height, 0xFF000000u);
    gdi::DC dc(cell);
    dc.SelectFont(mFont.get());
    dc.SetTextColor(gdi::RGB(255, 255, 255));
    dc.SetBkMode(gdi::TRANSPARENT);
    gdi::TextOut(dc, 0, 0, text);
    out.width = width;
    out.height = height;
    out.values.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out.values[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(cell.At(x, y) >> 16);
    }
    return out;
}

void DeviceFont::BlendOnto(std::uint8_t* bits, int pitch, int width, int height, int x, int y, const std::string& text,
                           std::uint32_t colour) const {
    if (!bits) return;
    const Coverage cover = Layout(text);
    const int alpha = static_cast<int>(colour >> 24);
    // Clip in picture coordinates and subtract x and y again on lookup, because Coverage::At does
    // no bounds check. With x = -3, a 20-pixel-wide text and a 640-pixel picture, px runs from 0
    // to 16 and reads coverage columns 3 to 19.
    const int x0 = std::max(0, x), x1 = std::min(width, x + cover.width);
    const int y0 = std::max(0, y), y1 = std::min(height, y + cover.height);
    for (int py = y0; py < y1; ++py) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(py) * pitch);
        for (int px = x0; px < x1; ++px) {
            // Rounded product of two 0..255 values: coverage 255 with alpha 255 stays 255, and 128
            // with 128 gives 16511 / 255 = 64.
            const int a = (cover.At(px - x, py - y) * alpha + 127) / 255;
            if (a == 0) continue;
            std::uint32_t out = row[px] & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int d = static_cast<int>((row[px] >> shift) & 0xFF);
                const int c = static_cast<int>((colour >> shift) & 0xFF);
                // Rounded to nearest either way, so that full coverage gives the colour exactly.
                const int step = (c - d) * a;
                // Integer division truncates toward zero, so the bias takes the sign of step. From
                // d = 200 to c = 100 with a = 128, step is -12800, and -12927 / 255 = -50 gives
                // 150.
                out |= static_cast<std::uint32_t>(d + (step + (step >= 0 ? 127 : -127)) / 255) << shift;
            }
            row[px] = out;
        }
    }
}
