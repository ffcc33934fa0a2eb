#pragma once

// Textures: named, lazily loaded resources holding every picture the renderer uses (diffuse
// maps, lightmap sheets, text, interface images) and the environment cube maps, with the texel
// operations the program needs: level locks, alpha from a colour key or a value, mip
// generation, the mip alpha ramp of terrain detail, the grey fade of detail mips, resizing and
// format changes, and saving as BMP.
//
// Pictures come from the data store; a missing or undecodable one falls back to the default
// picture with a log line. Textures live in the managed pool: they survive device resets.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Resource.h"
#include "platform/gpu/Gpu.h"
#include "platform/image/Image.h"

class Texture : public Resource {
public:
    enum Flag : std::uint16_t {
        kLoaded = 1,
        kTransparent = 2,   // asked for before loading; the alpha detection's answer after
        kAlphaRamped = 4,   // SetMipAlphaRamp applied
        kFadedToGrey = 8,   // FadeMipsToGrey applied
    };
    // Lock modes.
    static constexpr int kLockReadWrite = 0;
    static constexpr int kLockReadOnly = 1;

    explicit Texture(std::string_view name);
    ~Texture() override;

    void Load() override;
    void Unload() override;

    // Before the first load: ask for the colour-keyed A8R8G8B8 form (magenta is transparent).
    void SetTransparent(bool on);
    bool HasTransparency() const { return (mFlags & kTransparent) != 0; }
    std::uint16_t Flags() const { return mFlags; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // A texture made in memory (lightmap sheets, text, masks): managed pool, loaded at once.
    void Create(int width, int height, int levels, gpu::Format format);

    int GetLevelCount();
    // Locks a whole level and answers its texels; nested locks of one level share one lock.
    std::uint8_t* Lock(int mode, int* pitch, int level);
    // Answers the locks left on the level (0 for a level that was not locked).
    int Unlock(int level);
    // Rebuilds every level from 1 up from level 0 with a filter (gpu::ImageFilter).
    void GenerateMips(std::uint32_t filter);
    // Sets kTransparent when any texel of level 0 is not opaque (A8R8G8B8), always for
    // A4R4G4B4, never for other formats.
    void DetectAlpha();
    // Changes size or format (copying level 0 with the point filter); nothing when both match.
    void Reformat(int width, int height, gpu::Format format, bool rebuildMips, bool detectAlpha);
    // Alpha of every texel, or of the texels whose colour matches `color` (0xAARRGGBB).
    void SetAlpha(int alpha, std::uint32_t color, bool onlyMatching);
    // Terrain detail: level i of n gets alpha trunc((1 - (1 - i / (n - 1))^2) x 255).
    void SetMipAlphaRamp();
    // Detail textures: each level's colours pulled toward grey 128 (by 89/256, or ramped from
    // full at level 0 to none at the smallest level).
    void FadeMipsToGrey(bool ramped);
    // Level 0 as a 24-bit BMP file.
    bool SaveToFile(const std::string& path);

    // The device texture, loaded and stamped as used.
    gpu::Texture* GetGpuTexture();
    // Without loading.
    gpu::Texture* PeekGpuTexture() const { return mTexture.Get(); }

private:
    struct LevelLock {
        std::uint16_t count = 0;
        std::uint16_t pitch = 0;
        bool readOnly = false;
        std::uint8_t* bits = nullptr;
    };
    bool LoadFile(std::string_view path, gpu::Format format, std::uint32_t filter, std::uint32_t colorKey);
    void ReleaseLocks();

    gpu::Ref<gpu::Texture> mTexture;
    std::uint16_t mWidth = 0;
    std::uint16_t mHeight = 0;
    std::uint16_t mFlags = 0;
    std::vector<LevelLock> mLocks;
};

class CubeTexture : public Resource {
public:
    explicit CubeTexture(std::string_view name);
    ~CubeTexture() override;

    void Load() override;
    void Unload() override;

    // Null when neither the file nor the default cube could be loaded.
    gpu::CubeTexture* GetGpuTexture();
    bool IsLoadedFromFile() const { return mLoaded; }

private:
    bool LoadFile(std::string_view path);

    gpu::Ref<gpu::CubeTexture> mTexture;
    bool mLoaded = false;
};

// Level 0 of the named picture as a texture of that name would hold it, decoded on the CPU so
// that it is there without a device (height images are read, never drawn): the file's picture
// brought to the texture's power-of-two size (4..512 a side) by the point filter. A file that
// does not load gives the default picture, with the texture's log line; false when not even
// that loads.
bool LoadTexturePicture(std::string_view name, img::Image& out);

// A scoped lock of one texture level: holds a use of the texture while it lives.
class TextureLock {
public:
    TextureLock(Texture* texture, int mode, int level = 0);
    ~TextureLock();
    TextureLock(const TextureLock&) = delete;
    TextureLock& operator=(const TextureLock&) = delete;

    std::uint8_t* Bits() const { return mBits; }
    int Pitch() const { return mPitch; }
    std::uint32_t* Row(int y) const { return reinterpret_cast<std::uint32_t*>(mBits + static_cast<std::ptrdiff_t>(y) * mPitch); }

private:
    ResourceRef mTexture;
    std::uint8_t* mBits = nullptr;
    int mPitch = 0;
    int mLevel = 0;
};
