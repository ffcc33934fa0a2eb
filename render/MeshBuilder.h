#pragma once

// Procedural geometry: the mesh builder collects vertices and 16-bit triangle indices from
// quads, boxes, concave polygons and existing meshes, optionally welding bit-identical
// vertices, and makes one Mesh of them. Beside it stand the generators: grid index lists,
// strips over a grid rectangle and the seams between terrain patches of different detail, a
// loft between two rails, a tube along a curve, polygon simplification, ear-clipping
// triangulation and their small 2-D helpers.
//
// One mesh addresses at most 65,536 vertices: the builder refuses whole primitives that would
// pass that (logged once per builder) rather than wrap its indices, and the generators make no
// geometry for counts that cannot form any (one row, one column, no segments) or that would
// pass it.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "platform/window/WinTypes.h"
#include "render/Mesh.h"

class MeshBuilder {
public:
    explicit MeshBuilder(bool weld = false) : mWeld(weld) {}

    void SetWeld(bool weld) { mWeld = weld; }
    bool IsWelding() const { return mWeld; }

    // Its index; welding answers the index of an identical vertex already added. -1 when the
    // builder already holds 65,536 vertices.
    int AddVertex(const MeshVertex& vertex);
    // Two triangles (A, B, C) and (A, C, D), planar-mapped from A along A->B with the mapping
    // option; a quad without a normal is skipped.
    void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float mapping);
    // The box's faces placed by the matrix, normals out; top and bottom only with their flags.
    void AddBox(const BoundingBox& box, const Matrix& matrix, float mapping, bool top, bool bottom);
    // Ear-clipped polygon; an invalid one is logged and skipped. u, v = x, y of each corner
    // through the texture matrix.
    void AddConcavePoly(const std::vector<Vec3>& points, const Vec3& normal, const Matrix& textureMatrix);
    // The mesh's triangles, placed by the matrix when given.
    void AddMesh(const Mesh& mesh, const Matrix* matrix);
    void AddMeshes(const std::vector<Mesh*>& meshes, const Matrix* matrix);

    int GetVertexCount() const;
    int GetIndexCount() const { return static_cast<int>(mIndices.size()); }
    const std::vector<std::uint16_t>& Indices() const { return mIndices; }
    const std::vector<MeshVertex>& Vertices() const { return mWeld ? mWelded : mRaw; }
    // Some geometry was refused because the 65,536-vertex limit was reached.
    bool Overflowed() const { return mOverflowed; }

    // A new mesh of the contents (an empty mesh when there are none); the builder keeps them.
    std::unique_ptr<Mesh> CreateMesh(const Material& material, bool vertexColours) const;
    void Clear();

private:
    struct VertexLess {
        bool operator()(const MeshVertex& a, const MeshVertex& b) const;
    };
    // Whether `count` more vertices (as welding would count them) still fit; logs the first
    // refusal.
    bool Fits(const MeshVertex* vertices, int count);
    void AddTriangles(const MeshVertex* vertices, int count);

    bool mWeld;
    std::map<MeshVertex, int, VertexLess> mMap;
    std::vector<MeshVertex> mWelded;
    std::vector<MeshVertex> mRaw;
    std::vector<std::uint16_t> mIndices;
    bool mOverflowed = false;
};

// Grid of `columns` x `rows` vertices (index = row x columns + column): six indices per cell,
// written from `out`; answers the end of the output.
std::uint16_t* BuildGridTriList(std::uint16_t* out, int columns, int rows);

// A strip over the sub-rectangle of a grid rectangle (grid: x0 = left, x1 = right; stride
// x1 - x0). The count must be 2 x ((w + 1) x h - w) - 4 for w x h vertices of the
// sub-rectangle; another count is a programming error and fatal.
void BuildTriStrip(gpu::IndexBuffer* buffer, int indexCount, const wnd::RECT& grid, const wnd::RECT& sub);

// The strip joining a patch of n x n vertices to a neighbour with m vertices per side
// (m = n or coarser, (n - 1) a multiple of (m - 1)). The count sizes the lock; false, and
// nothing written, when the counts form no seam or the strip would not fit the count.
bool BuildGridSeamFirstRow(gpu::IndexBuffer* buffer, int indexCount, int n, int m);
bool BuildGridSeamLastRow(gpu::IndexBuffer* buffer, int indexCount, int n, int m);
bool BuildGridSeamFirstColumn(gpu::IndexBuffer* buffer, int indexCount, int n, int m);
bool BuildGridSeamLastColumn(gpu::IndexBuffer* buffer, int indexCount, int n, int m);
// The same into memory: `out` holds `indexCount` indices.
bool BuildGridSeam(int side, std::uint16_t* out, int indexCount, int n, int m);
enum GridSeamSide : int { kSeamFirstRow = 0, kSeamLastRow = 1, kSeamFirstColumn = 2, kSeamLastColumn = 3 };
// Index pairs of a seam (2 x pairs indices); 0 when the counts form no seam.
int GridSeamIndexCount(int n, int m);

// A grid mesh of `columns` x `rows` vertices spanning rail A to rail B. An empty mesh for
// fewer than 2 columns or rows, empty rails, or more than 65,536 vertices.
std::unique_ptr<Mesh> BuildLoftMesh(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, int columns,
                                    int rows, float textureScale, const Material& material, bool seam,
                                    bool heightMapping);
// Rings of `segments` sides (plus a seam column) around each point; one radius per point. An
// empty mesh for fewer than 2 points, no segments, missing radii or more than 65,536 vertices.
std::unique_ptr<Mesh> BuildTubeMesh(const std::vector<Vec3>& points, int segments, const std::vector<float>& radii,
                                    const Material& material);

// Removes points of the closed list that repeat their predecessor or lie on the segment from
// it to their successor, within `tolerance`; removed indices (numbered as the list was just
// before each removal) go to `removed` when given.
void SimplifyPolygon(std::vector<Vec3>& points, std::vector<int>* removed, float tolerance);
// Ear clipping: three corners per triangle into `out`. False for fewer than 3 distinct points
// or a polygon that cannot be clipped (`out` may hold the triangles already found).
bool TriangulateConcavePolygon(const std::vector<Vec3>& points, const Vec3& normal, std::vector<Vec3>& out);
// Signed area on the axes (0 x, 1 y, 2 z), positive for clockwise order in them.
float PolygonArea2D(const std::vector<Vec3>& points, int axisX, int axisY);
// Whether the corner at list positions a, b, c (into `indices`, of which `count` remain) is a
// convex ear with no other remaining point inside or on it.
bool IsEar(const std::vector<Vec3>& points, const std::vector<int>& indices, int a, int b, int c, int count, int axisX,
           int axisY);
bool PointInTriangle2D(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, int axisX, int axisY);
// The editing tools' point lists.
int AddPoint(std::vector<Vec3>& points, const Vec3& point);
void RemovePoint(std::vector<Vec3>& points, int index);
