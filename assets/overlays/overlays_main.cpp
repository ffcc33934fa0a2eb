// Writes the walkthrough's 2-D overlays into data\ui\: the keys page shown while F1 is held
// on (saverhelp.tga, 512 x 256), the start hint (rt_f1help.tga) and the hold and resume
// notices of the camera flight (saver_camhold.tga, saver_camresume.tga), each 256 x 32. The
// text is white with a dark halo on a transparent ground, so it reads over any landscape;
// the keys page sits on a translucent dark panel.
//
//   overlays <data folder>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "platform/gdi/Font.h"

using namespace assetkit;

namespace {

// Straight (not premultiplied) colour and coverage per pixel, composited with "over".
struct Canvas {
    int width, height;
    std::vector<float> r, g, b, a;

    Canvas(int w, int h) : width(w), height(h), r(size_t(w) * h), g(size_t(w) * h), b(size_t(w) * h), a(size_t(w) * h) {}

    void Over(int x, int y, float cr, float cg, float cb, float ca) {
        if (x < 0 || y < 0 || x >= width || y >= height || ca <= 0.0f) return;
        const size_t i = size_t(y) * width + x;
        const float outA = ca + a[i] * (1.0f - ca);
        if (outA <= 0.0f) return;
        const float keep = a[i] * (1.0f - ca);
        r[i] = (cr * ca + r[i] * keep) / outA;
        g[i] = (cg * ca + g[i] * keep) / outA;
        b[i] = (cb * ca + b[i] * keep) / outA;
        a[i] = outA;
    }

    Image ToImage() const {
        Image image(width, height, 0u);
        const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t i = size_t(y) * width + x;
                // Fully transparent pixels carry black, so filtering at the edges never
                // bleeds a stray colour into the text.
                image.At(x, y) = a[i] > 0.0f ? Argb(byte(a[i]), byte(r[i]), byte(g[i]), byte(b[i])) : 0u;
            }
        }
        return image;
    }
};

std::unique_ptr<gdi::Font> MakeFont(int emPixels, bool bold) {
    gdi::LogFont spec;
    spec.height = -emPixels;
    spec.weight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    spec.face = "DejaVu Sans";
    std::unique_ptr<gdi::Font> font = gdi::Font::Create(spec);
    if (!font) Fail("overlays: no font for the overlay text (fonts-dejavu-core is needed)");
    return font;
}

int TextWidth(const gdi::Font& font, const std::string& text) { return font.TextWidth(gdi::DecodeUtf8(text)); }

// The coverage of one line with its pen starting at (x, baseline), added to `mask`.
void RasterLine(std::vector<float>& mask, int width, int height, const gdi::Font& font, const std::string& text, int x,
                int baseline) {
    int pen = x;
    for (char32_t c : gdi::DecodeUtf8(text)) {
        const gdi::Font::Glyph& glyph = font.GetGlyph(c);
        for (int gy = 0; gy < glyph.height; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int px = pen + glyph.left + gx;
                const int py = baseline - glyph.top + gy;
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                float& m = mask[size_t(py) * width + px];
                m = std::min(1.0f, m + glyph.coverage[size_t(gy) * glyph.width + gx] / 255.0f);
            }
        }
        pen += glyph.advance;
    }
}

// Draws the text white over a soft dark halo (the coverage grown by `halo` pixels).
void DrawText(Canvas& canvas, const gdi::Font& font, const std::string& text, int x, int baseline,
              float red = 1.0f, float green = 1.0f, float blue = 1.0f, int halo = 2) {
    const int w = canvas.width, h = canvas.height;
    std::vector<float> mask(size_t(w) * h, 0.0f);
    RasterLine(mask, w, h, font, text, x, baseline);
    std::vector<float> grown(mask.size(), 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int px = 0; px < w; ++px) {
            float best = 0.0f;
            for (int dy = -halo; dy <= halo; ++dy) {
                for (int dx = -halo; dx <= halo; ++dx) {
                    const int sx = px + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    const float fall = 1.0f - 0.25f * std::sqrt(float(dx * dx + dy * dy)) / float(halo);
                    best = std::max(best, mask[size_t(sy) * w + sx] * fall);
                }
            }
            grown[size_t(y) * w + px] = best;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int px = 0; px < w; ++px) {
            const size_t i = size_t(y) * w + px;
            canvas.Over(px, y, 0.05f, 0.06f, 0.05f, grown[i] * 0.75f);
            canvas.Over(px, y, red, green, blue, mask[i]);
        }
    }
}

// One line of text centred in a 256 x 32 notice.
Image Notice(const gdi::Font& font, const std::string& text) {
    Canvas canvas(256, 32);
    const gdi::TextMetrics& m = font.Metrics();
    const int x = (canvas.width - TextWidth(font, text)) / 2;
    const int baseline = (canvas.height - m.height) / 2 + m.ascent;
    DrawText(canvas, font, text, x, baseline);
    return canvas.ToImage();
}

// A rounded rectangle of the panel colour with a light rim.
void DrawPanel(Canvas& canvas, int left, int top, int right, int bottom, int radius) {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // Distance outside the rounded corner's arc (negative inside).
            const float cx = std::clamp(float(x) + 0.5f, float(left + radius), float(right - radius));
            const float cy = std::clamp(float(y) + 0.5f, float(top + radius), float(bottom - radius));
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) - float(radius);
            const float inside = std::clamp(0.5f - d, 0.0f, 1.0f);
            if (inside <= 0.0f) continue;
            const float rim = std::clamp(1.5f - std::fabs(d + 1.5f), 0.0f, 1.0f);
            canvas.Over(x, y, 0.08f, 0.12f, 0.10f, 0.72f * inside);
            canvas.Over(x, y, 0.80f, 0.86f, 0.72f, 0.85f * rim * inside);
        }
    }
}

struct KeyRow {
    const char* keys;
    const char* action;
};

Image HelpPage() {
    Canvas canvas(512, 256);
    DrawPanel(canvas, 2, 2, 510, 254, 14);
    std::unique_ptr<gdi::Font> title = MakeFont(19, true);
    std::unique_ptr<gdi::Font> keyFont = MakeFont(14, true);
    std::unique_ptr<gdi::Font> textFont = MakeFont(14, false);

    const std::string heading = "Walkthrough keys";
    DrawText(canvas, *title, heading, (canvas.width - TextWidth(*title, heading)) / 2, 30, 1.0f, 0.93f, 0.70f);

    static const KeyRow kRows[] = {
        {"Arrows, W A S D", "Walk"},
        {"Keypad + and -", "Raise or lower the eye"},
        {"Enter", "Hold or resume the camera path"},
        {"Left, Right", "Previous or next camera point"},
        {"Space", "Throw fish food"},
        {"F1", "Show or hide this help"},
        {"F5", "Save a screen shot"},
        {"Esc or the mouse", "End the screen saver"},
    };
    constexpr int kKeyColumn = 28;
    constexpr int kTextColumn = 208;
    constexpr int kFirstBaseline = 62;
    constexpr int kRowStep = 24;
    int baseline = kFirstBaseline;
    for (const KeyRow& row : kRows) {
        DrawText(canvas, *keyFont, row.keys, kKeyColumn, baseline, 1.0f, 0.93f, 0.70f, 1);
        DrawText(canvas, *textFont, row.action, kTextColumn, baseline, 1.0f, 1.0f, 1.0f, 1);
        baseline += kRowStep;
    }
    return canvas.ToImage();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: overlays <data folder>\n");
        return 2;
    }
    const std::string ui = std::string(argv[1]) + "/ui/";
    std::unique_ptr<gdi::Font> notice = MakeFont(18, true);
    WriteTga(ui + "saverhelp.tga", HelpPage());
    WriteTga(ui + "rt_f1help.tga", Notice(*notice, "Press F1 for help"));
    WriteTga(ui + "saver_camhold.tga", Notice(*notice, "Camera paused"));
    WriteTga(ui + "saver_camresume.tga", Notice(*notice, "Camera resumed"));
    return 0;
}
