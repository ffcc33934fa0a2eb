// The device's drawing side: states and their translation to OpenGL, render targets, clears,
// draws, and copies between surfaces.
//
// Sections: states - render targets and copies - frame and clear - translation to OpenGL -
// draws.

#include <algorithm>
#include <cstring>

#include "platform/gpu/Gpu_local.h"

namespace gpu {

// ---------------------------------------------------------------------------------------------
// States

HRESULT Device::SetRenderState(RenderState state, std::uint32_t value) {
    if (state >= kRenderStateCount) return ERR_INVALIDCALL;
    // Setters only record values; PrepareDraw sends them to OpenGL before the next draw. Setting
    // the value already held leaves the flag alone, so redundant calls cost no OpenGL work.
    if (mRenderStates[state] != value) {
        mRenderStates[state] = value;
        if (mGl) mGl->statesDirty = true;
    }
    return S_OK;
}

HRESULT Device::GetRenderState(RenderState state, std::uint32_t* value) const {
    if (state >= kRenderStateCount || !value) return ERR_INVALIDCALL;
    *value = mRenderStates[state];
    return S_OK;
}

HRESULT Device::SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) {
    if (sampler >= kMaxSamplers || state >= kSamplerStateCount) return ERR_INVALIDCALL;
    if (mSamplerStates[sampler][state] != value) {
        mSamplerStates[sampler][state] = value;
        // Each sampler has its own flag, so changing one doesn't resend the others.
        if (mGl) mGl->samplersDirty[sampler] = true;
    }
    return S_OK;
}

HRESULT Device::GetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t* value) const {
    if (sampler >= kMaxSamplers || state >= kSamplerStateCount || !value) return ERR_INVALIDCALL;
    *value = mSamplerStates[sampler][state];
    return S_OK;
}

HRESULT Device::SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) {
    if (stage >= kMaxSamplers || state >= kStageStateCount) return ERR_INVALIDCALL;
    // No dirty flag is raised, because PrepareDraw doesn't read the stage states.
    mStageStates[stage][state] = value;
    return S_OK;
}

HRESULT Device::GetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t* value) const {
    if (stage >= kMaxSamplers || state >= kStageStateCount || !value) return ERR_INVALIDCALL;
    *value = mStageStates[stage][state];
    return S_OK;
}

HRESULT Device::SetTexture(std::uint32_t stage, BaseTexture* texture) {
    if (stage >= kMaxSamplers) return ERR_INVALIDCALL;
    // Null empties the stage, while a texture made by another device is refused. Uploading and
    // binding wait until PrepareDraw.
    if (texture && texture->GetDevice() != this) return ERR_INVALIDCALL;
    mTextures[stage] = texture;
    return S_OK;
}

BaseTexture* Device::GetTexture(std::uint32_t stage) const { return stage < kMaxSamplers ? mTextures[stage].Get() : nullptr; }

// This setter and the ones for material, light and patch mode accept the call but store nothing; a
// draw takes its parameters from the bound program's uniforms.
HRESULT Device::SetTransform(TransformState, const float* matrix16) { return matrix16 ? S_OK : ERR_INVALIDCALL; }
HRESULT Device::SetMaterial(const void* material) { return material ? S_OK : ERR_INVALIDCALL; }
HRESULT Device::SetLight(std::uint32_t, const void* light) { return light ? S_OK : ERR_INVALIDCALL; }
HRESULT Device::LightEnable(std::uint32_t, bool) { return S_OK; }
HRESULT Device::SetNPatchMode(float) { return S_OK; }
HRESULT Device::SetFVF(std::uint32_t fvf) {
    mFvf = fvf;
    return S_OK;
}
HRESULT Device::SetVertexShader(Program* program) {
    // PrepareDraw takes the whole OpenGL program from here, so a draw without it fails with
    // ERR_INVALIDCALL.
    mVertexProgram = program;
    return S_OK;
}
HRESULT Device::SetPixelShader(Program* program) {
    // PrepareDraw doesn't look at this one; the linked program it binds is the one in
    // mVertexProgram.
    mPixelProgram = program;
    return S_OK;
}
// Constants belong to the effects' programs, which carry their own uniforms.
HRESULT Device::SetVertexShaderConstantF(std::uint32_t, const float*, std::uint32_t) { return S_OK; }
HRESULT Device::SetVertexShaderConstantI(std::uint32_t, const int*, std::uint32_t) { return S_OK; }
HRESULT Device::SetVertexShaderConstantB(std::uint32_t, const int*, std::uint32_t) { return S_OK; }
HRESULT Device::SetPixelShaderConstantF(std::uint32_t, const float*, std::uint32_t) { return S_OK; }
HRESULT Device::SetPixelShaderConstantI(std::uint32_t, const int*, std::uint32_t) { return S_OK; }
HRESULT Device::SetPixelShaderConstantB(std::uint32_t, const int*, std::uint32_t) { return S_OK; }

HRESULT Device::SetVertexDeclaration(VertexDeclaration* declaration) {
    mDeclaration = declaration;
    return S_OK;
}

HRESULT Device::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset, std::uint32_t stride) {
    // Only streams 0 and 1 exist. A null buffer unsets the stream, and inputs that read from it
    // then get their constant defaults.
    if (stream > 1 || (buffer && buffer->GetDevice() != this)) return ERR_INVALIDCALL;
    mStreams[stream] = Stream{Ref<VertexBuffer>(buffer), offset, stride};
    return S_OK;
}

HRESULT Device::SetIndices(IndexBuffer* buffer) {
    if (buffer && buffer->GetDevice() != this) return ERR_INVALIDCALL;
    mIndices = buffer;
    return S_OK;
}

HRESULT Device::SetViewport(const Viewport& viewport) {
    // A viewport larger than the target is kept: the program sets the size of a resized
    // window before the reset that gives the back buffer that size.
    if (viewport.width == 0 || viewport.height == 0 || viewport.width > 16384 || viewport.height > 16384) {
        return ERR_INVALIDCALL;
    }
    // The size is stored unclipped. Clear cuts it to the target itself, while PrepareDraw hands it
    // to glViewport as it is.
    mViewport = viewport;
    if (mGl) mGl->statesDirty = true;
    return S_OK;
}

HRESULT Device::GetViewport(Viewport& out) const {
    out = mViewport;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Render targets and copies
//
// FramebufferFor binds a framebuffer it makes (to GL_FRAMEBUFFER): callers that need two take
// both names first and bind them afterwards.

HRESULT Device::SetRenderTarget(std::uint32_t index, Surface* surface) {
    // Only one target is supported, and it can't be unset: null is refused like a surface that
    // lacks the render target usage or a colour format.
    if (index != 0 || !surface || surface->GetDevice() != this || !(surface->mUsage & USAGE_RENDERTARGET) ||
        !IsColorFormat(surface->Image().format)) {
        return ERR_INVALIDCALL;
    }
    mRenderTarget = surface;
    // As designed, a new render target brings a viewport of its whole size.
    mViewport = Viewport{0, 0, static_cast<std::uint32_t>(surface->Image().width),
                         static_cast<std::uint32_t>(surface->Image().height), 0.0f, 1.0f};
    if (mGl) mGl->statesDirty = true;
    return S_OK;
}

HRESULT Device::GetRenderTarget(std::uint32_t index, Ref<Surface>& out) {
    // The output is emptied first, so a caller that ignores the error doesn't keep an old surface.
    out.Reset();
    if (index != 0 || !mRenderTarget) return index != 0 ? ERR_INVALIDCALL : ERR_NOTFOUND;
    out = mRenderTarget;
    return S_OK;
}

HRESULT Device::SetDepthStencilSurface(Surface* surface) {
    // Null is allowed here and detaches the depth buffer.
    if (surface && (surface->GetDevice() != this || !IsDepthFormat(surface->Image().format))) return ERR_INVALIDCALL;
    mDepthSurface = surface;
    // The depth test is enabled only while a depth surface is set, so the states must be sent
    // again even if no render state changed.
    if (mGl) mGl->statesDirty = true;
    return S_OK;
}

HRESULT Device::GetDepthStencilSurface(Ref<Surface>& out) {
    out = mDepthSurface;
    return mDepthSurface ? S_OK : ERR_NOTFOUND;
}

HRESULT Device::GetRenderTargetData(Surface* renderTarget, Surface* destination) {
    if (!renderTarget || !destination) return ERR_INVALIDCALL;
    Image2D& src = renderTarget->Image();
    Image2D& dst = destination->Image();
    // This is a plain copy without scaling or conversion, so size and format must match exactly.
    // That also makes both memory blocks the same length for the memcpy.
    if (src.width != dst.width || src.height != dst.height || src.format != dst.format || !IsColorFormat(src.format)) {
        return ERR_INVALIDCALL;
    }
    // Draws leave the newest pixels on the GPU and only mark the memory copy stale, so it has to
    // be brought up to date before it is read.
    SyncToMemory(src);
    dst.EnsureMemory();
    std::memcpy(dst.memory.data(), src.memory.data(), dst.memory.size());
    // The copy changed only the memory side; if the destination also has a texture, that one is
    // now behind and is marked for upload.
    if (dst.texture) dst.gpuStale = true;
    return S_OK;
}

GLuint Device::Gl::FramebufferFor(const Image2D* color, const Image2D* depth) {
    // Framebuffers are cached by the addresses of their images. ForgetImage must therefore run
    // before an image goes away, or a new image at the same address would be given the old
    // framebuffer. A cache hit binds nothing, so callers bind the name themselves.
    for (const Fbo& f : fbos) {
        if (f.color == color && f.depth == depth) return f.name;
    }
    Fbo f{color, depth, 0};
    glGenFramebuffers(1, &f.name);
    glBindFramebuffer(GL_FRAMEBUFFER, f.name);
    if (color) {
        AttachImage(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, *color);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        // Without a colour image both buffers are set to none, so that the framebuffer doesn't
        // refer to an attachment it lacks.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    // D24S8 holds depth and stencil in one image and needs the combined attachment point; other
    // depth formats have no stencil part to attach.
    if (depth) AttachImage(GL_FRAMEBUFFER, depth->format == FMT_D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, *depth);
    // Making the framebuffer has bound it, so the record of the current binding has to follow.
    boundFbo = f.name;
    fbos.push_back(f);
    return f.name;
}

void Device::Gl::ForgetImage(const Image2D* image) {
    for (auto it = fbos.begin(); it != fbos.end();) {
        if (it->color == image || it->depth == image) {
            // Deleting the bound framebuffer makes OpenGL fall back to binding 0, and the record
            // is kept in step. Otherwise a reused name could look as if it were already bound.
            if (boundFbo == it->name) boundFbo = 0;
            glDeleteFramebuffers(1, &it->name);
            it = fbos.erase(it);
        } else {
            ++it;
        }
    }
}


HRESULT Device::BlitSurface(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destRect, bool linear) {
    if (!source || !destination) return ERR_INVALIDCALL;
    Image2D& src = source->Image();
    Image2D& dst = destination->Image();
    // A missing rectangle stands for the whole surface.
    const Rect s = sourceRect ? *sourceRect : Rect{0, 0, src.width, src.height};
    const Rect d = destRect ? *destRect : Rect{0, 0, dst.width, dst.height};
    // Both rectangles must lie inside their surfaces and hold at least one pixel, so blits that
    // are mirrored or partly outside are refused, not clipped.
    if (s.left < 0 || s.top < 0 || s.right > src.width || s.bottom > src.height || s.left >= s.right || s.top >= s.bottom ||
        d.left < 0 || d.top < 0 || d.right > dst.width || d.bottom > dst.height || d.left >= d.right || d.top >= d.bottom) {
        return ERR_INVALIDCALL;
    }
    const bool depth = IsDepthFormat(src.format);
    if (depth != IsDepthFormat(dst.format)) return ERR_INVALIDCALL;
    // OpenGL copies depth only between equal formats, and this method also asks for equal sizes.
    // Colour may be scaled and converted.
    if (depth && (src.format != dst.format || s.right - s.left != d.right - d.left || s.bottom - s.top != d.bottom - d.top)) {
        return ERR_INVALIDCALL;
    }
    // There is no path through memory here: both images need to be on the GPU.
    if (!mGl || !src.OnGpu() || !dst.OnGpu()) return ERR_NOTAVAILABLE;
    mGl->context->MakeCurrent();
    // Pixels written in memory may not have reached the source texture yet, and the blit would
    // copy the old ones.
    if (source->GetContainer()) SyncToGpu(*source->GetContainer());
    const GLuint readFbo = depth ? mGl->FramebufferFor(nullptr, &src) : mGl->FramebufferFor(&src, nullptr);
    const GLuint drawFbo = depth ? mGl->FramebufferFor(nullptr, &dst) : mGl->FramebufferFor(&dst, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
    // The scissor test also cuts blits, so it must be off. These direct state changes are made
    // good by statesDirty below, which has the next PrepareDraw send the program's values again.
    glDisable(GL_SCISSOR_TEST);
    if (depth) glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // OpenGL rejects linear filtering for depth, so the flag counts for colour only.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                      depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT, (linear && !depth) ? GL_LINEAR : GL_NEAREST);
    // Reading and drawing are now bound to different framebuffers. Zero matches no name from
    // FramebufferFor, so the next draw is sure to bind its own.
    mGl->boundFbo = 0;
    mGl->statesDirty = true;
    dst.memoryStale = true;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Frame and clear

HRESULT Device::BeginScene() {
    // Scenes don't nest: a second begin, or an end without a begin, fails and leaves the flag as
    // it was.
    if (mInScene) return ERR_INVALIDCALL;
    mInScene = true;
    return S_OK;
}

HRESULT Device::EndScene() {
    if (!mInScene) return ERR_INVALIDCALL;
    mInScene = false;
    // Hands the queued commands to the driver without waiting for them to finish.
    if (mGl) glFlush();
    return S_OK;
}

namespace {

void FillMemory(Image2D& image, const Rect& r, COLOR color) {
    // The buffer may not exist yet. Rows are found through the pitch, and r must already be
    // clipped to the image, since nothing is checked here.
    image.EnsureMemory();
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = image.memory.data() + static_cast<std::size_t>(y) * image.Pitch();
        for (int x = r.left; x < r.right; ++x) WriteTexel(image.format, row + x * image.bytesPerTexel, color);
    }
}

}  // namespace

HRESULT Device::Clear(std::uint32_t count, const Rect* rects, std::uint32_t flags, COLOR color, float z, std::uint32_t) {
    if (!mRenderTarget) return ERR_INVALIDCALL;
    // The flags are checked before anything is touched, so a refused clear changes no pixels.
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !mDepthSurface) return ERR_INVALIDCALL;
    const Image2D& bounds = mRenderTarget->Image();
    // A viewport may be larger than the target, so each edge is limited to it: 800x600 at the
    // origin of a 640x480 target becomes {0,0,640,480}.
    const Rect viewport{std::min(static_cast<int>(mViewport.x), bounds.width), std::min(static_cast<int>(mViewport.y), bounds.height),
                        std::min(static_cast<int>(mViewport.x + mViewport.width), bounds.width),
                        std::min(static_cast<int>(mViewport.y + mViewport.height), bounds.height)};
    std::vector<Rect> areas;
    if (count == 0 || !rects) {
        if (viewport.left < viewport.right && viewport.top < viewport.bottom) areas.push_back(viewport);
    } else {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Given rectangles are cut to the viewport, and those left empty are dropped. In
            // {0,0,640,480}, {-10,400,100,500} becomes {0,400,100,480}. If nothing is left, the
            // call still succeeds and clears nothing.
            Rect r{std::max(rects[i].left, viewport.left), std::max(rects[i].top, viewport.top),
                   std::min(rects[i].right, viewport.right), std::min(rects[i].bottom, viewport.bottom)};
            if (r.left < r.right && r.top < r.bottom) areas.push_back(r);
        }
    }
    Image2D& target = mRenderTarget->Image();
    // Without OpenGL, or for a target that is only in memory, the colour is written by the CPU;
    // depth has no counterpart on this path.
    if (!mGl || !target.OnGpu()) {
        if (flags & CLEAR_TARGET) {
            for (const Rect& r : areas) FillMemory(target, r, color);
            target.gpuStale = target.OnGpu();
        }
        return S_OK;
    }
    mGl->context->MakeCurrent();
    // A clear may cover only part of the target, so pixels waiting in memory must be uploaded
    // first to keep the rest right.
    if (mRenderTarget->GetContainer()) SyncToGpu(*mRenderTarget->GetContainer());
    // The same pair of colour and depth images is used in PrepareDraw, so both share one cached
    // framebuffer.
    const GLuint fbo = mGl->FramebufferFor(&target, mDepthSurface ? &mDepthSurface->Image() : nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    mGl->boundFbo = fbo;
    GLbitfield bits = 0;
    if (flags & CLEAR_TARGET) {
        bits |= GL_COLOR_BUFFER_BIT;
        // glClear obeys the write masks, and the last draw may have left some channels or depth
        // writing off.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The colour is packed as ARGB with alpha in the top byte: 0xFF336699 gives red 0.2, green
        // 0.4, blue 0.6 and alpha 1.
        glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                     ((color >> 24) & 0xFF) / 255.0f);
    }
    if (flags & CLEAR_ZBUFFER) {
        bits |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
    }
    if (flags & CLEAR_STENCIL) bits |= GL_STENCIL_BUFFER_BIT;
    // glClear ignores the viewport but obeys the scissor box, so each area becomes a scissored
    // clear of its own.
    glEnable(GL_SCISSOR_TEST);
    for (const Rect& r : areas) {
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(bits);
    }
    glDisable(GL_SCISSOR_TEST);
    // Scissor, masks and depth writing were changed behind the recorded states, so the next draw
    // has to send them all again.
    mGl->statesDirty = true;
    // Only a colour clear changes the target's own pixels; after a depth clear its memory copy is
    // still valid.
    if (flags & CLEAR_TARGET) target.memoryStale = true;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Translation to OpenGL

namespace {

GLenum CmpOf(std::uint32_t v) {
    switch (v) {
        case CMP_NEVER: return GL_NEVER;
        case CMP_LESS: return GL_LESS;
        case CMP_EQUAL: return GL_EQUAL;
        case CMP_LESSEQUAL: return GL_LEQUAL;
        case CMP_GREATER: return GL_GREATER;
        case CMP_NOTEQUAL: return GL_NOTEQUAL;
        case CMP_GREATEREQUAL: return GL_GEQUAL;
        // Covers the "always" comparison as well as unknown values, so a bad value lets everything
        // pass.
        default: return GL_ALWAYS;
    }
}

GLenum BlendOf(std::uint32_t v) {
    switch (v) {
        case BLEND_ZERO: return GL_ZERO;
        case BLEND_SRCCOLOR: return GL_SRC_COLOR;
        case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRCALPHA: return GL_SRC_ALPHA;
        case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DESTALPHA: return GL_DST_ALPHA;
        case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case BLEND_DESTCOLOR: return GL_DST_COLOR;
        case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        // Factor one and any value not listed end up here.
        default: return GL_ONE;
    }
}

GLenum BlendOpOf(std::uint32_t v) {
    switch (v) {
        case BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case BLENDOP_MIN: return GL_MIN;
        case BLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

GLint AddressOf(std::uint32_t v) {
    switch (v) {
        case TADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case TADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case TADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        // Plain wrapping is the fallback for any other value.
        default: return GL_REPEAT;
    }
}

GLint MinFilterOf(std::uint32_t min, std::uint32_t mip) {
    // OpenGL packs the filter within a level and the one between levels into a single value.
    // Linear within and point between gives GL_LINEAR_MIPMAP_NEAREST; without a mip filter only
    // the base level is used. Anisotropic is treated as linear.
    const bool linear = min == TEXF_LINEAR || min == TEXF_ANISOTROPIC;
    switch (mip) {
        case TEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        case TEXF_LINEAR:
        case TEXF_ANISOTROPIC: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        default: return linear ? GL_LINEAR : GL_NEAREST;
    }
}

float AsFloat(std::uint32_t bits) {
    float f;
    // Some states carry a float's bits in their integer slot. Copying the bytes keeps the pattern,
    // so 0x3F800000 becomes 1.0, where a cast would convert the number.
    std::memcpy(&f, &bits, 4);
    return f;
}

GLenum PrimitiveOf(PrimitiveType type) {
    switch (type) {
        case PT_POINTLIST: return GL_POINTS;
        case PT_LINELIST: return GL_LINES;
        case PT_LINESTRIP: return GL_LINE_STRIP;
        case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
        case PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
        // Triangle lists land here. Unknown types don't get this far from a draw, because
        // VertexCount has already answered 0 for them.
        default: return GL_TRIANGLES;
    }
}

// Vertices for `count` primitives of a type; 0 for an unknown type.
std::uint32_t VertexCount(PrimitiveType type, std::uint32_t count) {
    // Lists use fresh vertices for each primitive, while strips and fans share them: four
    // triangles take 12 vertices as a list but 6 as a strip or fan. The indexed draw uses the same
    // figure as its index count.
    switch (type) {
        case PT_POINTLIST: return count;
        case PT_LINELIST: return count * 2;
        case PT_LINESTRIP: return count + 1;
        case PT_TRIANGLELIST: return count * 3;
        case PT_TRIANGLESTRIP:
        case PT_TRIANGLEFAN: return count + 2;
        default: return 0;
    }
}

// Attribute locations of the effects' vertex inputs.
int LocationOf(const VertexElement& e) {
    // These numbers must agree with the locations the programs use. Texture coordinates 0 and 1 go
    // to 3 and 4; -1 means that no input takes the element, and PrepareDraw skips it.
    switch (e.usage) {
        case DECLUSAGE_POSITION: return 0;
        case DECLUSAGE_NORMAL: return 1;
        case DECLUSAGE_COLOR: return e.usageIndex == 0 ? 2 : -1;
        case DECLUSAGE_TEXCOORD: return e.usageIndex <= 1 ? 3 + e.usageIndex : -1;
        case DECLUSAGE_POSITIONT: return 5;
        default: return -1;
    }
}

constexpr int kAttributeCount = 6;
// Indexed by the locations from LocationOf, these values stand in for inputs a vertex format
// lacks: a missing normal points along z and a missing colour is white.
constexpr float kAttributeDefaults[kAttributeCount][4] = {
    {0, 0, 0, 1}, {0, 0, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1},
};

}  // namespace

// glUniform calls act on the program in use, so this one must be current; PrepareDraw calls
// glUseProgram first.
void Program::Flush() {
    for (Uniform& u : uniforms) {
        if (!u.dirty) continue;
        // The flag is cleared even for a uniform without a location, so it isn't looked at again
        // until its value changes.
        u.dirty = false;
        if (u.location < 0) continue;
        switch (u.type) {
            case ParamType::Float: glUniform1f(u.location, u.value[0]); break;
            case ParamType::Float2: glUniform2fv(u.location, 1, u.value.data()); break;
            case ParamType::Float3: glUniform3fv(u.location, 1, u.value.data()); break;
            case ParamType::Float4: glUniform4fv(u.location, 1, u.value.data()); break;
            // No transpose is asked for, so OpenGL reads the 16 floats column by column.
            case ParamType::Matrix: glUniformMatrix4fv(u.location, 1, GL_FALSE, u.value.data()); break;
            // All other parameter types are sent as one integer from intValue.
            default: glUniform1i(u.location, u.intValue); break;
        }
    }
}

Program::~Program() {
    if (name && context) {
        // The name means something only in its own context, and another one may be current when
        // the program is destroyed.
        context->MakeCurrent();
        glDeleteProgram(name);
    }
}

// Brings OpenGL in line with everything recorded since the last draw: target, fixed states,
// samplers and textures, program, then vertex inputs. A non-zero stream0Buffer takes the place of
// stream 0, which is how DrawPrimitiveUP passes its vertices. The checks come before any OpenGL
// call, so a refused draw leaves the dirty flags for the next one.
HRESULT Device::PrepareDraw(const VertexDeclaration* declaration, std::uint32_t stream0Buffer, std::uint32_t stream0Stride) {
    if (!mGl) return ERR_NOTAVAILABLE;
    if (!mVertexProgram || !declaration || !mRenderTarget) return ERR_INVALIDCALL;
    Gl& gl = *mGl;
    gl.context->MakeCurrent();

    // Target.
    Image2D& target = mRenderTarget->Image();
    // Drawing adds to what the target already holds, so pixels changed in memory have to be
    // uploaded first.
    if (mRenderTarget->GetContainer()) SyncToGpu(*mRenderTarget->GetContainer());
    const GLuint fbo = gl.FramebufferFor(&target, mDepthSurface ? &mDepthSurface->Image() : nullptr);
    // A framebuffer made just now is already bound and recorded; one from the cache may not be.
    if (gl.boundFbo != fbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl.boundFbo = fbo;
    }

    // Fixed states.
    if (gl.statesDirty) {
        // The fixed states are sent as a block: one change resends them all, and without a change
        // none are touched.
        gl.statesDirty = false;
        const auto* rs = mRenderStates;
        glViewport(static_cast<GLint>(mViewport.x), static_cast<GLint>(mViewport.y), static_cast<GLsizei>(mViewport.width),
                   static_cast<GLsizei>(mViewport.height));
        glDepthRange(mViewport.minZ, mViewport.maxZ);
        glDisable(GL_SCISSOR_TEST);
        // Testing against a missing depth buffer is avoided by switching the test off, whatever
        // the render state says.
        if (mDepthSurface && rs[RS_ZENABLE]) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(CmpOf(rs[RS_ZFUNC]));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // With the depth test off OpenGL writes no depth at all, so this mask matters only when
        // the test is enabled.
        glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        // The vertex stage flips y, which turns the design's clockwise front faces into
        // OpenGL's counter-clockwise ones.
        glFrontFace(GL_CCW);
        if (rs[RS_CULLMODE] == CULL_CW || rs[RS_CULLMODE] == CULL_CCW) {
            glEnable(GL_CULL_FACE);
            // The clockwise faces are OpenGL's front faces after the flip, so culling them means
            // GL_FRONT.
            glCullFace(rs[RS_CULLMODE] == CULL_CW ? GL_FRONT : GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        if (rs[RS_ALPHABLENDENABLE]) {
            glEnable(GL_BLEND);
            glBlendFunc(BlendOf(rs[RS_SRCBLEND]), BlendOf(rs[RS_DESTBLEND]));
            glBlendEquation(BlendOpOf(rs[RS_BLENDOP]));
        } else {
            glDisable(GL_BLEND);
        }
        glPolygonMode(GL_FRONT_AND_BACK, rs[RS_FILLMODE] == FILL_POINT ? GL_POINT
                                         : rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE
                                                                              : GL_FILL);
        const std::uint32_t mask = rs[RS_COLORWRITEENABLE];
        // Bits 0 to 3 enable red, green, blue and alpha in that order: 7 writes the colour and
        // leaves alpha alone.
        glColorMask(mask & 1, (mask >> 1) & 1, (mask >> 2) & 1, (mask >> 3) & 1);
        const float bias = AsFloat(rs[RS_DEPTHBIAS]), slope = AsFloat(rs[RS_SLOPESCALEDEPTHBIAS]);
        if (bias != 0.0f || slope != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // The bias is a fraction of the depth range, but OpenGL counts in smallest depth
            // steps. Multiplying by 2^24 converts it for a 24-bit buffer: 0.0001 becomes about
            // 1678 steps.
            glPolygonOffset(slope, bias * 16777216.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        if (rs[RS_MULTISAMPLEANTIALIAS]) {
            glEnable(GL_MULTISAMPLE);
        } else {
            glDisable(GL_MULTISAMPLE);
        }
    }

    // Samplers and textures.
    for (std::uint32_t i = 0; i < kMaxSamplers; ++i) {
        if (gl.samplersDirty[i]) {
            gl.samplersDirty[i] = false;
            const auto* ss = mSamplerStates[i];
            const GLuint s = gl.samplers[i];
            glSamplerParameteri(s, GL_TEXTURE_WRAP_S, AddressOf(ss[SAMP_ADDRESSU]));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_T, AddressOf(ss[SAMP_ADDRESSV]));
            glSamplerParameteri(s, GL_TEXTURE_WRAP_R, AddressOf(ss[SAMP_ADDRESSW]));
            // Magnification has no mip levels, so only nearest and linear exist; no filter at all
            // counts as nearest.
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, ss[SAMP_MAGFILTER] == TEXF_POINT || ss[SAMP_MAGFILTER] == TEXF_NONE ? GL_NEAREST : GL_LINEAR);
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, MinFilterOf(ss[SAMP_MINFILTER], ss[SAMP_MIPFILTER]));
            const COLOR c = ss[SAMP_BORDERCOLOR];
            // The border colour is unpacked from ARGB as in Clear.
            const float border[4] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                                     ((c >> 24) & 0xFF) / 255.0f};
            glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, border);
            glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, AsFloat(ss[SAMP_MIPMAPLODBIAS]));
            // Level 0 is the largest, so the largest level allowed is the lowest LOD. A value of 2
            // keeps levels 0 and 1 from being used.
            glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, static_cast<float>(ss[SAMP_MAXMIPLEVEL]));
            glBindSampler(i, s);
        }
        BaseTexture* t = mTextures[i].Get();
        // Runs on each draw, not just after SetTexture, because the pixels of a bound texture can
        // change in between.
        if (t) SyncToGpu(*t);
        // A unit has separate 2D and cube bindings. The kind not in use gets 0, so a texture from
        // an earlier draw doesn't stay bound beside the new one.
        const GLuint want2D = t && t->GetKind() == BaseTexture::Kind::Texture2D ? t->GlName() : 0;
        const GLuint wantCube = t && t->GetKind() == BaseTexture::Kind::Cube ? t->GlName() : 0;
        if (gl.boundTexture2D[i] != want2D || gl.boundTextureCube[i] != wantCube) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, want2D);
            glBindTexture(GL_TEXTURE_CUBE_MAP, wantCube);
            gl.boundTexture2D[i] = want2D;
            gl.boundTextureCube[i] = wantCube;
        }
    }

    // Program and its uniforms.
    Program& program = *mVertexProgram;
    // Must come before any uniform is sent, since those calls go to the program in use.
    if (gl.boundProgram != program.name) {
        glUseProgram(program.name);
        gl.boundProgram = program.name;
    }
    program.Flush();
    const std::array<float, 4> vp{static_cast<float>(mViewport.x), static_cast<float>(mViewport.y),
                                  static_cast<float>(mViewport.width), static_cast<float>(mViewport.height)};
    // OpenGL keeps uniform values per program, so the last value sent is remembered in the
    // program, not in the device. Switching programs then resends only what differs for that one.
    if (program.sentViewport != vp && program.viewportLocation >= 0) {
        glUniform4fv(program.viewportLocation, 1, vp.data());
        program.sentViewport = vp;
    }
    // The value depends only on the context's clipControl flag, so once per program is enough.
    if (!program.sentDepthMode && program.depthModeLocation >= 0) {
        glUniform1f(program.depthModeLocation, gl.context->clipControl ? 1.0f : 0.0f);
        program.sentDepthMode = true;
    }
    // The alpha test is left to the program. Zero tells it that the test is off; otherwise it gets
    // the recorded comparison value.
    const int alphaFunc = mRenderStates[RS_ALPHATESTENABLE] ? static_cast<int>(mRenderStates[RS_ALPHAFUNC]) : 0;
    if (program.sentAlphaFunc != alphaFunc && program.alphaFuncLocation >= 0) {
        glUniform1i(program.alphaFuncLocation, alphaFunc);
        program.sentAlphaFunc = alphaFunc;
    }
    // Only the low byte counts, and it is sent on a scale of 0 to 255, not 0 to 1: 128 goes out as
    // 128.0.
    const float alphaRef = static_cast<float>(mRenderStates[RS_ALPHAREF] & 0xFF);
    if (program.sentAlphaRef != alphaRef && program.alphaRefLocation >= 0) {
        glUniform1f(program.alphaRefLocation, alphaRef);
        program.sentAlphaRef = alphaRef;
    }

    // Vertex inputs.
    bool used[kAttributeCount] = {};
    for (const VertexElement& e : declaration->Elements()) {
        const int location = LocationOf(e);
        // If two elements map to one location, the first that has a buffer wins.
        if (location < 0 || used[location]) continue;
        const Stream& stream = mStreams[e.stream];
        const bool fromMemory = e.stream == 0 && stream0Buffer != 0;
        // An element whose stream has no buffer is left unused, so it gets its default below
        // instead of failing the draw.
        if (!fromMemory && !stream.buffer) continue;
        used[location] = true;
        // glVertexAttribPointer remembers the buffer bound at the time of the call, so the right
        // one must be bound before each pointer is set.
        glBindBuffer(GL_ARRAY_BUFFER, fromMemory ? stream0Buffer : stream.buffer->GlName());
        // With a buffer bound, OpenGL takes this pointer as a byte offset into it. Stream offset
        // 64 and element offset 12 give 76; vertices from memory start at 0.
        const auto* offset = reinterpret_cast<const void*>(static_cast<std::uintptr_t>((fromMemory ? 0 : stream.offset) + e.offset));
        const auto stride = static_cast<GLsizei>(fromMemory ? stream0Stride : stream.stride);
        switch (e.type) {
            // A packed ARGB colour lies in little-endian memory as blue, green, red, alpha, which
            // is what GL_BGRA reads. GL_TRUE scales the bytes to 0..1.
            case DECLTYPE_COLOR: glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset); break;
            case DECLTYPE_FLOAT2: glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, stride, offset); break;
            case DECLTYPE_FLOAT3: glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, stride, offset); break;
            default: glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride, offset); break;
        }
        glEnableVertexAttribArray(location);
    }
    for (int location = 0; location < kAttributeCount; ++location) {
        if (used[location]) continue;
        // An array left enabled by an earlier draw would still be read, perhaps past the end of
        // its old buffer. Once disabled, the input takes the constant set next.
        glDisableVertexAttribArray(location);
        glVertexAttrib4fv(location, kAttributeDefaults[location]);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Draws

namespace {

void MarkDrawn(Surface* target) {
    // The GPU now holds the newest pixels; the memory copy is refreshed only when something asks
    // for it.
    if (target) target->Image().memoryStale = true;
}

}  // namespace

HRESULT Device::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) {
    const std::uint32_t vertices = VertexCount(type, primitiveCount);
    // Rejects unknown primitive types before any OpenGL state is touched.
    if (vertices == 0) return ERR_INVALIDCALL;
    const HRESULT hr = PrepareDraw(mDeclaration.Get());
    if (Failed(hr)) return hr;
    glDrawArrays(PrimitiveOf(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    // Reached only after a real draw, so a failed one doesn't mark the memory copy stale.
    MarkDrawn(mRenderTarget.Get());
    return S_OK;
}

HRESULT Device::DrawIndexedPrimitive(PrimitiveType type, int baseVertex, std::uint32_t, std::uint32_t vertexCount,
                                     std::uint32_t startIndex, std::uint32_t primitiveCount) {
    const std::uint32_t indices = VertexCount(type, primitiveCount);
    // Here vertexCount is only checked for zero; the range actually drawn comes from the indices.
    if (indices == 0 || vertexCount == 0 || !mIndices) return ERR_INVALIDCALL;
    const std::uint32_t indexBytes = mIndices->GetFormat() == FMT_INDEX32 ? 4 : 2;
    // The sum is made in 64 bits so that a large startIndex can't wrap round and pass. Starting at
    // 300 with 6 two-byte indices needs 612 bytes.
    if (static_cast<std::uint64_t>(startIndex + std::uint64_t{indices}) * indexBytes > mIndices->GetSize()) {
        return ERR_INVALIDCALL;
    }
    const HRESULT hr = PrepareDraw(mDeclaration.Get());
    if (Failed(hr)) return hr;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndices->GlName());
    // OpenGL takes the start as a byte offset, so index 300 becomes 600 with two-byte indices.
    // baseVertex is added to each index as it is read, which is why it may be negative.
    glDrawElementsBaseVertex(PrimitiveOf(type), static_cast<GLsizei>(indices),
                             indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(static_cast<std::uintptr_t>(startIndex) * indexBytes), baseVertex);
    MarkDrawn(mRenderTarget.Get());
    return S_OK;
}

HRESULT Device::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                std::uint32_t stride) {
    const std::uint32_t count = VertexCount(type, primitiveCount);
    if (count == 0 || !vertices || stride == 0) return ERR_INVALIDCALL;
    if (!mGl) return ERR_NOTAVAILABLE;
    // The upload below happens before PrepareDraw, so the context has to be made current here
    // already.
    mGl->context->MakeCurrent();
    // Two triangles as a list with a stride of 20 upload 6 * 20 = 120 bytes. The cast comes first
    // so that the product is made in the wider type.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(count) * stride;
    glBindBuffer(GL_ARRAY_BUFFER, mGl->streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan the previous draw's data
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STREAM_DRAW);
    // Passing the shared buffer makes stream 0 read from it with this stride, whatever
    // SetStreamSource recorded.
    const HRESULT hr = PrepareDraw(mDeclaration.Get(), mGl->streamBuffer, stride);
    if (Succeeded(hr)) {
        glDrawArrays(PrimitiveOf(type), 0, static_cast<GLsizei>(count));
        MarkDrawn(mRenderTarget.Get());
    }
    // As designed, a draw from memory leaves stream 0 unset.
    mStreams[0] = Stream{};
    // Stream 0 is also unset when PrepareDraw failed, but not after the early returns above, so a
    // caller must set it again before its next buffered draw.
    return hr;
}

}  // namespace gpu
