#pragma once

// Flat meshes of a line of text in an outline font: each glyph's outline, flattened to a
// chord deviation and triangulated with its holes, set side by side by the glyphs' advances.
// This is the program's one source of 3-D text geometry; the text objects turn it into their
// own meshes and lay out the lines.
//
// Mesh space: x to the right along the line, y up, the baseline at y = 0, z = 0 everywhere;
// one unit is the font's em height. Every triangle runs counter-clockwise seen from +z and
// every normal is (0, 0, 1), so that a caller that negates the normals, reverses each
// triangle and turns the line flat about x (top towards +z) gets faces that are front faces
// (clockwise) seen from above, and the text reads unmirrored from there.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace text3d {

struct GlyphVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float nx = 0.0f, ny = 0.0f, nz = 1.0f;
};

struct GlyphMesh {
    std::vector<GlyphVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

struct FontRequest {
    std::string face;  // a family name; fontconfig's matching finds the nearest installed face
    int points = 12;
    bool bold = false;
    bool italic = false;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // The font of the following calls; false when no font can be had.
    virtual bool SelectFont(const FontRequest& font) = 0;
    // The mesh of one line of UTF-8 text (no line breaks interpreted), curves flattened so that
    // no chord lies further than `deviation` em from its curve. False without a font or when
    // the outlines cannot be triangulated; blanks and glyphs without outline only advance.
    virtual bool CreateText(std::string_view utf8, float deviation, GlyphMesh& out) = 0;
    // The selected font's external leading over its cell height (ascent + descent).
    virtual float LeadingRatio() const = 0;
};

// The source over FreeType and fontconfig, triangulating with the GLU tessellator.
std::unique_ptr<GlyphSource> CreateOutlineGlyphSource();

// The contour points of flattened outlines, one vector per contour, triangulated under the
// non-zero winding rule into `out` (appended; counter-clockwise, normal +z). False when the
// tessellator reports an error; `out` is then left as it was.
struct Point2 {
    double x = 0.0;
    double y = 0.0;
};
bool TriangulateContours(const std::vector<std::vector<Point2>>& contours, GlyphMesh& out);

}  // namespace text3d
