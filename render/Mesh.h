#pragma once

// Meshes: the unit of geometry the engine draws. One vertex buffer of MeshVertex records, one
// 16-bit index buffer of triangles, one Material, and the baked lighting of the mesh (lightmap
// texture coordinates with a lightmap texture, or a colour per vertex). Models own trees of
// them; the mesh builder, the generators and many scene objects make them directly.
//
// Buffers are made through the render device (gDevice) in system memory; a failed creation or
// lock ends the program through ReportDirectXError. Counts read from files are checked against
// the stream and each other before anything is allocated: a mesh never holds an index at or
// beyond its vertex count, nor more than 65,536 vertices.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/math/BoundingBox.h"
#include "app/math/HitQuery.h"
#include "app/math/Matrix.h"
#include "platform/gpu/Gpu.h"
#include "platform/window/WinTypes.h"
#include "render/Material.h"

class DataStream;
class LightmapBuilder;
class RenderContext;

struct MeshVertex {  // 32 bytes
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;

    MeshVertex() = default;
    MeshVertex(const Vec3& p, const Vec3& n, float u_, float v_) : position(p), normal(n), u(u_), v(v_) {}
    bool operator==(const MeshVertex&) const = default;
};
static_assert(sizeof(MeshVertex) == 32);

// One per vertex of a skinned mesh: three weights (the fourth is 1 - w0 - w1 - w2) and four
// indices into the bone palette.
struct SkinWeights {  // 16 bytes
    float w0 = 1.0f;
    float w1 = 0.0f;
    float w2 = 0.0f;
    std::uint8_t bones[4] = {0, 0, 0, 0};
};
static_assert(sizeof(SkinWeights) == 16);

// A group of connected triangles laid out together on a lightmap sheet; the wrap flags tell the
// lightmap builder that the chart's texture coordinates wrap around.
struct LightmapChart {  // 6 bytes
    std::uint16_t firstTriangle = 0;
    std::uint16_t firstVertex = 0;
    std::uint8_t wrapU = 0;
    std::uint8_t wrapV = 0;
};
static_assert(sizeof(LightmapChart) == 6);

struct LightmapUV {
    float u = 0.0f;
    float v = 0.0f;
};

// A scoped lock of a vertex or index buffer; the destructor unlocks. Read-only where the
// operation only reads.
class BufferLock {
public:
    BufferLock(gpu::Buffer* buffer, bool readOnly);
    ~BufferLock();
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;

    void* Data() const { return mData; }
    template <class T>
    T* As() const { return static_cast<T*>(mData); }

private:
    gpu::Buffer* mBuffer;
    void* mData = nullptr;
};

// Statistics of the ray tests: triangles tested and triangles hit.
extern std::uint32_t gMeshTrianglesTested;
extern std::uint32_t gMeshTrianglesHit;

class Mesh {
public:
    static constexpr std::uint32_t kMagic = 0x44444444u;
    // 16-bit indices address at most this many vertices.
    static constexpr int kMaxVertices = 65536;
    // Transparency modes.
    static constexpr int kNeverDeferred = 0;
    static constexpr int kAlwaysDeferred = 1;
    static constexpr int kDeferredWhenTransparent = 2;

    // Empty: no buffers, default Material, owns its buffers, mode 2, empty box.
    Mesh();
    // A view of the same geometry: shares the index buffer, chart list, skin records and source
    // vertices; copies the Material, counts, mode and box; no colour or lightmap-UV buffer.
    // A skinned copy gets a vertex buffer of its own, so that its pose (drawn, hit or bounded)
    // is never another instance's. A shared copy must not outlive the mesh it shares with.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;
    // Owns new buffers: the vertices, each index minus `indexBase`; box from the vertices; then
    // a white colour buffer with `vertexColours`, else the lightmap charts. An index outside the
    // vertices, a count beyond 65,536 vertices or a partial triangle gives an empty mesh.
    Mesh(const MeshVertex* vertices, const std::uint16_t* indices, int indexBase, int vertexCount, int indexCount,
         const Material& material, bool vertexColours);
    virtual ~Mesh();

    // Owned buffers of that size, zero-filled (indices 0). False, and the mesh left empty, for
    // counts it cannot hold.
    bool Create(int vertexCount, int triangleCount, const Material& material);
    // columns x rows vertices and the grid's triangle list.
    bool CreateGrid(int columns, int rows, const Material& material);

    void Draw(RenderContext& rc);
    // Ray test in world space with the mesh placed by `world`. Answers whether this mesh took
    // the query's hit (the caller then records itself as the hit's owner); the query's
    // hitObject is left to the caller.
    bool HitTest(const Matrix& world, HitQuery& query);
    void UpdateBounds();
    // Extends `box` by the vertices placed by `matrix`.
    void ExtendBounds(BoundingBox& box, const Matrix& matrix) const;
    // The screen rectangle of the vertices placed by `world`: false when nothing projects;
    // otherwise an empty `rect` is replaced and another one grown.
    bool GetScreenRect(const Matrix& world, wnd::RECT& rect) const;
    // Positions by the matrix, normals by its rotation part, renormalised. Only for a mesh that
    // owns its buffers; the box is not recomputed.
    void TransformVertices(const Matrix& matrix);
    // Unweighted sum of the unit face normals at each vertex, normalised with the flag.
    void ComputeNormals(bool normalise);
    // View-space depth of the first vertex: the deferred sort key.
    float ViewDepth(const RenderContext& rc) const;
    // Skins the source vertices into this mesh's vertex buffer with the context's bone palette
    // and bounds the pose.
    void SkinVertices(const RenderContext& rc);
    void SkinVertices(const std::vector<Matrix>& palette);
    // Draws with the context's current state at once: never deferred, never skinned.
    void DrawNow(RenderContext& rc);

    // Baked lighting.
    void EnableVertexColours();
    void EnableLightmapUVs();
    void ResetLighting();
    void InitLightmapCharts(bool wrapU, bool wrapV);
    void BuildLightmapCharts();
    void ClearLightmap();
    // One pass of the lightmap bake with the mesh placed by `matrix` (render/LightmapPasses.h).
    void LightmapPass(const Matrix& matrix, LightmapBuilder& builder);
    // A colour per vertex from the bake's light; the mesh then draws vertex-lit.
    void LightVertices(const Matrix& matrix, LightmapBuilder& builder);
    bool WriteLighting(DataStream& stream) const;
    // Fails, leaving the mesh's buffers as they were, on a vertex count that is not the
    // mesh's, a colour or lightmap-UV count that is neither 0 nor that count, a short stream or
    // a shader id outside the shader table.
    bool ReadLighting(DataStream& stream);

    // The mesh record of model files.
    bool Write(DataStream& stream) const;
    bool Read(DataStream& stream);

    int GetVertexCount() const { return mVertexCount; }
    int GetIndexCount() const { return mIndexCount; }
    int GetTriangleCount() const { return mIndexCount / 3; }
    Material& GetMaterial() { return mMaterial; }
    const Material& GetMaterial() const { return mMaterial; }
    void SetMaterial(const Material& material) { mMaterial = material; }
    const BoundingBox& GetBounds() const { return mBounds; }
    void SetBounds(const BoundingBox& box) { mBounds = box; }
    int GetTransparencyMode() const { return mTransparencyMode; }
    void SetTransparencyMode(int mode) { mTransparencyMode = mode; }
    bool OwnsBuffers() const { return mOwnsBuffers; }
    bool IsSkinned() const { return mSkin != nullptr; }

    gpu::VertexBuffer* GetVertexBuffer() const { return mVertexBuffer.Get(); }
    gpu::IndexBuffer* GetIndexBuffer() const { return mIndexBuffer.Get(); }
    gpu::VertexBuffer* GetColourBuffer() const { return mColourBuffer.Get(); }
    gpu::VertexBuffer* GetLightmapUVBuffer() const { return mLightmapUVBuffer.Get(); }
    const std::vector<LightmapChart>* GetLightmapCharts() const { return mCharts.get(); }
    const std::vector<SkinWeights>* GetSkinWeights() const { return mSkin.get(); }
    const std::vector<MeshVertex>* GetSourceVertices() const { return mSourceVertices.get(); }

    // Copies of the buffer contents (tests, tools, the mesh builder).
    std::vector<MeshVertex> CopyVertices() const;
    std::vector<std::uint16_t> CopyIndices() const;
    std::vector<std::uint32_t> CopyColours() const;
    std::vector<LightmapUV> CopyLightmapUVs() const;
    // Replaces the contents of the owned vertex buffer; false (nothing changed) when the count
    // differs or the mesh is a shared copy.
    bool SetVertices(const std::vector<MeshVertex>& vertices);
    // Replaces the contents of the owned index buffer; false (nothing changed) when the count
    // differs or an index is not below the vertex count.
    bool SetIndices(const std::vector<std::uint16_t>& indices);
    // Gives the mesh skin records (one per vertex) and keeps the current vertices as the
    // source of skinning.
    bool SetSkinWeights(const std::vector<SkinWeights>& weights);

private:
    void Release();
    void CreateBuffers(int vertexCount, int indexCount);

    gpu::Ref<gpu::VertexBuffer> mVertexBuffer;
    gpu::Ref<gpu::IndexBuffer> mIndexBuffer;
    std::shared_ptr<std::vector<LightmapChart>> mCharts;
    gpu::Ref<gpu::VertexBuffer> mLightmapUVBuffer;
    std::shared_ptr<std::vector<SkinWeights>> mSkin;
    std::shared_ptr<std::vector<MeshVertex>> mSourceVertices;
    int mVertexCount = 0;
    int mIndexCount = 0;
    Material mMaterial;
    gpu::Ref<gpu::VertexBuffer> mColourBuffer;
    bool mOwnsBuffers = true;
    int mTransparencyMode = kDeferredWhenTransparent;
    BoundingBox mBounds;
};
