// The process's OpenGL context: OpenGL 3.3 core on a hidden SDL window of its own, so that
// the device can render into its own framebuffers whatever window it presents into.

#include <SDL.h>

#include <cstdlib>
#include <mutex>

#include "platform/gpu/Gpu_local.h"
#include "platform/window/Display.h"

namespace gpu {

namespace {

// Once made, the context stays until the process ends: drivers keep memory across a context's
// deletion (llvmpipe does), and a device made again after a failed one should not pay for a
// new context. Only a failed attempt is taken down.
std::shared_ptr<GlContext>* gShared = nullptr;

struct Destroyer {
    void operator()(GlContext* c) const {
        if (c->context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(c->context));
        if (c->window) SDL_DestroyWindow(static_cast<SDL_Window*>(c->window));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        delete c;
    }
};

bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

bool StartVideo(std::string* why) {
    // The window layer sets SDL's hints when it starts video; let it go first.
    wnd::CanCreateWindows();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(why, std::string("video: ") + SDL_GetError());
    return true;
}

}  // namespace

void GlContext::MakeCurrent() const {
    if (SDL_GL_GetCurrentContext() != context) {
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context));
    }
}

std::shared_ptr<GlContext> GlContext::Acquire(std::string* why) {
    if (gShared) return *gShared;
    if (const char* off = std::getenv("TW_NO_OPENGL"); off && *off && *off != '0') {
        Fail(why, "OpenGL switched off (TW_NO_OPENGL)");
        return nullptr;
    }
    if (!StartVideo(why)) return nullptr;
    std::shared_ptr<GlContext> ctx(new GlContext, Destroyer{});
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("tarnwick-gl", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        Fail(why, std::string("OpenGL window: ") + SDL_GetError());
        return nullptr;
    }
    ctx->window = window;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        Fail(why, std::string("OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;
    }
    ctx->context = context;
    ctx->MakeCurrent();
    const int version = epoxy_gl_version();
    ctx->major = version / 10;
    ctx->minor = version % 10;
    if (version < 33) {
        Fail(why, "OpenGL " + std::to_string(ctx->major) + "." + std::to_string(ctx->minor) + " is older than 3.3");
        return nullptr;
    }
    ctx->clipControl = version >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &ctx->maxTextureSize);
    glGetIntegerv(GL_MAX_SAMPLES, &ctx->maxSamples);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &ctx->maxTextureUnits);
    if (const auto* r = glGetString(GL_RENDERER)) ctx->renderer = reinterpret_cast<const char*>(r);
    if (const auto* v = glGetString(GL_VENDOR)) ctx->vendor = reinterpret_cast<const char*>(v);
    if (ctx->clipControl) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    gShared = new std::shared_ptr<GlContext>(ctx);
    return ctx;
}

GlCheck CheckOpenGl() {
    GlCheck check;
    std::string why;
    auto ctx = GlContext::Acquire(&why);
    if (!ctx) {
        check.missing = why;
        return check;
    }
    check.available = true;
    check.major = ctx->major;
    check.minor = ctx->minor;
    check.renderer = ctx->renderer;
    check.supported = true;
    if (ctx->maxTextureUnits < kMaxSamplers) {
        check.supported = false;
        check.missing = "fewer than 8 texture units";
    }
    return check;
}

}  // namespace gpu
