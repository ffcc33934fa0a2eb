// Textures and cube textures: loading with their fallbacks, locks, alpha and mip work.

#include "render/Texture.h"

#include <algorithm>
#include <cstring>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/math/Scalar.h"
#include "platform/gpu/TextureLoad.h"
#include "render/Device.h"

namespace {

constexpr const char* kDefaultTexture = ".\\data\\default\\default.jpg";
constexpr const char* kDefaultCube = ".\\data\\default\\default_cube.dds";
constexpr std::uint32_t kMagentaKey = 0xFFFF00FFu;

// The whole file, or empty when it does not open.
std::vector<std::uint8_t> ReadFile(std::string_view path) {
    std::vector<std::uint8_t> bytes;
    if (!gDataStore) return bytes;
    std::unique_ptr<DataStream> stream = gDataStore->Open(path);
    if (!stream) return bytes;
    const std::uint64_t size = stream->GetSize();
    // Files of 256 MiB (268,435,456 bytes) or more are left unread and come back empty like a
    // missing file, so callers need only one test for failure.
    if (size > 0 && size < (256u << 20)) {
        bytes.resize(static_cast<std::size_t>(size));
        stream->Seek(0);
        // Read may deliver fewer bytes than asked for; the second resize cuts the buffer to what
        // came, so no zero bytes trail the picture data.
        bytes.resize(stream->Read(bytes.data(), bytes.size()));
    }
    stream->Close();
    return bytes;
}

gpu::Device* GpuDevice() { return gDevice ? gDevice->GetGpuDevice() : nullptr; }

// Alpha of level i of n in the terrain detail ramp, and the fade strength of the grey fade:
// both from t = 1 - i / (n - 1), which is 1 at level 0 and 0 at the last level. A texture of
// one level is only level 0 (t = 1).
double RampT(int level, int levels) {
    // With 5 levels this gives 1, 0.75, 0.5, 0.25 and 0. The test on `levels` keeps a single-level
    // texture from dividing by zero.
    return levels > 1 ? static_cast<double>(levels - 1 - level) / static_cast<double>(levels - 1) : 1.0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Texture

Texture::Texture(std::string_view name) : Resource(name) {}

// Open locks are closed while mTexture still exists, since ReleaseLocks unlocks through it.
Texture::~Texture() { ReleaseLocks(); }

void Texture::SetTransparent(bool on) {
    if (on) {
        mFlags |= kTransparent;
    } else {
        mFlags &= static_cast<std::uint16_t>(~kTransparent);
    }
}

// Reads the file into memory and lets the loader make the texture. mTexture is replaced only on
// success, so Load can try a second path after a failure. Size and level count are left to the
// loader, which is why Load checks the result's size and format afterwards.
bool Texture::LoadFile(std::string_view path, gpu::Format format, std::uint32_t filter, std::uint32_t colorKey) {
    gpu::Device* device = GpuDevice();
    if (!device) return false;
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    if (bytes.empty()) return false;
    gpu::Ref<gpu::Texture> texture;
    if (gpu::Failed(gpu::CreateTextureFromFileInMemoryEx(device, bytes.data(), bytes.size(), gpu::kDefault, gpu::kDefault,
                                                         gpu::kDefault, 0, format, gpu::POOL_MANAGED, filter, gpu::kDefault,
                                                         colorKey, texture))) {
        return false;
    }
    mTexture = texture;
    return true;
}

void Texture::Load() {
    ReleaseLocks();
    mTexture.Reset();
    // Alpha comes only from TGA files, decided by the extension (a name that merely contains
    // ".tga" somewhere is not one), or from the colour key of a transparent texture.
    const bool tga = EqualsNoCase(SplitPath(Name()).extension, ".tga");
    // The request has to be read here: DetectAlpha overwrites the same flag at the end of the
    // load.
    const bool transparent = (mFlags & kTransparent) != 0;
    const gpu::Format format = (tga || transparent) ? gpu::FMT_A8R8G8B8 : gpu::FMT_X8R8G8B8;
    const std::uint32_t colorKey = transparent ? kMagentaKey : 0;
    // A blending filter would mix magenta into neighbouring texels; the mixtures no longer equal
    // the key and would show as a pink fringe. Point sampling keeps the texels exact.
    const std::uint32_t filter = transparent ? gpu::FILTER_POINT : gpu::kDefault;
    mFlags &= static_cast<std::uint16_t>(~kLoaded);
    if (LoadFile(Name(), format, filter, colorKey)) mFlags |= kLoaded;
    // kLoaded stays clear when the default picture stands in, although the resource itself is
    // marked loaded below. The default takes the same format, filter and key as the picture it
    // replaces.
    if (!(mFlags & kLoaded)) {
        App::Log("Texture %s not found, loading default", Name().c_str());
        if (!LoadFile(kDefaultTexture, format, filter, colorKey)) {
            App::Fatal("Default texture %s not found", kDefaultTexture);
            // Nothing below may run without a texture: GetLevelDesc would go through a null
            // mTexture.
            return;
        }
    }
    gpu::SurfaceDesc desc;
    mTexture->GetLevelDesc(0, desc);
    mWidth = static_cast<std::uint16_t>(desc.width);
    mHeight = static_cast<std::uint16_t>(desc.height);
    // This comes before Reformat and DetectAlpha because both begin with Use(), which loads a
    // resource on demand and must find this one already loaded.
    MarkLoaded();
    // Both sides are brought to a power of two from 4 to 512, so a 1024 x 256 picture becomes 512
    // x 256. Width and height are treated separately, so the proportions may change.
    const int wantW = NextPowerOfTwo(static_cast<int>(desc.width), 4, 512);
    const int wantH = NextPowerOfTwo(static_cast<int>(desc.height), 4, 512);
    if (wantW == static_cast<int>(desc.width) && wantH == static_cast<int>(desc.height)) {
        // The size can be right while the loader chose another format than the one asked for; the
        // alpha code works on 32-bit texels.
        if (desc.format != format) Reformat(wantW, wantH, format, true, false);
    } else {
        App::Log("Resizing %s from %dx%d to %dx%d", Name().c_str(), static_cast<int>(desc.width), static_cast<int>(desc.height), wantW,
                 wantH);
        Reformat(wantW, wantH, format, true, false);
    }
    // Runs last so that it judges the final texels, after keying and any format change.
    DetectAlpha();
}

namespace {

bool DecodePicture(std::string_view path, img::Image& out) {
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    if (bytes.empty()) return false;
    img::Decoded decoded;
    // The order matters: faces[0] is looked at only once decoding has succeeded and the list is
    // known not to be empty. Cube files are refused because they hold no single picture.
    if (!img::Decode(bytes.data(), bytes.size(), decoded) || decoded.cube || decoded.faces.empty() ||
        decoded.faces[0].Empty()) {
        return false;
    }
    img::Image& picture = decoded.faces[0];
    const int wantW = NextPowerOfTwo(picture.width, 4, 512);
    const int wantH = NextPowerOfTwo(picture.height, 4, 512);
    // A picture already of the right size is moved out instead of copied. `out` is written only on
    // this path, so a failed decode leaves it as it was.
    out = (wantW == picture.width && wantH == picture.height)
              ? std::move(picture)
              : img::Resize(picture, wantW, wantH, img::Filter::Point);
    return true;
}

}  // namespace

bool LoadTexturePicture(std::string_view name, img::Image& out) {
    if (DecodePicture(name, out)) return true;
    App::Log("Texture %s not found, loading default", std::string(name).c_str());
    return DecodePicture(kDefaultTexture, out);
}

void Texture::Unload() {
    ReleaseLocks();
    mTexture.Reset();
    // A reload brings fresh texels, so the marks of the two mip operations must go; otherwise
    // SetMipAlphaRamp and FadeMipsToGrey would return early on an untreated picture.
    mFlags &= static_cast<std::uint16_t>(~(kAlphaRamped | kFadedToGrey));
    MarkUnloaded();
}

void Texture::ReleaseLocks() {
    if (mTexture) {
        for (std::size_t level = 0; level < mLocks.size(); ++level) {
            // One UnlockRect per level is enough whatever the count, because nested locks share a
            // single device lock. Pointers handed out by Lock are dead after this.
            if (mLocks[level].count > 0) mTexture->UnlockRect(static_cast<std::uint32_t>(level));
        }
    }
    mLocks.clear();
}

void Texture::Create(int width, int height, int levels, gpu::Format format) {
    ReleaseLocks();
    mTexture.Reset();
    mFlags &= static_cast<std::uint16_t>(~kTransparent);
    mWidth = static_cast<std::uint16_t>(width);
    mHeight = static_cast<std::uint16_t>(height);
    if (!gDevice) {
        // Without a device the old texture is already gone and the new size is recorded, but this
        // call does not mark the resource loaded.
        ReportDirectXError(gpu::ERR_INVALIDCALL);
        return;
    }
    CheckDxResult(gDevice->CreateTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                         static_cast<std::uint32_t>(levels), 0, format, gpu::POOL_MANAGED, mTexture));
    mFlags |= kLoaded;
    // Marking it loaded keeps Use() from calling Load, which would look for a file of this name
    // and replace the texture made here.
    MarkLoaded();
}

gpu::Texture* Texture::GetGpuTexture() {
    Use();
    return mTexture.Get();
}

int Texture::GetLevelCount() {
    Use();
    return mTexture ? static_cast<int>(mTexture->GetLevelCount()) : 0;
}

// The first lock of a level calls LockRect; later ones get the stored pointer and raise the count,
// so each successful Lock needs its own Unlock. A reader nested in a writer shares the writable
// lock. A missing texture or a level out of range gives null and counts nothing.
std::uint8_t* Texture::Lock(int mode, int* pitch, int level) {
    Use();
    if (!mTexture || level < 0 || level >= static_cast<int>(mTexture->GetLevelCount())) {
        ReportDirectXError(gpu::ERR_INVALIDCALL);
        return nullptr;
    }
    // The list gets its full size before a reference into it is taken, because growing it later
    // would leave that reference dangling.
    if (mLocks.size() < mTexture->GetLevelCount()) mLocks.resize(mTexture->GetLevelCount());
    LevelLock& lock = mLocks[static_cast<std::size_t>(level)];
    const bool readOnly = mode == kLockReadOnly;
    if (lock.count > 0 && lock.readOnly && !readOnly) {
        // A writer nested in a reader: the level must be locked for writing, or the writes
        // would never reach the device.
        mTexture->UnlockRect(static_cast<std::uint32_t>(level));
        gpu::LockedRect rect;
        CheckDxResult(mTexture->LockRect(static_cast<std::uint32_t>(level), rect, nullptr, 0));
        lock.bits = static_cast<std::uint8_t*>(rect.bits);
        lock.readOnly = false;
    } else if (lock.count == 0) {
        gpu::LockedRect rect;
        CheckDxResult(mTexture->LockRect(static_cast<std::uint32_t>(level), rect, nullptr, readOnly ? std::uint32_t{gpu::LOCK_READONLY} : 0u));
        lock.bits = static_cast<std::uint8_t*>(rect.bits);
        lock.pitch = static_cast<std::uint16_t>(rect.pitch);
        lock.readOnly = readOnly;
    }
    if (pitch) *pitch = lock.pitch;
    ++lock.count;
    return lock.bits;
}

// After two Locks the first Unlock answers 1 and the second 0, and only the second reaches the
// device. A call too many also answers 0 and does nothing, so a TextureLock may end after
// ReleaseLocks has already closed its level.
int Texture::Unlock(int level) {
    if (level < 0 || static_cast<std::size_t>(level) >= mLocks.size() || mLocks[static_cast<std::size_t>(level)].count == 0) return 0;
    LevelLock& lock = mLocks[static_cast<std::size_t>(level)];
    if (--lock.count == 0) {
        if (mTexture) mTexture->UnlockRect(static_cast<std::uint32_t>(level));
        lock = LevelLock{};
    }
    return lock.count;
}

void Texture::GenerateMips(std::uint32_t filter) {
    Use();
    if (mTexture) CheckDxResult(gpu::FilterTexture(mTexture.Get(), filter));
    // Locks still open are dropped here, so a pointer from Lock must not be used after this call.
    ReleaseLocks();
}

void Texture::DetectAlpha() {
    Use();
    mFlags &= static_cast<std::uint16_t>(~kTransparent);
    if (!mTexture) return;
    gpu::SurfaceDesc desc;
    mTexture->GetLevelDesc(0, desc);
    if (desc.format == gpu::FMT_A4R4G4B4) {
        mFlags |= kTransparent;
    } else if (desc.format == gpu::FMT_A8R8G8B8) {
        int pitch = 0;
        const std::uint8_t* bits = Lock(kLockReadOnly, &pitch, 0);
        // Texels only: the padding at the end of a row is not part of the picture.
        for (std::uint32_t y = 0; y < desc.height && !(mFlags & kTransparent); ++y) {
            // Rows are stepped by the pitch in bytes, which can be larger than 4 x width.
            const auto* row = reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::size_t>(y) * pitch);
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                // The top byte is alpha: 0x80FFFFFF gives 128 and counts as transparent. One such
                // texel settles the answer; the break leaves the row and the flag test in the
                // outer loop ends the scan.
                if ((row[x] >> 24) < 255) {
                    mFlags |= kTransparent;
                    break;
                }
            }
        }
        Unlock(0);
    }
}

void Texture::Reformat(int width, int height, gpu::Format format, bool rebuildMips, bool detectAlpha) {
    Use();
    if (!mTexture) return;
    gpu::SurfaceDesc desc;
    mTexture->GetLevelDesc(0, desc);
    // When nothing changes, the mip rebuild and the alpha detection are skipped too, whatever the
    // arguments ask for.
    if (desc.format == format && static_cast<int>(desc.width) == width && static_cast<int>(desc.height) == height) return;
    ReleaseLocks();
    gpu::Ref<gpu::Texture> fresh;
    // A level count of 0 asks for the full mip chain down to 1 x 1.
    CheckDxResult(gDevice->CreateTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), 0, 0, format,
                                         gpu::POOL_MANAGED, fresh));
    gpu::Ref<gpu::Surface> from, to;
    CheckDxResult(mTexture->GetSurfaceLevel(0, from));
    CheckDxResult(fresh->GetSurfaceLevel(0, to));
    // Only level 0 is copied. The smaller levels hold nothing useful until mips are generated, so
    // a caller passing false for `rebuildMips` has to do that itself, as SetAlpha does.
    CheckDxResult(gpu::LoadSurfaceFromSurface(to.Get(), nullptr, from.Get(), nullptr, gpu::FILTER_POINT, 0));
    mTexture = fresh;
    mWidth = static_cast<std::uint16_t>(width);
    mHeight = static_cast<std::uint16_t>(height);
    if (rebuildMips) GenerateMips(gpu::FILTER_LINEAR);
    if (detectAlpha) DetectAlpha();
}

void Texture::SetAlpha(int alpha, std::uint32_t color, bool onlyMatching) {
    Use();
    if (!mTexture) return;
    // Alpha needs a format that stores it. Mips are not built yet, because level 0 is about to
    // change and they are made from it at the end.
    Reformat(mWidth, mHeight, gpu::FMT_A8R8G8B8, false, false);
    int pitch = 0;
    std::uint8_t* bits = Lock(kLockReadWrite, &pitch, 0);
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
    for (int y = 0; y < mHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y) * pitch);
        for (int x = 0; x < mWidth; ++x) {
            // XOR leaves zero bits where two colours agree, and the mask drops alpha from the
            // comparison. Key 0xFFFF00FF and texel 0x00FF00FF differ by 0xFF000000, which masks to
            // 0: a match.
            if (!onlyMatching || ((row[x] ^ color) & 0x00FFFFFFu) == 0) row[x] = (row[x] & 0x00FFFFFFu) | a;
        }
    }
    Unlock(0);
    GenerateMips(gpu::FILTER_LINEAR);
    // The flag follows the argument, not the texels: with `onlyMatching` it is set even when no
    // texel matched. The unclamped value is tested, so 300 counts as opaque and -5 as transparent.
    if (alpha <= 254) {
        mFlags |= kTransparent;
    } else {
        mFlags &= static_cast<std::uint16_t>(~kTransparent);
    }
}

void Texture::SetMipAlphaRamp() {
    Use();
    if ((mFlags & kAlphaRamped) || !mTexture) return;
    Reformat(mWidth, mHeight, gpu::FMT_A8R8G8B8, true, false);
    const int levels = GetLevelCount();
    for (int level = 0; level < levels; ++level) {
        const double t = RampT(level, levels);
        // Five levels get alpha 0, 111, 191, 239 and 255. At level 1, t is 0.75 and (1 - 0.5625) x
        // 255 = 111.56, cut to 111. The full-size level is invisible and the smallest opaque; a
        // one-level texture becomes fully transparent.
        const auto alpha = static_cast<std::uint32_t>((1.0 - t * t) * 255.0) << 24;
        gpu::SurfaceDesc desc;
        mTexture->GetLevelDesc(static_cast<std::uint32_t>(level), desc);
        int pitch = 0;
        std::uint8_t* bits = Lock(kLockReadWrite, &pitch, level);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::size_t>(y) * pitch);
            for (std::uint32_t x = 0; x < desc.width; ++x) row[x] = (row[x] & 0x00FFFFFFu) | alpha;
        }
        Unlock(level);
    }
    mFlags |= kTransparent | kAlphaRamped;
    // The ramp and the grey fade exclude each other: each sets its own mark and clears the
    // other's, so the other operation can be applied afterwards.
    mFlags &= static_cast<std::uint16_t>(~kFadedToGrey);
}

void Texture::FadeMipsToGrey(bool ramped) {
    Use();
    if ((mFlags & kFadedToGrey) || !mTexture) return;
    // The format without alpha is used, so an earlier alpha ramp is lost. A change of format also
    // rebuilds the mips from level 0 before they are faded.
    Reformat(mWidth, mHeight, gpu::FMT_X8R8G8B8, true, false);
    const int levels = GetLevelCount();
    for (int level = 0; level < levels; ++level) {
        const int e = ramped ? static_cast<int>(RampT(level, levels) * 255.0) : 89;
        gpu::SurfaceDesc desc;
        mTexture->GetLevelDesc(static_cast<std::uint32_t>(level), desc);
        int pitch = 0;
        std::uint8_t* bits = Lock(kLockReadWrite, &pitch, level);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            std::uint8_t* row = bits + static_cast<std::size_t>(y) * pitch;
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                // The three colour bytes are treated alike, so their order does not matter; the
                // fourth byte is left alone.
                for (int c = 0; c < 3; ++c) {
                    std::uint8_t& v = row[4 * x + static_cast<std::uint32_t>(c)];
                    // The distance from 128 is scaled by e/256. With e = 89, 255 becomes 128 +
                    // (127 x 89 >> 8) = 172, and 0 becomes 128 - 45 = 83, as the shift rounds
                    // downward. Even e = 255 is not quite the identity: 255 becomes 254.
                    v = static_cast<std::uint8_t>(128 + (((static_cast<int>(v) - 128) * e) >> 8));
                }
            }
        }
        Unlock(level);
    }
    mFlags |= kFadedToGrey;
    mFlags &= static_cast<std::uint16_t>(~(kTransparent | kAlphaRamped));
}

bool Texture::SaveToFile(const std::string& path) {
    Use();
    gpu::Ref<gpu::Surface> level;
    if (!mTexture || gpu::Failed(mTexture->GetSurfaceLevel(0, level))) {
        ReportDirectXError(gpu::ERR_INVALIDCALL);
        return false;
    }
    std::vector<std::uint8_t> bmp;
    // The BMP is built in memory before the file is opened, so a surface that cannot be converted
    // creates no file.
    if (gpu::Failed(gpu::SaveSurfaceToBmp(level.Get(), nullptr, bmp))) return false;
    FileStream file;
    if (!file.Open(path, "wb")) return false;
    // Flush is part of the answer because buffered data may fail to reach the disk only then. A
    // failed write leaves the partial file in place.
    const bool ok = file.Write(bmp.data(), bmp.size()) == bmp.size() && file.Flush();
    file.Close();
    return ok;
}

// ---------------------------------------------------------------------------------------------
// CubeTexture

CubeTexture::CubeTexture(std::string_view name) : Resource(name) {}

CubeTexture::~CubeTexture() = default;

bool CubeTexture::LoadFile(std::string_view path) {
    gpu::Device* device = GpuDevice();
    if (!device) return false;
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    if (bytes.empty()) return false;
    gpu::Ref<gpu::CubeTexture> cube;
    if (gpu::Failed(gpu::CreateCubeTextureFromFileInMemory(device, bytes.data(), bytes.size(), cube))) return false;
    mTexture = cube;
    return true;
}

void CubeTexture::Load() {
    mTexture.Reset();
    // mLoaded tells whether the cube's own file loaded; it stays false when the default cube
    // stands in.
    mLoaded = LoadFile(Name());
    if (!mLoaded) {
        App::Log("Cube texture %s not found, loading default", Name().c_str());
        // Drawing with no environment map is allowed: a missing default only logs.
        if (!LoadFile(kDefaultCube)) App::Log("Default cube texture %s not found", kDefaultCube);
    }
    // Marked loaded even when both files failed, so that the search is not repeated at each use;
    // GetGpuTexture then answers null.
    MarkLoaded();
}

void CubeTexture::Unload() {
    mTexture.Reset();
    mLoaded = false;
    MarkUnloaded();
}

gpu::CubeTexture* CubeTexture::GetGpuTexture() {
    Use();
    return mTexture.Get();
}

// ---------------------------------------------------------------------------------------------
// TextureLock

TextureLock::TextureLock(Texture* texture, int mode, int level) : mTexture(texture), mLevel(level) {
    // With a null texture, or when Lock fails, Bits() stays null, so callers must test it before
    // using Row().
    if (texture) mBits = texture->Lock(mode, &mPitch, level);
}

TextureLock::~TextureLock() {
    if (Texture* t = mTexture.As<Texture>()) t->Unlock(mLevel);
}
