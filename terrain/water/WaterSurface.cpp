/*
 * Simulates waves on a water grid and draws it in two stages. Create sets the size and makes the
 * cells and buffers the other methods share. Render may call Update, which runs Step for
 * velocities, Refresh for heights and normals (ending in Drift) and PassLinks, in that order.
 * Render then queues a WaterItem, which calls Draw later with the world matrix saved at queueing
 * time. A Create that changes the size and a Release both take a fresh generation, so refs taken
 * earlier stop resolving.
 */
#include "terrain/water/WaterSurface.h"

#include <algorithm>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Control.h"
#include "app/Scene.h"
#include "app/math/ColorValue.h"
#include "platform/window/WinTypes.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Texture.h"

namespace {

// The water shader.
constexpr int kWaterShader = 9;
constexpr float kMaterialAlpha = 0.85f;
// Squared distance beyond which NearestVertex finds nothing.
constexpr float kNearestLimit = 9999999.0f;

// Generations are never 0, so the empty ref never resolves; they only grow, so a rebuilt
// surface at the same address is still told apart.
std::uint32_t NewGeneration() {
    static std::uint32_t next = 0;
    ++next;
    // Reached only on 32-bit wrap: 0 marks an empty ref, so 1 is handed out instead.
    if (next == 0) ++next;
    return next;
}

}  // namespace

// The cast goes sideways from Control to the separate WaterOwner interface, and the owner then
// searches by generation. Nothing is cached here, so callers resolve again for each use.
WaterSurface* WaterSurfaceRef::Resolve() const {
    if (generation == 0) return nullptr;
    Control* control = owner.Resolve();
    if (!control || !control->IsObject()) return nullptr;
    auto* waterOwner = dynamic_cast<WaterOwner*>(control);
    return waterOwner ? waterOwner->FindWaterSurface(generation) : nullptr;
}

WaterItem::WaterItem(float sortDistance, const Matrix& world, WaterSurface* surface) : mWorld(world), mSurface(surface) {
    distance = sortDistance;
}

void WaterItem::Render(RenderContext& rc) {
    WorldMatrixGuard guard(rc, mWorld, true);
    if (mSurface) mSurface->Draw(rc);
}

WaterSurface::WaterSurface() : mGeneration(NewGeneration()) {}

WaterSurface::~WaterSurface() { Release(); }

void WaterSurface::SetOwner(const Control* owner) { mOwner.Set(owner); }

// Red, green and blue are read back and kept. Create builds a new material with kMaterialAlpha, so
// an alpha set before it has to be set again.
void WaterSurface::SetAlpha(float alpha) {
    ColorValue colour = mMaterial.GetColour();
    colour.a = alpha;
    mMaterial.SetColour(colour);
}

void WaterSurface::Create(int width, int height, float flow) {
    Texture* environment = gSettings ? static_cast<Texture*>(gSettings->EnvironmentTexture()) : nullptr;
    mMaterial = Material(ColorValue(1.0f, 1.0f, 1.0f, kMaterialAlpha), environment, kWaterShader, false, true);
    mFlow = flow;
    width = std::max(width, 0);
    height = std::max(height, 0);
    // With an unchanged size the generation stays, so refs held by others go on resolving and the
    // vertex data already written stays in the buffers.
    if (width != mWidth || height != mHeight) {
        mGeneration = NewGeneration();
        mVertexBuffer.Reset();
        mColourBuffer.Reset();
        mIndexBuffer.Reset();
        mVertexCount = width * height;
        mHeight = height;
        mWidth = width;
        // A grid of fewer than 2 x 2 vertices has no strip.
        mIndexCount = (width >= 2 && height >= 2) ? (2 * height - 2) * width + 2 * height - 4 : 0;
        if (mVertexCount > 0 && gDevice) {
            const auto vertices = static_cast<std::uint32_t>(mVertexCount);
            CheckDxResult(gDevice->CreateVertexBuffer(vertices * sizeof(MeshVertex), 0, 0, gpu::POOL_SYSTEMMEM, mVertexBuffer));
            CheckDxResult(gDevice->CreateVertexBuffer(vertices * 4u, 0, 0, gpu::POOL_SYSTEMMEM, mColourBuffer));
        }
        // Each of the height - 1 strips takes 2 * width indices, and each gap between strips 2
        // more to join them: a 4 x 3 grid gives 2 * 8 + 2 = 18. Being 16 bits wide, the indices
        // address at most 65536 vertices.
        if (mIndexCount > 0 && gDevice) {
            CheckDxResult(gDevice->CreateIndexBuffer(static_cast<std::uint32_t>(mIndexCount) * 2u, 0, gpu::FMT_INDEX16,
                                                     gpu::POOL_SYSTEMMEM, mIndexBuffer));
            if (mIndexBuffer) {
                const wnd::RECT grid{0, 0, width, height};
                BuildTriStrip(mIndexBuffer.Get(), mIndexCount, grid, grid);
            }
        }
        mCells.assign(static_cast<size_t>(mVertexCount), WaterCell{});
    }
    std::fill(mCells.begin(), mCells.end(), WaterCell{});
}

// On a 5 x 4 grid vertex 7 is row 1, column 2 and counts as inner; vertex 9 is row 1, column 4,
// the last column, and does not.
bool WaterSurface::IsInner(int vertex) const {
    if (vertex < 0 || vertex >= mVertexCount || mWidth < 3) return false;
    const int row = vertex / mWidth;
    const int column = vertex % mWidth;
    return column >= 1 && column <= mWidth - 2 && row >= 1 && row <= mHeight - 2;
}

void WaterSurface::Disturb(int vertex, float amount) {
    // Only inner vertices: a border vertex would reach past the grid (index -1) or into the
    // opposite side of the next row.
    if (!IsInner(vertex)) return;
    // The nine pushes sum to four times the amount: 0.4 gives -0.4, four times -0.2 and four times
    // -0.1. A neighbour may be a border cell, which Step and Refresh never move, so a push there
    // has no effect unless drift or a link carries it on.
    const int w = mWidth;
    const float half = amount / 2.0f;
    const float quarter = amount / 4.0f;
    WaterCell* c = mCells.data();
    c[vertex].velocity -= amount;
    c[vertex - 1].velocity -= half;
    c[vertex + 1].velocity -= half;
    c[vertex - w].velocity -= half;
    c[vertex + w].velocity -= half;
    c[vertex - w - 1].velocity -= quarter;
    c[vertex - w + 1].velocity -= quarter;
    c[vertex + w - 1].velocity -= quarter;
    c[vertex + w + 1].velocity -= quarter;
}

// With a box 100 wide and 10 columns, a point 37 from the low side gives 3.7 and column 3. At 8
// (0.8) or 90 (9.0) it falls outside the accepted range, from 1 up to but not including 9.
int WaterSurface::VertexAt(const BoundingBox& box, const Vec3& point) const {
    if (mWidth < 3 || mHeight < 3) return -1;
    // The extent is divided by the vertex count along the side, as the owners lay their grids.
    // The comparisons are made before truncating, so that a box without extent (infinite or
    // NaN quotients) and far points answer -1 instead of overflowing the conversion.
    const float column = (point.x - box.min.x) / ((box.max.x - box.min.x) / static_cast<float>(mWidth));
    if (!(column >= 1.0f && column < static_cast<float>(mWidth - 1))) return -1;
    const float row = (point.z - box.min.z) / ((box.max.z - box.min.z) / static_cast<float>(mHeight));
    if (!(row >= 1.0f && row < static_cast<float>(mHeight - 1))) return -1;
    return static_cast<int>(row) * mWidth + static_cast<int>(column);
}

int WaterSurface::NearestVertex(const Vec3& point) const {
    if (!mVertexBuffer || mWidth < 3 || mHeight < 3) return -1;
    BufferLock lock(mVertexBuffer.Get(), true);
    const auto* vertices = lock.As<const MeshVertex>();
    if (!vertices) return -1;
    int best = -1;
    float bestDistance = kNearestLimit;
    for (int row = 1; row < mHeight - 1; ++row) {
        for (int column = 1; column < mWidth - 1; ++column) {
            const int i = row * mWidth + column;
            const Vec3 d = vertices[i].position - point;
            const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
            if (squared < bestDistance) {
                bestDistance = squared;
                best = i;
            }
        }
    }
    return best;
}

float WaterSurface::HeightAtVertex(int vertex) const {
    if (vertex < 0 || vertex >= mVertexCount) return 0.0f;
    return mCells[static_cast<size_t>(vertex)].height;
}

// The own vertex is not compared, so a second link to the same target vertex from elsewhere on
// this surface is dropped. Indices are checked in PassLinks, since links outlive a resize here.
void WaterSurface::AddLink(const WaterSurfaceRef& target, int targetVertex, int ownVertex) {
    for (const WaterLink& link : mLinks) {
        if (link.target == target && link.targetVertex == targetVertex) return;
    }
    mLinks.push_back(WaterLink{target, targetVertex, ownVertex});
}

void WaterSurface::Step() {
    const int w = mWidth;
    WaterCell* c = mCells.data();
    for (int row = 1; row < mHeight - 1; ++row) {
        for (int column = 1; column < w - 1; ++column) {
            const int i = row * w + column;
            const float edges = c[i - w].height + c[i + w].height + c[i + 1].height + c[i - 1].height;
            const float diagonals =
                c[i - w + 1].height + c[i - w - 1].height + c[i + w + 1].height + c[i + w - 1].height;
            const float average = edges * 0.16666667f + diagonals * 0.083333336f;
            // The weights above sum to 1, so level water gets no new push. A resting cell at 0.3
            // among zero neighbours gets velocity -0.6, which Refresh turns into height -0.3.
            // Heights do not change during this pass, so the visiting order does not matter.
            c[i].velocity = 2.0f * (average - c[i].height) + kDecay * c[i].velocity;
        }
    }
}

void WaterSurface::Refresh() {
    if (mCells.empty()) return;
    const int w = mWidth;
    WaterCell* c = mCells.data();
    {
        BufferLock lock(mVertexBuffer.Get(), false);
        auto* vertices = lock.As<MeshVertex>();
        for (int row = 1; row < mHeight - 1; ++row) {
            for (int column = 1; column < w - 1; ++column) {
                const int i = row * w + column;
                c[i].height += c[i].velocity;
                // Without a mapped buffer the heights still advance; only the normals are skipped.
                if (!vertices) continue;
                // Left unnormalised on purpose: the water shader normalises, and the raw
                // differences keep small waves visible.
                const float nw = c[i - w - 1].height, n = c[i - w].height, ne = c[i - w + 1].height;
                const float west = c[i - 1].height, east = c[i + 1].height;
                const float sw = c[i + w - 1].height, s = c[i + w].height, se = c[i + w + 1].height;
                // Level water gives (0, 1, 0). With the three western cells at 0.1 and the rest at
                // 0 the result is (0.3, 1, 0), leaning away from the higher side.
                vertices[i].normal = Vec3((nw + west + sw) - (ne + east + se), 1.0f, (nw + n + ne) - (sw + s + se));
            }
        }
    }
    Drift();
}

// Moves the inner cells down one row when the wait is over. Flow 0.5 waits 0.05 s; above about
// 0.67 the wait is shorter than kStepInterval, so under Update each step shifts.
void WaterSurface::Drift() {
    if (!(mFlow > 0.0f) || !(gTime > mNextShift)) return;
    const int w = mWidth;
    WaterCell* c = mCells.data();
    // Starts at the far row because each row copies the one before it; the other direction would
    // spread row 0 over the whole inner grid.
    for (int row = mHeight - 2; row >= 1; --row) {
        for (int column = 1; column < w - 1; ++column) {
            const int i = row * w + column;
            c[i] = c[i - w];
            // The zero lasts only in row 0, as the other source rows are overwritten on the next
            // turn of the loop. It keeps the border row from feeding the same velocity in at each
            // shift.
            c[i - w].velocity = 0.0f;
        }
    }
    mNextShift = gTime + (1.0f - mFlow) * 0.1f;
}

void WaterSurface::PassLinks() {
    for (const WaterLink& link : mLinks) {
        if (link.ownVertex < 0 || link.ownVertex >= mVertexCount) continue;
        // A target rebuilt or gone since the link was made is skipped, not written through.
        WaterSurface* target = link.target.Resolve();
        if (!target || link.targetVertex < 0 || link.targetVertex >= target->mVertexCount) continue;
        WaterCell& own = mCells[static_cast<size_t>(link.ownVertex)];
        WaterCell& to = target->mCells[static_cast<size_t>(link.targetVertex)];
        // Added, not assigned, so several links can feed one target vertex. If links share an own
        // vertex, the first that resolves takes everything and later ones pass on zero.
        to.height += own.height;
        to.velocity += own.velocity;
        own = WaterCell{};
    }
}

void WaterSurface::Update() {
    if (gFrameCount == mLastFrame) return;
    mLastFrame = gFrameCount;
    if (!gScene || !gScene->IsRealtime()) return;
    // Time beyond the interval is dropped: frames of 10 ms step on each fourth frame, 40 ms apart,
    // giving 25 steps a second.
    if (gTime - mLastStep >= kStepInterval) {
        Step();
        Refresh();
        PassLinks();
        mLastStep = gTime;
    }
}

void WaterSurface::Render(RenderContext& rc) {
    if (gDevice && gDevice->GetCaptureState() == 1) return;
    if (!gSettings || !gSettings->SimplifiedDrawing()) Update();
    rc.AddDeferred(new WaterItem(sortDistance, rc.GetWorld(), this));
}

void WaterSurface::Draw(RenderContext& rc) {
    if (!mVertexBuffer || !mIndexBuffer || mIndexCount < 3) return;
    if (gDevice) gDevice->SetWaterAlpha(mMaterial.GetColour().a);
    // A strip of n indices makes n - 2 triangles. The 18 indices of a 4 x 3 grid give 16: 12
    // visible ones and 4 degenerate ones at the join.
    rc.DrawMeshStrip(mMaterial, mVertexBuffer.Get(), mIndexBuffer.Get(), mVertexCount, mIndexCount - 2, nullptr,
                     mColourBuffer.Get());
}

// The cells are zeroed first so that Refresh writes upright normals from them. Size, buffers and
// generation stay, so existing refs still resolve.
void WaterSurface::Reset() {
    if (!mCells.empty()) {
        std::fill(mCells.begin(), mCells.end(), WaterCell{});
        Refresh();
    }
    mLinks.clear();
    mLinks.shrink_to_fit();
}

// Zeroing the size matters for reuse: a later Create with the old dimensions then sees a change
// and builds new buffers. Repeated calls do no harm, so an owner may call it before the destructor
// does.
void WaterSurface::Release() {
    mVertexBuffer.Reset();
    mColourBuffer.Reset();
    mIndexBuffer.Reset();
    mCells.clear();
    mCells.shrink_to_fit();
    mLinks.clear();
    mLinks.shrink_to_fit();
    mMaterial = Material();
    mVertexCount = 0;
    mIndexCount = 0;
    mWidth = 0;
    mHeight = 0;
    mGeneration = NewGeneration();
}
