// The mesh builder and the mesh generators. Sections: builder - grid indices and strips -
// seams - loft and tube - polygons.

#include "render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/App.h"
#include "app/math/Intersect.h"
#include "app/math/Polygon.h"

namespace {

// With this cap the highest index is 65,535, the largest value a std::uint16_t holds, so the casts
// to 16 bits below lose nothing once a vertex count has been checked against it.
constexpr int kMaxVertices = Mesh::kMaxVertices;

// Plain < on floats, with NaN ordered after every number (and equal to itself), so that a
// NaN coordinate cannot break the map's ordering.
int CompareFloat(float a, float b) {
    if (a < b) return -1;
    if (b < a) return 1;
    const bool na = std::isnan(a), nb = std::isnan(b);
    return na == nb ? 0 : (na ? 1 : -1);
}

float Axis(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

// The index buffer's first `count` indices, or null (logged) when the buffer holds fewer.
class IndexWriter {
public:
    // Usable runs before the lock is taken, so a buffer that is too small reaches BufferLock as
    // null. Users test Data() before writing. The buffer stays locked for the writer's lifetime.
    IndexWriter(gpu::IndexBuffer* buffer, int count, const char* who) : mLock(Usable(buffer, count, who) ? buffer : nullptr, false) {}
    std::uint16_t* Data() const { return mLock.As<std::uint16_t>(); }

private:
    static bool Usable(gpu::IndexBuffer* buffer, int count, const char* who) {
        // A null buffer or a count of zero or less is refused without a log line.
        if (!buffer || count <= 0) return false;
        // An index takes two bytes: 100 indices need a buffer of at least 200.
        if (buffer->GetSize() < static_cast<std::uint32_t>(count) * 2u) {
            App::Log("%s: index buffer holds fewer than %d indices", who, count);
            return false;
        }
        return true;
    }
    BufferLock mLock;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Builder

bool MeshBuilder::VertexLess::operator()(const MeshVertex& a, const MeshVertex& b) const {
    // Position first, then normal, then texture coordinates, compared exactly. Two vertices weld
    // if neither orders before the other, so corners that share a position but differ in normal or
    // u, v stay apart, while 0.0 and -0.0 count as the same value.
    const float fa[8] = {a.position.x, a.position.y, a.position.z, a.normal.x, a.normal.y, a.normal.z, a.u, a.v};
    const float fb[8] = {b.position.x, b.position.y, b.position.z, b.normal.x, b.normal.y, b.normal.z, b.u, b.v};
    for (int i = 0; i < 8; ++i) {
        const int c = CompareFloat(fa[i], fb[i]);
        if (c != 0) return c < 0;
    }
    return false;
}

int MeshBuilder::GetVertexCount() const { return static_cast<int>(mWeld ? mWelded.size() : mRaw.size()); }

// Returns the index of the vertex, or -1 when the builder is full. The callers below ask Fits for
// the whole triangle or quad first, because -1 cast to 16 bits would become index 65,535.
int MeshBuilder::AddVertex(const MeshVertex& vertex) {
    if (mWeld) {
        // The lookup comes before the capacity check: a vertex already stored needs no room, so a
        // full builder still returns its index.
        const auto it = mMap.find(vertex);
        if (it != mMap.end()) return it->second;
    }
    if (GetVertexCount() >= kMaxVertices) {
        // Called for its side effect: there is no room at this point, so it logs the overflow and
        // sets the flag.
        Fits(&vertex, 1);
        return -1;
    }
    if (!mWeld) {
        mRaw.push_back(vertex);
        return static_cast<int>(mRaw.size()) - 1;
    }
    const int index = static_cast<int>(mWelded.size());
    mWelded.push_back(vertex);
    mMap.emplace(vertex, index);
    return index;
}

// Tells whether a batch can be added whole, without adding it. Welding counts only vertices that
// are neither stored nor repeated in the batch: at 65,535 vertices, a triangle with two known
// corners and one new one still fits, while the raw mode counts three and refuses it.
bool MeshBuilder::Fits(const MeshVertex* vertices, int count) {
    int added = count;
    if (mWeld) {
        added = 0;
        for (int i = 0; i < count; ++i) {
            if (mMap.count(vertices[i])) continue;
            bool repeated = false;
            // Equality by the map's own ordering, so that this count agrees with what AddVertex
            // will store. The pairwise scan is quadratic; the welding callers pass three or four
            // vertices.
            for (int j = 0; j < i && !repeated; ++j) repeated = !VertexLess()(vertices[i], vertices[j]) && !VertexLess()(vertices[j], vertices[i]);
            if (!repeated) ++added;
        }
    }
    if (GetVertexCount() + added <= kMaxVertices) return true;
    // Logged once until Clear. The flag silences repeats but does not block later additions, which
    // are judged by their own size.
    if (!mOverflowed) App::Log("MeshBuilder: more than %d vertices; the rest of the geometry is left out", kMaxVertices);
    mOverflowed = true;
    return false;
}

// Takes three vertices per triangle and ignores one or two left over at the end. It stops at the
// first triangle that does not fit, so no triangle is stored in part, but those before it remain.
void MeshBuilder::AddTriangles(const MeshVertex* vertices, int count) {
    for (int t = 0; t + 2 < count; t += 3) {
        if (!Fits(vertices + t, 3)) return;
        for (int k = 0; k < 3; ++k) mIndices.push_back(static_cast<std::uint16_t>(AddVertex(vertices[t + k])));
    }
}

void MeshBuilder::AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, float mapping) {
    Vec3 normal;
    TriangleNormal(normal, a, b, c);
    // Corners a, b and c that lie on a line or coincide give no usable normal, so nothing is
    // added.
    if (normal.Length() < kMathEpsilon) return;
    Matrix texture;
    MatrixPlanarMapping(texture, a, b, normal, mapping);
    // Mirrors the first texture axis after the planar mapping, which negates u and leaves v alone.
    texture = texture * Matrix::Scaling(-1.0f, 1.0f, 1.0f);
    const Vec3 corners[4] = {a, b, c, d};
    MeshVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const Vec3 t = corners[i].Transform(texture);
        vertices[i] = MeshVertex(corners[i], normal, t.x, t.y);
    }
    // Checked for all four corners together, before any is stored, so that a full builder is not
    // left with part of a quad.
    if (!Fits(vertices, 4)) return;
    int index[4];
    for (int i = 0; i < 4; ++i) index[i] = AddVertex(vertices[i]);
    // Two triangles split along the a-c diagonal, both in the order of the corners. In raw mode a
    // quad adds four vertices and six indices; welding may add fewer vertices.
    for (int k : {0, 1, 2, 0, 2, 3}) mIndices.push_back(static_cast<std::uint16_t>(index[k]));
}

void MeshBuilder::AddBox(const BoundingBox& box, const Matrix& matrix, float mapping, bool top, bool bottom) {
    const Vec3& n = box.min;
    const Vec3& x = box.max;
    // Each face's corners in the order that makes its quad normal point out of the box.
    const Vec3 faces[6][4] = {
        {{n.x, x.y, n.z}, {x.x, x.y, n.z}, {x.x, n.y, n.z}, {n.x, n.y, n.z}},  // min z
        {{x.x, x.y, x.z}, {n.x, x.y, x.z}, {n.x, n.y, x.z}, {x.x, n.y, x.z}},  // max z
        {{n.x, x.y, x.z}, {n.x, x.y, n.z}, {n.x, n.y, n.z}, {n.x, n.y, x.z}},  // min x
        {{x.x, x.y, n.z}, {x.x, x.y, x.z}, {x.x, n.y, x.z}, {x.x, n.y, n.z}},  // max x
        {{n.x, x.y, x.z}, {x.x, x.y, x.z}, {x.x, x.y, n.z}, {n.x, x.y, n.z}},  // max y
        {{n.x, n.y, n.z}, {x.x, n.y, n.z}, {x.x, n.y, x.z}, {n.x, n.y, x.z}},  // min y
    };
    for (int f = 0; f < 6; ++f) {
        // Faces 4 and 5 are the max y and min y rows of the table, so reordering the table means
        // changing these numbers.
        if ((f == 4 && !top) || (f == 5 && !bottom)) continue;
        Vec3 c[4] = {faces[f][0], faces[f][1], faces[f][2], faces[f][3]};
        // The corners are placed before AddQuad sees them, so the normal and the texture mapping
        // come from the transformed face: scaling the box repeats the texture rather than
        // stretching it.
        matrix.TransformPoints(c, 4);
        AddQuad(c[0], c[1], c[2], c[3], mapping);
    }
}

void MeshBuilder::AddConcavePoly(const std::vector<Vec3>& points, const Vec3& normal, const Matrix& textureMatrix) {
    std::vector<Vec3> corners;
    // The result is a plain corner list, three per triangle. On failure it may hold some triangles
    // already, and these are dropped with the local vector.
    if (!TriangulateConcavePolygon(points, normal, corners)) {
        App::Log("AddConcavePoly: Ignoring invalid polygon");
        return;
    }
    std::vector<MeshVertex> vertices;
    vertices.reserve(corners.size());
    for (const Vec3& p : corners) {
        const Vec3 t = p.Transform(textureMatrix);
        vertices.emplace_back(p, normal, t.x, t.y);
    }
    // A square gives two triangles and so six corners: welding stores four vertices, raw mode six.
    AddTriangles(vertices.data(), static_cast<int>(vertices.size()));
}

// Appends a copy of the mesh's geometry, placed by the matrix if there is one. Welding feeds it
// through AddTriangles, so vertices no triangle uses are left out and a full builder may keep the
// first part of the mesh. Raw mode keeps the vertex array as it is, unused vertices included.
void MeshBuilder::AddMesh(const Mesh& mesh, const Matrix* matrix) {
    std::vector<MeshVertex> vertices = mesh.CopyVertices();
    const std::vector<std::uint16_t> indices = mesh.CopyIndices();
    if (vertices.empty() || indices.empty()) return;
    if (matrix) {
        for (MeshVertex& v : vertices) {
            v.position = v.position.Transform(*matrix);
            v.normal = TransformNormal(v.normal, *matrix);
        }
    }
    const auto count = static_cast<int>(vertices.size());
    if (mWeld) {
        std::vector<MeshVertex> corners;
        corners.reserve(indices.size());
        for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
            // A triangle with an index outside the vertices is skipped whole, which keeps the
            // corner list in groups of three.
            if (indices[k] >= count || indices[k + 1] >= count || indices[k + 2] >= count) continue;
            for (int c = 0; c < 3; ++c) corners.push_back(vertices[indices[k + c]]);
        }
        AddTriangles(corners.data(), static_cast<int>(corners.size()));
        return;
    }
    // The whole mesh or nothing: its indices are offset by the current count.
    if (!Fits(vertices.data(), count)) return;
    // Read before the vertices are appended, since it is the slot the first of them will take:
    // with 1,000 vertices stored, the mesh's index 5 becomes 1,005. The Fits check keeps the sum
    // within 16 bits.
    const auto base = static_cast<int>(mRaw.size());
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        if (indices[k] >= count || indices[k + 1] >= count || indices[k + 2] >= count) continue;
        for (int c = 0; c < 3; ++c) mIndices.push_back(static_cast<std::uint16_t>(base + indices[k + c]));
    }
    mRaw.insert(mRaw.end(), vertices.begin(), vertices.end());
}

// Null entries are skipped. In raw mode a mesh too large for the remaining room does not stop a
// smaller one after it.
void MeshBuilder::AddMeshes(const std::vector<Mesh*>& meshes, const Matrix* matrix) {
    for (const Mesh* mesh : meshes) {
        if (mesh) AddMesh(*mesh, matrix);
    }
}

// Leaves the builder unchanged, so the same geometry can be made into several meshes. With nothing
// collected the result is an empty mesh, not null, and it keeps its default material.
std::unique_ptr<Mesh> MeshBuilder::CreateMesh(const Material& material, bool vertexColours) const {
    const std::vector<MeshVertex>& vertices = Vertices();
    if (vertices.empty() || mIndices.empty()) return std::make_unique<Mesh>();
    return std::make_unique<Mesh>(vertices.data(), mIndices.data(), 0, static_cast<int>(vertices.size()),
                                  static_cast<int>(mIndices.size()), material, vertexColours);
}

void MeshBuilder::Clear() {
    // The map holds positions in mWelded, so the two must be emptied together; a leftover entry
    // would hand out an index to a vertex that is gone.
    mMap.clear();
    mWelded.clear();
    mRaw.clear();
    mIndices.clear();
    mOverflowed = false;
}

// ---------------------------------------------------------------------------------------------
// Grid indices and strips

std::uint16_t* BuildGridTriList(std::uint16_t* out, int columns, int rows) {
    // Bad sizes return `out` unmoved, so a caller can tell that nothing was written. Otherwise
    // `out` needs room for 6 * (columns - 1) * (rows - 1) indices and the result points just past
    // the last one.
    if (!out || columns < 2 || rows < 2 || static_cast<std::int64_t>(columns) * rows > kMaxVertices) return out;
    for (int row = 0; row + 1 < rows; ++row) {
        for (int column = 0; column + 1 < columns; ++column) {
            const int i = row * columns + column;
            // For 3 columns and 2 rows the cells give 0 3 1, 1 3 4 and then 1 4 2, 2 4 5.
            const int quad[6] = {i, i + columns, i + 1, i + 1, i + columns, i + columns + 1};
            for (int k : quad) *out++ = static_cast<std::uint16_t>(k);
        }
    }
    return out;
}

// Writes one triangle strip over the `sub` rectangle of a larger vertex grid. Both rectangles
// count vertices, with right and bottom exclusive; of `grid` only the width matters, as the step
// from row to row.
void BuildTriStrip(gpu::IndexBuffer* buffer, int indexCount, const wnd::RECT& grid, const wnd::RECT& sub) {
    const int stride = grid.right - grid.left;
    const int w = sub.right - sub.left;
    const int h = sub.bottom - sub.top;
    // Each of the h - 1 bands takes 2 * w indices and each of the h - 2 joins takes 2. For w = 3
    // and h = 3 that is 6 + 2 + 6 = 14, and the formula gives 2 * (12 - 3) - 4 = 14.
    if (indexCount != 2 * ((w + 1) * h - w) - 4) {
        App::Fatal("Invalid # of indices passed to BuildTriStrip");
        return;
    }
    if (w < 1 || h < 2) return;
    // The largest index the strip names must be a vertex a 16-bit index can reach.
    const std::int64_t last = sub.left + static_cast<std::int64_t>(stride) * (sub.top + h - 1) + w - 1;
    if (sub.left < 0 || sub.top < 0 || last >= kMaxVertices) {
        App::Log("BuildTriStrip: strip beyond 16-bit indices left out");
        return;
    }
    IndexWriter writer(buffer, indexCount, "BuildTriStrip");
    std::uint16_t* out = writer.Data();
    if (!out) return;
    // e is the first vertex of the band's upper row and f the first of its lower row.
    int e = sub.left + stride * sub.top;
    for (int k = 0; k + 1 < h; ++k) {
        const int f = e + stride;
        for (int j = 0; j < w; ++j) {
            *out++ = static_cast<std::uint16_t>(e + j);
            *out++ = static_cast<std::uint16_t>(f + j);
        }
        // Repeating the band's last vertex and the next band's first joins the bands by triangles
        // without area. A 3 x 3 grid gives 0 3 1 4 2 5, 5 3, 3 6 4 7 5 8. Bands and joins both
        // have even length, so the winding stays the same in every band. The last band needs no
        // join.
        if (k + 2 < h) {
            *out++ = static_cast<std::uint16_t>(f + w - 1);
            *out++ = static_cast<std::uint16_t>(f);
        }
        e = f;
    }
}

// ---------------------------------------------------------------------------------------------
// Seams

int GridSeamIndexCount(int n, int m) {
    if (n < 2 || m < 2 || m > n || static_cast<std::int64_t>(n) * n > kMaxVertices) return 0;
    // With equal counts the border vertices are visited one by one, n pairs. With a step of two or
    // more, rounding reaches the corner a pair earlier: for n = 5 and m = 3 the fourth pair
    // already names vertex 4.
    return 2 * (n == m ? n : n - 1);
}

// Builds the strip between a patch's border and the row or column inside it, using only border
// vertices that the coarser neighbour also has, so that the edges meet without gaps. On failure
// `out` is untouched; on success just the needed indices are written, even if indexCount is
// larger.
bool BuildGridSeam(int side, std::uint16_t* out, int indexCount, int n, int m) {
    const int count = GridSeamIndexCount(n, m);
    if (!out || count == 0 || count > indexCount || side < kSeamFirstRow || side > kSeamLastColumn) return false;
    const int pairs = count / 2;
    const int q = (n - 1) / (m - 1);
    // Rounds a border position to the nearest multiple of the step q, halves upward. With n = 5, m
    // = 3 and q = 2, positions 0 1 2 3 become 0 2 2 4. With q = 1 it changes nothing.
    const auto snap = [q](int t) { return q * ((q / 2 + t) / q); };
    // Stops at n - 2, the last position that is not on the far border.
    const auto inner = [n](int t) { return std::min(t, n - 2); };
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>(count));
    for (int p = 0; p < pairs; ++p) {
        const int t = p + 1;  // 1 .. P (the last row counts 0 .. P - 1)
        switch (side) {
            case kSeamFirstRow:
                // For n = 5 and m = 3 the strip is 0 6 2 7 2 8 4 8: border vertices 0, 2 and 4
                // against inner vertices 6, 7 and 8.
                indices.push_back(snap(t - 1));
                indices.push_back(n + inner(t));
                break;
            case kSeamLastRow:
                // The inner vertex comes first here because the interior lies on the other side of
                // the walking direction; border first would turn the triangles over.
                indices.push_back(n * (n - 2) + inner(p + 1));
                indices.push_back(n * (n - 1) + snap(p));
                break;
            case kSeamLastColumn:
                indices.push_back(n * (snap(t - 1) + 1) - 1);
                indices.push_back(n * (inner(t) + 1) - 2);
                break;
            default:
                // The first column is walked from the last row up to the first, which gives its
                // triangles the same winding as the other sides.
                indices.push_back(n * (n - 1 - snap(t - 1)));
                indices.push_back(n * (n - 1 - inner(t)) + 1);
                break;
        }
    }
    // A snapped border index past the patch (counts whose steps do not divide evenly) makes no
    // seam rather than a triangle into another patch's vertices.
    if (std::any_of(indices.begin(), indices.end(), [n](int i) { return i < 0 || i >= n * n; })) return false;
    for (int i = 0; i < count; ++i) out[i] = static_cast<std::uint16_t>(indices[static_cast<std::size_t>(i)]);
    return true;
}

namespace {

bool BuildSeamInto(int side, gpu::IndexBuffer* buffer, int indexCount, int n, int m) {
    // Checked ahead of the lock, so a pair of counts without a seam does not touch the buffer. The
    // writer then demands room for the whole indexCount, not just the part that is filled.
    const int count = GridSeamIndexCount(n, m);
    if (count == 0 || count > indexCount) return false;
    IndexWriter writer(buffer, indexCount, "BuildGridSeam");
    return writer.Data() && BuildGridSeam(side, writer.Data(), indexCount, n, m);
}

}  // namespace

bool BuildGridSeamFirstRow(gpu::IndexBuffer* buffer, int indexCount, int n, int m) {
    return BuildSeamInto(kSeamFirstRow, buffer, indexCount, n, m);
}
bool BuildGridSeamLastRow(gpu::IndexBuffer* buffer, int indexCount, int n, int m) {
    return BuildSeamInto(kSeamLastRow, buffer, indexCount, n, m);
}
bool BuildGridSeamFirstColumn(gpu::IndexBuffer* buffer, int indexCount, int n, int m) {
    return BuildSeamInto(kSeamFirstColumn, buffer, indexCount, n, m);
}
bool BuildGridSeamLastColumn(gpu::IndexBuffer* buffer, int indexCount, int n, int m) {
    return BuildSeamInto(kSeamLastColumn, buffer, indexCount, n, m);
}

// ---------------------------------------------------------------------------------------------
// Loft and tube

std::unique_ptr<Mesh> BuildLoftMesh(const std::vector<Vec3>& railA, const std::vector<Vec3>& railB, int columns, int rows,
                                    float textureScale, const Material& material, bool seam, bool heightMapping) {
    auto mesh = std::make_unique<Mesh>();
    if (columns < 2 || rows < 2 || railA.empty() || railB.empty() ||
        static_cast<std::int64_t>(columns) * rows > kMaxVertices) {
        mesh->SetMaterial(material);
        return mesh;
    }
    const float lengthA = PolylineLength(railA, false);
    const float lengthB = PolylineLength(railB, false);
    mesh->CreateGrid(columns, rows, material);
    std::vector<MeshVertex> vertices(static_cast<std::size_t>(columns) * rows);
    // Kept outside the row loop, one pair per rail, and passed to every call while the distances
    // rise from row to row. Sharing a pair between the rails would mix up their progress.
    int segmentA = 0, segmentB = 0;
    float walkedA = 0.0f, walkedB = 0.0f;
    for (int i = 0; i < rows; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rows - 1);
        Vec3 a, b;
        PolylinePointAtDistance(railA, t * lengthA, a, segmentA, walkedA, false);
        PolylinePointAtDistance(railB, t * lengthB, b, segmentB, walkedB, false);
        Vec3 d = b - a;
        const float width = d.Length();
        // Where the rails meet, the width is too small to divide by; d stays near zero and the
        // whole row falls on the rail point.
        if (width > kMathEpsilon) d = d * (1.0f / width);
        for (int j = 0; j < columns; ++j) {
            const float s = static_cast<float>(j) / static_cast<float>(columns - 1);
            MeshVertex& v = vertices[static_cast<std::size_t>(i) * columns + j];
            v.position = a + d * (s * width);
            // u follows the length of rail A for every column: halfway along a rail of length 10
            // with scale 0.5 it is 2.5. v follows the distance across, or the height y if
            // heightMapping is set.
            v.u = t * lengthA * textureScale;
            v.v = heightMapping ? textureScale * v.position.y : textureScale * width * s;
        }
    }
    ComputeGridNormals(vertices.data(), columns, rows, seam);
    // CreateGrid has already written the triangles. The array must match its vertex count, or
    // SetVertices would change nothing; the bounds are taken after it because they depend on the
    // new positions.
    mesh->SetVertices(vertices);
    mesh->UpdateBounds();
    mesh->InitLightmapCharts(seam, false);
    return mesh;
}

// Places a ring of vertices at each point and joins neighbouring rings. Three points with 8
// segments give 27 vertices and 32 triangles. There must be a radius for every point; further
// radii are ignored.
std::unique_ptr<Mesh> BuildTubeMesh(const std::vector<Vec3>& points, int segments, const std::vector<float>& radii,
                                    const Material& material) {
    auto mesh = std::make_unique<Mesh>();
    const auto n = static_cast<int>(points.size());
    if (n < 2 || segments < 1 || radii.size() < points.size() ||
        static_cast<std::int64_t>(n) * (segments + 1) > kMaxVertices) {
        mesh->SetMaterial(material);
        return mesh;
    }
    // One vertex more than segments: the first is repeated so that the texture can end at u = 1.
    // With a shared vertex, the last of 8 segments would run from 0.875 back to 0.
    const int ring = segments + 1;
    mesh->Create(n * ring, 2 * segments * (n - 1), material);
    std::vector<MeshVertex> templ(static_cast<std::size_t>(ring));
    for (int k = 0; k < segments; ++k) {
        const float a = static_cast<float>(k) * kTwoPi / static_cast<float>(segments);
        templ[k].position = Vec3(-std::cos(a), std::sin(a), 0.0f);
        templ[k].u = static_cast<float>(k) / static_cast<float>(segments);
    }
    // Copied rather than computed from the full angle, so rounding cannot open a gap where the
    // ring closes.
    templ[segments] = templ[0];
    templ[segments].u = 1.0f;

    std::vector<MeshVertex> vertices(static_cast<std::size_t>(n) * ring);
    for (int i = 0; i < n; ++i) {
        // A ring faces the next point; the last one has none and keeps the direction of the
        // segment before it.
        Vec3 direction = i < n - 1 ? points[i + 1] - points[i] : points[i] - points[i - 1];
        // Two equal neighbouring points give no direction, so the ring faces along z instead.
        if (direction.Normalize() < kMathEpsilon) direction = Vec3(0.0f, 0.0f, 1.0f);
        Matrix place;
        MatrixPlaceFacing(place, points[i], points[i] + direction, Vec3(0.0f, 1.0f, 0.0f));
        // The scale is applied first, in the ring's own plane, and then the ring is turned and
        // moved to its point.
        const Matrix frame = Matrix::Scaling(radii[i], radii[i], 1.0f) * place;
        // v advances by point number, not by distance, so unevenly spaced points stretch the
        // texture.
        const float v = static_cast<float>(i) / static_cast<float>(n - 1);
        for (int k = 0; k < ring; ++k) {
            MeshVertex& out = vertices[static_cast<std::size_t>(i) * ring + k];
            out.position = templ[k].position.Transform(frame);
            out.u = templ[k].u;
            out.v = v;
        }
    }
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<std::size_t>(6) * segments * (n - 1));
    for (int i = 0; i + 1 < n; ++i) {
        for (int k = 0; k < segments; ++k) {
            const int m = i * ring + k;
            for (int idx : {m, m + ring, m + 1, m + 1, m + ring, m + ring + 1}) indices.push_back(static_cast<std::uint16_t>(idx));
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetIndices(indices);
    mesh->UpdateBounds();
    // The face normals are worked out from the stored triangles, so both the vertices and the
    // indices must be in place first.
    mesh->ComputeNormals(true);
    mesh->InitLightmapCharts(false, true);
    return mesh;
}

// ---------------------------------------------------------------------------------------------
// Polygons

void SimplifyPolygon(std::vector<Vec3>& points, std::vector<int>* removed, float tolerance) {
    int i = 0;
    while (i < static_cast<int>(points.size())) {
        const auto count = static_cast<int>(points.size());
        // The last point looks round to the first. If point 0 is dropped there, i equals the new
        // size and the loop ends.
        const int c = i + 1 < count ? i + 1 : 0;
        if (c == i) break;
        const int after = c + 1 < count ? c + 1 : 0;
        bool drop = points[c].NearlyEqual(points[i], tolerance);
        if (!drop) {
            Vec3 nearest;
            ClosestPointOnSegment(nearest, points[c], points[i], points[after]);
            drop = nearest.Distance(points[c]) < tolerance;
        }
        if (!drop) {
            ++i;
            continue;
        }
        points.erase(points.begin() + c);
        // The position at the moment of removal, not in the original list: dropping the original
        // points 1 and 2 records 1 twice. Replaying the removals in order gives the same polygon.
        if (removed) removed->push_back(c);
    }
}

// Signed area in the plane of the two axes, negative for counter-clockwise order: (0,0), (1,0),
// (1,1), (0,1) sums to 2 and returns -1.
float PolygonArea2D(const std::vector<Vec3>& points, int axisX, int axisY) {
    const auto n = points.size();
    if (n == 0) return 0.0f;
    float sum = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3& q = points[(k + n - 1) % n];
        const Vec3& p = points[k];
        sum += Axis(q, axisX) * Axis(p, axisY) - Axis(p, axisX) * Axis(q, axisY);
    }
    return -0.5f * sum;
}

// Expects a counter-clockwise triangle in the chosen axes. Points on an edge or corner count as
// inside; for the opposite order, interior points fail.
bool PointInTriangle2D(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, int axisX, int axisY) {
    const auto edge = [axisX, axisY](const Vec3& from, const Vec3& to, const Vec3& pt) {
        return (Axis(to, axisX) - Axis(from, axisX)) * (Axis(pt, axisY) - Axis(from, axisY)) -
               (Axis(pt, axisX) - Axis(from, axisX)) * (Axis(to, axisY) - Axis(from, axisY));
    };
    return edge(a, b, p) >= 0.0f && edge(b, c, p) >= 0.0f && edge(c, a, p) >= 0.0f;
}

// a, b and c are places in `indices`, not point numbers, and b is the tip to be cut off. The tip
// must be convex and no other remaining point may lie in or on the triangle.
bool IsEar(const std::vector<Vec3>& points, const std::vector<int>& indices, int a, int b, int c, int count, int axisX,
           int axisY) {
    const Vec3& A = points[static_cast<std::size_t>(indices[a])];
    const Vec3& B = points[static_cast<std::size_t>(indices[b])];
    const Vec3& C = points[static_cast<std::size_t>(indices[c])];
    const float cross = (Axis(B, axisX) - Axis(A, axisX)) * (Axis(C, axisY) - Axis(A, axisY)) -
                        (Axis(C, axisX) - Axis(A, axisX)) * (Axis(B, axisY) - Axis(A, axisY));
    // Twice the triangle's area. The negated test also turns down NaN, which a plain < would let
    // through.
    if (!(cross >= kMathEpsilon)) return false;
    for (int k = 0; k < count; ++k) {
        if (k == a || k == b || k == c) continue;
        if (PointInTriangle2D(points[static_cast<std::size_t>(indices[k])], A, B, C, axisX, axisY)) return false;
    }
    return true;
}

// Cuts ears off the polygon until two points remain, appending three corners per triangle to
// `out`. The triangles face along the normal whichever way round the input runs. A false result
// can leave triangles already cut in `out`.
bool TriangulateConcavePolygon(const std::vector<Vec3>& points, const Vec3& normal, std::vector<Vec3>& out) {
    std::vector<Vec3> p = points;
    // Nearly equal and collinear points go first, as they make ears without area. A polygon that
    // shrinks below three points is refused.
    SimplifyPolygon(p, nullptr, 0.1f);
    auto count = static_cast<int>(p.size());
    if (count < 3) return false;
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    int axisX = 0, axisY = 1;
    // Projects along the normal's largest component, where the polygon is least flattened. The
    // sign decides which axis comes first, and that, with the reversed output order below, makes
    // the triangles face the normal.
    if (ax > ay && ax > az) {
        axisX = normal.x > 0.0f ? 2 : 1;
        axisY = normal.x > 0.0f ? 1 : 2;
    } else if (ay > az) {
        axisX = normal.y < 0.0f ? 2 : 0;
        axisY = normal.y < 0.0f ? 0 : 2;
    } else {
        axisX = normal.z > 0.0f ? 1 : 0;
        axisY = normal.z > 0.0f ? 0 : 1;
    }
    std::vector<int> indices(static_cast<std::size_t>(count));
    // A positive area means clockwise in these axes; walking the points backwards gives the
    // counter-clockwise order that IsEar needs.
    const bool reverse = PolygonArea2D(p, axisX, axisY) > 0.0f;
    for (int i = 0; i < count; ++i) indices[i] = reverse ? count - 1 - i : i;

    // Allows two rounds without a cut before giving up, which ends the loop on outlines that cross
    // themselves. Each cut renews it for the smaller count.
    int budget = 2 * count;
    int position = count - 1;
    while (count > 2) {
        if (budget-- <= 0) return false;
        const int b = (position + 1) % count;
        const int c = (position + 2) % count;
        if (IsEar(p, indices, position, b, c, count, axisX, axisY)) {
            // Written c, b, a, against the walking order. For the square (0,0), (10,0), (10,10),
            // (0,10) with normal +z, the first triangle is (10,10), (0,10), (0,0),
            // counter-clockwise seen from +z.
            out.push_back(p[static_cast<std::size_t>(indices[c])]);
            out.push_back(p[static_cast<std::size_t>(indices[b])]);
            out.push_back(p[static_cast<std::size_t>(indices[position])]);
            indices.erase(indices.begin() + b);
            --count;
            // If b wrapped round to slot 0, erasing it moves the current corner down one slot, so
            // position must follow.
            if (b < position) --position;
            budget = 2 * count;
        }
        // Moves on after a cut as well, which spreads the cuts round the outline instead of
        // fanning them from one corner.
        position = count > 0 ? (position + 1) % count : 0;
    }
    return true;
}

int AddPoint(std::vector<Vec3>& points, const Vec3& point) {
    points.push_back(point);
    return static_cast<int>(points.size()) - 1;
}

// An index outside the list is ignored. The points after the removed one move down by one, so
// indices kept from AddPoint may no longer match.
void RemovePoint(std::vector<Vec3>& points, int index) {
    if (index >= 0 && index < static_cast<int>(points.size())) points.erase(points.begin() + index);
}
