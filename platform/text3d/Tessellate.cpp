// The GLU tessellator over flattened contours. It needs no GL context: it is pure geometry.

#include <GL/glu.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "platform/text3d/GlyphMesh.h"

namespace text3d {
namespace {

// A vertex the tessellator may hand back: the input points and those its combine callback
// made where contours cross. Kept in a deque so that the addresses stay valid while the
// tessellator holds them.
struct TessVertex {
    GLdouble xyz[3] = {0.0, 0.0, 0.0};
    std::uint32_t index = 0;
};

struct TessState {
    std::deque<TessVertex> vertices;
    std::vector<std::uint32_t> triangles;
    bool failed = false;

    TessVertex* Add(double x, double y) {
        TessVertex& v = vertices.emplace_back();
        v.xyz[0] = x;
        v.xyz[1] = y;
        v.index = static_cast<std::uint32_t>(vertices.size() - 1);
        return &v;
    }
};

void GLAPIENTRY OnBegin(GLenum, void*) {}
// Registering an edge-flag callback makes the tessellator emit plain triangles only (no fans
// or strips); the flags themselves mean nothing here.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnVertex(void* vertex, void* state) {
    static_cast<TessState*>(state)->triangles.push_back(static_cast<TessVertex*>(vertex)->index);
}
void GLAPIENTRY OnEnd(void*) {}
void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* state) {
    *out = static_cast<TessState*>(state)->Add(coords[0], coords[1]);
}
void GLAPIENTRY OnError(GLenum, void* state) { static_cast<TessState*>(state)->failed = true; }

template <typename F>
_GLUfuncptr Callback(F f) {
    return reinterpret_cast<_GLUfuncptr>(f);
}

}  // namespace

bool TriangulateContours(const std::vector<std::vector<Point2>>& contours, GlyphMesh& out) {
    GLUtesselator* tess = gluNewTess();
    if (!tess) return false;
    TessState state;
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&OnBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(&OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&OnVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, Callback(&OnEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&OnError));
    // Font outlines wind their fills one way and their holes the other; overlapping contours
    // (composite glyphs) still fill once.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    gluTessBeginPolygon(tess, &state);
    for (const std::vector<Point2>& contour : contours) {
        if (contour.size() < 3) continue;
        gluTessBeginContour(tess);
        for (const Point2& p : contour) {
            TessVertex* v = state.Add(p.x, p.y);
            gluTessVertex(tess, v->xyz, v);
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (state.failed || state.triangles.size() % 3 != 0) return false;

    // Only the points the triangles use become vertices (input points on a straight run can
    // be left out by the tessellator).
    std::vector<std::int64_t> remap(state.vertices.size(), -1);
    const auto vertexOf = [&](std::uint32_t i) {
        if (remap[i] < 0) {
            remap[i] = static_cast<std::int64_t>(out.vertices.size());
            GlyphVertex g;
            g.x = static_cast<float>(state.vertices[i].xyz[0]);
            g.y = static_cast<float>(state.vertices[i].xyz[1]);
            out.vertices.push_back(g);
        }
        return static_cast<std::uint32_t>(remap[i]);
    };
    for (size_t t = 0; t + 2 < state.triangles.size(); t += 3) {
        std::uint32_t a = state.triangles[t], b = state.triangles[t + 1], c = state.triangles[t + 2];
        const TessVertex& va = state.vertices[a];
        const TessVertex& vb = state.vertices[b];
        const TessVertex& vc = state.vertices[c];
        const double area = (vb.xyz[0] - va.xyz[0]) * (vc.xyz[1] - va.xyz[1]) -
                            (vb.xyz[1] - va.xyz[1]) * (vc.xyz[0] - va.xyz[0]);
        // The tessellator orients by the normal given; a region of negative winding could
        // still come out clockwise, and every face must face the same way.
        if (area < 0.0) std::swap(b, c);
        out.indices.push_back(vertexOf(a));
        out.indices.push_back(vertexOf(b));
        out.indices.push_back(vertexOf(c));
    }
    return true;
}

}  // namespace text3d
