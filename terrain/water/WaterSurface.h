#pragma once

// The rippling water sheet that ponds, streams and waterfall pools each own: a regular grid of
// vertices carrying a small wave simulation (one height offset and one velocity per vertex), a
// vertex buffer whose normals follow the waves, a colour buffer whose alpha the owner uses to
// cut the sheet to its shape, and links that hand wave energy on to other surfaces.
//
// The sheet stays geometrically flat: the waves show only through the normals (and so through
// the water shader's reflections). The simulation runs only while the scene runs realtime, at
// most one step per rendered frame and at most 30 steps a second; a slow frame rate slows the
// waves rather than catching up.
//
// Lifetime: the owning water object creates the surface on the heap, sizes it with Create,
// fills positions, texture coordinates and colours itself, and Releases and deletes it when
// it rebuilds or leaves the scene. Everything that outlives one frame (ripple emitters, links
// from other surfaces) holds a WaterSurfaceRef, never the raw pointer: the ref resolves
// through the owner's handle and the surface's generation, so a rebuilt or deleted surface
// simply stops resolving. Single-threaded: called from the frame tick only.

#include <cstdint>
#include <vector>

#include "app/ObjectHandle.h"
#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "platform/gpu/Gpu.h"
#include "render/Material.h"
#include "render/RenderContext.h"

class Control;
class Object;
class WaterRippleEmitter;
class WaterSurface;

// Simulation state of one vertex: its height offset (positive up) and its change per step.
struct WaterCell {
    float height = 0.0f;
    float velocity = 0.0f;
};

// Implemented by every object that owns water surfaces (ponds, streams, waterfalls), so that a
// surface can be found again from the owner's handle after any number of frames.
class WaterOwner {
public:
    virtual ~WaterOwner() = default;
    // The surface this object owns now whose generation is `generation`; null when it owns no
    // such surface any more (rebuilt, released).
    virtual WaterSurface* FindWaterSurface(std::uint32_t generation) = 0;
    // A ripple emitter at the surface vertex under `point` (see CreateWaterRipple in
    // terrain/water/WaterRipple.h), added to the scene under `owner`; null when no surface
    // vertex lies there.
    virtual WaterRippleEmitter* CreateRipple(const Vec3& point, float strength, float rate, Object* owner) = 0;
};

// A surface as seen from outside its owner for longer than one call. Resolve answers the live
// surface, or null once the owner is gone, is not an Object, or rebuilt that surface.
struct WaterSurfaceRef {
    ObjectHandle owner;
    std::uint32_t generation = 0;

    bool IsEmpty() const { return generation == 0; }
    WaterSurface* Resolve() const;
    bool operator==(const WaterSurfaceRef& o) const { return owner == o.owner && generation == o.generation; }
};

// Energy hand-over: after each step the own vertex's height and velocity are added to the
// target's vertex and cleared here (a stream feeding a pond).
struct WaterLink {
    WaterSurfaceRef target;
    int targetVertex = 0;
    int ownVertex = 0;
};

// The deferred drawing of one surface, queued by WaterSurface::Render for the frame it was
// queued in only (the surface outlives the frame's flush).
class WaterItem : public RenderItem {
public:
    WaterItem(float sortDistance, const Matrix& world, WaterSurface* surface);
    void Render(RenderContext& rc) override;

    const Matrix& World() const { return mWorld; }
    WaterSurface* Surface() const { return mSurface; }

private:
    Matrix mWorld;
    WaterSurface* mSurface;
};

class WaterSurface {
public:
    // The sort distance of a surface nobody set one for; ponds use kPondSortDistance.
    static constexpr float kDefaultSortDistance = 9999999.0f;
    static constexpr float kPondSortDistance = 10000999.0f;
    // Steps are at least this far apart (1/30 s).
    static constexpr float kStepInterval = 0.033333335f;
    static constexpr float kDecay = 0.98f;

    WaterSurface();
    // Releases whatever is still held.
    ~WaterSurface();
    WaterSurface(const WaterSurface&) = delete;
    WaterSurface& operator=(const WaterSurface&) = delete;

    // Who owns the surface (a Pond, Stream or Waterfall implementing WaterOwner): refs made by
    // Ref() resolve through it. Set once by the owner right after construction.
    void SetOwner(const Control* owner);
    const ObjectHandle& Owner() const { return mOwner; }
    // Changes whenever the buffers and cells are made anew or released, so that refs taken
    // before stop resolving. Never 0.
    std::uint32_t Generation() const { return mGeneration; }
    WaterSurfaceRef Ref() const { return WaterSurfaceRef{mOwner, mGeneration}; }

    // Sizes the surface for a width x height grid (the material is rebuilt, every cell calmed;
    // links are kept). The buffers are made anew only when the size changes. The owner then
    // locks the vertex and colour buffers and writes every vertex. A failing device call ends
    // the program through ReportDirectXError.
    void Create(int width, int height, float flow);

    // Pushes the water down at an inner vertex (a positive amount): -amount on its velocity,
    // -amount/2 on its four edge neighbours and -amount/4 on its diagonals. Anything but an
    // inner vertex is ignored.
    void Disturb(int vertex, float amount);
    // The inner vertex under a world point of an even grid laid over `box` (ponds, pools); -1
    // off the inner grid or for a box without extent.
    int VertexAt(const BoundingBox& box, const Vec3& point) const;
    // The inner vertex nearest a world point, read from the vertex buffer (streams); -1 when
    // none lies within sqrt(9999999).
    int NearestVertex(const Vec3& point) const;
    // The vertex's height offset; 0 for an index outside the grid.
    float HeightAtVertex(int vertex) const;

    // Adds a link unless one to the same target and target vertex exists.
    void AddLink(const WaterSurfaceRef& target, int targetVertex, int ownVertex);

    // One simulation step over the inner vertices (velocities only).
    void Step();
    // Heights advanced by their velocities, normals rewritten, then the drift of the pattern
    // toward higher rows when flow is set.
    void Refresh();
    // Hands each link's energy to its target; links whose target does not resolve (or whose
    // vertex is out of its grid) are skipped.
    void PassLinks();
    // At most one step per frame, only while realtime runs, steps kStepInterval apart.
    void Update();
    // Updates (unless drawing is simplified) and queues a WaterItem; nothing while the device
    // captures the static background.
    void Render(RenderContext& rc);
    // Calm water, flat normals, no links (realtime stops).
    void Reset();
    // Lets go of the buffers, the cells, the links and the material's textures.
    void Release();

    // Draws the sheet with the current world matrix (WaterItem's work).
    void Draw(RenderContext& rc);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int VertexCount() const { return mVertexCount; }
    int IndexCount() const { return mIndexCount; }
    float Flow() const { return mFlow; }
    bool IsInner(int vertex) const;
    const WaterCell& Cell(int vertex) const { return mCells[static_cast<size_t>(vertex)]; }
    WaterCell& Cell(int vertex) { return mCells[static_cast<size_t>(vertex)]; }
    const std::vector<WaterCell>& Cells() const { return mCells; }
    const std::vector<WaterLink>& Links() const { return mLinks; }

    gpu::VertexBuffer* GetVertexBuffer() const { return mVertexBuffer.Get(); }
    gpu::VertexBuffer* GetColourBuffer() const { return mColourBuffer.Get(); }
    gpu::IndexBuffer* GetIndexBuffer() const { return mIndexBuffer.Get(); }
    Material& GetMaterial() { return mMaterial; }
    const Material& GetMaterial() const { return mMaterial; }

    // Set by the owner: the deferred sort key and the material's alpha (colour a).
    float sortDistance = kDefaultSortDistance;
    void SetAlpha(float alpha);

    int LastFrame() const { return mLastFrame; }
    float LastStep() const { return mLastStep; }
    float NextShift() const { return mNextShift; }

private:
    void Drift();

    ObjectHandle mOwner;
    std::uint32_t mGeneration;
    std::vector<WaterCell> mCells;
    gpu::Ref<gpu::VertexBuffer> mVertexBuffer;
    gpu::Ref<gpu::VertexBuffer> mColourBuffer;
    gpu::Ref<gpu::IndexBuffer> mIndexBuffer;
    int mVertexCount = 0;
    int mIndexCount = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mLastFrame = -1;
    float mFlow = 0.0f;
    float mNextShift = 0.0f;
    Material mMaterial;
    std::vector<WaterLink> mLinks;
    float mLastStep = 0.0f;
};
