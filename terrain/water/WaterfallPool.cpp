/*
 * Lays a flat water grid over a pool's bounding box and masks it to the pool's shape. BuildWater
 * picks the grid size, tests each grid point against the pool's triangles, blurs the resulting
 * alpha and copies it into the colour buffer of a WaterSurface. VertexAt and AlphaAt then answer
 * from that grid, so they give -1 and 0 until it has been built.
 */
#include "terrain/water/WaterfallPool.h"

#include <algorithm>
#include <cmath>

#include "app/ImageFilters.h"
#include "app/math/Intersect.h"
#include "platform/gpu/Gpu.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"

WaterfallPool::WaterfallPool(const BoundingBox& box, std::vector<Vec3> vertices, std::vector<std::uint16_t> indices)
    : mBox(box), mVertices(std::move(vertices)), mIndices(std::move(indices)) {}

WaterfallPool::~WaterfallPool() {
    if (mSurface) mSurface->Release();
}

void WaterfallPool::BuildWater(const Control* owner) {
    const Vec3 extent = mBox.max - mBox.min;
    // One vertex per 2 units, within limits: an extent of 100 gives 50, 20 gives 32 and 400 gives
    // 128.
    mWidth = std::clamp(static_cast<int>(std::lround(extent.x / 2.0f)), 32, 128);
    mHeight = std::clamp(static_cast<int>(std::lround(extent.z / 2.0f)), 32, 128);
    // Divided by the gaps, not the vertices, so the last column lies on the far side of the box.
    // GridPoint depends on both spacings, so they are set before the mask loop.
    mDx = extent.x / static_cast<float>(mWidth - 1);
    mDz = extent.z / static_cast<float>(mHeight - 1);
    mColours.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), 0x00FFFFFFu);
    for (int r = 0; r < mHeight; ++r) {
        for (int c = 0; c < mWidth; ++c) {
            if (OverPool(GridPoint(c, r))) mColours[static_cast<size_t>(r * mWidth + c)] = 0xFFFFFFFFu;
        }
    }
    // Runs on the finished mask and before the copy into the colour buffer, so the sheet fades at
    // the pool's edge instead of ending in steps.
    BlurAlpha32(mColours.data(), TexelSize{mWidth, mHeight}, 8, 2);
    // Without a device the mask and spacings are still in place, so AlphaAt and VertexAt can
    // answer with no surface.
    if (!gDevice) return;

    mSurface = std::make_unique<WaterSurface>();
    mSurface->SetOwner(owner);
    mSurface->Create(mWidth, mHeight, 0.0f);
    if (mSurface->VertexCount() != mWidth * mHeight || !mSurface->GetVertexBuffer() || !mSurface->GetColourBuffer()) return;
    BufferLock vertices(mSurface->GetVertexBuffer(), false);
    BufferLock colours(mSurface->GetColourBuffer(), false);
    auto* v = vertices.As<MeshVertex>();
    auto* c = colours.As<std::uint32_t>();
    for (int r = 0; r < mHeight; ++r) {
        for (int col = 0; col < mWidth; ++col) {
            const size_t i = static_cast<size_t>(r * mWidth + col);
            // Texture coordinates follow distance, one repeat per 48 units, so the pattern keeps
            // its scale whatever the grid size.
            v[i] = MeshVertex(GridPoint(col, r), Vec3(0, 1, 0), static_cast<float>(col) * mDx / 48.0f,
                              static_cast<float>(r) * mDz / 48.0f);
            c[i] = mColours[i];
        }
    }
}

Vec3 WaterfallPool::GridPoint(int c, int r) const {
    return Vec3(mBox.min.x + static_cast<float>(c) * mDx, mBox.min.y, mBox.min.z + static_cast<float>(r) * mDz);
}

int WaterfallPool::VertexAt(const Vec3& point) const {
    if (mSurface && mSurface->VertexCount() > 0) return mSurface->VertexAt(mBox, point);
    if (mWidth < 3 || mHeight < 3 || !(mDx > 0.0f) || !(mDz > 0.0f)) return -1;
    const float fc = (point.x - mBox.min.x) / mDx;
    const float fr = (point.z - mBox.min.z) / mDz;
    // Written as a negated test so that NaN coordinates also give -1 and never reach the integer
    // conversion.
    if (!(fc >= 1.0f && fr >= 1.0f && fc < static_cast<float>(mWidth - 1) && fr < static_cast<float>(mHeight - 1))) {
        return -1;
    }
    return static_cast<int>(fr) * mWidth + static_cast<int>(fc);
}

int WaterfallPool::AlphaAt(int vertex) const {
    if (vertex < 0 || static_cast<size_t>(vertex) >= mColours.size()) return 0;
    return static_cast<int>(mColours[static_cast<size_t>(vertex)] >> 24);
}

bool WaterfallPool::OverPool(const Vec3& point) const {
    if (mVertices.empty()) return false;
    // The ray starts 10 above the point and runs 20 down, so pool triangles up to 10 above or
    // below the water level count. For a point at height 5 it spans 15 to -5.
    return RayHitsMesh(point + Vec3(0, 10, 0), Vec3(0, -1, 0), 20.0f, mVertices.data(), static_cast<int>(mVertices.size()),
                       mIndices.data(), static_cast<int>(mIndices.size()), nullptr);
}
