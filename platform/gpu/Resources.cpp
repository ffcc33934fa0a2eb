// Device resources: textures, surfaces, buffers and vertex declarations, their creation, locks,
// and the copies between their memory and graphics sides.

#include <algorithm>
#include <cstring>

#include "platform/gpu/Gpu_local.h"
#include "platform/image/Image.h"

namespace gpu {

// ---------------------------------------------------------------------------------------------
// Formats

GlFormat GlFormatOf(Format format) {
    // The packed _REV types with GL_BGRA make OpenGL read a texel as the number 0xAARRGGBB, so
    // memory goes up and down without swizzling. X8R8G8B8 shares the storage of A8R8G8B8 and
    // differs only in `opaque`. A format outside the list gives all zeros, so callers check the
    // format first.
    switch (format) {
        case FMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
        case FMT_X8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true};
        case FMT_R5G6B5: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
        case FMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
        case FMT_D16: return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false};
        case FMT_D24X8: return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, false};
        case FMT_D24S8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, false};
        default: return {};
    }
}

std::uint32_t ReadTexel(Format format, const std::uint8_t* p) {
    switch (format) {
        case FMT_A8R8G8B8: {
            std::uint32_t v;
            // Copied rather than read through a cast pointer, since `p` need not be aligned to
            // four bytes.
            std::memcpy(&v, p, 4);
            return v;
        }
        case FMT_X8R8G8B8: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            // The X byte may hold anything, so alpha is forced: 0x00102030 reads as 0xFF102030.
            return v | 0xFF000000u;
        }
        // The low byte comes first: bytes 00 F8 make 0xF800, which is full red in 5-6-5.
        case FMT_R5G6B5: return img::UnpackR5G6B5(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        case FMT_A4R4G4B4: return img::UnpackA4R4G4B4(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        default: return 0;
    }
}

// The inverse of ReadTexel. The 16-bit formats lose low bits on the way, and an unsupported format
// leaves the destination untouched.
void WriteTexel(Format format, std::uint8_t* p, std::uint32_t argb) {
    switch (format) {
        case FMT_A8R8G8B8: std::memcpy(p, &argb, 4); break;
        case FMT_X8R8G8B8: argb |= 0xFF000000u; std::memcpy(p, &argb, 4); break;
        case FMT_R5G6B5: {
            const std::uint16_t v = img::PackR5G6B5(argb);
            std::memcpy(p, &v, 2);
            break;
        }
        case FMT_A4R4G4B4: {
            const std::uint16_t v = img::PackA4R4G4B4(argb);
            std::memcpy(p, &v, 2);
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// Graphics side of images

void CreateGlImage(Image2D& image) {
    // The context must be current. Any name already in `renderbuffer` is overwritten without being
    // deleted, and the new storage has undefined contents until it is cleared, drawn or uploaded.
    const GlFormat f = GlFormatOf(image.format);
    glGenRenderbuffers(1, &image.renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, image.renderbuffer);
    if (image.samples != MULTISAMPLE_NONE) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(image.samples), f.internal, image.width,
                                         image.height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, f.internal, image.width, image.height);
    }
}

// For standalone surfaces only; a texture level's GL name belongs to its BaseTexture. Zeroing the
// name makes a repeated call do nothing.
void DeleteGlImage(Image2D& image) {
    if (image.renderbuffer) glDeleteRenderbuffers(1, &image.renderbuffer);
    image.renderbuffer = 0;
}

void AttachImage(GLenum framebuffer, GLenum attachment, const Image2D& image) {
    // The caller must already have bound a framebuffer object to `framebuffer`. An image has
    // either a renderbuffer or a texture level, and the renderbuffer is tried first.
    if (image.renderbuffer) {
        glFramebufferRenderbuffer(framebuffer, attachment, GL_RENDERBUFFER, image.renderbuffer);
    } else {
        glFramebufferTexture2D(framebuffer, attachment, image.target, image.texture, image.level);
    }
}

namespace {

// A single-sample renderbuffer copy of a multisampled image, for reading and uploading.
GLuint ResolveCopy(Device::Gl& gl, const Image2D& image) {
    // Copies the whole record to inherit size and format; then samples and renderbuffer are
    // replaced so that the copy gets single-sample storage of its own.
    Image2D plain = image;
    plain.samples = MULTISAMPLE_NONE;
    plain.renderbuffer = 0;
    CreateGlImage(plain);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.readFbo);
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.drawFbo);
    AttachImage(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, plain);
    // Blitting multisampled to single-sample storage resolves the samples. OpenGL requires both
    // rectangles to have the same size for this.
    glBlitFramebuffer(0, 0, image.width, image.height, 0, 0, image.width, image.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The bindings changed behind the device's cache; 0 stops it from skipping the next
    // framebuffer bind as a repeat.
    gl.boundFbo = 0;
    // The caller owns the returned name and must delete it, as ReadGlImage does.
    return plain.renderbuffer;
}

}  // namespace

// Works for colour images only, since the source is attached as a colour buffer. `out` needs room
// for height rows of `pitch` bytes, and the context must be current. Rows are not flipped: row 0
// is y = 0 on the graphics side, just as UploadGlImage stores it.
void ReadGlImage(Device::Gl& gl, const Image2D& image, std::uint8_t* out, int pitch) {
    const GlFormat f = GlFormatOf(image.format);
    GLuint resolved = 0;
    const Image2D* source = &image;
    Image2D plain;
    // glReadPixels fails on a multisampled framebuffer, so the samples are resolved into a
    // temporary renderbuffer first.
    if (image.samples != MULTISAMPLE_NONE) {
        resolved = ResolveCopy(gl, image);
        plain = image;
        plain.samples = MULTISAMPLE_NONE;
        plain.renderbuffer = resolved;
        source = &plain;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.readFbo);
    AttachImage(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, *source);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts the row length in texels, so `pitch` must be a multiple of the texel size:
    // 1024 bytes at 4 per texel is 256.
    glPixelStorei(GL_PACK_ROW_LENGTH, pitch / image.bytesPerTexel);
    glReadPixels(0, 0, image.width, image.height, f.format, f.type, out);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Leave no stale attachment behind: the image may be deleted next.
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    gl.boundFbo = 0;
    if (resolved) glDeleteRenderbuffers(1, &resolved);
    // The stored alpha of an X8 format means nothing, so readers get 0xFF instead. R5G6B5 is
    // opaque too but has no alpha byte to set, hence the size test.
    if (f.opaque && image.bytesPerTexel == 4) {
        for (int y = 0; y < image.height; ++y) {
            std::uint8_t* row = out + static_cast<std::size_t>(y) * pitch;
            for (int x = 0; x < image.width; ++x) row[4 * x + 3] = 0xFF;
        }
    }
}

// Makes the memory copy current before the CPU touches it. The whole level is read back, even when
// only a small rectangle is wanted. Without a graphics copy this only allocates zeroed memory if
// there is none yet.
void Device::SyncToMemory(Image2D& image) {
    image.EnsureMemory();
    // Depth images are left out because ReadGlImage attaches its source as colour.
    if (image.memoryStale && mGl && image.OnGpu() && !IsDepthFormat(image.format)) {
        mGl->context->MakeCurrent();
        ReadGlImage(*mGl, image, image.memory.data(), image.Pitch());
    }
    image.memoryStale = false;
}

// Sends the complete image, so `memory` must already be allocated and current in full. The context
// must be current.
void UploadGlImage(Device::Gl& gl, Image2D& image) {
    const GlFormat f = GlFormatOf(image.format);
    // Rows are packed without padding. With OpenGL's default alignment of 4, a 3-texel row of a
    // 16-bit format would be read as 8 bytes instead of 6.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (image.texture) {
        // A cube map is bound as a whole, while the upload itself names the single face through
        // image.target.
        const GLenum bindTarget = image.target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
        glActiveTexture(kWorkUnit);
        glBindTexture(bindTarget, image.texture);
        glTexSubImage2D(image.target, image.level, 0, 0, image.width, image.height, f.format, f.type, image.memory.data());
    } else if (image.renderbuffer) {
        // Renderbuffers take texels only through a blit from a texture.
        GLuint temp = 0;
        glGenTextures(1, &temp);
        glActiveTexture(kWorkUnit);
        glBindTexture(GL_TEXTURE_2D, temp);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internal), image.width, image.height, 0, f.format, f.type,
                     image.memory.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.readFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, temp, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.drawFbo);
        AttachImage(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, image);
        // The scissor test clips blits too; left on, it could keep part of the image from
        // arriving.
        glDisable(GL_SCISSOR_TEST);
        // If the target is multisampled, OpenGL copies each source texel to all of its samples.
        glBlitFramebuffer(0, 0, image.width, image.height, 0, 0, image.width, image.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glDeleteTextures(1, &temp);
        gl.boundFbo = 0;
        // The scissor test was switched off above, so the device must send its states again before
        // the next draw.
        gl.statesDirty = true;
    }
    image.gpuStale = false;
}

// The deferred half of UnlockLevel: sends just the levels written since their last upload. Managed
// levels start out stale, so the first call uploads all of them. Memory-only textures have no GL
// name and are passed over.
void Device::SyncToGpu(BaseTexture& texture) {
    if (!mGl) return;
    for (auto& image : texture.mImages) {
        if (image->gpuStale && image->texture) {
            mGl->context->MakeCurrent();
            UploadGlImage(*mGl, *image);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Resource

Resource::Resource(Device* device, Pool pool) : mDevice(device), mPool(pool) {
    // The device may be null; such a resource is simply never registered.
    if (mDevice) mDevice->OnResourceCreated(this);
}

// Runs after the derived destructors, so those can still reach the device to free their OpenGL
// names before the resource signs off here.
Resource::~Resource() {
    if (mDevice) mDevice->OnResourceDestroyed(this);
}

// ---------------------------------------------------------------------------------------------
// Textures

BaseTexture::BaseTexture(Device* device, Pool pool, Format format, std::uint32_t usage, std::uint32_t levels, int faces,
                         std::uint32_t width, std::uint32_t height)
    : Resource(device, pool), mFormat(format), mUsage(usage), mLevels(levels), mFaces(faces) {
    for (int f = 0; f < faces; ++f) {
        // Levels are the inner loop, so images lie face by face; Level() computes its index from
        // this order.
        for (std::uint32_t l = 0; l < levels; ++l) {
            auto image = std::make_unique<Image2D>();
            image->format = format;
            // Each level halves the size but stops at 1: level 7 of a 256x64 texture is 2x1, as 64
            // >> 7 is 0.
            image->width = static_cast<int>(std::max<std::uint32_t>(1, width >> l));
            image->height = static_cast<int>(std::max<std::uint32_t>(1, height >> l));
            image->bytesPerTexel = FormatBytes(format);
            image->level = static_cast<int>(l);
            image->target = faces == 1 ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(f);
            // Default-pool levels get memory only when a lock or read needs it.
            if (pool != POOL_DEFAULT) image->EnsureMemory();
            // Each image is allocated separately so that its address stays fixed; surfaces and the
            // framebuffer cache keep raw pointers to it.
            mImages.push_back(std::move(image));
        }
    }
}

BaseTexture::~BaseTexture() {
    Device* device = GetDevice();
    if (device && device->GlState()) {
        device->GlState()->context->MakeCurrent();
        // The framebuffer cache identifies images by address, so its entries must go before the
        // images do. Otherwise a later image at the same address could match an old framebuffer.
        for (auto& image : mImages) device->GlState()->ForgetImage(image.get());
        if (mGlName) glDeleteTextures(1, &mGlName);
    }
}

// With 3 levels, face 2 level 1 is image 2 * 3 + 1 = 7. Nothing is checked here; callers verify
// face and level first.
Image2D& BaseTexture::Level(std::uint32_t face, std::uint32_t level) { return *mImages[face * mLevels + level]; }

HRESULT BaseTexture::LevelDesc(std::uint32_t level, SurfaceDesc& out) const {
    if (level >= mLevels) return ERR_INVALIDCALL;
    // Index `level` alone picks face 0, which is enough because all faces have the same sizes.
    const Image2D& image = *mImages[level];
    out.format = mFormat;
    out.usage = mUsage;
    out.pool = GetPool();
    out.multiSampleType = MULTISAMPLE_NONE;
    out.width = static_cast<std::uint32_t>(image.width);
    out.height = static_cast<std::uint32_t>(image.height);
    return S_OK;
}

// Hands out a pointer into the memory copy, which stays locked until UnlockLevel. `out` is cleared
// first, so a refused lock leaves a null pointer and a pitch of 0.
HRESULT BaseTexture::LockLevel(std::uint32_t face, std::uint32_t level, LockedRect& out, const Rect* rect,
                               std::uint32_t flags) {
    out = LockedRect{};
    if (face >= static_cast<std::uint32_t>(mFaces) || level >= mLevels) return ERR_INVALIDCALL;
    if (GetPool() == POOL_DEFAULT && !(mUsage & USAGE_DYNAMIC)) return ERR_INVALIDCALL;
    Image2D& image = Level(face, level);
    // A level takes one lock at a time, whatever the rectangles; other levels and faces stay
    // available.
    if (image.lockCount > 0) return ERR_INVALIDCALL;
    if (rect && (rect->left < 0 || rect->top < 0 || rect->right > image.width || rect->bottom > image.height ||
                 rect->left >= rect->right || rect->top >= rect->bottom)) {
        return ERR_INVALIDCALL;
    }
    if (GetDevice()) {
        // The full level is refreshed even for a partial or write lock, because the later upload
        // sends the full level and would otherwise carry outdated texels around the rectangle.
        GetDevice()->SyncToMemory(image);
    } else {
        image.EnsureMemory();
    }
    out.pitch = image.Pitch();
    // For a 64-wide 32-bit level, a rectangle at left 10, top 2 starts at byte 2 * 256 + 10 * 4 =
    // 552.
    out.bits = image.memory.data() + (rect ? static_cast<std::size_t>(rect->top) * image.Pitch() +
                                                 static_cast<std::size_t>(rect->left) * image.bytesPerTexel
                                           : 0);
    image.lockCount = 1;
    image.lockReadOnly = (flags & LOCK_READONLY) != 0;
    return S_OK;
}

// Only marks the level; SyncToGpu does the upload. Several locks before the next sync therefore
// cost a single transfer.
HRESULT BaseTexture::UnlockLevel(std::uint32_t face, std::uint32_t level) {
    if (face >= static_cast<std::uint32_t>(mFaces) || level >= mLevels) return ERR_INVALIDCALL;
    Image2D& image = Level(face, level);
    if (image.lockCount == 0) return ERR_INVALIDCALL;
    image.lockCount = 0;
    if (!image.lockReadOnly && image.texture) image.gpuStale = true;
    return S_OK;
}

HRESULT BaseTexture::LevelSurface(std::uint32_t face, std::uint32_t level, Ref<Surface>& out) {
    out.Reset();
    if (face >= static_cast<std::uint32_t>(mFaces) || level >= mLevels) return ERR_INVALIDCALL;
    // Same condition as in LockLevel: the default pool needs USAGE_DYNAMIC.
    const bool lockable = GetPool() != POOL_DEFAULT || (mUsage & USAGE_DYNAMIC);
    // The surface points at the texture's own image, so anything written or rendered through it
    // belongs to the texture. Each call makes a new Surface object.
    out = Ref<Surface>::Adopt(new Surface(GetDevice(), GetPool(), mUsage, &Level(face, level), this, lockable));
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Surfaces

Surface::Surface(Device* device, Pool pool, std::uint32_t usage, Image2D* image, BaseTexture* container, bool lockable)
    : Resource(device, pool), mUsage(usage), mImage(image), mContainer(container), mLockable(lockable) {}

Surface::~Surface() {
    Device* device = GetDevice();
    // Only a standalone surface has mOwned set. A surface of a texture level frees nothing,
    // because the image and its GL name belong to the texture.
    if (mOwned && device && device->GlState()) {
        device->GlState()->context->MakeCurrent();
        device->GlState()->ForgetImage(mOwned.get());
        DeleteGlImage(*mOwned);
    }
}

HRESULT Surface::GetDesc(SurfaceDesc& out) const {
    out.format = mImage->format;
    out.usage = mUsage;
    out.pool = GetPool();
    out.multiSampleType = mImage->samples;
    out.width = static_cast<std::uint32_t>(mImage->width);
    out.height = static_cast<std::uint32_t>(mImage->height);
    return S_OK;
}

// A surface of a texture level locks through that texture, so both share one lock count and the
// same pool rules. A standalone surface applies its own checks below.
HRESULT Surface::LockRect(LockedRect& out, const Rect* rect, std::uint32_t flags) {
    out = LockedRect{};
    if (mContainer) {
        // Find this level in its texture.
        for (std::uint32_t f = 0; f < (mContainer->GetKind() == BaseTexture::Kind::Cube ? 6u : 1u); ++f) {
            for (std::uint32_t l = 0; l < mContainer->GetLevelCount(); ++l) {
                // The surface stores no face or level number; comparing image addresses recovers
                // both.
                if (&mContainer->Level(f, l) == mImage) {
                    if (mContainer->GetKind() == BaseTexture::Kind::Cube) {
                        return static_cast<CubeTexture*>(mContainer.Get())->LockRect(static_cast<CubeFace>(f), l, out, rect, flags);
                    }
                    return static_cast<Texture*>(mContainer.Get())->LockRect(l, out, rect, flags);
                }
            }
        }
        return ERR_INVALIDCALL;
    }
    // Depth surfaces are refused because SyncToMemory never reads depth back.
    if (!mLockable || IsDepthFormat(mImage->format) || mImage->lockCount > 0) return ERR_INVALIDCALL;
    if (rect && (rect->left < 0 || rect->top < 0 || rect->right > mImage->width || rect->bottom > mImage->height ||
                 rect->left >= rect->right || rect->top >= rect->bottom)) {
        return ERR_INVALIDCALL;
    }
    if (GetDevice()) {
        GetDevice()->SyncToMemory(*mImage);
    } else {
        mImage->EnsureMemory();
    }
    out.pitch = mImage->Pitch();
    out.bits = mImage->memory.data() + (rect ? static_cast<std::size_t>(rect->top) * mImage->Pitch() +
                                                   static_cast<std::size_t>(rect->left) * mImage->bytesPerTexel
                                             : 0);
    mImage->lockCount = 1;
    mImage->lockReadOnly = (flags & LOCK_READONLY) != 0;
    return S_OK;
}

// Texture levels are passed on to their texture, which defers the upload. A standalone surface
// uploads at once, since SyncToGpu walks only the images of textures.
HRESULT Surface::UnlockRect() {
    if (mContainer) {
        for (std::uint32_t f = 0; f < (mContainer->GetKind() == BaseTexture::Kind::Cube ? 6u : 1u); ++f) {
            for (std::uint32_t l = 0; l < mContainer->GetLevelCount(); ++l) {
                if (&mContainer->Level(f, l) == mImage) {
                    if (mContainer->GetKind() == BaseTexture::Kind::Cube) {
                        return static_cast<CubeTexture*>(mContainer.Get())->UnlockRect(static_cast<CubeFace>(f), l);
                    }
                    return static_cast<Texture*>(mContainer.Get())->UnlockRect(l);
                }
            }
        }
        return ERR_INVALIDCALL;
    }
    if (mImage->lockCount == 0) return ERR_INVALIDCALL;
    mImage->lockCount = 0;
    // A read-only lock or a surface living in memory alone has nothing to send.
    if (!mImage->lockReadOnly && mImage->OnGpu() && GetDevice() && GetDevice()->GlState()) {
        GetDevice()->GlState()->context->MakeCurrent();
        UploadGlImage(*GetDevice()->GlState(), *mImage);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Buffers

Buffer::Buffer(Device* device, Pool pool, std::uint32_t usage, std::uint32_t bytes)
    : Resource(device, pool), mBytes(bytes, 0), mUsage(usage) {}

Buffer::~Buffer() {
    Device* device = GetDevice();
    // A buffer made without OpenGL has no name, so only its memory goes.
    if (device && device->GlState() && mGlName) {
        device->GlState()->context->MakeCurrent();
        glDeleteBuffers(1, &mGlName);
    }
}

// Locks a byte range of the memory copy, one range at a time. A size of 0 means everything from
// `offset` to the end. An offset equal to the buffer size is accepted and gives an empty range.
HRESULT Buffer::Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) {
    if (!data) return ERR_INVALIDCALL;
    *data = nullptr;
    if (mLocked || offset > mBytes.size()) return ERR_INVALIDCALL;
    if (size == 0) size = static_cast<std::uint32_t>(mBytes.size()) - offset;
    // Compared by subtraction, which cannot go below zero after the offset check. Adding instead
    // could wrap in 32 bits: 16 + 0xFFFFFFFF is 15 and would pass.
    if (size > mBytes.size() - offset) return ERR_INVALIDCALL;
    mLocked = true;
    mLockReadOnly = (flags & LOCK_READONLY) != 0;
    // Remembered so that Unlock can send this part only.
    mLockBegin = offset;
    mLockEnd = offset + size;
    *data = mBytes.data() + offset;
    return S_OK;
}

HRESULT Buffer::Unlock() {
    if (!mLocked) return ERR_INVALIDCALL;
    mLocked = false;
    Device* device = GetDevice();
    // An empty or read-only range, or a buffer without a GL name, ends the lock with no transfer.
    if (!mLockReadOnly && mGlName && device && device->GlState() && mLockEnd > mLockBegin) {
        device->GlState()->context->MakeCurrent();
        // The copy target is used because it is not part of the vertex array state, so the
        // bindings used for drawing stay as they were.
        glBindBuffer(GL_COPY_WRITE_BUFFER, mGlName);
        glBufferSubData(GL_COPY_WRITE_BUFFER, mLockBegin, mLockEnd - mLockBegin, mBytes.data() + mLockBegin);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Creation

namespace {

// At the upper limit a 32-bit row takes 65536 bytes and a level 1 GiB, so the int arithmetic of
// Pitch() cannot overflow.
bool SizeOk(std::uint32_t w, std::uint32_t h) { return w > 0 && h > 0 && w <= 16384 && h <= 16384; }

// 0 asks for the full chain, and a larger request than the full chain is cut down to it.
std::uint32_t LevelsFor(std::uint32_t levels, std::uint32_t w, std::uint32_t h) {
    const auto full = static_cast<std::uint32_t>(img::FullMipCount(static_cast<int>(w), static_cast<int>(h)));
    return levels == 0 ? full : std::min(levels, full);
}

}  // namespace

// The graphics side of a texture in the default or managed pool: storage for every level of
// every face; managed levels are uploaded from memory on first use.
void Device::CreateGlTexture(BaseTexture& texture) {
    // The system memory and scratch pools stay without a GL name, which is what the upload and
    // unlock code tests.
    if (!mGl || (texture.GetPool() != POOL_DEFAULT && texture.GetPool() != POOL_MANAGED)) return;
    mGl->context->MakeCurrent();
    const GlFormat f = GlFormatOf(texture.GetFormat());
    const bool cube = texture.GetKind() == BaseTexture::Kind::Cube;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    glGenTextures(1, &texture.mGlName);
    glActiveTexture(kWorkUnit);
    glBindTexture(target, texture.mGlName);
    for (std::uint32_t face = 0; face < (cube ? 6u : 1u); ++face) {
        for (std::uint32_t l = 0; l < texture.GetLevelCount(); ++l) {
            Image2D& image = texture.Level(face, l);
            // The null pointer reserves storage without filling it.
            glTexImage2D(image.target, static_cast<GLint>(l), static_cast<GLint>(f.internal), image.width, image.height, 0, f.format,
                         f.type, nullptr);
            // From here on the image counts as being on the graphics side.
            image.texture = texture.mGlName;
            // Managed levels already have zeroed memory to send, while default-pool levels have
            // none yet, so marking them would upload from an empty vector.
            image.gpuStale = texture.GetPool() == POOL_MANAGED;
        }
    }
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // OpenGL otherwise expects a chain down to 1x1, and a shorter one would be incomplete when
    // sampled with a mip filter.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(texture.GetLevelCount() - 1));
    // Shaders then read alpha as 1 whatever the stored byte holds.
    if (f.opaque) glTexParameteri(target, GL_TEXTURE_SWIZZLE_A, GL_ONE);
}

HRESULT Device::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                              Format format, Pool pool, Ref<Texture>& out) {
    out.Reset();
    if (!SizeOk(width, height) || !IsColorFormat(format)) return ERR_INVALIDCALL;
    // A render target is drawn into on the graphics side, so it must be in the default pool; it
    // also gets exactly one level, whatever was requested.
    if ((usage & USAGE_RENDERTARGET) && pool != POOL_DEFAULT) return ERR_INVALIDCALL;
    levels = (usage & USAGE_RENDERTARGET) ? 1 : LevelsFor(levels, width, height);
    out = Ref<Texture>::Adopt(new Texture(this, pool, format, usage, levels, 1, width, height));
    CreateGlTexture(*out);
    return S_OK;
}

HRESULT Device::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
                                  Ref<CubeTexture>& out) {
    out.Reset();
    // Cube textures are square, so one edge serves as both width and height. They cannot be render
    // targets here.
    if (!SizeOk(edge, edge) || !IsColorFormat(format) || (usage & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    out = Ref<CubeTexture>::Adopt(new CubeTexture(this, pool, format, usage, LevelsFor(levels, edge, edge), 6, edge, edge));
    CreateGlTexture(*out);
    return S_OK;
}

namespace {

// Returns 0 without OpenGL, leaving the buffer in memory only. `data` must hold `length` bytes.
GLuint CreateGlBuffer(Device::Gl* gl, std::uint32_t length, std::uint32_t usage, const void* data) {
    if (!gl) return 0;
    gl->context->MakeCurrent();
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferData(GL_COPY_WRITE_BUFFER, length, data, (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    return name;
}

}  // namespace

HRESULT Device::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                   Ref<VertexBuffer>& out) {
    out.Reset();
    // The length is in bytes, up to 256 MiB (256 << 20 = 268435456).
    if (length == 0 || length > (256u << 20)) return ERR_INVALIDCALL;
    out = Ref<VertexBuffer>::Adopt(new VertexBuffer(this, pool, usage, length, fvf));
    // Done after construction, because the zero-filled memory of the new buffer is the initial
    // content; both copies start equal.
    out->mGlName = CreateGlBuffer(mGl.get(), length, usage, out->Data());
    return S_OK;
}

HRESULT Device::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                  Ref<IndexBuffer>& out) {
    out.Reset();
    // The format fixes the index width, 2 or 4 bytes, so nothing but the two index formats is
    // accepted.
    if (length == 0 || length > (256u << 20) || (format != FMT_INDEX16 && format != FMT_INDEX32)) return ERR_INVALIDCALL;
    out = Ref<IndexBuffer>::Adopt(new IndexBuffer(this, pool, usage, length, format));
    out->mGlName = CreateGlBuffer(mGl.get(), length, usage, out->Data());
    return S_OK;
}

// A surface of its own: on the graphics side as a renderbuffer when `onGpu`, else in memory.
Ref<Surface> Device::MakeSurface(std::uint32_t width, std::uint32_t height, Format format, MultisampleType samples,
                                 Pool pool, std::uint32_t usage, bool onGpu, bool lockable) {
    auto image = std::make_unique<Image2D>();
    image->format = format;
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->bytesPerTexel = FormatBytes(format);
    image->samples = samples;
    // Without OpenGL a colour surface falls back to memory even when `onGpu` is asked for. A depth
    // surface then has neither copy and only carries its description.
    if (onGpu && mGl) {
        mGl->context->MakeCurrent();
        CreateGlImage(*image);
    } else if (!IsDepthFormat(format)) {
        image->EnsureMemory();
    }
    // The raw pointer is taken before ownership moves on the next line. Moving the unique_ptr does
    // not move the image, so the pointer stays valid.
    Surface* surface = new Surface(this, pool, usage, image.get(), nullptr, lockable);
    surface->mOwned = std::move(image);
    return Ref<Surface>::Adopt(surface);
}

HRESULT Device::CreateRenderTarget(std::uint32_t width, std::uint32_t height, Format format, MultisampleType samples,
                                   std::uint32_t, bool lockable, Ref<Surface>& out) {
    out.Reset();
    if (!SizeOk(width, height) || !IsColorFormat(format)) return ERR_INVALIDCALL;
    // Multisampling needs OpenGL, and no more samples than the context offers: with maxSamples 2,
    // a request for 4 answers ERR_NOTAVAILABLE.
    if (samples != MULTISAMPLE_NONE && (!mGl || static_cast<int>(samples) > mGl->context->maxSamples)) return ERR_NOTAVAILABLE;
    // Without OpenGL the memory copy is the only one, so the target is made lockable regardless of
    // the request.
    out = MakeSurface(width, height, format, samples, POOL_DEFAULT, USAGE_RENDERTARGET, true, lockable || !mGl);
    return S_OK;
}

HRESULT Device::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                          MultisampleType samples, std::uint32_t, bool, Ref<Surface>& out) {
    out.Reset();
    if (!SizeOk(width, height) || !IsDepthFormat(format)) return ERR_INVALIDCALL;
    if (samples != MULTISAMPLE_NONE && (!mGl || static_cast<int>(samples) > mGl->context->maxSamples)) return ERR_NOTAVAILABLE;
    // Depth surfaces are never lockable, whatever the caller passes.
    out = MakeSurface(width, height, format, samples, POOL_DEFAULT, USAGE_DEPTHSTENCIL, true, false);
    return S_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format, Pool pool,
                                            Ref<Surface>& out) {
    out.Reset();
    if (!SizeOk(width, height) || !IsColorFormat(format)) return ERR_INVALIDCALL;
    // Stays in memory in every pool, the default one included, and can always be locked.
    out = MakeSurface(width, height, format, MULTISAMPLE_NONE, pool, 0, false, true);
    return S_OK;
}

HRESULT Device::CreateVertexDeclaration(const VertexElement* elements, Ref<VertexDeclaration>& out) {
    out.Reset();
    if (!elements) return ERR_INVALIDCALL;
    std::vector<VertexElement> list;
    // The list must end with DECL_END, recognised by its stream number 0xFF alone. A list holding
    // just the terminator gives an empty declaration.
    for (int i = 0; elements[i].stream != 0xFF; ++i) {
        const VertexElement& e = elements[i];
        // Accepts up to 16 elements from streams 0 and 1. The count limit also ends the loop when
        // a terminator is missing.
        if (i >= 16 || e.stream > 1) return ERR_INVALIDCALL;
        if (e.type != DECLTYPE_FLOAT2 && e.type != DECLTYPE_FLOAT3 && e.type != DECLTYPE_FLOAT4 && e.type != DECLTYPE_COLOR) {
            return ERR_INVALIDCALL;
        }
        list.push_back(e);
    }
    // The declaration keeps its own copy of the elements, so the caller's array may go away
    // afterwards.
    out = Ref<VertexDeclaration>::Adopt(new VertexDeclaration(std::move(list)));
    return S_OK;
}

}  // namespace gpu
