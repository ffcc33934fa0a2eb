// The layer's state: start and stop, the backend table, handle slots and window classes.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/window/Display.h"
#include "platform/window/Window_local.h"

namespace wnd {
namespace detail {

namespace {

struct BackendEntry {
    const char* name;
    std::unique_ptr<Backend> (*create)();
};

// Real first; the in-memory backend for tests and machines without video.
const BackendEntry kBackends[] = {
    {"sdl", CreateSdlBackend},
    {"null", CreateNullBackend},
};

State gState;

// Generations stay within 31 bits, so the top bit of a 64-bit handle is never set.
constexpr std::uint32_t kMaxGeneration = 0x7FFFFFFF;

}  // namespace

// Two names that differ only in case are neither less than the other, so a map ordered this way
// takes "Edit" and "EDIT" as one key.
bool CaselessLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

State& S() { return gState; }

bool Running() { return gState.backend != nullptr; }

// Starts the layer on first use, so callers need no Init of their own. The same holds after
// Shutdown: code that must not bring a backend back asks Running() first.
Backend& B() {
    if (!gState.backend && !Init(nullptr)) gState.backend = CreateSdlBackend();
    return *gState.backend;
}

// The low 32 bits hold the slot plus one, the high 32 bits the generation: 0x0000000300000005 is
// slot 4, generation 3. A freed slot keeps its generation until it is reused, but its record
// pointer is null, so the old handle answers null in both cases.
WindowRec* Rec(HWND hwnd) {
    const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
    const std::uint32_t slotPlusOne = static_cast<std::uint32_t>(value & 0xFFFFFFFFu);
    const std::uint32_t generation = static_cast<std::uint32_t>(value >> 32);
    if (slotPlusOne == 0 || generation == 0) return nullptr;
    const std::uint32_t slot = slotPlusOne - 1;
    if (slot >= gState.slots.size() || gState.generations[slot] != generation) return nullptr;
    return gState.slots[slot].get();
}

// A fresh record with a handle no earlier window had. Freed slots are reused oldest first, so
// a stale handle would need 2^31 reuses of one slot to come back to life.
WindowRec* AllocWindow() {
    std::uint32_t slot;
    if (!gState.freeSlots.empty()) {
        slot = gState.freeSlots.front();
        gState.freeSlots.pop_front();
    } else {
        slot = static_cast<std::uint32_t>(gState.slots.size());
        gState.slots.emplace_back();
        gState.generations.push_back(0);
    }
    // The reference is taken after the push_back above, which may move the vector's storage.
    // Generation 0 marks an invalid handle, so the count wraps to 1.
    std::uint32_t& generation = gState.generations[slot];
    generation = generation >= kMaxGeneration ? 1 : generation + 1;
    gState.slots[slot] = std::make_unique<WindowRec>();
    WindowRec* rec = gState.slots[slot].get();
    rec->self = reinterpret_cast<HWND>((static_cast<std::uintptr_t>(generation) << 32) | (slot + 1));
    return rec;
}

void FreeWindow(HWND hwnd) {
    const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
    const std::uint32_t slot = static_cast<std::uint32_t>(value & 0xFFFFFFFFu) - 1;
    // For a null handle the slot computed above wraps to 0xFFFFFFFF; this check returns before it
    // is used as an index.
    if (!Rec(hwnd)) return;
    gState.slots[slot].reset();
    gState.freeSlots.push_back(slot);
}

}  // namespace detail

using namespace detail;

// A second call keeps the running backend, whatever name it is given. An unknown name passed by
// the caller fails, while one from the environment falls back to SDL.
bool Init(const char* backendName) {
    if (Running()) return true;
    std::string name = backendName ? backendName : "";
    if (name.empty()) {
        const char* env = std::getenv("TW_WINDOW_BACKEND");
        name = env && *env ? env : "sdl";
    }
    for (const BackendEntry& entry : kBackends) {
        if (strcasecmp(entry.name, name.c_str()) == 0) {
            S().backend = entry.create();
            return true;
        }
    }
    // A misspelt $TW_WINDOW_BACKEND must not leave the program without windows.
    if (!backendName) {
        std::fprintf(stderr, "TW_WINDOW_BACKEND=%s is not a window backend; using sdl\n", name.c_str());
        S().backend = CreateSdlBackend();
        return true;
    }
    return false;
}

void Shutdown() {
    State& s = S();
    if (!s.backend) return;
    // Windows and cursors go while the backend still exists, as they hold native resources.
    // Registered classes and slot generations are not reset here, so handles from before stay dead
    // if the layer starts again.
    DestroyAllSilently();
    ReleaseNativeCursors();
    s.backend->Stop();
    s.backend.reset();
    s.queue.clear();
    s.timers.clear();
    s.quitPosted = false;
    s.quitCode = 0;
    s.focus = s.active = s.capture = nullptr;
    s.appActive = false;
    std::memset(s.keyDown, 0, sizeof s.keyDown);
    std::memset(s.syncDown, 0, sizeof s.syncDown);
    std::memset(s.syncToggled, 0, sizeof s.syncToggled);
    s.currentCursor = nullptr;
    s.lastForeignCheckMs = 0;
}

bool IsInitialised() { return Running(); }

std::string BackendName() { return Running() ? S().backend->Name() : ""; }

// This query and the display ones below go through B() and so start a backend when none runs;
// IsInitialised and BackendName do not.
bool CanCreateWindows() { return B().CanCreateWindows(); }

bool HasRealDisplay() { return B().HasRealDisplay(); }

std::string VideoDriverName() { return B().VideoDriver(); }

RECT GetDesktopRect() { return B().DesktopRect(); }

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN: return RectWidth(GetDesktopRect());
        case SM_CYSCREEN: return RectHeight(GetDesktopRect());
        case SM_CXVSCROLL:
        case SM_CYHSCROLL: return 17;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_SWAPBUTTON: return 0;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        default: return 0;
    }
}

bool RegisterClass(const WNDCLASS& cls) {
    if (cls.name.empty()) return false;
    // emplace leaves an existing entry alone, so registering a name twice keeps the first class
    // and answers false.
    return S().classes.emplace(cls.name, cls).second;
}

bool UnregisterClass(const std::string& name) { return S().classes.erase(name) > 0; }

bool GetClassInfo(const std::string& name, WNDCLASS* out) {
    auto it = S().classes.find(name);
    if (it == S().classes.end()) return false;
    // A null `out` makes this a plain test for whether the class exists.
    if (out) *out = it->second;
    return true;
}

// The region is kept for the hit test (WindowTree.cpp); painting stays the window's own.
bool SetWindowRegion(HWND hwnd, std::vector<RECT> rects) {
    WindowRec* rec = Rec(hwnd);
    if (!rec || !rec->IsChild()) return false;
    rec->region = std::move(rects);
    return true;
}

}  // namespace wnd
