// The terrain's drawing. Sections: the buffer pool; drawing data (index lists, skirts); levels
// of detail and roughness; patches; the frame (Render, DrawMasked); skirts, grid and compass.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Scene.h"
#include "app/math/Polygon.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"
#include "render/View.h"
#include "terrain/Terrain.h"

namespace {

// List numbers of the level-1 and level-2 lists.
constexpr int kLevel1Whole = 1;
// Each level's lists follow one layout: the whole lattice, the lattice without its outer ring,
// then groups of four seams, one group per neighbour level from equal down to coarsest. Level 1
// therefore takes lists 1 to 10 and level 2 lists 11 to 24; ListsForPatch relies on this order for
// its arithmetic.
constexpr int kLevel2Whole = 11;
// Same formula as in BuildLatticeStrip, for the skirts' 4 by 4 vertices: 2 * (5 * 4 - 4) - 4 = 28.
// It must change together with the lattice built in BuildSkirts.
constexpr int kSkirtIndexCount = 28;

// Indices are 16 bits wide, hence two bytes for each.
gpu::Ref<gpu::IndexBuffer> NewIndexList(int count) {
    gpu::Ref<gpu::IndexBuffer> buffer;
    CheckDxResult(gDevice->CreateIndexBuffer(static_cast<std::uint32_t>(count) * 2u, gpu::USAGE_WRITEONLY, gpu::FMT_INDEX16,
                                             gpu::POOL_MANAGED, buffer));
    return buffer;
}

gpu::Ref<gpu::VertexBuffer> NewVertexBuffer(int vertices) {
    gpu::Ref<gpu::VertexBuffer> buffer;
    CheckDxResult(gDevice->CreateVertexBuffer(static_cast<std::uint32_t>(vertices * static_cast<int>(sizeof(TerrainVertex))),
                                              gpu::USAGE_WRITEONLY, 0, gpu::POOL_MANAGED, buffer));
    return buffer;
}

// The whole lattice of a level, or the lattice without its outer ring of cells.
void BuildLatticeStrip(gpu::IndexBuffer* buffer, int width, bool inner) {
    // The right and bottom bounds are exclusive, so a width of 17 gives vertices 0 to 16 for the
    // whole lattice and 1 to 15 for the inner one. The ring left out is filled by the four seams.
    const int first = inner ? 1 : 0;
    const int last = inner ? width - 1 : width;
    const int w = last - first;
    // The count reduces to 2 * w * w - 4 and has to agree with the table in IndexCount, which
    // sizes the buffer: w = 5 gives 46, w = 17 gives 574, and its inner lattice with w = 15 gives
    // 446.
    BuildTriStrip(buffer, 2 * ((w + 1) * w - w) - 4, wnd::RECT{0, 0, width, width}, wnd::RECT{first, first, last, last});
}

// Seams in side order (0 row + 1: the last row; 1 row - 1: the first row; 2 column - 1: the
// first column; 3 column + 1: the last column).
constexpr int kSideSeam[4] = {kSeamLastRow, kSeamFirstRow, kSeamFirstColumn, kSeamLastColumn};

// Without a scene the answer is false, so distance does not lower the detail and the outline is
// drawn.
bool IsRealtime() { return gScene && gScene->IsRealtime(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The buffer pool

void PatchBufferPool::Init(int slots, int vertexCount) {
    // Buffers of another vertex count have the wrong size and are dropped; with an unchanged count
    // they survive, and only the bookkeeping starts afresh. Ownership is forgotten either way, so
    // the caller must also clear the slots noted in the patches, as ReleaseDrawingData does.
    if (vertexCount != mVertexCount) mBuffers.clear();
    mVertexCount = vertexCount;
    mBuffers.resize(static_cast<size_t>(slots));
    mOwners.assign(static_cast<size_t>(slots), kNoOwner);
    mFree.clear();
    mUsed.clear();
    for (int slot = 0; slot < slots; ++slot) mFree.push_back(slot);
    // The end iterator stands for "not in the used list". It is taken after the list was cleared,
    // and mInUse tells whether the stored iterator may be followed.
    mUsedAt.assign(static_cast<size_t>(slots), mUsed.end());
    mInUse.assign(static_cast<size_t>(slots), false);
}

// The slots and their count stay; Buffer creates each vertex buffer again when it is next asked
// for.
void PatchBufferPool::ReleaseBuffers() {
    for (auto& buffer : mBuffers) buffer.Reset();
}

// Hands out a free slot if there is one, otherwise takes the least recently touched slot from its
// owner. That owner comes back in previousOwner and must be told, or two patches would believe
// they hold the same buffer. The pool must have at least one slot.
int PatchBufferPool::Acquire(int patch, int& previousOwner) {
    previousOwner = kNoOwner;
    int slot = 0;
    if (!mFree.empty()) {
        slot = mFree.front();
        mFree.pop_front();
        mUsedAt[static_cast<size_t>(slot)] = mUsed.insert(mUsed.end(), slot);
        mInUse[static_cast<size_t>(slot)] = true;
    } else {
        // A slot taken over stays at the front of the used list. The caller has to Touch it after
        // use, or the next Acquire would hand out the same slot again.
        slot = mUsed.front();
        previousOwner = mOwners[static_cast<size_t>(slot)];
    }
    mOwners[static_cast<size_t>(slot)] = patch;
    return slot;
}

// Slots out of range or already free are ignored, so releasing twice cannot put a slot on the free
// list twice. The buffer itself is kept for the next owner.
void PatchBufferPool::Release(int slot) {
    if (slot < 0 || slot >= SlotCount() || !mInUse[static_cast<size_t>(slot)]) return;
    mOwners[static_cast<size_t>(slot)] = kNoOwner;
    mUsed.erase(mUsedAt[static_cast<size_t>(slot)]);
    mUsedAt[static_cast<size_t>(slot)] = mUsed.end();
    mInUse[static_cast<size_t>(slot)] = false;
    mFree.push_back(slot);
}

void PatchBufferPool::Touch(int slot) {
    if (slot < 0 || slot >= SlotCount() || !mInUse[static_cast<size_t>(slot)]) return;
    // Splicing moves the node without invalidating iterators, so the one stored in mUsedAt stays
    // good. The back of the list is the most recently used end.
    mUsed.splice(mUsed.end(), mUsed, mUsedAt[static_cast<size_t>(slot)]);
}

gpu::VertexBuffer* PatchBufferPool::Buffer(int slot) {
    gpu::Ref<gpu::VertexBuffer>& buffer = mBuffers[static_cast<size_t>(slot)];
    // Buffers are created on first use, so a slot that is never drawn costs no video memory.
    // Without a device the result is null and callers must check for it.
    if (!buffer && gDevice) buffer = NewVertexBuffer(mVertexCount);
    return buffer.Get();
}

// ---------------------------------------------------------------------------------------------
// Drawing data

int Terrain::IndexCount(int list) {
    // Counts by list number: whole level 0; then level 1 whole, inner, four seams to level 1 and
    // four to level 0; then level 2 whole, inner, and four seams each to levels 2, 1 and 0. They
    // size the buffers and give the triangle counts in DrawList, so they must match what the
    // builders write.
    static constexpr int kCounts[kIndexListCount] = {46,  574, 446, 34, 34, 34, 34, 32, 32, 32, 32, 2174, 1918,
                                                     66,  66,  66,  66, 64, 64, 64, 64, 64, 64, 64, 64};
    return list >= 0 && list < kIndexListCount ? kCounts[list] : 0;
}

void Terrain::BuildIndexLists() {
    for (int list = 0; list < kIndexListCount; ++list) mIndexLists[list] = NewIndexList(IndexCount(list));
    BuildLatticeStrip(mIndexLists[0].Get(), kLevelWidth[0], false);
    BuildLatticeStrip(mIndexLists[kLevel1Whole].Get(), kLevelWidth[1], false);
    BuildLatticeStrip(mIndexLists[kLevel1Whole + 1].Get(), kLevelWidth[1], true);
    BuildLatticeStrip(mIndexLists[kLevel2Whole].Get(), kLevelWidth[2], false);
    BuildLatticeStrip(mIndexLists[kLevel2Whole + 1].Get(), kLevelWidth[2], true);
    // Seams: per level, per neighbour level below or equal to it, per side.
    const struct {
        // First list of the group, vertices along the patch's own edge, and vertices along the
        // neighbour's edge. {17, 33, 17} thus makes lists 17 to 20, which join a level-2 patch to
        // a level-1 neighbour.
        int first;
        int n;
        int m;
    } seams[] = {{3, 17, 17}, {7, 17, 5}, {13, 33, 33}, {17, 33, 17}, {21, 33, 5}};
    for (const auto& seam : seams) {
        for (int side = 0; side < 4; ++side) {
            const int list = seam.first + side;
            std::vector<std::uint16_t> indices(static_cast<size_t>(IndexCount(list)));
            if (!BuildGridSeam(kSideSeam[side], indices.data(), IndexCount(list), seam.n, seam.m)) continue;
            BufferLock lock(mIndexLists[list].Get(), false);
            if (lock.Data()) std::memcpy(lock.Data(), indices.data(), indices.size() * 2);
        }
    }
}

// Cheap to call before any drawing: it returns at once while the device, the GPU device beneath it
// and the index lists are those of the last call. Both pointers are compared because the GPU
// device can differ while gDevice stays the same. Otherwise everything is released and built anew.
bool Terrain::PrepareDrawing() {
    if (!gDevice) return false;
    if (mDrawDevice == gDevice && mDrawGpuDevice == gDevice->GetGpuDevice() && mIndexLists[0]) return true;
    // Has to come before the two assignments below, since releasing sets both pointers to null.
    ReleaseDrawingData();
    mDrawDevice = gDevice;
    mDrawGpuDevice = gDevice->GetGpuDevice();
    BuildIndexLists();
    mSkirtIndices = NewIndexList(kSkirtIndexCount);
    BuildTriStrip(mSkirtIndices.Get(), kSkirtIndexCount, wnd::RECT{0, 0, 4, 4}, wnd::RECT{0, 0, 4, 4});
    for (auto& buffer : mSkirtBuffers) buffer = NewVertexBuffer(16);
    // The new buffers hold nothing yet; the flag makes UploadSkirts copy the vertices kept in
    // mSkirts.
    mSkirtsDirty = true;
    return true;
}

void Terrain::ReleaseDrawingData() {
    for (int level = 0; level < kLevelCount; ++level) {
        // Init alone would keep buffers whose vertex count is unchanged, so ReleaseBuffers follows
        // to let go of those too.
        mPools[level].Init(kPoolSlots[level], kLevelWidth[level] * kLevelWidth[level]);
        mPools[level].ReleaseBuffers();
    }
    // The pools have just forgotten their owners, so no patch may go on naming a slot; 255 means
    // none.
    for (TerrainPatch& p : mPatches) p.slot = p.slotLevel = 255;
    for (auto& list : mIndexLists) list.Reset();
    for (auto& buffer : mSkirtBuffers) buffer.Reset();
    mSkirtIndices.Reset();
    mDrawDevice = nullptr;
    mDrawGpuDevice = nullptr;
}

void Terrain::BuildSkirts() {
    // The terrain is taken as square: the x extent serves for z as well.
    const float e = mExtent.x;
    const float far = kSkirtReach;
    // Inner and outer corners in clockwise order seen from above; each skirt runs from one
    // corner to the next, so that every strip is wound clockwise too.
    const Vec3 inner[4] = {Vec3(1.0f, 0.0f, 1.0f), Vec3(1.0f, 0.0f, e - 1.0f), Vec3(e - 1.0f, 0.0f, e - 1.0f),
                           Vec3(e - 1.0f, 0.0f, 1.0f)};
    const Vec3 outer[4] = {Vec3(-far, 0.0f, -far), Vec3(-far, 0.0f, e + far), Vec3(e + far, 0.0f, e + far),
                           Vec3(e + far, 0.0f, -far)};
    for (int side = 0; side < 4; ++side) {
        // Side 0 runs from corner 3 to corner 0, side 1 from corner 0 to corner 1, and so on round
        // the terrain.
        const int from = (side + 3) % 4;
        const int to = side;
        for (int row = 0; row < 4; ++row) {
            // t leads from the inner edge (row 0) to the outer edge (row 3), s along the side. On
            // side 0, row 0 goes from (e - 1, 1) to (1, 1), one unit inside the terrain's border,
            // so that skirt and ground overlap.
            const float t = static_cast<float>(row) / 3.0f;
            for (int column = 0; column < 4; ++column) {
                const float s = static_cast<float>(column) / 3.0f;
                const Vec3 in = inner[from] + (inner[to] - inner[from]) * s;
                const Vec3 out = outer[from] + (outer[to] - outer[from]) * s;
                const Vec3 p = in + (out - in) * t;
                // Vertices start out white, so building the skirts discards an earlier shade and
                // SetSkirtShade has to be called afterwards.
                mSkirts[static_cast<size_t>(side)][static_cast<size_t>(row * 4 + column)] = TerrainVertex{p.x, 0.0f, p.z, 0xFFFFFFFFu};
            }
        }
    }
    mSkirtsDirty = true;
}

void Terrain::SetSkirtShade(std::uint8_t shade) {
    // The multiplication repeats the shade in red, green and blue under full alpha: 0x80 gives
    // 0xFF808080. A byte cannot carry from one channel into the next.
    const std::uint32_t colour = 0xFF000000u + shade * 0x010101u;
    for (auto& skirt : mSkirts) {
        for (TerrainVertex& v : skirt) v.colour = colour;
    }
    mSkirtsDirty = true;
}

void Terrain::UploadSkirts() {
    if (!mSkirtsDirty) return;
    for (int side = 0; side < 4; ++side) {
        BufferLock lock(mSkirtBuffers[side].Get(), false);
        if (lock.Data()) std::memcpy(lock.Data(), mSkirts[static_cast<size_t>(side)].data(), sizeof(TerrainVertex) * 16);
    }
    mSkirtsDirty = false;
}

// ---------------------------------------------------------------------------------------------
// Levels of detail and roughness

CellRect Terrain::PatchRectOfCells(const CellRect& cells) const {
    // Turns a rectangle of cells into the patches that touch it, widened because neighbouring
    // patches share their edge vertices. With a patch size of 32, cells 32 to 40 give left = 31 /
    // 32 = 0 and right = 73 / 32 = 2, hence patches 0 and 1: the last column of patch 0 is the
    // first of patch 1.
    if (cells.IsEmpty() || mPatchesX <= 0) return CellRect();
    CellRect r;
    r.left = std::min(std::max(0, (cells.left - 1) / kPatchSize), mPatchesX - 1);
    r.top = std::min(std::max(0, (cells.top - 1) / kPatchSize), mPatchesZ - 1);
    r.right = std::clamp((cells.right + 33) / kPatchSize, 0, mPatchesX);
    r.bottom = std::clamp((cells.bottom + 33) / kPatchSize, 0, mPatchesZ);
    // Inverted results become the one standard empty rectangle.
    if (r.IsEmpty()) r.SetEmpty();
    return r;
}

CellRect Terrain::PatchRectOfBox(const BoundingBox& box) const {
    CellRect cells;
    if (!FootprintRect(box, cells)) return CellRect();
    return PatchRectOfCells(cells);
}

// Measures how far the ground departs from a plane laid through the patch's corners and stores the
// finest level that this departure deserves. Needs to run again whenever heights in the patch
// change.
void Terrain::UpdatePatchRoughness(int a, int b) {
    const int x0 = a * kPatchSize;
    const int z0 = b * kPatchSize;
    const int x1 = std::min(x0 + kPatchSize + 1, mSide - 1);
    const int z1 = std::min(z0 + kPatchSize + 1, mSide - 1);
    // Grid space: heights in cells too, so that the distance compares with cell sizes.
    const float toCells = gTerrainInvCellSize / 16.0f;
    const auto point = [&](int x, int z) {
        return Vec3(static_cast<float>(x), static_cast<float>(RawHeight(x, z)) * toCells, static_cast<float>(z));
    };
    const Vec3 corners[4] = {point(x0, z0), point(x0, z1), point(x1, z1), point(x1, z0)};
    Plane plane;
    PolygonPlane(plane, corners, 4);
    // Distances on either side count: a hollow (a pond) needs the detail as much as a hill.
    float deviation = -9999999.0f;
    // The upper bounds are exclusive, so away from the terrain's far edges the scan takes in the
    // vertices shared with the next patch.
    for (int z = z0; z < z1; ++z) {
        for (int x = x0; x < x1; ++x) deviation = std::max(deviation, std::fabs(plane.Distance(point(x, z))));
    }
    TerrainPatch& patch = Patch(a, b);
    const float d = deviation * gTerrainCellSize;
    // Both sides carry the cell size, so the limits are really 1.5 and 0.5 cells: a deviation of
    // 0.8 cells gives level 1, one of 2 cells gives level 2.
    patch.roughness = d > 1.5f * gTerrainCellSize ? 2 : (d > 0.5f * gTerrainCellSize ? 1 : 0);
    // A buffer filled from the old heights would still count as ready; giving it up makes
    // DrawPatch fill a new one.
    ReleasePatchBuffer(b * mPatchesX + a);
}

void Terrain::RefreshPatchRoughness(const CellRect& cells) {
    const CellRect r = PatchRectOfCells(cells);
    for (int b = r.top; b < r.bottom; ++b) {
        for (int a = r.left; a < r.right; ++a) UpdatePatchRoughness(a, b);
    }
}

// The rectangle must lie within the patch grid. ReleasePatchBuffer checks just the combined index,
// so a column past the right edge would name a patch of the next row.
void Terrain::ReleasePatchRect(const CellRect& patches) {
    for (int b = patches.top; b < patches.bottom; ++b) {
        for (int a = patches.left; a < patches.right; ++a) ReleasePatchBuffer(b * mPatchesX + a);
    }
}

// Sets the level for this frame, 255 meaning out of view, and clears the drawn flag. Buffers that
// no longer fit are returned here, before drawing starts, so that other patches can have them
// without evicting anyone.
void Terrain::ChoosePatchLevel(RenderContext& rc, int a, int b) {
    TerrainPatch& patch = Patch(a, b);
    patch.drawn = 0;
    const float span = static_cast<float>(kPatchSize + 1) * gTerrainCellSize;
    // Heights are not looked up: the box spans -1200 to 1200, and ground beyond that range could
    // be culled while in view.
    const Vec3 min(static_cast<float>(a * kPatchSize) * gTerrainCellSize, -1200.0f,
                   static_cast<float>(b * kPatchSize) * gTerrainCellSize);
    const BoundingBox box(min, min + Vec3(span, 2400.0f, span));
    const int index = b * mPatchesX + a;
    if (!rc.IsVisible(box)) {
        patch.level = 255;
        ReleasePatchBuffer(index);
        return;
    }
    const bool realtime = IsRealtime();
    // Roughness is the ceiling; the steps below can only lower it.
    int level = patch.roughness;
    // A drag draws coarse; so does the software device in the walkthrough, except into the
    // captured background.
    if (gSettings && gSettings->SimplifiedDrawing()) level = 0;
    if (realtime && gDevice && gDevice->IsSoftware() && gDevice->GetCaptureState() != 1) level = 0;
    // In realtime the level drops until the eye is within that level's distance. A patch of
    // roughness 2 beyond the level-2 limit but within the level-1 limit is drawn at level 1.
    // Squared distances avoid the root.
    if (realtime) {
        const Vec3 centre = box.Center();
        const float d2 = rc.GetEyePos().DistanceSquared(centre);
        while (level > 0 && !(d2 < kLevelDistanceSq[level])) --level;
    }
    patch.level = static_cast<std::uint8_t>(level);
    // Each level has its own pool and vertex count, so a buffer from another level cannot be
    // reused.
    if (patch.slotLevel != 255 && patch.slotLevel != patch.level) ReleasePatchBuffer(index);
}

// Picks the index lists that close the patch against its neighbours. The finer patch always adapts
// to the coarser one, so level 0 needs no seams and returns the default lists. All levels must
// have been chosen beforehand.
Terrain::PatchLists Terrain::ListsForPatch(int a, int b) const {
    PatchLists lists;
    const TerrainPatch& patch = Patch(a, b);
    const int level = patch.level;
    if (level == 0 || level == 255) return lists;
    // The order must be that of kSideSeam, because the side number selects the seam list.
    const int neighbours[4][2] = {{a, b + 1}, {a, b - 1}, {a - 1, b}, {a + 1, b}};
    int neighbourLevel[4];
    bool seams = false;
    for (int side = 0; side < 4; ++side) {
        // At the terrain's border the clamp makes the patch its own neighbour; the levels are then
        // equal and the border never calls for seams by itself.
        const int na = std::clamp(neighbours[side][0], 0, mPatchesX - 1);
        const int nb = std::clamp(neighbours[side][1], 0, mPatchesZ - 1);
        neighbourLevel[side] = Patch(na, nb).level;
        // One coarser neighbour in view is enough to split the patch into inner lattice and seams;
        // finer ones do their own adapting.
        if (neighbourLevel[side] != 255 && neighbourLevel[side] < level) seams = true;
    }
    const int whole = level == 1 ? kLevel1Whole : kLevel2Whole;
    if (!seams) {
        lists.main = whole;
        return lists;
    }
    lists.main = whole + 1;
    for (int side = 0; side < 4; ++side) {
        if (neighbourLevel[side] == 255) continue;
        // Example: level 2 with a level-0 neighbour on side 2 gives 12 + 1 + 2 + 4 * 2 = 23, the
        // third list of the group starting at 21. A finer neighbour counts as equal through the
        // max.
        lists.seams[side] = lists.main + 1 + side + 4 * std::max(0, level - neighbourLevel[side]);
    }
    return lists;
}

// ---------------------------------------------------------------------------------------------
// Patches

void Terrain::AcquirePatchBuffer(int patch) {
    TerrainPatch& p = mPatches[static_cast<size_t>(patch)];
    const int level = p.level;
    int previous = PatchBufferPool::kNoOwner;
    const int slot = mPools[level].Acquire(patch, previous);
    if (previous != PatchBufferPool::kNoOwner) {
        TerrainPatch& old = mPatches[static_cast<size_t>(previous)];
        // The evicted patch must forget the slot, or it would later draw another patch's vertices
        // as its own.
        old.slot = old.slotLevel = 255;
    }
    // Slots are kept in a byte with 255 reserved, which limits a pool to 255 slots.
    p.slot = static_cast<std::uint8_t>(slot);
    p.slotLevel = static_cast<std::uint8_t>(level);
}

void Terrain::ReleasePatchBuffer(int patch) {
    if (patch < 0 || static_cast<size_t>(patch) >= mPatches.size()) return;
    TerrainPatch& p = mPatches[static_cast<size_t>(patch)];
    if (p.slot == 255 || p.slotLevel == 255) return;
    // The pool is found by slotLevel and not by level, because ChoosePatchLevel has already stored
    // the new level when it releases the old buffer.
    mPools[p.slotLevel].Release(p.slot);
    p.slot = p.slotLevel = 255;
}

void Terrain::FillPatchVertices(gpu::VertexBuffer* buffer, int a, int b, int level) {
    const int step = kLevelStep[level];
    const int width = kLevelWidth[level];
    BufferLock lock(buffer, false);
    auto* out = lock.As<TerrainVertex>();
    if (!out || buffer->GetSize() < static_cast<std::uint32_t>(width * width) * sizeof(TerrainVertex)) return;
    const int last = mSide - 1;
    // Both ends are included, so edge vertices are repeated in neighbouring patches and the edges
    // meet. Past the last vertex the height and shade are repeated while the position goes on,
    // which keeps the vertex count the index lists expect.
    for (int z = b * kPatchSize; z <= b * kPatchSize + kPatchSize; z += step) {
        const int row = std::min(z, last);
        for (int x = a * kPatchSize; x <= a * kPatchSize + kPatchSize; x += step) {
            const int vertex = row * mSide + std::min(x, last);
            const std::uint32_t shade = mShade[static_cast<size_t>(vertex)];
            *out++ = TerrainVertex{static_cast<float>(x) * gTerrainCellSize,
                                   static_cast<float>(mHeights[static_cast<size_t>(vertex)]) * kRawToWorld,
                                   static_cast<float>(z) * gTerrainCellSize, 0xFF000000u + shade * 0x010101u};
        }
    }
    ++mCounters.bufferFills;
}

void Terrain::DrawList(int list, int vertexCount) {
    // A negative number means that no such list is wanted, as for sides without a seam.
    if (list < 0 || !mIndexLists[list]) return;
    gDevice->SetIndices(mIndexLists[list].Get());
    // A strip of n indices makes n - 2 triangles, counting the degenerate ones that link its rows.
    gDevice->DrawIndexedStrip(vertexCount, IndexCount(list) - 2);
}

// Draws one patch, filling a buffer first if none of the right level is at hand. Returns true only
// if it drew, which SweepPatches uses to decide whose flag to reset. With cachedOnly set, a patch
// without a ready buffer is left for a later sweep.
bool Terrain::DrawPatch(RenderContext& /*rc*/, int a, int b, bool cachedOnly) {
    TerrainPatch& patch = Patch(a, b);
    if (patch.level == 255 || patch.drawn) return false;
    const int index = b * mPatchesX + a;
    const int level = patch.level;
    PatchBufferPool& pool = mPools[level];
    if (patch.slot == 255 || patch.slotLevel != patch.level) {
        if (cachedOnly) return false;
        ReleasePatchBuffer(index);
        AcquirePatchBuffer(index);
        gpu::VertexBuffer* buffer = pool.Buffer(patch.slot);
        if (!buffer) return false;
        FillPatchVertices(buffer, a, b, level);
    } else {
        ++mCounters.bufferHits;
    }
    gpu::VertexBuffer* buffer = pool.Buffer(patch.slot);
    if (!buffer) return false;
    gDevice->SetVertexStream16(buffer);
    const PatchLists lists = ListsForPatch(a, b);
    const int vertices = pool.VertexCount();
    DrawList(lists.main, vertices);
    for (int seam : lists.seams) DrawList(seam, vertices);
    patch.drawn = 1;
    // Moves the slot to the recent end. This matters most for a slot just taken over, which
    // Acquire leaves at the front.
    pool.Touch(patch.slot);
    ++mCounters.patchesDrawn;
    return true;
}

void Terrain::SweepPatches(RenderContext& rc, const CellRect& patches, bool cachedOnly, bool resetDrawn) {
    for (int b = patches.top; b < patches.bottom; ++b) {
        for (int a = patches.left; a < patches.right; ++a) {
            // Only what this sweep drew may be drawn again by the next pass: a patch that an
            // earlier sweep finished keeps its flag, or a later pass would draw it twice.
            if (DrawPatch(rc, a, b, cachedOnly) && resetDrawn) Patch(a, b).drawn = 0;
        }
    }
}

void Terrain::DrawPatches(RenderContext& rc, const CellRect& patches, bool clearDrawn) {
    CellRect r = patches;
    r.ClampTo(CellRect{0, 0, mPatchesX, mPatchesZ});
    if (r.IsEmpty() || !PrepareDrawing()) return;
    // Needed when the patches were already drawn this frame, as in DrawMasked; in Render,
    // ChoosePatchLevel has cleared the flags.
    if (clearDrawn) {
        for (int b = r.top; b < r.bottom; ++b) {
            for (int a = r.left; a < r.right; ++a) Patch(a, b).drawn = 0;
        }
    }
    // Patches whose buffers are ready go first, so that they stay at the recent end of the
    // used lists and the refills take buffers this frame does not need.
    const int passes = gDevice->GetShaderPassCount(gDevice->GetShaderId());
    // With a single pass both sweeps share it, and the drawn flag keeps the second sweep off the
    // patches of the first.
    if (passes < 2) {
        gDevice->BeginShaderPass(0);
        SweepPatches(rc, r, true, false);
        SweepPatches(rc, r, false, false);
        gDevice->EndShaderPass();
        return;
    }
    // The ready patches go through every pass before the others start. With two passes, pass 0
    // resets the flags so that pass 1 draws the same patches again; pass 1 leaves them set, so the
    // second round skips them.
    for (bool cachedOnly : {true, false}) {
        for (int pass = 0; pass < passes; ++pass) {
            gDevice->BeginShaderPass(pass);
            SweepPatches(rc, r, cachedOnly, pass + 1 < passes);
            gDevice->EndShaderPass();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void Terrain::Render(RenderContext& rc) {
    // Reset ahead of the early returns, so a frame that draws nothing reports zeros.
    mCounters = DrawCounters();
    if (!gDevice || gDevice->GetCaptureState() == 2 || mSide < kPatchSize) return;
    if (!PrepareDrawing()) return;
    FetchTextures();
    gDevice->SetTexture0(mGroundTexture.As<Texture>());
    // The lightmapped first pass of the software device wants the lightmap bound as well.
    if (mLightmap) gDevice->SetTexture1(mLightmap.As<Texture>());
    // The software device has no use for the detail there (its slot 2 holds region masks).
    gDevice->SetTexture2(gDevice->IsSoftware() ? nullptr : mDetailTexture.As<Texture>());
    gDevice->SetTexture3(mFarDetailTexture.As<Texture>());
    gDevice->SetWorldToUV(mGroundUV);
    gDevice->SetWorldToDetailUV(mDetailUV);
    gDevice->SetShader(mLightmap ? shaderid::kTerrainLightmap0 : shaderid::kTerrain);
    // All levels are settled before the first patch is drawn, since ListsForPatch reads those of
    // the neighbours.
    for (int b = 0; b < mPatchesZ; ++b) {
        for (int a = 0; a < mPatchesX; ++a) ChoosePatchLevel(rc, a, b);
    }
    DrawPatches(rc, CellRect{0, 0, mPatchesX, mPatchesZ}, false);
    DrawSkirts(rc);

    const bool realtime = IsRealtime();
    const bool topDown = gView && gView->IsTopDown();
    // Grid and compass belong to the plan view on screen: not to the walkthrough, other views or
    // bitmaps.
    if (realtime || !topDown || gDevice->IsRenderingToBitmap()) return;
    if (gSettings && gSettings->showGrid && gSettings->gridSize > 0.0f) {
        DrawGrid(rc, mBox.min, mBox.max, gSettings->gridSize, kGridColour);
    }
    if (!mCompassTexture) mCompassTexture.Set(render::GetTexture(kCompassTexture));
    rc.DrawSprite3D(Vec3(mExtent.x + 80.0f, 0.0f, mExtent.z * 0.5f), mCompassTexture.As<Texture>(), 120.0f, 120.0f,
                    shaderid::kSprite2D, 0xFFFFFFFFu);
}

// Draws the patches under the box once more with the region shader. It reuses the levels chosen by
// the last Render, so it has to follow one; patches found out of view there are skipped.
void Terrain::DrawMasked(RenderContext& rc, const BoundingBox& box, Texture* tex0, Texture* tex2, const Matrix& worldToUV,
                         const Matrix& worldToMaskUV) {
    if (!gDevice || gDevice->GetCaptureState() == 2) return;
    gDevice->SetTexture0(tex0);
    gDevice->SetTexture2(tex2);
    gDevice->SetTexture3(render::GetTexture("data\\default\\default_near_detail.jpg"));
    gDevice->SetWorldToUV(worldToUV);
    gDevice->SetWorldToMaskUV(worldToMaskUV);
    gDevice->SetShader(shaderid::kRegion);
    DrawPatches(rc, PatchRectOfBox(box), true);
}

// ---------------------------------------------------------------------------------------------
// Skirts, grid and compass

void Terrain::DrawSkirts(RenderContext& rc) {
    // Relies on the shader and textures Render has set, and draws with whatever passes that shader
    // has.
    if (!PrepareDrawing()) return;
    UploadSkirts();
    if (mLightmap) {
        // Every skirt vertex takes the lightmap's first texel.
        Matrix zero;
        std::memset(zero.m, 0, sizeof zero.m);
        zero.m[3][3] = 1.0f;
        gDevice->SetWorldToLMapUV(zero);
    }
    const int passes = std::max(1, gDevice->GetShaderPassCount(gDevice->GetShaderId()));
    for (int pass = 0; pass < passes; ++pass) {
        gDevice->BeginShaderPass(pass);
        gDevice->SetIndices(mSkirtIndices.Get());
        for (const auto& buffer : mSkirtBuffers) {
            gDevice->SetVertexStream16(buffer.Get());
            gDevice->DrawIndexedStrip(16, kSkirtIndexCount - 2);
        }
        gDevice->EndShaderPass();
    }
    // The outline lies one unit above the ground plane, and its fifth point repeats the first to
    // close the loop.
    if (IsRealtime()) return;
    const Vec3 outline[5] = {Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 1.0f, mExtent.z), Vec3(mExtent.x, 1.0f, mExtent.z),
                             Vec3(mExtent.x, 1.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f)};
    rc.DrawLineStrip(outline, 5, 0xFF000000u);
}

void Terrain::DrawGrid(RenderContext& rc, const Vec3& min, const Vec3& max, float spacing, std::uint32_t colour) {
    // Written as a negation so that NaN is turned away too.
    if (!(spacing > 0.0f)) return;
    // Lines running along z are spread over x, and the one added is for the starting line: a width
    // of 100 at spacing 25 gives 5 lines, a width of 90 gives 4, the last at 75. The cap is
    // applied before the cast, so a tiny spacing cannot overflow the integer.
    const int alongZ = static_cast<int>(std::min((max.x - min.x) / spacing, 100000.0f)) + 1;
    const int alongX = static_cast<int>(std::min((max.z - min.z) / spacing, 100000.0f)) + 1;
    // Strongly inverted bounds give counts below one and draw nothing.
    if (alongZ < 1 || alongX < 1) return;
    std::vector<LineVertex> lines;
    lines.reserve(static_cast<size_t>(alongZ + alongX) * 2);
    for (int k = 0; k < alongZ; ++k) {
        const float x = min.x + static_cast<float>(k) * spacing;
        lines.push_back(LineVertex{Vec3(x, 0.0f, min.z), colour});
        lines.push_back(LineVertex{Vec3(x, 0.0f, max.z), colour});
    }
    for (int k = 0; k < alongX; ++k) {
        const float z = min.z + static_cast<float>(k) * spacing;
        lines.push_back(LineVertex{Vec3(min.x, 0.0f, z), colour});
        lines.push_back(LineVertex{Vec3(max.x, 0.0f, z), colour});
    }
    // The line ends are already world coordinates, so the world matrix must be the identity while
    // they are drawn.
    WorldMatrixGuard identity(rc, mIdentity, true);
    rc.DrawLineList(lines.data(), static_cast<int>(lines.size()));
}
