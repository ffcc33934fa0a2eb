/*
 * Rasterises a region's outline into a 16-bit coverage texture with soft edges. Build fixes the
 * size and stores the outline as texel points. The texels follow later, because MakeLevels
 * consumes that pending outline the first time LevelCount, Level, Texel or Upload needs it. It
 * fills level 0, blurs it, derives the smaller levels and then clears each level's rim, in that
 * order. With a device present, Build uploads at once; otherwise GetTexture does so on a later
 * call, guided by the uploaded flag.
 */
#include "terrain/RegionMask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/ImageFilters.h"
#include "app/math/Scalar.h"
#include "platform/gpu/GpuTypes.h"
#include "render/Device.h"
#include "render/RenderResources.h"
#include "render/Texture.h"

namespace {

// Makes each mask's texture name distinct. Upload looks textures up by name, so a repeated number
// would make two masks share one texture.
int gMaskNumber = 0;

// Levels down to 1 x 1, counted along the longer side: 512 x 128 gives 10. The shorter side stays
// at 1 once it gets there, as in HalveBox.
int LevelCountFor(int width, int height) {
    int levels = 1;
    for (int side = std::max(width, height); side > 1; side >>= 1) ++levels;
    return levels;
}

// A texel side for a world extent: four texels a unit, a power of two from 64 up to 512.
int SideFor(float extent) {
    // The clamp keeps the cast to int in range. A non-finite extent counts as 0 and so gets the
    // smallest side, not the largest.
    const float wanted = std::isfinite(extent) ? std::clamp(extent * RegionMask::kTexelsPerUnit, 0.0f, 65536.0f) : 0.0f;
    return NextPowerOfTwo(static_cast<int>(wanted), RegionMask::kMinSize, RegionMask::kMaxSize);
}

}  // namespace

// Each axis is sized on its own, so texels need not be square on the ground. Worked example: x
// from 10 to 40 is 30 units, asks for 120 texels and gets 128; the scale is 126 / 30 = 4.2, so x =
// 10 lands on 1.5 and x = 40 on 127.5.
RegionMask::Layout RegionMask::SizeFor(const BoundingBox& bounds, bool lowVideoMemory) {
    Layout out;
    // At least one unit, so a flat or empty box can't cause a division by zero in the scale below.
    const float sizeX = std::max(bounds.max.x - bounds.min.x, 1.0f);
    const float sizeZ = std::max(bounds.max.z - bounds.min.z, 1.0f);
    out.width = SideFor(sizeX);
    out.height = SideFor(sizeZ);
    // Halved after the rounding, so a side can drop to 32, below kMinSize. The scale must be
    // computed after this, from the final size.
    if (lowVideoMemory) {
        out.width /= 2;
        out.height /= 2;
    }
    Matrix toOrigin, scale, toMargin;
    toOrigin.SetTranslation(Vec3(-bounds.min.x, 0.0f, -bounds.min.z));
    scale.m[0][0] = static_cast<float>(out.width - 2) / sizeX;
    // Height is flattened away; Fill reads x and z only.
    scale.m[1][1] = 0.0f;
    scale.m[2][2] = static_cast<float>(out.height - 2) / sizeZ;
    toMargin.SetTranslation(Vec3(1.5f, 0.0f, 1.5f));
    out.worldToTexel = toOrigin * scale * toMargin;
    return out;
}

// Scanline fill with an active edge list. The last point joins back to the first, so the outline
// needs no repeated end point; a repeated one only adds an edge of zero length, which is skipped.
// Fewer than three points, or a non-finite one, leaves the level cleared.
void RegionMask::Fill(std::vector<std::uint16_t>& texels, int width, int height, const std::vector<Vec3>& polygon) {
    texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const auto n = static_cast<int>(polygon.size());
    if (n < 3 || width <= 0 || height <= 0) return;

    // The edges that are not horizontal, each from its lower to its upper end in z; sorted by
    // their lower end, they enter the active list as the scan reaches them.
    struct Edge {
        float z0, z1, x0, slope;
    };
    std::vector<Edge> edges;
    float lowest = polygon[0].z, highest = polygon[0].z;
    for (int i = 0; i < n; ++i) {
        const Vec3& a = polygon[static_cast<size_t>(i)];
        const Vec3& b = polygon[static_cast<size_t>((i + 1) % n)];
        if (!std::isfinite(a.x) || !std::isfinite(a.z)) return;
        lowest = std::min(lowest, a.z);
        highest = std::max(highest, a.z);
        // A horizontal edge would divide by zero in the slope, and the row crossings don't need
        // it: its neighbours already bound the span.
        if (a.z == b.z) continue;
        const Vec3& lo = a.z < b.z ? a : b;
        const Vec3& hi = a.z < b.z ? b : a;
        edges.push_back({lo.z, hi.z, lo.x, (hi.x - lo.x) / (hi.z - lo.z)});
    }
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.z0 < b.z0; });

    const int firstRow = std::max(0, static_cast<int>(std::ceil(lowest - 0.5f)));
    const int lastRow = std::min(height - 1, static_cast<int>(std::floor(highest - 0.5f)));
    // Points into edges, which must not grow or be re-sorted from here on.
    std::vector<const Edge*> active;
    std::vector<float> crossings;
    size_t next = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        const float zc = static_cast<float>(y) + 0.5f;
        while (next < edges.size() && edges[next].z0 <= zc) active.push_back(&edges[next++]);
        // An edge counts for the rows whose centre lies in [z0, z1): a shared vertex is
        // crossed once, so the even-odd pairs stay paired.
        active.erase(std::remove_if(active.begin(), active.end(), [zc](const Edge* e) { return e->z1 <= zc; }), active.end());
        crossings.clear();
        for (const Edge* e : active) {
            if (zc >= e->z0) crossings.push_back(e->x0 + (zc - e->z0) * e->slope);
        }
        std::sort(crossings.begin(), crossings.end());
        std::uint16_t* row = &texels[static_cast<size_t>(y) * static_cast<size_t>(width)];
        // Left to right, each pair of crossings encloses one inside span, so holes and
        // self-overlaps alternate. A last crossing without a partner is ignored.
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5f)));
            const int to = std::min(width, static_cast<int>(std::floor(crossings[k + 1] - 0.5f)));
            for (int x = from; x < to; ++x) row[x] = kCovered;
        }
    }
}

void RegionMask::HalveBox(const std::vector<std::uint16_t>& from, int width, int height, std::vector<std::uint16_t>& to) {
    const int w = std::max(1, width / 2);
    const int h = std::max(1, height / 2);
    to.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // Clamped reads: when a side is already 1, the second column or row of the block repeats the
    // first.
    const auto at = [&](int x, int y) {
        return from[static_cast<size_t>(std::min(y, height - 1)) * static_cast<size_t>(width) + static_cast<size_t>(std::min(x, width - 1))];
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Each nibble on its own: alpha and colour average separately.
            std::uint16_t texel = 0;
            for (int shift = 0; shift < 16; shift += 4) {
                const int sum = ((at(2 * x, 2 * y) >> shift) & 0xF) + ((at(2 * x + 1, 2 * y) >> shift) & 0xF) +
                                ((at(2 * x, 2 * y + 1) >> shift) & 0xF) + ((at(2 * x + 1, 2 * y + 1) >> shift) & 0xF);
                // Adding 2 rounds to nearest: nibbles 15, 15, 0, 0 sum to 30 and give 32 / 4 = 8.
                // The result never exceeds 15, so nothing carries into the next nibble.
                texel = static_cast<std::uint16_t>(texel | (((sum + 2) / 4) << shift));
            }
            to[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = texel;
        }
    }
}

// Needed on every level separately: the first column of a halved level averages columns 0 and 1 of
// the level above, and column 1 may be covered.
void RegionMask::ZeroRim(std::vector<std::uint16_t>& texels, int width, int height) {
    if (width <= 2 || height <= 2) {
        std::fill(texels.begin(), texels.end(), 0);
        return;
    }
    const auto w = static_cast<size_t>(width);
    std::fill_n(texels.begin(), w, 0);
    std::fill_n(texels.begin() + static_cast<std::ptrdiff_t>(w * static_cast<size_t>(height - 1)), w, 0);
    for (int y = 0; y < height; ++y) {
        texels[static_cast<size_t>(y) * w] = 0;
        texels[static_cast<size_t>(y) * w + w - 1] = 0;
    }
}

// Starts as a 4 x 4 mask with levels 4, 2 and 1, all 0, so the accessors have valid levels before
// the first Build.
RegionMask::RegionMask() {
    char name[40];
    std::snprintf(name, sizeof name, "__RegionMask%d__", ++gMaskNumber);
    mName = name;
    mLevels.assign(static_cast<size_t>(LevelCountFor(mWidth, mHeight)), {});
    int w = mWidth, h = mHeight;
    for (auto& level : mLevels) {
        level.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

RegionMask::~RegionMask() = default;

// Width and height change here at once, while the levels keep their old content until MakeLevels
// runs. A second Build before any read simply replaces the pending one, so only the last outline
// is rasterised.
void RegionMask::Build(const std::vector<Vec3>& outline, const BoundingBox& bounds, int blurPasses) {
    const bool lowMemory = gDevice && gDevice->IsLowEnd();
    const Layout layout = SizeFor(bounds, lowMemory);
    mWidth = layout.width;
    mHeight = layout.height;
    Pending pending{{}, blurPasses};
    pending.texelPoints.reserve(outline.size());
    for (const Vec3& p : outline) pending.texelPoints.push_back(p.Transform(layout.worldToTexel));
    mPending = std::move(pending);
    mUploaded = false;
    if (gDevice) Upload();
}

// Const because the readers are; it changes only the mutable levels and pending outline. Without a
// pending Build it returns at once, so callers may call it freely.
void RegionMask::MakeLevels() const {
    if (!mPending) return;
    const Pending pending = std::move(*mPending);
    // Moving from the optional's value leaves it engaged, so it has to be reset or every later
    // read would rebuild from an emptied outline.
    mPending.reset();
    mLevels.assign(static_cast<size_t>(LevelCountFor(mWidth, mHeight)), {});
    Fill(mLevels[0], mWidth, mHeight, pending.texelPoints);
    if (pending.blurPasses > 0) BlurAlpha16(mLevels[0].data(), TexelSize{mWidth, mHeight}, pending.blurPasses, 0);
    // The software device samples level 0 alone; filtering the others would be wasted.
    const bool boxMips = gDevice && !gDevice->IsSoftware();
    int w = mWidth, h = mHeight;
    for (size_t level = 1; level < mLevels.size(); ++level) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        if (boxMips) {
            HalveBox(mLevels[level - 1], w, h, mLevels[level]);
        } else {
            mLevels[level].assign(static_cast<size_t>(nw) * static_cast<size_t>(nh), 0);
        }
        w = nw;
        h = nh;
    }
    // The rim stays 0 at every level, so the clamped mask reads 0 outside the bounds whatever
    // level the distance picks.
    w = mWidth;
    h = mHeight;
    for (auto& level : mLevels) {
        ZeroRim(level, w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
}

int RegionMask::LevelCount() const {
    MakeLevels();
    return static_cast<int>(mLevels.size());
}

// The level must be in 0 to LevelCount() - 1; it isn't checked. The reference holds until levels
// are remade, which the first read after another Build does.
const std::vector<std::uint16_t>& RegionMask::Level(int level) const {
    MakeLevels();
    return mLevels[static_cast<size_t>(level)];
}

std::uint16_t RegionMask::Texel(int x, int y) const {
    MakeLevels();
    return mLevels[0][static_cast<size_t>(y * mWidth + x)];
}

// Finds or creates the texture on first use and afterwards re-creates the same object at the
// current size.
void RegionMask::Upload() {
    auto* texture = mTexture.As<Texture>();
    if (!texture) {
        texture = render::FindTexture(mName);
        if (!texture) texture = render::CreateTexture(mName, mWidth, mHeight, gpu::FMT_A4R4G4B4, LevelCount());
        mTexture.Set(texture);
    } else {
        texture->Create(mWidth, mHeight, LevelCount(), gpu::FMT_A4R4G4B4);
    }
    // Leaves the uploaded flag false, so the next GetTexture tries again.
    if (!texture || !texture->PeekGpuTexture()) return;
    // A texture found by name may still have another size or level count, and the copy below
    // relies on both matching.
    if (texture->Width() != mWidth || texture->Height() != mHeight || texture->GetLevelCount() != LevelCount()) {
        texture->Create(mWidth, mHeight, LevelCount(), gpu::FMT_A4R4G4B4);
    }
    int w = mWidth, h = mHeight;
    for (int level = 0; level < LevelCount(); ++level) {
        int pitch = 0;
        std::uint8_t* bits = texture->Lock(Texture::kLockReadWrite, &pitch, level);
        if (bits) {
            const std::vector<std::uint16_t>& texels = Level(level);
            for (int y = 0; y < h; ++y) {
                // Copied row by row because the locked pitch, in bytes, may be larger than a row
                // of texels.
                std::memcpy(bits + static_cast<std::ptrdiff_t>(y) * pitch, &texels[static_cast<size_t>(y) * static_cast<size_t>(w)],
                            static_cast<size_t>(w) * sizeof(std::uint16_t));
            }
            texture->Unlock(level);
        }
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    mUploaded = true;
}

Texture* RegionMask::GetTexture() {
    if (!gDevice) return nullptr;
    if (!mUploaded) Upload();
    return mTexture.As<Texture>();
}
