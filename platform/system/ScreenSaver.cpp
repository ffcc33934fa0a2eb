#include "platform/system/ScreenSaver.h"

#include <SDL.h>

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> gInhibitWanted{false};

// SDL holds the desktop's screen saver off by default as soon as its video starts. This
// program is itself a screen saver and its settings dialog must not keep the desktop awake,
// so the default is turned around before any SDL_Init; only an explicit wish inhibits.
struct DefaultAllow {
    DefaultAllow() { SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"); }
} gDefaultAllow;

}  // namespace

void InhibitScreenSaver(bool inhibit) {
    gInhibitWanted = inhibit;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, inhibit ? "0" : "1");
    ApplyScreenSaverWish();
}

bool ScreenSaverInhibitWanted() { return gInhibitWanted; }

void ApplyScreenSaverWish() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (gInhibitWanted) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

bool ScreenSaverInhibitActive() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_IsScreenSaverEnabled() == SDL_FALSE;
}

}  // namespace platform
