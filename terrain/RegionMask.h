#pragma once

// The soft-edged coverage of a region: a 16-bit A4R4G4B4 texture over the region's bounds,
// all ones where the ground is covered, 0 outside, blurred in between. The texels are worked
// out on the processor (a scan fill of the outline, then blurs), kept there, and copied into
// the texture whenever a device is there to take them; the texture keeps its name and object
// across rebuilds (it is only re-created at the new size), so the caches and the device see one
// resource for the life of the region.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Resource.h"
#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"

class Texture;

class RegionMask {
public:
    static constexpr int kMinSize = 64;
    static constexpr int kMaxSize = 512;
    static constexpr int kInitialSize = 4;
    static constexpr std::uint16_t kCovered = 0xFFFF;
    // Texels per world unit asked for before the power-of-two rounding.
    static constexpr float kTexelsPerUnit = 4.0f;

    // Size and world-to-texel matrix for a bounds box: the bounds land on texels 1.5 ..
    // size - 0.5, leaving a one-texel margin that stays 0.
    struct Layout {
        int width = kInitialSize;
        int height = kInitialSize;
        Matrix worldToTexel;
    };
    static Layout SizeFor(const BoundingBox& bounds, bool lowVideoMemory);

    // Level 0 of `width` x `height` texels cleared, then the polygon (texel x, texel z; y is
    // ignored) filled by the even-odd rule, sampling each texel at its centre.
    static void Fill(std::vector<std::uint16_t>& texels, int width, int height, const std::vector<Vec3>& polygon);
    // The next level of a box filter (each texel the mean of its 2 x 2 block; a side of 1
    // stays 1).
    static void HalveBox(const std::vector<std::uint16_t>& from, int width, int height, std::vector<std::uint16_t>& to);
    // First and last rows and columns 0; a level of two texels or fewer either way all 0.
    static void ZeroRim(std::vector<std::uint16_t>& texels, int width, int height);

    RegionMask();
    ~RegionMask();
    RegionMask(const RegionMask&) = delete;
    RegionMask& operator=(const RegionMask&) = delete;

    // Rebuilds every level from the outline (world points) over the bounds, softened by
    // `blurPasses` blurs. Lower levels are box-filtered from level 0 on the hardware device;
    // elsewhere they stay 0. The device's texture follows at once when there is one; without
    // one nothing draws the mask, and its texels are made when they are first read.
    void Build(const std::vector<Vec3>& outline, const BoundingBox& bounds, int blurPasses);

    // The texture to draw with (made or refreshed from the texels when a device has come
    // since); null without a device.
    Texture* GetTexture();
    const std::string& Name() const { return mName; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int LevelCount() const;
    // The texels of a level, row-major.
    const std::vector<std::uint16_t>& Level(int level) const;
    std::uint16_t Texel(int x, int y) const;

private:
    // What the last Build asked for and has not yet been made into levels.
    struct Pending {
        std::vector<Vec3> texelPoints;
        int blurPasses;
    };
    // Makes the levels of a pending Build.
    void MakeLevels() const;
    // Copies every level into the texture, re-creating it at the current size first.
    void Upload();

    std::string mName;
    ResourceRef mTexture;
    int mWidth = kInitialSize;
    int mHeight = kInitialSize;
    mutable std::vector<std::vector<std::uint16_t>> mLevels;
    mutable std::optional<Pending> mPending;
    bool mUploaded = false;
};
