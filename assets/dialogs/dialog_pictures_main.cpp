// Writes the pictures of the welcome and about dialogs as PNG files <out>/<id>.png:
//
//   2141         the welcome picture, 602 x 429: a garden banner with the greeting, four cards
//                (open a saved tarnwick, open a sample, the wizard, an empty lot), the web link,
//                the exit button and the "show at start-up" box, on dark wood;
//   2148 2152 2146 2154   the four cards lit, 124 x 211 each (hover images);
//   2156 2150    the web link and the exit button lit (150 x 32, 44 x 24);
//   2158         the start-up box with its tick, 16 x 16;
//   2142 2143    the falling leaves: six cells of 40 x 80, the colours (added to the picture)
//                and their shadows (multiplied into it);
//   2169         the about box's picture, 572 x 375 (the dialog's client size): a framed garden
//                with the program's name; magenta (transparent) around it, so that the dialog's
//                wood shows under the button and the version.
//
// The hover images are cut from a second drawing of the whole picture with every hot part lit,
// so that each matches the picture around it to the pixel. The rectangles are the dialog's
// hot spots. Everything is drawn from fixed numbers: every build writes the same files.
//
//   dialog_pictures <out folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/image/Image.h"

namespace {

// Draws the dialogs' artwork in memory and writes it as PNG files. Shapes are yes/no tests on a
// point; Fill samples such a test to get soft edges and blends a colour into a Picture, while the
// garden, the wood and a few borders are written straight to pixels. Painting runs from back to
// front, so the order of calls decides what covers what. Colours stay floating point until ToImage
// rounds them for Save. Welcome is drawn in full twice, plain and lit, and main cuts the hover
// images out of the lit one by the same rectangles that placed the parts. Any failed font or file
// ends the program through Fail.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "dialog_pictures: %s\n", message.c_str());
    std::exit(1);
}

// Channels run from 0 to 255 but may leave that range while painting; they are clamped when the
// picture is converted for saving.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

// The clamp on t lets callers pass an open-ended ramp. The sky in Garden uses (0.58 - v) / 0.5,
// which is negative below v = 0.58 and simply stays at the first colour there instead of running
// past it.
Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// No clamp here: a cream of 255 scaled by 1.08 becomes 275.4 and is cut back to 255 in ToImage.
Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

// Right and bottom are exclusive, so the first card, 17 to 141, is 124 pixels wide and two
// rectangles that share an edge do not share a pixel.
struct Rect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Colours 0..255 per pixel, rows top first.
class Picture {
public:
    // The fill colour is the background that soft edges blend with, so it matters for pictures
    // that are not painted over completely, such as the leaves and the about box.
    Picture(int w, int h, Rgb fill = {}) : width(w), height(h), px(static_cast<std::size_t>(w) * h, fill) {}

    // No bounds check: a caller must stay within the picture or ask Inside first. Blend does that
    // check itself.
    Rgb& At(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
    Rgb At(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Mixes towards c by alpha, dropping pixels outside the picture, so shapes and text may hang
    // over the edge. An alpha above 1 acts as 1 through the clamp in Mix.
    void Blend(int x, int y, Rgb c, float alpha) {
        if (!Inside(x, y) || alpha <= 0.0f) return;
        At(x, y) = Mix(At(x, y), c, alpha);
    }

    // The rectangle must lie wholly inside the picture, because the source pixels are read without
    // a check.
    Picture Crop(const Rect& r) const {
        Picture out(r.Width(), r.Height());
        for (int y = 0; y < r.Height(); ++y) {
            for (int x = 0; x < r.Width(); ++x) out.At(x, y) = At(r.left + x, r.top + y);
        }
        return out;
    }
    void Paste(const Picture& p, int atX, int atY) {
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                if (Inside(atX + x, atY + y)) At(atX + x, atY + y) = p.At(x, y);
            }
        }
    }

    img::Image ToImage() const {
        img::Image out(width, height);
        // Rounds to the nearest whole value after clamping; without the clamp, a channel over 255
        // would spill into the bits of its neighbour.
        auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 255.0f))); };
        for (std::size_t i = 0; i < px.size(); ++i) {
            // Packs opaque alpha, red, green and blue from the high byte down: 214, 170, 90
            // becomes 0xFFD6AA5A.
            out.texels[i] = 0xFF000000u | byte(px[i].r) << 16 | byte(px[i].g) << 8 | byte(px[i].b);
        }
        return out;
    }

    int width, height;
    std::vector<Rgb> px;
};

// A file that cannot be opened leaves the stream in a failed state and the write does nothing, so
// the single test after the write covers both cases. The stream does not create folders, so the
// output folder has to exist beforehand.
void Save(const img::Image& image, const std::string& path) {
    const std::vector<std::uint8_t> png = img::EncodePng(image, false);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!out) Fail("cannot write " + path);
}

// ---- shapes: coverage from 4 x 4 samples of an inside test ---------------------------------

using InsideTest = std::function<bool(float x, float y)>;

// Paints `colour` (or a colour per pixel) over the pixels of `bounds` by the shape's coverage.
void Fill(Picture& p, Rect bounds, const InsideTest& inside, const std::function<Rgb(int, int)>& colour,
          float alpha = 1.0f) {
    // The bounds are a by-value copy and are cut to the picture here. They also clip the shape:
    // whatever the test accepts outside them is not painted, which keeps a card's drawing within
    // its hot spot.
    bounds.left = std::max(bounds.left, 0);
    bounds.top = std::max(bounds.top, 0);
    bounds.right = std::min(bounds.right, p.width);
    bounds.bottom = std::min(bounds.bottom, p.height);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        for (int x = bounds.left; x < bounds.right; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                // Sample points sit at 1/8, 3/8, 5/8 and 7/8 of the pixel in both directions, so
                // none falls on a pixel border. A shape edge through the middle of a pixel gives 8
                // hits of 16, hence half the given alpha.
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f) ? 1 : 0;
            }
            // The colour function gets the pixel's whole-number corner and is called just for
            // pixels the shape touches. A function that needs the pixel's centre has to add 0.5
            // itself, as the leaf colouring does.
            if (hits) p.Blend(x, y, colour(x, y), alpha * static_cast<float>(hits) / 16.0f);
        }
    }
}

// Wraps the single colour in a function so that both forms share one sampling loop.
void Fill(Picture& p, Rect bounds, const InsideTest& inside, Rgb colour, float alpha = 1.0f) {
    Fill(p, bounds, inside, [colour](int, int) { return colour; }, alpha);
}

// Moves the point to the nearest place in the rectangle shrunk by the radius, then compares the
// distance with the radius. With radius 10, a point 1 in from both sides of a corner is 9 and 9
// away from the corner's centre: 162 is more than 100, so it is outside. The radius may not exceed
// half the shorter side, or the clamp limits would cross.
InsideTest RoundedRect(float l, float t, float r, float b, float radius) {
    return [=](float x, float y) {
        if (x < l || x > r || y < t || y > b) return false;
        const float cx = std::clamp(x, l + radius, r - radius);
        const float cy = std::clamp(y, t + radius, b - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}

// Keeps copies of both tests, so temporaries can be passed in. The inner shape has to lie within
// the outer one for the rim to close.
InsideTest Ring(InsideTest outer, InsideTest inner) {
    return [=](float x, float y) { return outer(x, y) && !inner(x, y); };
}

InsideTest Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

struct Pt {
    float x, y;
};

// Even-odd test: counts the edges crossed by a ray going towards larger x. Points may run in
// either direction and the outline may be concave, as the wizard card's stars are; the last point
// joins the first by itself.
InsideTest Polygon(std::vector<Pt> pts) {
    return [pts = std::move(pts)](float x, float y) {
        bool in = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Pt& a = pts[i];
            const Pt& b = pts[j];
            // Comparing one end with > on both sides counts a corner shared by two edges once, and
            // it drops horizontal edges, so the division by b.y - a.y never meets zero.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    };
}

// A line from a to b, `width` thick with round ends.
InsideTest Stroke(Pt a, Pt b, float width) {
    return [=](float x, float y) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len2 = dx * dx + dy * dy;
        // The nearest place on the line, held between its ends; the clamp is what makes the ends
        // round. When both points coincide, t is 0 and the stroke becomes a dot instead of
        // dividing by zero.
        const float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
        const float px = a.x + t * dx - x, py = a.y + t * dy - y;
        return px * px + py * py <= width * width * 0.25f;
    };
}

// ---- noise and the garden ---------------------------------------------------------------------

float Hash(int x, int y) {
    // Unsigned arithmetic wraps by definition, negative coordinates included, so a grid point
    // gives the same value in every run. The result covers 0 to 1 with both ends possible.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float Noise(float x, float y) {
    // Floor, not a plain cast, because a cast rounds towards zero and would fold the cells on both
    // sides of 0 together.
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - x0, fy = y - y0;
    // Eases the position within the cell so that the slope is zero at the grid points and the grid
    // does not show as creases: 0.25 becomes 0.156, 0.5 stays 0.5.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = Hash(x0, y0) + (Hash(x0 + 1, y0) - Hash(x0, y0)) * fx;
    const float b = Hash(x0, y0 + 1) + (Hash(x0 + 1, y0 + 1) - Hash(x0, y0 + 1)) * fx;
    return a + (b - a) * fy;
}

// The small sunrise garden that stands for the program (its icon and loading picture show the
// same one): sky, sun, far hills, a lawn with a path, a pond and a tree, over u, v in 0..1.
Rgb Garden(float u, float v) {
    // From here each layer overwrites the colour of the one behind it, so the order of the blocks
    // is the depth order: the pond lies over the lawn, and the tree over everything.
    Rgb sky = Mix(Rgb{255, 196, 140}, Rgb{86, 136, 214}, (0.58f - v) / 0.5f);
    const float sunD = std::hypot(u - 0.70f, (v - 0.30f) * 0.9f);
    // A flat disc out to 0.075, then a glow that fades into the sky by 0.195.
    sky = sunD < 0.075f ? Rgb{255, 236, 170} : Mix(Rgb{255, 226, 160}, sky, (sunD - 0.075f) / 0.12f);
    Rgb colour = sky;
    const float far = 0.50f + 0.045f * std::sin(6.0f * u + 1.0f) + 0.025f * std::sin(15.0f * u);
    if (v > far) colour = Mix(Rgb{110, 140, 130}, Rgb{80, 120, 95}, (v - far) / 0.1f);
    const float nearLine = 0.61f + 0.05f * std::sin(4.0f * u + 2.2f);
    if (v > nearLine) {
        colour = Mix(Rgb{96, 170, 72}, Rgb{46, 110, 40}, (v - nearLine) / 0.4f);
        // The two noise layers brighten or darken the grass between 0.9 and 1.1 times; they are
        // scaled in scene units, so the grain grows when a smaller window of the scene is shown.
        colour = Scale(colour, 0.9f + 0.12f * Noise(u * 220.0f, v * 160.0f) + 0.08f * Noise(u * 520.0f, v * 380.0f));
        // The path is a band around a wavy centre line. Its half width starts at 0.018 at the
        // lawn's edge and grows with v, which gives it depth. Being inside the lawn's branch, it
        // cannot run up over the hills.
        if (std::fabs(u - (0.55f + 0.08f * std::sin(v * 9.0f))) < 0.018f + 0.03f * (v - nearLine)) {
            colour = Rgb{196, 172, 128};
        }
    }
    // Squared distance in units of the pond's half axes: below 1 is water, and from 1 to 1.25 is
    // the stone edge. The square root below turns it back into an even ramp from the centre to the
    // shore.
    const float pond = std::pow((u - 0.33f) / 0.22f, 2.0f) + std::pow((v - 0.83f) / 0.075f, 2.0f);
    if (pond < 1.0f) {
        colour = Mix(Rgb{150, 190, 230}, Rgb{52, 96, 168}, std::sqrt(pond) + 0.04f * std::sin(u * 40.0f));
    } else if (pond < 1.25f) {
        colour = Rgb{120, 112, 104};
    }
    if (u >= 0.785f && u <= 0.805f && v >= 0.50f && v <= 0.70f) colour = Rgb{96, 66, 40};
    if (std::hypot(u - 0.795f, (v - 0.48f) * 0.85f) < 0.085f) {
        colour = Mix(Rgb{58, 136, 58}, Rgb{30, 86, 36}, (v - 0.42f) / 0.14f);
    }
    return colour;
}

// The garden over `r`, sampled 3 x 3 per pixel from the window (u0, v0)-(u1, v1) of the scene.
void PaintGarden(Picture& p, const Rect& r, float u0, float v0, float u1, float v1, float bright = 1.0f) {
    // The scene window is stretched to the rectangle without keeping its proportions, so the
    // caller picks u and v to suit the shape it fills.
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            Rgb sum;
            for (int sy = 0; sy < 3; ++sy) {
                for (int sx = 0; sx < 3; ++sx) {
                    const float u = u0 + (u1 - u0) * (x - r.left + (sx + 0.5f) / 3.0f) / r.Width();
                    const float v = v0 + (v1 - v0) * (y - r.top + (sy + 0.5f) / 3.0f) / r.Height();
                    const Rgb c = Garden(u, v);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
            }
            // Averages the nine samples and applies the brightness in one step. Pixels are
            // replaced, not blended, so the rectangle has hard edges.
            if (p.Inside(x, y)) p.At(x, y) = Scale(sum, bright / 9.0f);
        }
    }
}

// Dark wood: a warm vertical gradient with a fine grain along x.
void PaintWood(Picture& p, const Rect& r, Rgb top, Rgb bottom) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            // The divisor keeps a rectangle one row high from dividing by zero, and the last row
            // reaches the bottom colour exactly.
            const float t = static_cast<float>(y - r.top) / std::max(1, r.Height() - 1);
            // The noise changes slowly along x (0.015) and fast along y (0.45), which stretches it
            // into long horizontal streaks; the inner noise shifts them so that they wander. It
            // uses picture coordinates, so the grain does not depend on where the rectangle
            // starts.
            const float grain = Noise(x * 0.015f + 3.0f * Noise(x * 0.004f, y * 0.05f), y * 0.45f);
            const float fine = Noise(x * 0.2f, y * 1.3f);
            if (p.Inside(x, y)) p.At(x, y) = Scale(Mix(top, bottom, t), 0.86f + 0.2f * grain + 0.06f * fine);
        }
    }
}

// ---- text ---------------------------------------------------------------------------------------

std::unique_ptr<gdi::Font> MakeFont(const char* face, int emPixels, bool bold, bool italic = false) {
    gdi::LogFont spec;
    // A negative height asks for that em size in pixels, by the GDI convention; a positive one
    // would mean the height of the whole cell and give smaller letters.
    spec.height = -emPixels;
    spec.weight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    spec.italic = italic;
    spec.face = face;
    std::unique_ptr<gdi::Font> font = gdi::Font::Create(spec);
    // Stops the build tool here, so callers can use the returned font without a check.
    if (!font) Fail(std::string("no font ") + face + " (fonts-dejavu-core is needed)");
    return font;
}

int TextWidth(const gdi::Font& font, const std::string& text) { return font.TextWidth(gdi::DecodeUtf8(text)); }

// The glyphs' coverage of one line with its pen at (x, baseline).
std::vector<float> TextMask(const Picture& p, const gdi::Font& font, const std::string& text, int x, int baseline) {
    // One value per pixel of the whole picture, so Text can index mask and picture alike and grow
    // the halo past the glyphs' own boxes.
    std::vector<float> mask(p.px.size(), 0.0f);
    int pen = x;
    for (char32_t c : gdi::DecodeUtf8(text)) {
        const gdi::Font::Glyph& g = font.GetGlyph(c);
        for (int gy = 0; gy < g.height; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                // The glyph's top is its height above the baseline, and picture rows run
                // downwards, hence the minus sign.
                const int px = pen + g.left + gx, py = baseline - g.top + gy;
                if (!p.Inside(px, py)) continue;
                float& m = mask[static_cast<std::size_t>(py) * p.width + px];
                // Where neighbouring glyphs touch, their coverage adds up to at most 1, and the
                // ink is later blended once, so no darker seam shows between letters.
                m = std::min(1.0f, m + g.coverage[static_cast<std::size_t>(gy) * g.width + gx] / 255.0f);
            }
        }
        pen += g.advance;
    }
    return mask;
}

// Text in `ink`; with a halo radius the text first gets a soft dark edge so that it reads over a
// picture.
void Text(Picture& p, const gdi::Font& font, const std::string& text, int x, int baseline, Rgb ink, int halo = 0,
          Rgb haloColour = {20, 14, 8}, float haloAlpha = 0.7f) {
    const std::vector<float> mask = TextMask(p, font, text, x, baseline);
    if (halo > 0) {
        // The halo goes into a second mask; growing it in place would let pixels already widened
        // spread further.
        std::vector<float> grown(mask.size(), 0.0f);
        for (int y = 0; y < p.height; ++y) {
            for (int px = 0; px < p.width; ++px) {
                float best = 0.0f;
                for (int dy = -halo; dy <= halo; ++dy) {
                    for (int dx = -halo; dx <= halo; ++dx) {
                        if (!p.Inside(px + dx, y + dy)) continue;
                        // Weakens with distance: 1 on the glyph, 0.7 at the halo radius and about
                        // 0.58 in the corners of the searched square. Taking the largest value,
                        // not the sum, keeps dense text from getting a heavier edge.
                        const float fall = 1.0f - 0.3f * std::sqrt(float(dx * dx + dy * dy)) / float(halo);
                        best = std::max(best, mask[static_cast<std::size_t>(y + dy) * p.width + px + dx] * fall);
                    }
                }
                grown[static_cast<std::size_t>(y) * p.width + px] = best;
            }
        }
        for (std::size_t i = 0; i < grown.size(); ++i) {
            if (grown[i] > 0) p.Blend(static_cast<int>(i % p.width), static_cast<int>(i / p.width), haloColour, grown[i] * haloAlpha);
        }
    }
    // The ink comes after the halo, which also covers the glyphs themselves and would otherwise
    // dim them.
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] > 0) p.Blend(static_cast<int>(i % p.width), static_cast<int>(i / p.width), ink, mask[i]);
    }
}

void CentredText(Picture& p, const gdi::Font& font, const std::string& text, int centreX, int baseline, Rgb ink,
                 int halo = 0) {
    // The halving drops a fraction: text 101 wide around 301 starts at 251. The halo is not part
    // of the width and spreads evenly on both sides.
    Text(p, font, text, centreX - TextWidth(font, text) / 2, baseline, ink, halo);
}

// ---- the welcome picture -------------------------------------------------------------------------

constexpr int kWelcomeWidth = 602;
constexpr int kWelcomeHeight = 429;
// The first row below the banner; the cards start 13 rows further down, at 147.
constexpr int kBannerBottom = 134;
// The index ties several tables together: the icon chosen in CardIcon, the words in kCardTexts and
// the file numbers in main all follow this order. A rectangle changed here moves both the drawing
// and the cut-out, and must still agree with the dialog's hot spot.
constexpr Rect kCards[4] = {{17, 147, 141, 358}, {162, 147, 286, 358}, {313, 147, 437, 358}, {460, 147, 584, 358}};
constexpr Rect kWebLink = {300, 391, 450, 423};
constexpr Rect kExit = {508, 392, 552, 416};
constexpr Rect kCheckBox = {12, 398, 28, 414};

const Rgb kCream{246, 236, 210};
const Rgb kInk{70, 44, 22};
const Rgb kGold{236, 186, 72};

// One card's picture, in the card's 104 x 96 window at (x, y).
void CardIcon(Picture& p, int card, int x, int y, bool lit) {
    // Clips the shapes drawn through Fill. The gardens and the pixel loops below are not clipped
    // by it and stay inside through their own numbers.
    const Rect well{x, y, x + 104, y + 96};
    // Lighting a card alters brightness and never position, so the icon does not jump when the
    // hover image replaces the plain one.
    const float bright = lit ? 1.08f : 1.0f;
    switch (card) {
        case 0: {  // a folder holding a garden picture
            Fill(p, well, RoundedRect(x + 2.0f, y + 4.0f, x + 102.0f, y + 94.0f, 6), Rgb{214, 196, 160});
            Fill(p, well, Polygon({{x + 10.f, y + 30.f}, {x + 10.f, y + 18.f}, {x + 38.f, y + 18.f}, {x + 44.f, y + 24.f},
                                   {x + 94.f, y + 24.f}, {x + 94.f, y + 30.f}}),
                 Scale(Rgb{190, 136, 62}, bright));
            Fill(p, well, RoundedRect(x + 10.f, y + 28.f, x + 94.f, y + 86.f, 3), Scale(Rgb{176, 122, 52}, bright));
            // The photo is painted upright into its own small picture first, because PaintGarden
            // can fill just an upright rectangle.
            Picture photo(58, 44);
            PaintGarden(photo, {0, 0, 58, 44}, 0.15f, 0.2f, 0.95f, 0.95f, bright);
            // The picture stands up out of the folder, slightly turned.
            for (int py = 0; py < 44; ++py) {
                for (int px = 0; px < 58; ++px) {
                    // Whole-number division slants the photo: it shifts right by one pixel every 9
                    // rows and up by one every 12 columns, at most 4 each way. The two outermost
                    // pixels on each side become its white border.
                    const int dx = x + 24 + px + py / 9, dy = y + 16 + py - px / 12;
                    if (p.Inside(dx, dy)) p.At(dx, dy) = (px < 2 || py < 2 || px > 55 || py > 41) ? Rgb{250, 248, 240} : photo.At(px, py);
                }
            }
            // The front of the folder is drawn last because it has to hide the foot of the photo:
            // it begins at row 50, and the photo's slanted lower edge lies between rows 55 and 59.
            Fill(p, well, Polygon({{x + 6.f, y + 50.f}, {x + 98.f, y + 50.f}, {x + 92.f, y + 88.f}, {x + 12.f, y + 88.f}}),
                 Scale(Rgb{226, 172, 86}, bright));
            Fill(p, well, Stroke({x + 16.f, y + 57.f}, {x + 88.f, y + 57.f}, 1.5f), Rgb{246, 206, 126}, 0.8f);
            break;
        }
        case 1: {  // a framed sample garden
            // Frame, gold mount and garden are laid on top of one another, each 4 pixels smaller
            // per side, so what stays visible of the lower ones forms the borders.
            Fill(p, well, RoundedRect(x + 4.f, y + 6.f, x + 100.f, y + 90.f, 3), Scale(Rgb{120, 78, 40}, bright));
            Fill(p, well, RoundedRect(x + 8.f, y + 10.f, x + 96.f, y + 86.f, 2), Rgb{214, 170, 90});
            PaintGarden(p, {x + 12, y + 14, x + 92, y + 82}, 0.0f, 0.05f, 1.0f, 1.0f, bright);
            // A rosette: the sample.
            Fill(p, well, Circle(x + 86.f, y + 14.f, 11), Scale(Rgb{200, 52, 44}, bright));
            Fill(p, well, Circle(x + 86.f, y + 14.f, 7), Scale(Rgb{238, 196, 80}, bright));
            break;
        }
        case 2: {  // the wizard's wand over a garden coming into being
            // Dimmed so that the wand and the stars stand out; on the lit card the factor is 0.85
            // x 1.08 = 0.918.
            PaintGarden(p, {x + 2, y + 4, x + 102, y + 94}, 0.0f, 0.3f, 1.0f, 1.0f, 0.85f * bright);
            Fill(p, well, Ring(RoundedRect(x + 2.f, y + 4.f, x + 102.f, y + 94.f, 4), RoundedRect(x + 4.f, y + 6.f, x + 100.f, y + 92.f, 3)),
                 Rgb{120, 78, 40});
            Fill(p, well, Stroke({x + 30.f, y + 84.f}, {x + 74.f, y + 30.f}, 6.0f), Rgb{40, 28, 30});
            // Repeats the upper end of the wand in white at the same thickness, so it has to
            // follow the dark shaft.
            Fill(p, well, Stroke({x + 70.f, y + 35.f}, {x + 74.f, y + 30.f}, 6.0f), Rgb{250, 250, 250});
            auto star = [&](float cx, float cy, float s) {
                // Eight points alternate between the full size and a quarter of it, which pulls
                // the sides in to a four-pointed sparkle.
                Fill(p, well, Polygon({{cx, cy - s}, {cx + s * 0.25f, cy - s * 0.25f}, {cx + s, cy}, {cx + s * 0.25f, cy + s * 0.25f},
                                       {cx, cy + s}, {cx - s * 0.25f, cy + s * 0.25f}, {cx - s, cy}, {cx - s * 0.25f, cy - s * 0.25f}}),
                     Rgb{255, 232, 120});
            };
            star(x + 80.f, y + 22.f, 12);
            star(x + 56.f, y + 18.f, 6);
            star(x + 88.f, y + 46.f, 7);
            star(x + 66.f, y + 54.f, 4);
            break;
        }
        default: {  // an empty lot, pegged out
            for (int py = y + 4; py < y + 94; ++py) {
                // The sky ramp ends after 44 rows and then holds its last colour; the grass,
                // starting at row 40, covers the rest.
                for (int px = x + 2; px < x + 102; ++px) p.At(px, py) = Mix(Rgb{150, 190, 236}, Rgb{236, 228, 214}, (py - y - 4) / 44.0f);
            }
            const InsideTest lot = Polygon({{x + 24.f, y + 44.f}, {x + 86.f, y + 44.f}, {x + 100.f, y + 90.f}, {x + 6.f, y + 90.f}});
            Fill(p, well, Polygon({{x + 2.f, y + 40.f}, {x + 102.f, y + 40.f}, {x + 102.f, y + 94.f}, {x + 2.f, y + 94.f}}),
                 Scale(Rgb{96, 160, 70}, bright));
            Fill(p, well, lot, Scale(Rgb{120, 186, 84}, bright));
            // Dashes round the lot: 24 steps over four sides make six per side, with the second
            // half of each step left open. Step 7 gives t x 4 = 1.17, so it lies on side 1 and
            // runs from 0.17 to 0.25 of that side.
            for (int i = 0; i < 24; ++i) {
                const float t = i / 24.0f, t2 = (i + 0.5f) / 24.0f;
                // Walks the corners of the lot polygon above in order, with s from 0 to 1 along a
                // side; both sets of numbers have to change together.
                auto edge = [&](float s, int side) -> Pt {
                    switch (side) {
                        case 0: return {x + 24.f + 62.f * s, y + 44.f};
                        case 1: return {x + 86.f + 14.f * s, y + 44.f + 46.f * s};
                        case 2: return {x + 100.f - 94.f * s, y + 90.f};
                        default: return {x + 6.f + 18.f * s, y + 90.f - 46.f * s};
                    }
                };
                for (int side = 0; side < 4; ++side) {
                    const float a = std::fmod(t * 4.0f, 1.0f), b = std::fmod(t2 * 4.0f, 1.0f);
                    // Skips steps that belong to another side. The second test would drop a dash
                    // that wraps round a corner, which could occur if the step count were no
                    // longer a multiple of four.
                    if (static_cast<int>(t * 4.0f) != side || b < a) continue;
                    Fill(p, well, Stroke(edge(a, side), edge(b, side), 1.6f), Rgb{250, 250, 244});
                }
            }
            Fill(p, well, Stroke({x + 24.f, y + 44.f}, {x + 24.f, y + 22.f}, 2.0f), Rgb{110, 76, 44});
            Fill(p, well, Polygon({{x + 25.f, y + 22.f}, {x + 40.f, y + 27.f}, {x + 25.f, y + 32.f}}), Scale(Rgb{214, 64, 48}, bright));
            Fill(p, well, Ring(RoundedRect(x + 2.f, y + 4.f, x + 102.f, y + 94.f, 4), RoundedRect(x + 4.f, y + 6.f, x + 100.f, y + 92.f, 3)),
                 Rgb{120, 78, 40});
            break;
        }
    }
}

struct CardText {
    const char* first;
    const char* second;
    const char* hint;
};
// In the order of kCards. The words are not wrapped or shrunk, so a longer text would run over the
// card's edge.
constexpr CardText kCardTexts[4] = {
    {"Open a saved", "tarnwick", "Your own designs"},
    {"Open a sample", "tarnwick", "Finished gardens"},
    {"Create with", "the wizard", "Step by step"},
    {"Start from", "scratch", "An empty lot"},
};

void Card(Picture& p, int index, bool lit) {
    const Rect& r = kCards[index];
    const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
    const float rr = static_cast<float>(r.right), b = static_cast<float>(r.bottom);
    // A soft shadow, the card, its rim.
    Fill(p, {r.left, r.top, r.right, r.bottom}, RoundedRect(l + 3, t + 4, rr, b, 10), Rgb{10, 6, 2}, 0.45f);
    const Rgb top = lit ? Rgb{255, 248, 226} : Rgb{240, 226, 194};
    const Rgb bottom = lit ? Rgb{246, 228, 184} : Rgb{218, 196, 152};
    // The body stops 3 pixels short of the right side and 4 short of the bottom. That leaves room
    // for the shadow inside the same rectangle, so the cut-out hover image carries its own shadow.
    Fill(p, r, RoundedRect(l, t, rr - 3, b - 4, 10), [&](int, int y) { return Mix(top, bottom, (y - t) / (b - t)); });
    // The rim is 2 pixels wide, or 3 when lit, and grows inwards, so the card's outline is the
    // same in both states.
    Fill(p, r, Ring(RoundedRect(l, t, rr - 3, b - 4, 10), RoundedRect(l + (lit ? 3 : 2), t + (lit ? 3 : 2), rr - (lit ? 6 : 5), b - (lit ? 7 : 6), 8)),
         lit ? kGold : Rgb{150, 108, 60});
    CardIcon(p, index, r.left + 9, r.top + 10, lit);

    // Created on the first call and kept, so the four cards and both drawings share one font of
    // each kind.
    static const std::unique_ptr<gdi::Font> label = MakeFont("DejaVu Sans", 13, true);
    static const std::unique_ptr<gdi::Font> hint = MakeFont("DejaVu Serif", 11, false, true);
    // Centres on the visible body, not the hot spot: for the first card 17 + 121 / 2 = 77.
    const int centre = r.left + (r.Width() - 3) / 2;
    const Rgb ink = lit ? Rgb{120, 50, 10} : kInk;
    CentredText(p, *label, kCardTexts[index].first, centre, r.top + 134, ink);
    CentredText(p, *label, kCardTexts[index].second, centre, r.top + 153, ink);
    Fill(p, r, Stroke({l + 30, t + 168}, {rr - 33, t + 168}, 1.0f), Rgb{170, 130, 80}, 0.8f);
    CentredText(p, *hint, kCardTexts[index].hint, centre, r.top + 186, Rgb{110, 80, 50});
}

void WebLink(Picture& p, bool lit) {
    const Rect& r = kWebLink;
    // The faint glow exists in the lit drawing alone and lies within the link's rectangle, so the
    // cut-out takes it along whole.
    if (lit) {
        Fill(p, r, RoundedRect(r.left + 0.5f, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f, 12), Rgb{255, 230, 170}, 0.16f);
    }
    static const std::unique_ptr<gdi::Font> font = MakeFont("DejaVu Sans", 13, true);
    const std::string text = "Visit our web site";
    const int width = TextWidth(*font, text);
    // The 8 pixels to the right make up for the globe, which reaches about 20 pixels to the left
    // of the first letter.
    const int x = r.left + (r.Width() - width) / 2 + 8;
    const Rgb ink = lit ? Rgb{255, 214, 110} : kCream;
    // A small globe before the words.
    const float gx = static_cast<float>(x - 13), gy = static_cast<float>(r.top + 16);
    Fill(p, r, Ring(Circle(gx, gy, 7.5f), Circle(gx, gy, 6.2f)), ink);
    Fill(p, r, Stroke({gx - 7, gy}, {gx + 7, gy}, 1.2f), ink);
    // The globe's meridian: the band between an upright ellipse of about 3.2 by 7.5 pixels and the
    // same ellipse at 0.79 of its size. The width therefore varies, about 0.7 pixels at the sides
    // and more at the top and bottom.
    Fill(p, r, [=](float px, float py) {
        const float e = (px - gx) * (px - gx) / 10.0f + (py - gy) * (py - gy) / 56.0f;
        return e <= 1.0f && e >= 0.62f;
    }, ink);
    Text(p, *font, text, x, r.top + 21, ink);
    Fill(p, r, Stroke({static_cast<float>(x), r.top + 24.5f}, {static_cast<float>(x + width), r.top + 24.5f}, 1.2f), ink, lit ? 1.0f : 0.7f);
}

// Colours alone depend on the lit state. The half-pixel inset gives the border pixels half
// coverage, so the edge is softened inside the rectangle that gets cut out.
void ExitButton(Picture& p, bool lit) {
    const Rect& r = kExit;
    const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
    const float rr = static_cast<float>(r.right), b = static_cast<float>(r.bottom);
    const Rgb top = lit ? Rgb{196, 86, 58} : Rgb{140, 70, 40};
    const Rgb bottom = lit ? Rgb{150, 50, 30} : Rgb{100, 46, 26};
    Fill(p, r, RoundedRect(l + 0.5f, t + 0.5f, rr - 0.5f, b - 0.5f, 6), [&](int, int y) { return Mix(top, bottom, (y - t) / (b - t)); });
    Fill(p, r, Ring(RoundedRect(l + 0.5f, t + 0.5f, rr - 0.5f, b - 0.5f, 6), RoundedRect(l + 1.7f, t + 1.7f, rr - 1.7f, b - 1.7f, 5)),
         lit ? kGold : Rgb{200, 150, 90});
    static const std::unique_ptr<gdi::Font> font = MakeFont("DejaVu Sans", 12, true);
    CentredText(p, *font, "Exit", r.left + r.Width() / 2, r.top + 16, lit ? Rgb{255, 244, 220} : kCream);
}

// The sunken box of the start-up choice, empty or ticked.
void CheckBox(Picture& p, bool ticked) {
    const Rect& r = kCheckBox;
    const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
    Fill(p, r, RoundedRect(l, t, l + 16, t + 16, 2), Rgb{36, 22, 12});
    // Leaves 1.5 pixels of the dark base at the top and left but 1 at the right and bottom, which
    // together with the darker upper shade makes the box look sunken.
    Fill(p, r, RoundedRect(l + 1.5f, t + 1.5f, l + 15, t + 15, 1.5f), [&](int, int y) { return Mix(Rgb{216, 200, 168}, kCream, (y - t) / 16.0f); });
    if (ticked) {
        // The two strokes of the tick share the point (7, 11.5), where their round ends join
        // without a gap.
        Fill(p, r, Stroke({l + 4, t + 8.5f}, {l + 7, t + 11.5f}, 2.4f), Rgb{40, 110, 40});
        Fill(p, r, Stroke({l + 7, t + 11.5f}, {l + 12.5f, t + 4}, 2.4f), Rgb{40, 110, 40});
    }
}

// Paints the whole picture in either state. The wood, banner and box do not depend on it, so the
// lit parts are drawn over the same background as the plain ones.
Picture Welcome(bool lit) {
    Picture p(kWelcomeWidth, kWelcomeHeight);
    PaintWood(p, {0, 0, kWelcomeWidth, kWelcomeHeight}, Rgb{92, 62, 36}, Rgb{54, 36, 20});
    // The banner: the garden, fading into the wood.
    PaintGarden(p, {0, 0, kWelcomeWidth, kBannerBottom}, 0.0f, 0.26f, 1.0f, 0.98f);
    // Darkens the banner's last 16 rows step by step, from 0.04 in the first to 0.66 in the last,
    // before the gold line is laid across the joint.
    for (int y = kBannerBottom - 16; y < kBannerBottom; ++y) {
        for (int x = 0; x < kWelcomeWidth; ++x) p.At(x, y) = Mix(p.At(x, y), Rgb{40, 26, 14}, (y - kBannerBottom + 17) / 17.0f * 0.7f);
    }
    Fill(p, {0, kBannerBottom - 2, kWelcomeWidth, kBannerBottom + 2}, Stroke({0, kBannerBottom + 0.5f}, {float(kWelcomeWidth), kBannerBottom + 0.5f}, 2.0f),
         Rgb{200, 150, 80});
    static const std::unique_ptr<gdi::Font> title = MakeFont("DejaVu Serif", 31, true, true);
    static const std::unique_ptr<gdi::Font> subtitle = MakeFont("DejaVu Sans", 14, false);
    CentredText(p, *title, "Welcome to Tarnwick Studio", kWelcomeWidth / 2, 50, Rgb{255, 246, 222}, 3);
    CentredText(p, *subtitle, "Design a garden, then walk through it. What would you like to do?", kWelcomeWidth / 2, 78,
                Rgb{255, 255, 255}, 2);
    for (int i = 0; i < 4; ++i) Card(p, i, lit);
    // The footer: a groove, the start-up choice, the web link and the exit.
    Fill(p, {0, 374, kWelcomeWidth, 380}, Stroke({8, 377}, {kWelcomeWidth - 8.0f, 377}, 1.0f), Rgb{20, 12, 6}, 0.7f);
    // The light line directly under the dark one is what makes the pair read as a groove.
    Fill(p, {0, 374, kWelcomeWidth, 380}, Stroke({8, 378}, {kWelcomeWidth - 8.0f, 378}, 1.0f), Rgb{150, 110, 66}, 0.5f);
    // Left empty in both states; main draws the tick on a copy later.
    CheckBox(p, false);
    static const std::unique_ptr<gdi::Font> small = MakeFont("DejaVu Sans", 12, false);
    Text(p, *small, "Show this screen at start-up", kCheckBox.right + 6, kCheckBox.top + 12, kCream);
    WebLink(p, lit);
    ExitButton(p, lit);
    return p;
}

// ---- falling leaves --------------------------------------------------------------------------------

constexpr int kCell = 40;
// Taller than wide because the shadow lies 22 pixels below the leaf and has to fit in the same
// cell.
constexpr int kCellHeight = 80;

// Length and width are full measures, halved in OnLeaf, and the stalk reaches beyond the length.
// As rows run downwards, a positive angle turns the leaf clockwise.
struct Leaf {
    Rgb colour;
    float angle;   // degrees
    float length;  // pixels
    float width;
    bool petal;    // a round blossom petal instead of a pointed leaf
};
// The position in this table is the cell's position in both strips. Leaves and main count on six
// entries.
constexpr Leaf kLeaves[6] = {
    {{92, 150, 56}, 30, 32, 15, false},  {{176, 184, 60}, -40, 30, 14, false}, {{226, 168, 48}, 70, 31, 15, false},
    {{218, 104, 38}, -15, 33, 16, false}, {{178, 56, 40}, 50, 29, 14, false},   {{246, 178, 196}, -60, 20, 15, true},
};

// Whether (x, y) lies on the leaf centred at (cx, cy); `along` gets the position along its length
// (-1..1) and `across` across it.
bool OnLeaf(const Leaf& leaf, float cx, float cy, float x, float y, float* along = nullptr, float* across = nullptr) {
    const float a = leaf.angle * 3.14159265f / 180.0f;
    const float dx = x - cx, dy = y - cy;
    // Turns the point into the leaf's own axes and divides by half the length and half the width,
    // so the blade spans -1 to 1 both ways whatever its size.
    const float s = (dx * std::cos(a) + dy * std::sin(a)) / (leaf.length * 0.5f);
    const float q = (-dx * std::sin(a) + dy * std::cos(a)) / (leaf.width * 0.5f);
    if (along) *along = s;
    if (across) *across = q;
    // The factor on q makes the petal broader at the negative end and narrower towards the tip,
    // where a small notch is cut out. The optional outputs are already set before this return.
    if (leaf.petal) return s * s + q * q * (1.0f + 0.3f * s) <= 1.0f && !(s > 0.75f && std::fabs(q) < 0.18f);
    // Pointed at the tip (s = 1), round towards the stalk.
    const float half = s < 0 ? std::sqrt(std::max(0.0f, 1.0f - s * s)) : std::pow(std::max(0.0f, 1.0f - s), 0.8f) * std::sqrt(1.0f + s) / 1.4142f * 1.25f;
    // The limits on s are needed because the half width is held at 0 beyond the ends, and a point
    // exactly on the axis would still pass the first test there.
    const bool blade = std::fabs(q) <= half && s >= -1.0f && s <= 1.0f;
    // Goes back to pixels across, so the stalk is 1.6 pixels thick on any leaf. It starts at -0.9,
    // inside the blade, so that the two join without a gap.
    const bool stalk = s < -0.9f && s > -1.35f && std::fabs(q) * leaf.width * 0.5f < 0.8f;
    return blade || stalk;
}

// The two strips work as a pair: black adds nothing and white multiplies by one, so the empty
// parts of a cell leave the picture below unchanged.
void Leaves(Picture& colours, Picture& shadows) {
    for (int i = 0; i < 6; ++i) {
        const Leaf& leaf = kLeaves[i];
        const float cx = i * kCell + 20.0f, cy = 24.0f;
        const Rect cell{i * kCell, 0, (i + 1) * kCell, kCellHeight};
        // The shadow falls below and to the right: the leaf is in the air above the picture.
        Fill(shadows, cell, [&](float x, float y) { return OnLeaf(leaf, cx + 5.0f, cy + 22.0f, x, y); }, Rgb{150, 150, 150});
        // Blacks out the leaf's own area, after the shadow because it must win where they overlap.
        // Multiplying then clears the picture there and the added colour shows unmixed. At an edge
        // pixel half covered, half the background remains and half the leaf colour is added.
        Fill(shadows, cell, [&](float x, float y) { return OnLeaf(leaf, cx, cy, x, y); }, Rgb{0, 0, 0});
        Fill(colours, cell, [&](float x, float y) { return OnLeaf(leaf, cx, cy, x, y); }, [&](int x, int y) {
            float along = 0, across = 0;
            // Asks again for the position on the leaf, this time at the pixel's centre; the answer
            // is ignored, because Fill has already decided the coverage.
            OnLeaf(leaf, cx, cy, x + 0.5f, y + 0.5f, &along, &across);
            // Shades the leaf from 1.08 on the axis to 0.86 at the sides, a little brighter
            // towards the tip. The next line darkens a narrow strip along the axis as the midrib,
            // which the petal does not get.
            Rgb c = Scale(leaf.colour, 1.08f - 0.22f * std::fabs(across) + 0.08f * along);
            if (!leaf.petal && std::fabs(across) < 0.12f && along > -1.0f) c = Scale(c, 0.72f);
            return c;
        });
    }
}

// ---- the about picture ---------------------------------------------------------------------------------

constexpr int kAboutWidth = 572;
constexpr int kAboutHeight = 375;
// The transparent key has to reach the file exactly, so nothing with soft edges may be drawn over
// it; a blended pixel would no longer match and would show as a pink fringe.
const Rgb kMagenta{255, 0, 255};

Picture About() {
    Picture p(kAboutWidth, kAboutHeight, kMagenta);
    // Leaves 10 pixels of key colour at the top and sides and 87 rows below, where the dialog's
    // own wood, button and version appear.
    const Rect panel{10, 10, kAboutWidth - 10, 288};
    // The frame: dark wood with a gold line inside; square corners, so that the transparent key
    // around it meets whole pixels.
    PaintWood(p, panel, Rgb{96, 64, 36}, Rgb{70, 46, 26});
    const Rect picture{panel.left + 8, panel.top + 8, panel.right - 8, panel.bottom - 8};
    PaintGarden(p, picture, 0.0f, 0.12f, 1.0f, 1.0f);
    // Runs over the garden's rectangle grown by 2 pixels and colours just the part outside it,
    // which gives a gold line on whole pixels over the wood.
    for (int y = picture.top - 2; y < picture.bottom + 2; ++y) {
        for (int x = picture.left - 2; x < picture.right + 2; ++x) {
            if (x < picture.left || y < picture.top || x >= picture.right || y >= picture.bottom) p.At(x, y) = Rgb{214, 170, 90};
        }
    }
    // A darker band at the foot of the picture for the words.
    for (int y = picture.bottom - 58; y < picture.bottom; ++y) {
        // The darkening grows over the first 14 of the 58 rows and then holds at 0.55, so the band
        // has no hard upper edge.
        for (int x = picture.left; x < picture.right; ++x) p.At(x, y) = Mix(p.At(x, y), Rgb{20, 14, 8}, 0.55f * std::min(1.0f, (y - picture.bottom + 58) / 14.0f));
    }
    static const std::unique_ptr<gdi::Font> title = MakeFont("DejaVu Serif", 34, true, true);
    static const std::unique_ptr<gdi::Font> line = MakeFont("DejaVu Sans", 14, false);
    static const std::unique_ptr<gdi::Font> small = MakeFont("DejaVu Sans", 12, false);
    CentredText(p, *title, "Korvane Tarnwick Studio", kAboutWidth / 2, picture.top + 52, Rgb{255, 246, 222}, 3);
    CentredText(p, *line, "Garden design with a realtime walkthrough", kAboutWidth / 2, picture.bottom - 34,
                Rgb{255, 255, 255}, 1);
    CentredText(p, *small, "\xC2\xA9 Korvane. All rights reserved.", kAboutWidth / 2, picture.bottom - 13, Rgb{236, 226, 206}, 1);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_pictures <out folder>\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/";
    const Picture plain = Welcome(false);
    // A complete second drawing, not separate parts: the cut-outs then contain the wood and
    // shadows behind the rounded corners.
    const Picture lit = Welcome(true);
    Save(plain.ToImage(), out + "2141.png");
    // File numbers in the order of kCards, not in rising order; swapping two would put a card's
    // lit picture under the wrong hot spot.
    const int cardIds[4] = {2148, 2152, 2146, 2154};
    for (int i = 0; i < 4; ++i) Save(lit.Crop(kCards[i]).ToImage(), out + std::to_string(cardIds[i]) + ".png");
    Save(lit.Crop(kWebLink).ToImage(), out + "2156.png");
    Save(lit.Crop(kExit).ToImage(), out + "2150.png");
    // Works on a copy of the plain picture, so the box is ticked over the same wood that surrounds
    // it in the welcome picture.
    Picture ticked = plain;
    CheckBox(ticked, true);
    Save(ticked.Crop(kCheckBox).ToImage(), out + "2158.png");

    // The start colours are the neutral values for adding and multiplying; Leaves paints over them
    // and does not clear the strips itself.
    Picture colours(6 * kCell, kCellHeight, Rgb{0, 0, 0});
    Picture shadows(6 * kCell, kCellHeight, Rgb{255, 255, 255});
    Leaves(colours, shadows);
    Save(colours.ToImage(), out + "2142.png");
    Save(shadows.ToImage(), out + "2143.png");

    Save(About().ToImage(), out + "2169.png");
    return 0;
}
