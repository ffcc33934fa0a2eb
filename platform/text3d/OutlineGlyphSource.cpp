// Glyph outlines from FreeType, faces chosen by fontconfig: the GlyphSource of the program.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gdi/Font.h"
#include "platform/text3d/GlyphMesh.h"

namespace text3d {
namespace {

// The screen resolution the point size is taken at, as the original's screen context gave it.
constexpr int kDotsPerInch = 96;
// Curves are halved at most this often: 2^12 chords per curve is far finer than any deviation
// asked for, and bounds the work for degenerate control points.
constexpr int kMaxSubdivision = 12;
// Synthetic styles for families without a bold or italic face: stroke widening in em and the
// usual oblique shear.
constexpr double kEmboldenEm = 1.0 / 24.0;
// Sideways shift per unit of height: a point 0.5 em above the baseline moves 0.1 em to the right,
// one on the baseline stays.
constexpr double kObliqueShear = 0.2;

// Collects one glyph's flattened outline while FreeType walks it. The callbacks below receive it
// as their user pointer; `scale`, `penX` and `deviation` must be set before the walk, since points
// are converted to em and moved to the pen as they arrive.
struct Contours {
    std::vector<std::vector<Point2>> list;
    double scale = 1.0;  // 26.6 pixels to em
    double penX = 0.0;   // em
    double deviation = 0.001;
    Point2 last;

    Point2 Map(const FT_Vector* v) const {
        return Point2{penX + static_cast<double>(v->x) * scale, static_cast<double>(v->y) * scale};
    }
    // Needs an open contour, because it appends to the newest one; `last` is the start point of
    // the curve that may follow.
    void LineTo(const Point2& p) {
        list.back().push_back(p);
        last = p;
    }
    // Quadratic from `last`: halved until the control point's bulge is within the deviation.
    void Conic(const Point2& p0, const Point2& c, const Point2& p1, int depth) {
        // The distance between the curve's midpoint and the chord's midpoint. For (0,0), (1,1),
        // (2,0) it is 0.5, and each halving quarters it: with a deviation of 0.001, five halvings
        // reach 0.0005 and give 32 chords.
        const double bx = (p0.x - 2.0 * c.x + p1.x) * 0.25, by = (p0.y - 2.0 * c.y + p1.y) * 0.25;
        if (depth >= kMaxSubdivision || std::sqrt(bx * bx + by * by) <= deviation) {
            LineTo(p1);
            return;
        }
        // The midpoints are computed before recursing because `p0` may refer to `last`, which the
        // first half overwrites. The halves are emitted in order from `p0` to `p1`, so the contour
        // stays connected.
        const Point2 a{(p0.x + c.x) * 0.5, (p0.y + c.y) * 0.5};
        const Point2 b{(c.x + p1.x) * 0.5, (c.y + p1.y) * 0.5};
        const Point2 m{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
        Conic(p0, a, m, depth + 1);
        Conic(m, b, p1, depth + 1);
    }
    void Cubic(const Point2& p0, const Point2& c0, const Point2& c1, const Point2& p1, int depth) {
        const double ax = p0.x - 2.0 * c0.x + c1.x, ay = p0.y - 2.0 * c0.y + c1.y;
        const double bx = c0.x - 2.0 * c1.x + p1.x, by = c0.y - 2.0 * c1.y + p1.y;
        // An upper bound, not the exact distance: a cubic strays from its chord by at most an
        // eighth of its largest second derivative, which is six times the larger of these two
        // control point differences.
        const double bulge = 0.75 * std::max(std::sqrt(ax * ax + ay * ay), std::sqrt(bx * bx + by * by));
        if (depth >= kMaxSubdivision || bulge <= deviation) {
            LineTo(p1);
            return;
        }
        const Point2 a{(p0.x + c0.x) * 0.5, (p0.y + c0.y) * 0.5};
        const Point2 b{(c0.x + c1.x) * 0.5, (c0.y + c1.y) * 0.5};
        const Point2 c{(c1.x + p1.x) * 0.5, (c1.y + p1.y) * 0.5};
        const Point2 ab{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
        const Point2 bc{(b.x + c.x) * 0.5, (b.y + c.y) * 0.5};
        const Point2 m{(ab.x + bc.x) * 0.5, (ab.y + bc.y) * 0.5};
        Cubic(p0, a, ab, m, depth + 1);
        Cubic(m, bc, c, p1, depth + 1);
    }
};

// Opens a new contour before adding its start point. FreeType begins each contour with this call,
// so the other callbacks find a contour to extend; returning 0 lets the walk continue, any other
// value would abort it.
int MoveTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Contours*>(user);
    c->list.emplace_back();
    c->LineTo(c->Map(to));
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    auto* c = static_cast<Contours*>(user);
    c->LineTo(c->Map(to));
    return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* c = static_cast<Contours*>(user);
    c->Conic(c->last, c->Map(control), c->Map(to), 0);
    return 0;
}
int CubicTo(const FT_Vector* c0, const FT_Vector* c1, const FT_Vector* to, void* user) {
    auto* c = static_cast<Contours*>(user);
    c->Cubic(c->last, c->Map(c0), c->Map(c1), c->Map(to), 0);
    return 0;
}

// A closing point that repeats the first adds a zero-length edge the tessellator need not see.
void DropClosingRepeats(std::vector<std::vector<Point2>>& contours) {
    for (std::vector<Point2>& contour : contours) {
        // Exact comparison is enough: FreeType closes a contour with the same integer start point,
        // and the same scale and pen turn it into identical doubles. The size test keeps one point
        // of a contour that has collapsed.
        while (contour.size() > 1 && contour.back().x == contour.front().x && contour.back().y == contour.front().y) {
            contour.pop_back();
        }
    }
}

class OutlineGlyphSource : public GlyphSource {
public:
    OutlineGlyphSource() {
        if (FT_Init_FreeType(&mLibrary) != 0) mLibrary = nullptr;
    }
    ~OutlineGlyphSource() override {
        // The face goes first, since FT_Done_FreeType also destroys the library's remaining faces
        // and would leave `mFace` dangling.
        CloseFace();
        if (mLibrary) FT_Done_FreeType(mLibrary);
    }

    // The old face is dropped before anything can fail, so after a false result no font is
    // selected and CreateText fails too.
    bool SelectFont(const FontRequest& font) override {
        CloseFace();
        if (!mLibrary) return false;
        gdi::LogFont spec;
        spec.face = font.face;
        spec.weight = font.bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
        spec.italic = font.italic;
        std::string file;
        int index = 0;
        if (!gdi::MatchFontFile(spec, file, index)) return false;
        if (FT_New_Face(mLibrary, file.c_str(), index, &mFace) != 0) {
            mFace = nullptr;
            return false;
        }
        if (!FT_IS_SCALABLE(mFace) || FT_Set_Char_Size(mFace, 0, font.points * 64, kDotsPerInch, kDotsPerInch) != 0) {
            CloseFace();
            return false;
        }
        // A family without the asked-for face gets the style made from its regular outline.
        mEmbolden = font.bold && !(mFace->style_flags & FT_STYLE_FLAG_BOLD);
        mOblique = font.italic && !(mFace->style_flags & FT_STYLE_FLAG_ITALIC);
        // Pixels per em, the divisor that makes results independent of the point size: 12 points
        // at 96 dots per inch are 16 pixels.
        mEmPixels = static_cast<double>(mFace->size->metrics.y_ppem);
        if (mEmPixels <= 0.0) mEmPixels = font.points * kDotsPerInch / 72.0;
        const FT_Size_Metrics& m = mFace->size->metrics;
        // The descender is negative below the baseline, so subtracting it adds its depth. With
        // ascender 960, descender -256 and height 1280 the cell is 1216, the external leading 64
        // and the ratio about 0.053.
        const double cell = static_cast<double>(m.ascender - m.descender);
        const double external = std::max(0.0, static_cast<double>(m.height) - cell);
        mLeadingRatio = cell > 0.0 ? static_cast<float>(external / cell) : 0.0f;
        return true;
    }

    // Takes each character through loading, styling, decomposition and triangulation, appending to
    // `out`. A failure part way leaves the meshes of the earlier glyphs in `out`.
    bool CreateText(std::string_view utf8, float deviation, GlyphMesh& out) override {
        out = GlyphMesh();
        if (!mFace) return false;
        Contours contours;
        // Outline coordinates are 1/64 pixel: at 16 pixels per em, 1024 units make one em.
        contours.scale = 1.0 / (64.0 * mEmPixels);
        contours.deviation = deviation > 0.0f ? deviation : 0.001;
        FT_Outline_Funcs funcs{};
        funcs.move_to = &MoveTo;
        funcs.line_to = &LineTo;
        funcs.conic_to = &ConicTo;
        funcs.cubic_to = &CubicTo;
        const FT_Pos strength = static_cast<FT_Pos>(std::lround(kEmboldenEm * mEmPixels * 64.0));
        for (char32_t ch : gdi::DecodeUtf8(utf8)) {
            // A character the font lacks yields index 0, the font's own missing-glyph shape, and
            // is drawn as such.
            const FT_UInt glyph = FT_Get_Char_Index(mFace, static_cast<FT_ULong>(ch));
            if (FT_Load_Glyph(mFace, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
            FT_GlyphSlot slot = mFace->glyph;
            // The unhinted advance in 16.16 fixed-point pixels, brought to em; it matches the
            // unhinted outline loaded above.
            double advance = static_cast<double>(slot->linearHoriAdvance) / 65536.0 / mEmPixels;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_points > 0) {
                if (mEmbolden) {
                    FT_Outline_EmboldenXY(&slot->outline, strength, 0);
                    // The stroke widening also widens the advance, or bold letters would crowd
                    // each other. At 16 pixels per em `strength` is 43, which adds about 0.042 em.
                    advance += static_cast<double>(strength) / 64.0 / mEmPixels;
                }
                if (mOblique) {
                    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(kObliqueShear * 0x10000), 0, 0x10000};
                    FT_Outline_Transform(&slot->outline, &shear);
                }
                contours.list.clear();
                if (FT_Outline_Decompose(&slot->outline, &funcs, &contours) != 0) return false;
                DropClosingRepeats(contours.list);
                if (!TriangulateContours(contours.list, out)) return false;
            }
            // Only after the decomposition, because Map places the current glyph at the old pen
            // position.
            contours.penX += advance;
        }
        return true;
    }

    float LeadingRatio() const override { return mLeadingRatio; }

private:
    void CloseFace() {
        if (mFace) FT_Done_Face(mFace);
        mFace = nullptr;
    }

    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    double mEmPixels = 16.0;
    float mLeadingRatio = 0.0f;
    bool mEmbolden = false;
    bool mOblique = false;
};

}  // namespace

// Succeeds even when FreeType cannot start; SelectFont then answers false.
std::unique_ptr<GlyphSource> CreateOutlineGlyphSource() { return std::make_unique<OutlineGlyphSource>(); }

}  // namespace text3d
