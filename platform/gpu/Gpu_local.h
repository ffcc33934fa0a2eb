#pragma once

// Shared inside platform/gpu only: the OpenGL context, texel images with their memory and
// graphics copies, linked programs, and the device's OpenGL state.

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Effect.h"
#include "platform/gpu/Gpu.h"

namespace gpu {

// The one OpenGL context of the process, made current on a hidden window of its own. Shared
// by every adapter object and kept while any of them lives.
struct GlContext {
    void* window = nullptr;   // SDL_Window*
    void* context = nullptr;  // SDL_GLContext
    int major = 0;
    int minor = 0;
    bool clipControl = false;
    int maxTextureSize = 0;
    int maxSamples = 0;
    int maxTextureUnits = 0;
    std::string renderer;
    std::string vendor;

    void MakeCurrent() const;
    // The process's context, made on first use; null when OpenGL 3.3 core cannot be had
    // (`why` then says what failed).
    static std::shared_ptr<GlContext> Acquire(std::string* why);
};

// The texture unit the layer binds textures on for its own work (uploads, creation,
// presentation), so that the units the effects' samplers use keep what the device bound.
constexpr GLenum kWorkUnit = GL_TEXTURE0 + kMaxSamplers;

// One mip level of one face of a texture, or a standalone surface.
//
// The memory copy and the graphics copy are kept in step lazily: `gpuStale` says the memory
// copy is newer (written through a lock), `memoryStale` that the graphics copy is (rendered
// into). Either side is brought up to date when the other is needed.
struct Image2D {
    Format format = FMT_UNKNOWN;
    int width = 0;
    int height = 0;
    int bytesPerTexel = 4;
    MultisampleType samples = MULTISAMPLE_NONE;
    std::vector<std::uint8_t> memory;
    bool gpuStale = false;
    bool memoryStale = false;

    // Where it lives on the graphics side: a level (and cube face) of a texture, or a
    // renderbuffer of its own. Both 0 without OpenGL.
    GLuint texture = 0;
    GLenum target = 0;  // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP_POSITIVE_X + face
    int level = 0;
    GLuint renderbuffer = 0;

    int lockCount = 0;
    bool lockReadOnly = false;

    int Pitch() const { return width * bytesPerTexel; }
    void EnsureMemory() {
        if (memory.empty()) memory.assign(static_cast<std::size_t>(Pitch()) * height, 0);
    }
    bool OnGpu() const { return texture != 0 || renderbuffer != 0; }
};

// OpenGL format triple of a colour or depth format.
struct GlFormat {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool opaque = false;  // X8R8G8B8: alpha reads as 1
};
GlFormat GlFormatOf(Format format);

// A linked program of one effect pass, with the values of its uniforms kept in memory and
// sent when the device draws with it.
class Program final : public Object {
public:
    struct Uniform {
        std::string name;
        ParamType type = ParamType::Float;
        GLint location = -1;
        std::array<float, 16> value{};
        int intValue = 0;
        bool dirty = true;
    };

    std::shared_ptr<GlContext> context;
    GLuint name = 0;
    std::vector<Uniform> uniforms;  // effect parameters and sampler-bound flags
    // Built-in uniforms the device sets at draw time.
    GLint viewportLocation = -1;
    GLint depthModeLocation = -1;
    GLint alphaFuncLocation = -1;
    GLint alphaRefLocation = -1;
    std::array<float, 4> sentViewport{-1, -1, -1, -1};
    int sentAlphaFunc = -1;
    float sentAlphaRef = -1;
    bool sentDepthMode = false;

    void Flush();  // the program must be current

    ~Program() override;
};

// The device's OpenGL side.
struct Device::Gl {
    std::shared_ptr<GlContext> context;
    GLuint vao = 0;
    GLuint streamBuffer = 0;  // memory draws
    GLuint samplers[kMaxSamplers] = {};
    GLuint readFbo = 0;       // reads and blits
    GLuint drawFbo = 0;       // blits
    GLuint backTexture = 0;   // the back buffer when it is not multisampled
    GLuint scaledTexture = 0;  // presentation scaling
    int scaledWidth = 0;
    int scaledHeight = 0;
    GLuint frontTexture = 0;  // the last presented frame, when it stayed on the graphics side
    int frontWidth = 0;
    int frontHeight = 0;

    // Framebuffers by attachment.
    struct Fbo {
        const Image2D* color = nullptr;
        const Image2D* depth = nullptr;
        GLuint name = 0;
    };
    std::vector<Fbo> fbos;

    // State sent to OpenGL, to skip repeats.
    GLuint boundProgram = 0;
    GLuint boundFbo = 0;
    bool statesDirty = true;
    bool samplersDirty[kMaxSamplers] = {true, true, true, true, true, true, true, true};
    GLuint boundTexture2D[kMaxSamplers] = {};
    GLuint boundTextureCube[kMaxSamplers] = {};

    GLuint FramebufferFor(const Image2D* color, const Image2D* depth);
    void ForgetImage(const Image2D* image);
};

// Attaches an image to the bound draw or read framebuffer.
void AttachImage(GLenum framebuffer, GLenum attachment, const Image2D& image);

// Creates the graphics side of a standalone surface image.
void CreateGlImage(Image2D& image);
void DeleteGlImage(Image2D& image);

// Sends the memory copy of an image to the graphics side.
void UploadGlImage(Device::Gl& gl, Image2D& image);

// Reads pixels of an image on the graphics side into `out` (top-down rows of `pitch` bytes).
void ReadGlImage(Device::Gl& gl, const Image2D& image, std::uint8_t* out, int pitch);

// Converts rows between device formats through 0xAARRGGBB.
std::uint32_t ReadTexel(Format format, const std::uint8_t* p);
void WriteTexel(Format format, std::uint8_t* p, std::uint32_t argb);

}  // namespace gpu
