// Meshes. Sections: buffers - construction - drawing - queries - geometry and skinning -
// lightmap charts - baked lighting - files - copies.

#include "render/Mesh.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "app/App.h"
#include "app/DataStream.h"
#include "app/ScreenProjection.h"
#include "app/math/Intersect.h"
#include "render/Device.h"
#include "render/LightmapPasses.h"
#include "render/MeshBuilder.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"

// Running totals kept by HitTest: triangles handed to the ray test, and those the ray met within
// its current reach. HitTest only adds to them.
std::uint32_t gMeshTrianglesTested = 0;
std::uint32_t gMeshTrianglesHit = 0;

namespace {

// Far beyond any model we write, and small enough that 6 bytes per triangle stays well inside
// what one buffer may hold.
constexpr std::uint64_t kMaxTriangles = 8u << 20;

// The system-memory pool keeps the vertices readable by the CPU, which hit tests, bounds and the
// copy functions depend on. A missing device is reported like a failed creation, and the caller
// gets an empty reference.
gpu::Ref<gpu::VertexBuffer> NewVertexBuffer(std::size_t bytes) {
    gpu::Ref<gpu::VertexBuffer> buffer;
    const gpu::HRESULT hr = gDevice ? gDevice->CreateVertexBuffer(static_cast<std::uint32_t>(bytes), 0, 0, gpu::POOL_SYSTEMMEM, buffer)
                                    : gpu::ERR_INVALIDCALL;
    if (gpu::Failed(hr)) ReportDirectXError(hr);
    return buffer;
}

// Indices are 16 bits wide, which is where the 2 bytes per index and 6 bytes per triangle in the
// rest of the code come from.
gpu::Ref<gpu::IndexBuffer> NewIndexBuffer(std::size_t bytes) {
    gpu::Ref<gpu::IndexBuffer> buffer;
    const gpu::HRESULT hr = gDevice ? gDevice->CreateIndexBuffer(static_cast<std::uint32_t>(bytes), 0, gpu::FMT_INDEX16,
                                                                 gpu::POOL_SYSTEMMEM, buffer)
                                    : gpu::ERR_INVALIDCALL;
    if (gpu::Failed(hr)) ReportDirectXError(hr);
    return buffer;
}

// Creates a buffer of exactly the records' size and fills it. Callers test for an empty mesh or
// vector first, so that no zero-byte buffer is requested.
template <class T>
gpu::Ref<gpu::VertexBuffer> VertexBufferOf(const std::vector<T>& records) {
    gpu::Ref<gpu::VertexBuffer> buffer = NewVertexBuffer(records.size() * sizeof(T));
    if (buffer) {
        BufferLock lock(buffer.Get(), false);
        if (lock.Data()) std::memcpy(lock.Data(), records.data(), records.size() * sizeof(T));
    }
    return buffer;
}

// Reads a buffer back into a vector. A null buffer, a zero count or a failed lock gives an empty
// vector, so callers that need the full count must compare sizes, as Write does.
template <class T>
std::vector<T> ContentsOf(gpu::Buffer* buffer, std::size_t count) {
    std::vector<T> out;
    if (!buffer || count == 0) return out;
    BufferLock lock(buffer, true);
    if (!lock.Data()) return out;
    // Never copies past the end of the buffer: asking for 20 four-byte records of a 64-byte buffer
    // returns 16.
    count = std::min<std::size_t>(count, buffer->GetSize() / sizeof(T));
    out.resize(count);
    std::memcpy(out.data(), lock.Data(), count * sizeof(T));
    return out;
}

// What a stream still holds from its position.
std::uint64_t Remaining(DataStream& stream) {
    const std::uint64_t size = stream.GetSize();
    const std::uint64_t at = stream.Tell();
    // A position past the end counts as nothing left; the plain unsigned subtraction would wrap to
    // a huge number and defeat the size checks.
    return size > at ? size - at : 0;
}

bool ReadU32(DataStream& stream, std::uint32_t& value) { return stream.Read(&value, 4) == 4; }
bool WriteU32(DataStream& stream, std::uint32_t value) { return stream.Write(&value, 4) == 4; }

// Sizes the vector before reading, so the count must have been checked against the mesh or the
// stream beforehand. The records are raw memory images, so T has to be plain data.
template <class T>
bool ReadRecords(DataStream& stream, std::vector<T>& out, std::size_t count) {
    out.resize(count);
    const std::size_t bytes = count * sizeof(T);
    return bytes == 0 || stream.Read(out.data(), bytes) == bytes;
}

// Guards the places where indices are used to address vertex arrays directly. An empty list
// passes.
bool IndicesBelow(const std::vector<std::uint16_t>& indices, int vertexCount) {
    return std::all_of(indices.begin(), indices.end(), [vertexCount](std::uint16_t i) { return i < vertexCount; });
}

// The deferred draw of a transparent mesh: the mesh, the world matrix and the water alpha of
// the moment it was queued.
class MeshDeferredItem final : public RenderItem {
public:
    MeshDeferredItem(Mesh* mesh, const Matrix& world, float waterAlpha) : mMesh(mesh), mWorld(world), mWaterAlpha(waterAlpha) {}
    void Render(RenderContext& rc) override;
    // A mesh deleted before the flush (its object went during the frame) is skipped.
    void Forget(const Mesh* mesh) {
        if (mMesh == mesh) mMesh = nullptr;
    }

private:
    // Not owned. The item can outlive the mesh, so ~Mesh has this pointer nulled through Forget.
    Mesh* mMesh;
    Matrix mWorld;
    float mWaterAlpha;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Buffers

BufferLock::BufferLock(gpu::Buffer* buffer, bool readOnly) : mBuffer(buffer) {
    if (!buffer) return;
    // Offset and size of zero lock the whole buffer.
    const gpu::HRESULT hr = buffer->Lock(0, 0, &mData, readOnly ? static_cast<std::uint32_t>(gpu::LOCK_READONLY) : 0u);
    if (gpu::Failed(hr)) {
        // Both pointers are cleared so that the destructor does not unlock a buffer that was never
        // locked, and Data() tells the caller of the failure.
        mData = nullptr;
        mBuffer = nullptr;
        ReportDirectXError(hr);
    }
}

BufferLock::~BufferLock() {
    if (mBuffer && mData) mBuffer->Unlock();
}

// Allocates without filling. The counts are stored even when a creation fails, which is why other
// methods test the buffer reference as well as the count.
void Mesh::CreateBuffers(int vertexCount, int indexCount) {
    mVertexBuffer = vertexCount > 0 ? NewVertexBuffer(static_cast<std::size_t>(vertexCount) * sizeof(MeshVertex))
                                    : gpu::Ref<gpu::VertexBuffer>();
    mIndexBuffer = indexCount > 0 ? NewIndexBuffer(static_cast<std::size_t>(indexCount) * 2) : gpu::Ref<gpu::IndexBuffer>();
    mVertexCount = vertexCount;
    mIndexCount = indexCount;
}

// Drops this mesh's references; copies that share the buffers, charts or skin keep theirs. The
// material and the bounds stay as they are, so callers set those themselves.
void Mesh::Release() {
    mVertexBuffer.Reset();
    mIndexBuffer.Reset();
    mCharts.reset();
    mLightmapUVBuffer.Reset();
    mSkin.reset();
    mSourceVertices.reset();
    mColourBuffer.Reset();
    mVertexCount = 0;
    mIndexCount = 0;
    // Whatever buffers come next are made by this mesh, even if it was a sharing copy until now.
    mOwnsBuffers = true;
}

// ---------------------------------------------------------------------------------------------
// Construction

Mesh::Mesh() = default;

// A copy shares geometry, charts and skin by reference and is marked as not owning them, so the
// methods that rewrite geometry refuse to work on it. The lightmap UV and colour streams are left
// out: baked light belongs to one placed instance. A skinned copy gets its own vertex buffer but
// still shares indices, weights and source vertices, so it does not count as an owner either.
Mesh::Mesh(const Mesh& other)
    : mVertexBuffer(other.mVertexBuffer),
      mIndexBuffer(other.mIndexBuffer),
      mCharts(other.mCharts),
      mSkin(other.mSkin),
      mSourceVertices(other.mSourceVertices),
      mVertexCount(other.mVertexCount),
      mIndexCount(other.mIndexCount),
      mMaterial(other.mMaterial),
      mOwnsBuffers(false),
      mTransparencyMode(other.mTransparencyMode),
      mBounds(other.mBounds) {
    // Skinning writes the pose into the vertex buffer, which hit tests and bounds read: each
    // skinned instance poses its own copy, starting from the rest pose.
    if (mSkin && mSourceVertices && mVertexCount > 0) mVertexBuffer = VertexBufferOf(*mSourceVertices);
}

// Builds a mesh from a slice of larger arrays. Unusable input leaves a mesh with the material and
// no buffers, as nothing is created until the indices have been checked.
Mesh::Mesh(const MeshVertex* vertices, const std::uint16_t* indices, int indexBase, int vertexCount, int indexCount,
           const Material& material, bool vertexColours)
    : mMaterial(material) {
    if (!vertices || !indices || vertexCount <= 0 || vertexCount > kMaxVertices || indexCount <= 0 || indexCount % 3 != 0) {
        return;
    }
    std::vector<std::uint16_t> rebased(static_cast<std::size_t>(indexCount));
    for (int i = 0; i < indexCount; ++i) {
        // The indices count from the start of the larger array: with indexBase 100, index 102
        // becomes 2. One index outside the slice rejects the whole mesh.
        const int index = static_cast<int>(indices[i]) - indexBase;
        if (index < 0 || index >= vertexCount) return;
        rebased[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(index);
    }
    CreateBuffers(vertexCount, indexCount);
    {
        // The inner block ends both locks before UpdateBounds and BuildLightmapCharts lock the
        // same buffers again.
        BufferLock vb(mVertexBuffer.Get(), false);
        BufferLock ib(mIndexBuffer.Get(), false);
        std::memcpy(vb.Data(), vertices, static_cast<std::size_t>(vertexCount) * sizeof(MeshVertex));
        std::memcpy(ib.Data(), rebased.data(), rebased.size() * 2);
    }
    UpdateBounds();
    // The two kinds of baked light need different data: a colour stream for vertex lighting, or
    // charts that can be placed on a sheet.
    if (vertexColours) {
        EnableVertexColours();
    } else {
        BuildLightmapCharts();
    }
}

// Deferred items hold a plain pointer to their mesh. They stay in the queue, but once forgotten
// their Render returns without drawing.
Mesh::~Mesh() {
    for (RenderItem* item : gDeferredItems) {
        if (auto* queued = dynamic_cast<MeshDeferredItem*>(item)) queued->Forget(this);
    }
}

// Everything old is released before the counts are checked, so a refused call leaves an empty mesh
// with the new material. On success the contents are still unwritten: the caller fills the buffers
// and then calls UpdateBounds. Zero triangles is allowed and gives no index buffer.
bool Mesh::Create(int vertexCount, int triangleCount, const Material& material) {
    Release();
    mMaterial = material;
    mBounds.SetEmpty();
    if (vertexCount <= 0 || vertexCount > kMaxVertices || triangleCount < 0 ||
        static_cast<std::uint64_t>(triangleCount) > kMaxTriangles) {
        return false;
    }
    // Fits an int: the largest accepted count, 8388608 triangles, needs 25165824 indices.
    CreateBuffers(vertexCount, triangleCount * 3);
    return true;
}

bool Mesh::CreateGrid(int columns, int rows, const Material& material) {
    // Multiplied in 64 bits, because two large ints could overflow before the comparison.
    if (columns < 1 || rows < 1 || static_cast<std::int64_t>(columns) * rows > kMaxVertices) {
        // Used as a reset: the counts are refused, but the old contents go and the material is
        // set.
        Create(0, 0, material);
        return false;
    }
    // A grid of 3 by 3 vertices has 4 cells, so 8 triangles. A single row or column has no cells
    // and gets vertices alone. Only the indices are written here; the vertices are the caller's to
    // fill.
    const int cells = (columns - 1) * (rows - 1);
    if (!Create(columns * rows, cells * 2, material)) return false;
    if (cells > 0) {
        BufferLock ib(mIndexBuffer.Get(), false);
        BuildGridTriList(ib.As<std::uint16_t>(), columns, rows);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

void MeshDeferredItem::Render(RenderContext& rc) {
    if (!mMesh) return;
    // The device's water alpha may have changed since the mesh was queued, so the value of that
    // moment is put back before drawing.
    if (gDevice) gDevice->SetWaterAlpha(mWaterAlpha);
    WorldMatrixGuard guard(rc, mWorld, true);
    // DrawNow rather than Draw, so that a flushed item goes straight to the device without passing
    // the deferral test again.
    mMesh->DrawNow(rc);
}

}  // namespace

void Mesh::DrawNow(RenderContext& rc) {
    // The last two streams are null unless a bake or a lighting record has made them.
    rc.DrawMesh(mMaterial, mVertexBuffer.Get(), mIndexBuffer.Get(), mVertexCount, GetTriangleCount(), mLightmapUVBuffer.Get(),
                mColourBuffer.Get());
}

void Mesh::Draw(RenderContext& rc) {
    if (mVertexCount == 0 || !mIndexBuffer) return;
    // Skinned meshes are drawn at once, since a queued item keeps the world matrix but not the
    // bone palette. During the flush nothing is queued again. The transparency test comes last
    // because it may have to load the diffuse texture.
    if (!mSkin && !gFlushingDeferred &&
        (mTransparencyMode == kAlwaysDeferred ||
         (mTransparencyMode == kDeferredWhenTransparent && mMaterial.IsTransparent()))) {
        auto* item = new MeshDeferredItem(this, rc.GetWorld(), gDevice ? gDevice->GetWaterAlpha() : 1.0f);
        item->distance = ViewDepth(rc);
        rc.AddDeferred(item);
        return;
    }
    // The pose is written just before the draw and stays in the vertex buffer, where later hit
    // tests and screen rectangles read it.
    if (mSkin && mSourceVertices) SkinVertices(rc);
    DrawNow(rc);
}

// Vertex 0 stands for the whole mesh, which keeps this cheap. Reordering the vertices, as
// BuildLightmapCharts does, can therefore change the depth of a mesh.
float Mesh::ViewDepth(const RenderContext& rc) const {
    if (mVertexCount == 0 || !mVertexBuffer) return 0.0f;
    BufferLock vb(mVertexBuffer.Get(), true);
    const Vec3 first = vb.As<const MeshVertex>()[0].position;
    return first.Transform(rc.GetWorld()).Transform(rc.GetView()).z;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool Mesh::HitTest(const Matrix& world, HitQuery& query) {
    if (mVertexCount == 0 || !mIndexBuffer) return false;
    // A query content with any hit needs no further work once an earlier mesh has supplied one.
    if ((query.flags & kHitFirst) && query.HasHit()) return false;
    if (mMaterial.IsPassThrough() && !(query.flags & kHitWater)) return false;
    Matrix inverse;
    // The ray is moved into mesh space once instead of moving all vertices into the world. A
    // matrix without an inverse has flattened the mesh, and it then counts as missed.
    if (!MatrixInverse(inverse, world)) return false;
    const Vec3 start = query.from.Transform(inverse);
    Vec3 direction = query.to.Transform(inverse) - start;
    // Normalize also yields the length, which becomes the reach of the ray in mesh units: under a
    // world scale of 2, a ray 10 long has a reach of 5 here.
    float search = direction.Normalize();
    if (search <= kMathEpsilon) return false;
    // Rejects most misses without locking a buffer. It relies on mBounds matching the vertices, so
    // UpdateBounds must follow SetVertices and TransformVertices, which leave the box alone.
    if (!IntersectRayBox(mBounds, start, direction, search, nullptr)) return false;

    BufferLock vb(mVertexBuffer.Get(), true);
    BufferLock ib(mIndexBuffer.Get(), true);
    const auto* v = vb.As<const MeshVertex>();
    const auto* idx = ib.As<const std::uint16_t>();
    bool took = false;
    for (int t = 0; t + 2 < mIndexCount; t += 3) {
        const int i0 = idx[t], i1 = idx[t + 1], i2 = idx[t + 2];
        // Callers of Create fill the index buffer themselves, so indices are checked again here
        // before they address a vertex.
        if (i0 >= mVertexCount || i1 >= mVertexCount || i2 >= mVertexCount) continue;
        ++gMeshTrianglesTested;
        Vec3 point;
        Vec2 uv;
        float distance = 0.0f;
        if (!IntersectRayTriangle(start, direction, search, v[i0].position, v[i1].position, v[i2].position, &point, &uv,
                                  &distance)) {
            continue;
        }
        ++gMeshTrianglesHit;
        const Vec3 worldPoint = point.Transform(world);
        // Compared in world units, because the query carries its best distance from mesh to mesh
        // and each may have a different scale.
        const float worldDistance = worldPoint.Distance(query.from);
        if (!(worldDistance < query.hitDistance)) continue;
        // Barycentric blend of the corner normals: uv = (0.25, 0.25) weighs them 0.5, 0.25 and
        // 0.25.
        const Vec3 normal = v[i0].normal * (1.0f - uv.x - uv.y) + v[i1].normal * uv.x + v[i2].normal * uv.y;
        query.hitPoint = worldPoint;
        // The matrix may scale, so the normal is brought back to unit length in world space.
        query.hitNormal = TransformNormal(normal, world).Normalized();
        query.hitDistance = worldDistance;
        query.hitExtra = mMaterial.IsPassThrough() ? 1 : 0;
        took = true;
        // Stops at the first triangle found in index order, which need not be the nearest one.
        if (query.flags & kHitFirst) break;
        // Shortens the ray, in mesh units, so that triangles behind this hit already fail in the
        // ray test.
        search = distance;
    }
    return took;
}

// Recomputed from nothing over the whole vertex buffer, including vertices that no triangle uses.
// An empty mesh gets an empty box.
void Mesh::UpdateBounds() {
    mBounds.SetEmpty();
    if (mVertexCount == 0 || !mVertexBuffer) return;
    BufferLock vb(mVertexBuffer.Get(), true);
    const auto* v = vb.As<const MeshVertex>();
    for (int i = 0; i < mVertexCount; ++i) mBounds.Extend(v[i].position);
}

// Adds to the given box without clearing it, so one box can gather several meshes. Transforming
// the vertices themselves gives a tighter fit than transforming the corners of mBounds would.
void Mesh::ExtendBounds(BoundingBox& box, const Matrix& matrix) const {
    if (mVertexCount == 0 || !mVertexBuffer) return;
    BufferLock vb(mVertexBuffer.Get(), true);
    const auto* v = vb.As<const MeshVertex>();
    for (int i = 0; i < mVertexCount; ++i) box.Extend(v[i].position.Transform(matrix));
}

bool Mesh::GetScreenRect(const Matrix& world, wnd::RECT& rect) const {
    if (mVertexCount == 0 || !mVertexBuffer) return false;
    wnd::RECT found{};
    bool any = false;
    {
        BufferLock vb(mVertexBuffer.Get(), true);
        // The stride lets the projection step over the other vertex fields, so no separate array
        // of positions is needed.
        any = ScreenRectOfPoints(world, &vb.As<const MeshVertex>()[0].position, mVertexCount, sizeof(MeshVertex), &found);
    }
    if (!any) return false;
    // An empty rectangle on entry means nothing has been gathered yet and is replaced; otherwise
    // the result is the union. A mesh at 10 to 50 followed by one at 40 to 90 gives 10 to 90. When
    // false is returned the rectangle is untouched.
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        rect = found;
    } else {
        rect.left = std::min(rect.left, found.left);
        rect.top = std::min(rect.top, found.top);
        rect.right = std::max(rect.right, found.right);
        rect.bottom = std::max(rect.bottom, found.bottom);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Geometry and skinning

void Mesh::TransformVertices(const Matrix& matrix) {
    // A sharing copy does nothing here: moving the shared vertices would move the owner and its
    // other copies too.
    if (!mOwnsBuffers || mVertexCount == 0) return;
    const auto transform = [&matrix](MeshVertex& v) {
        v.position = v.position.Transform(matrix);
        v.normal = TransformNormal(v.normal, matrix);
        v.normal.Normalize();
    };
    {
        BufferLock vb(mVertexBuffer.Get(), false);
        auto* v = vb.As<MeshVertex>();
        for (int i = 0; i < mVertexCount; ++i) transform(v[i]);
    }
    // Skinning starts from the source vertices: they move with the mesh.
    if (mSourceVertices) {
        // Copies share these source vertices and take on the move the next time they are skinned.
        for (MeshVertex& v : *mSourceVertices) transform(v);
    }
}

// Each vertex gets the sum of the unit normals of its triangles, so a small triangle counts as
// much as a large one. Without `normalise` the raw sum stays: four coplanar triangles around a
// vertex give a length of 4.
void Mesh::ComputeNormals(bool normalise) {
    if (mVertexCount == 0 || !mVertexBuffer) return;
    BufferLock vb(mVertexBuffer.Get(), false);
    BufferLock ib(mIndexBuffer.Get(), true);
    auto* v = vb.As<MeshVertex>();
    const auto* idx = ib.As<const std::uint16_t>();
    for (int i = 0; i < mVertexCount; ++i) v[i].normal = Vec3();
    // A mesh without an index buffer has no faces to add, so its normals stay zero.
    for (int t = 0; idx && t + 2 < mIndexCount; t += 3) {
        const int a = idx[t], b = idx[t + 1], c = idx[t + 2];
        if (a >= mVertexCount || b >= mVertexCount || c >= mVertexCount) continue;
        // Equals (b - a) x (c - a). For a = (0,0,0), b = (1,0,0), c = (0,1,0) it gives (0,0,1), so
        // the winding decides which side the normal points to.
        Vec3 n = (v[c].position - v[a].position).Cross(v[a].position - v[b].position);
        n.Normalize();
        v[a].normal += n;
        v[b].normal += n;
        v[c].normal += n;
    }
    if (normalise) {
        for (int i = 0; i < mVertexCount; ++i) v[i].normal.Normalize();
    }
}

void Mesh::SkinVertices(const RenderContext& rc) { SkinVertices(rc.BonePalette()); }

// Blends each vertex from up to four bones. It starts from the source vertices and not from the
// buffer's last pose, so repeated calls do not pile one pose on another.
void Mesh::SkinVertices(const std::vector<Matrix>& palette) {
    if (!mSkin || !mSourceVertices || mVertexCount == 0) return;
    // Takes the shortest of the three, so that neither array is read past its end if the sizes
    // ever differ.
    const std::size_t count = std::min({static_cast<std::size_t>(mVertexCount), mSkin->size(), mSourceVertices->size()});
    static const Matrix kIdentity;
    // A bone the palette does not hold (a damaged file, a palette not yet built) holds still.
    const auto bone = [&palette](std::uint8_t index) -> const Matrix& {
        return index < palette.size() ? palette[index] : kIdentity;
    };
    BufferLock vb(mVertexBuffer.Get(), false);
    auto* out = vb.As<MeshVertex>();
    // The box follows the pose, so that ray tests reject by the box this instance shows.
    mBounds.SetEmpty();
    for (std::size_t i = 0; i < count; ++i) {
        const SkinWeights& s = (*mSkin)[i];
        const MeshVertex& src = (*mSourceVertices)[i];
        // Three weights are stored and the fourth is the remainder, so they sum to 1: 0.5, 0.3 and
        // 0.1 leave 0.1 for the last bone.
        const float w[4] = {s.w0, s.w1, s.w2, 1.0f - s.w0 - s.w1 - s.w2};
        Vec3 position, normal;
        for (int k = 0; k < 4; ++k) {
            const Matrix& m = bone(s.bones[k]);
            position += src.position.Transform(m) * w[k];
            normal += TransformNormal(src.normal, m) * w[k];
        }
        out[i].position = position;
        out[i].normal = normal;
        mBounds.Extend(position);
        out[i].u = src.u;
        out[i].v = src.v;
    }
}

// ---------------------------------------------------------------------------------------------
// Lightmap charts

void Mesh::InitLightmapCharts(bool wrapU, bool wrapV) {
    // Makes one chart that starts at triangle 0 and vertex 0 and so spans the whole mesh, with its
    // wrap flags. With charts in place, BuildLightmapCharts leaves the mesh alone. A new vector is
    // made, so copies keep the charts they had.
    mCharts = std::make_shared<std::vector<LightmapChart>>(1, LightmapChart{0, 0, wrapU ? std::uint8_t{1} : std::uint8_t{0},
                                                                             wrapV ? std::uint8_t{1} : std::uint8_t{0}});
}

// Splits the mesh into groups of triangles connected through shared vertices, then rewrites both
// buffers so that the triangles and vertices of a group each form one run. A chart record
// therefore needs just the two start positions. Skinned meshes are left out, since reordering
// would part the vertices from their weights. The colour and lightmap UV streams are not
// reordered, so this has to run before they hold baked values.
void Mesh::BuildLightmapCharts() {
    // Shared copies leave the buffers to their owner: rewriting them would reorder the vertices
    // under the owner's per-vertex lighting.
    if (mCharts || mVertexCount == 0 || !mIndexBuffer || mSkin || !mOwnsBuffers) return;
    const int triangles = GetTriangleCount();
    // Chart records address triangles and vertices in 16 bits.
    if (triangles > 65535) return;
    // Works on copies and writes the buffers at the very end, so an early return leaves the mesh
    // as it was.
    std::vector<MeshVertex> vertices = CopyVertices();
    std::vector<std::uint16_t> indices = CopyIndices();
    if (!IndicesBelow(indices, mVertexCount)) return;

    // Triangles of each vertex.
    std::vector<int> start(static_cast<std::size_t>(mVertexCount) + 1, 0);
    // Counts go one slot up so that the running sum turns them into start positions. Triangles
    // (0,1,2) and (2,1,3) give start = 0, 1, 3, 5, 6: the users of vertex 1 are entries 1 and 2.
    for (std::uint16_t i : indices) ++start[i + 1u];
    for (int i = 0; i < mVertexCount; ++i) start[i + 1u] += start[i];
    std::vector<int> users(indices.size());
    // A moving write position per vertex; `start` itself must stay intact for the flood fill.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (std::size_t k = 0; k < indices.size(); ++k) users[static_cast<std::size_t>(fill[indices[k]]++)] = static_cast<int>(k / 3);

    // Flood fill over shared vertex indices with an explicit stack: no recursion depth limit.
    std::vector<int> group(static_cast<std::size_t>(triangles), -1);
    std::vector<int> stack;
    for (int t = 0; t < triangles; ++t) {
        if (group[t] >= 0) continue;
        // The outer loop goes upward, so a group is named after its lowest triangle. Triangles are
        // marked when pushed and not when popped, which keeps any from being pushed twice.
        group[t] = t;
        stack.push_back(t);
        while (!stack.empty()) {
            const int cur = stack.back();
            stack.pop_back();
            for (int c = 0; c < 3; ++c) {
                const int vertex = indices[static_cast<std::size_t>(cur) * 3 + c];
                for (int u = start[vertex]; u < start[vertex + 1]; ++u) {
                    const int other = users[static_cast<std::size_t>(u)];
                    if (group[other] < 0) {
                        group[other] = t;
                        stack.push_back(other);
                    }
                }
            }
        }
    }
    std::vector<int> order(static_cast<std::size_t>(triangles));
    for (int t = 0; t < triangles; ++t) order[t] = t;
    // Brings each group together while its triangles keep their old order: groups 0, 1, 0 give the
    // order 0, 2, 1.
    std::stable_sort(order.begin(), order.end(), [&group](int a, int b) { return group[a] < group[b]; });

    auto charts = std::make_shared<std::vector<LightmapChart>>();
    std::vector<int> remap(static_cast<std::size_t>(mVertexCount), -1);
    std::vector<MeshVertex> newVertices;
    newVertices.reserve(vertices.size());
    std::vector<std::uint16_t> newIndices;
    newIndices.reserve(indices.size());
    int lastGroup = -1;
    for (int k = 0; k < triangles; ++k) {
        const int t = order[k];
        // A change of group opens a chart at the current triangle and at the next free vertex. The
        // starting value -1 matches no group, so the first triangle opens one as well.
        if (group[t] != lastGroup) {
            lastGroup = group[t];
            charts->push_back({static_cast<std::uint16_t>(k), static_cast<std::uint16_t>(newVertices.size()), 0, 0});
        }
        for (int c = 0; c < 3; ++c) {
            const int old = indices[static_cast<std::size_t>(t) * 3 + c];
            // The first use of a vertex gives it the next free place. Triangles that share a
            // vertex are in the same group, so no vertex is wanted by two charts and the runs do
            // not mix.
            if (remap[old] < 0) {
                remap[old] = static_cast<int>(newVertices.size());
                newVertices.push_back(vertices[old]);
            }
            newIndices.push_back(static_cast<std::uint16_t>(remap[old]));
        }
    }
    // Vertices no triangle uses keep their place at the end, so the vertex count (and every
    // per-vertex stream) stays as it was.
    for (int i = 0; i < mVertexCount; ++i) {
        if (remap[i] < 0) newVertices.push_back(vertices[i]);
    }
    {
        BufferLock vb(mVertexBuffer.Get(), false);
        BufferLock ib(mIndexBuffer.Get(), false);
        // Every old vertex was carried over exactly once, so the new arrays have the old sizes and
        // fit the existing buffers.
        std::memcpy(vb.Data(), newVertices.data(), newVertices.size() * sizeof(MeshVertex));
        std::memcpy(ib.Data(), newIndices.data(), newIndices.size() * 2);
    }
    mCharts = std::move(charts);
}

// ---------------------------------------------------------------------------------------------
// Baked lighting

void Mesh::EnableVertexColours() {
    // An existing stream is kept with its colours; ResetLighting drops it first when it wants a
    // fresh one.
    if (mColourBuffer || mVertexCount == 0) return;
    // Starts as opaque white for each vertex.
    mColourBuffer = VertexBufferOf(std::vector<std::uint32_t>(static_cast<std::size_t>(mVertexCount), 0xFFFFFFFFu));
}

void Mesh::EnableLightmapUVs() {
    // A second call keeps the coordinates already baked.
    if (mLightmapUVBuffer || mVertexCount == 0) return;
    mLightmapUVBuffer = VertexBufferOf(std::vector<LightmapUV>(static_cast<std::size_t>(mVertexCount)));
}

void Mesh::ResetLighting() {
    // A copy keeps the charts it shares with the owner: they still describe the shared buffers,
    // and BuildLightmapCharts would refuse to make new ones for it.
    if (mOwnsBuffers) mCharts.reset();
    mLightmapUVBuffer.Reset();
    // Has to go before EnableVertexColours, which returns at once while a colour stream exists.
    mColourBuffer.Reset();
    EnableVertexColours();
}

void Mesh::ClearLightmap() {
    // Changes just the material: the shader becomes its unlit counterpart and the lightmap slot
    // falls back to the default. The vertex streams stay.
    mMaterial.SetShader(Device::UnlitShader(mMaterial.GetShader()));
    mMaterial.SetLightmapTexture(nullptr);
}

void Mesh::LightmapPass(const Matrix& matrix, LightmapBuilder& builder) { LightmapMeshPass(*this, matrix, builder); }

void Mesh::LightVertices(const Matrix& matrix, LightmapBuilder& builder) { LightmapMeshVertices(*this, matrix, builder); }

// Writes the vertex count, the counted colours, the counted lightmap UVs, the lightmap's name and
// the shader id, in the order ReadLighting expects. A missing stream goes out as a count of zero.
// A false return can leave part of the record in the stream.
bool Mesh::WriteLighting(DataStream& stream) const {
    const auto count = static_cast<std::uint32_t>(mVertexCount);
    if (!WriteU32(stream, count)) return false;
    const std::vector<std::uint32_t> colours = CopyColours();
    if (!WriteU32(stream, static_cast<std::uint32_t>(colours.size()))) return false;
    if (!colours.empty() && stream.Write(colours.data(), colours.size() * 4) != colours.size() * 4) return false;
    const std::vector<LightmapUV> uvs = CopyLightmapUVs();
    if (!WriteU32(stream, static_cast<std::uint32_t>(uvs.size()))) return false;
    if (!uvs.empty() && stream.Write(uvs.data(), uvs.size() * sizeof(LightmapUV)) != uvs.size() * sizeof(LightmapUV)) {
        return false;
    }
    const Texture* lightmap = mMaterial.GetLightmapTexture();
    const std::string name = lightmap ? lightmap->Name() : std::string();
    // The string is written as a four-byte length, its characters and a terminator, so a
    // six-character name must report 11 bytes and an empty one 5.
    if (stream.WriteString(name) != name.size() + 5) return false;
    return WriteU32(stream, static_cast<std::uint32_t>(mMaterial.GetShader()));
}

bool Mesh::ReadLighting(DataStream& stream) {
    // Everything is read and checked first; the mesh changes only once the record is whole.
    std::uint32_t count = 0;
    // The record carries per-vertex data, so it fits only a mesh with the same number of vertices.
    if (!ReadU32(stream, count) || count != static_cast<std::uint32_t>(mVertexCount)) return false;
    std::uint32_t colourCount = 0;
    // A stream is either absent or complete; the check also bounds the allocation that follows.
    if (!ReadU32(stream, colourCount) || (colourCount != 0 && colourCount != count)) return false;
    std::vector<std::uint32_t> colours;
    if (!ReadRecords(stream, colours, colourCount)) return false;
    std::uint32_t uvCount = 0;
    if (!ReadU32(stream, uvCount) || (uvCount != 0 && uvCount != count)) return false;
    std::vector<LightmapUV> uvs;
    if (!ReadRecords(stream, uvs, uvCount)) return false;
    // A counted string: its length word (counting the terminator) must be there.
    std::string lightmapName;
    std::uint32_t nameLength = 0;
    if (Remaining(stream) < 4) return false;
    const std::uint64_t nameAt = stream.Tell();
    if (!ReadU32(stream, nameLength) || nameLength > DataStream::kMaxStringLength || Remaining(stream) < nameLength) return false;
    // The length was read ahead just to check it; ReadString needs to start at the length word
    // again.
    stream.Seek(nameAt);
    stream.ReadString(lightmapName);
    std::uint32_t shader = 0;
    // The id must name an existing entry of the shader table before it reaches the material.
    if (!ReadU32(stream, shader) || shader >= static_cast<std::uint32_t>(kShaderCount)) return false;

    // An empty list removes the stream the mesh had, so the result matches the record and not a
    // mixture of old and new light.
    mColourBuffer = colours.empty() ? gpu::Ref<gpu::VertexBuffer>() : VertexBufferOf(colours);
    mLightmapUVBuffer = uvs.empty() ? gpu::Ref<gpu::VertexBuffer>() : VertexBufferOf(uvs);
    // A record without a name leaves the present lightmap texture in place.
    if (!lightmapName.empty()) mMaterial.SetLightmapTexture(render::GetTexture(lightmapName));
    mMaterial.SetShader(static_cast<int>(shader));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Files

bool Mesh::Read(DataStream& stream) {
    std::uint32_t header[4] = {};
    // The header is the magic followed by the vertex, triangle and skin weight counts.
    if (stream.Read(header, sizeof header) != sizeof header || header[0] != kMagic) return false;
    // Widened to 64 bits so that the size sum below cannot overflow.
    const std::uint64_t vertexCount = header[1];
    const std::uint64_t triangleCount = header[2];
    const std::uint64_t skinCount = header[3];
    // Counts are checked against each other and against what the stream still holds before
    // anything is allocated.
    if (vertexCount > static_cast<std::uint64_t>(kMaxVertices) || triangleCount > kMaxTriangles) return false;
    // Skin weights come one per vertex or not at all.
    if (skinCount != 0 && skinCount != vertexCount) return false;
    if (vertexCount == 0 && triangleCount != 0) return false;
    // A triangle takes three 2-byte indices. Three vertices and one triangle without skin need 532
    // + 3 * sizeof(MeshVertex) + 6 bytes.
    const std::uint64_t need = Material::kRecordSize + vertexCount * sizeof(MeshVertex) + triangleCount * 6 +
                               skinCount * sizeof(SkinWeights);
    if (Remaining(stream) < need) return false;

    Material material;
    // Read into a local, like the arrays below: until Release runs, a failure leaves the mesh with
    // its old contents.
    if (!material.Read(stream)) return false;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    std::vector<SkinWeights> skin;
    if (!ReadRecords(stream, vertices, vertexCount) || !ReadRecords(stream, indices, triangleCount * 3)) return false;
    if (!IndicesBelow(indices, static_cast<int>(vertexCount))) return false;
    if (skinCount != 0 && !ReadRecords(stream, skin, skinCount)) return false;

    // Everything has been read and checked by now, so the old contents can go.
    Release();
    mMaterial = material;
    CreateBuffers(static_cast<int>(vertexCount), static_cast<int>(triangleCount * 3));
    if (mVertexBuffer) {
        BufferLock vb(mVertexBuffer.Get(), false);
        std::memcpy(vb.Data(), vertices.data(), vertices.size() * sizeof(MeshVertex));
    }
    if (mIndexBuffer) {
        BufferLock ib(mIndexBuffer.Get(), false);
        std::memcpy(ib.Data(), indices.data(), indices.size() * 2);
    }
    if (!skin.empty()) {
        mSkin = std::make_shared<std::vector<SkinWeights>>(std::move(skin));
        // The vertices are moved away here, so this must come after they were copied into the
        // vertex buffer. They become the rest pose for skinning.
        mSourceVertices = std::make_shared<std::vector<MeshVertex>>(std::move(vertices));
    }
    UpdateBounds();
    // Comes after mSkin is set, because that is how the function recognises a skinned mesh and
    // leaves its vertex order alone.
    BuildLightmapCharts();
    return true;
}

// Writes the header, material, vertices, indices and skin weights in the order Read takes them.
// The header goes out first, so a later failure leaves an incomplete record behind.
bool Mesh::Write(DataStream& stream) const {
    const std::uint32_t header[4] = {kMagic, static_cast<std::uint32_t>(mVertexCount), static_cast<std::uint32_t>(GetTriangleCount()),
                                     mSkin ? static_cast<std::uint32_t>(mVertexCount) : 0u};
    if (stream.Write(header, sizeof header) != sizeof header) return false;
    if (!mMaterial.Write(stream)) return false;
    // A skinned mesh goes out in its rest pose, not in whatever pose it was last drawn in.
    const std::vector<MeshVertex> vertices = mSourceVertices ? *mSourceVertices : CopyVertices();
    const std::vector<std::uint16_t> indices = CopyIndices();
    const std::size_t vertexBytes = static_cast<std::size_t>(mVertexCount) * sizeof(MeshVertex);
    const std::size_t indexBytes = static_cast<std::size_t>(GetTriangleCount()) * 6;
    // The copies come back empty when a buffer is missing or cannot be locked; without this check
    // the writes below would read past their end.
    if (vertices.size() * sizeof(MeshVertex) < vertexBytes || indices.size() * 2 < indexBytes) return false;
    if (vertexBytes && stream.Write(vertices.data(), vertexBytes) != vertexBytes) return false;
    if (indexBytes && stream.Write(indices.data(), indexBytes) != indexBytes) return false;
    if (mSkin) {
        const std::size_t skinBytes = static_cast<std::size_t>(mVertexCount) * sizeof(SkinWeights);
        if (mSkin->size() * sizeof(SkinWeights) < skinBytes || stream.Write(mSkin->data(), skinBytes) != skinBytes) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Copies

std::vector<MeshVertex> Mesh::CopyVertices() const {
    // For a skinned mesh this is the pose last written by SkinVertices, not the rest pose.
    return ContentsOf<MeshVertex>(mVertexBuffer.Get(), static_cast<std::size_t>(mVertexCount));
}

std::vector<std::uint16_t> Mesh::CopyIndices() const {
    return ContentsOf<std::uint16_t>(mIndexBuffer.Get(), static_cast<std::size_t>(mIndexCount));
}

std::vector<std::uint32_t> Mesh::CopyColours() const {
    // Empty when the mesh has no colour stream, which WriteLighting records as a count of zero.
    return ContentsOf<std::uint32_t>(mColourBuffer.Get(), static_cast<std::size_t>(mVertexCount));
}

std::vector<LightmapUV> Mesh::CopyLightmapUVs() const {
    return ContentsOf<LightmapUV>(mLightmapUVBuffer.Get(), static_cast<std::size_t>(mVertexCount));
}

bool Mesh::SetVertices(const std::vector<MeshVertex>& vertices) {
    // Replaces contents, never the size, and is refused for a sharing copy. The box and the source
    // vertices are not updated.
    if (!mOwnsBuffers || !mVertexBuffer || vertices.size() != static_cast<std::size_t>(mVertexCount)) return false;
    BufferLock vb(mVertexBuffer.Get(), false);
    std::memcpy(vb.Data(), vertices.data(), vertices.size() * sizeof(MeshVertex));
    return true;
}

bool Mesh::SetIndices(const std::vector<std::uint16_t>& indices) {
    // The index check comes last and looks at the whole list before anything is written, so a
    // refused list leaves the buffer unchanged.
    if (!mOwnsBuffers || !mIndexBuffer || indices.size() != static_cast<std::size_t>(mIndexCount) ||
        !IndicesBelow(indices, mVertexCount)) {
        return false;
    }
    BufferLock ib(mIndexBuffer.Get(), false);
    std::memcpy(ib.Data(), indices.data(), indices.size() * 2);
    return true;
}

bool Mesh::SetSkinWeights(const std::vector<SkinWeights>& weights) {
    if (!mOwnsBuffers || mVertexCount == 0 || weights.size() != static_cast<std::size_t>(mVertexCount)) return false;
    mSkin = std::make_shared<std::vector<SkinWeights>>(weights);
    // The vertices held at this moment become the rest pose, so they must be final before the
    // weights are set.
    mSourceVertices = std::make_shared<std::vector<MeshVertex>>(CopyVertices());
    // A skinned mesh carries no charts; BuildLightmapCharts will not make new ones for it.
    mCharts.reset();
    return true;
}
