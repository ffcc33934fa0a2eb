// tarnwick_stage: the editor stage (program/HeadlessProgram.h) as a program of its own, built
// with the tests and never installed, so that the editing layer can be seen and shot on a real
// X display:
//
//     /work/shared/tools/xshot -s 1024x768 -o stage.png -- build/release/tests/tarnwick_stage
//
//     tarnwick_stage [--software | --exact-software | --hardware] [--scene <name>]
//                    [--package <tksaver.dat>] [--seconds <n>] [--click <x>,<y>]...
//                    [--hover <x>,<y>]
//
// It starts the program as saver mode does, stops before the saver run, shows the main frame
// at 1024 x 768 with the package scene open (the default scene unless --scene names another;
// an empty name keeps the new document) on the hardware device (software when it cannot be
// made) and runs its frames until the frame is closed or the seconds are over. Each --click is
// a left click at that point of the frame's client area, in order, once the scene is open;
// --hover then leaves the pointer resting at its point (a button's hover look and tool tip).

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/math/Clock.h"
#include "platform/system/Sleep.h"
#include "platform/window/WindowEvents.h"
#include "program/HeadlessProgram.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: tarnwick_stage [--software | --exact-software | --hardware] [--scene <name>]\n"
                 "                      [--package <tksaver.dat>] [--seconds <n>] [--click <x>,<y>]...\n"
                 "                      [--hover <x>,<y>]\n");
    return 2;
}

std::optional<wnd::POINT> ParsePoint(const char* text) {
    int x = 0, y = 0;
    char end = 0;
    if (std::sscanf(text, "%d,%d%c", &x, &y, &end) != 2) return std::nullopt;
    return wnd::POINT{x, y};
}

}  // namespace

int main(int argc, char** argv) {
    HeadlessDevice device = HeadlessDevice::kHardware;
    std::string scene = kDefaultSaverScene;
    std::string package = TW_STAGE_PACKAGE;
    double seconds = -1.0;
    std::vector<wnd::POINT> clicks;
    std::optional<wnd::POINT> hover;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--software") {
            device = HeadlessDevice::kSoftware;
        } else if (arg == "--exact-software") {
            device = HeadlessDevice::kExactSoftware;
        } else if (arg == "--hardware") {
            device = HeadlessDevice::kHardware;
        } else if (arg == "--scene" && hasValue) {
            scene = argv[++i];
        } else if (arg == "--package" && hasValue) {
            package = argv[++i];
        } else if (arg == "--seconds" && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if ((arg == "--click" || arg == "--hover") && hasValue) {
            const std::optional<wnd::POINT> p = ParsePoint(argv[++i]);
            if (!p) return Usage();
            if (arg == "--click") {
                clicks.push_back(*p);
            } else {
                hover = p;
            }
        } else {
            return Usage();
        }
    }
    if (device == HeadlessDevice::kHardware && !CanStartHeadlessDevice(device)) device = HeadlessDevice::kSoftware;

    HeadlessProgram stage;
    bool started = stage.Start(HeadlessProgram::EditorStageOptions(package, device, scene));
    if (!started && device == HeadlessDevice::kHardware) {
        std::fprintf(stderr, "tarnwick_stage: %s; on the software device instead\n", stage.Error().c_str());
        started = stage.Start(HeadlessProgram::EditorStageOptions(package, HeadlessDevice::kSoftware, scene));
    }
    if (!started) {
        std::fprintf(stderr, "tarnwick_stage: %s\n", stage.Error().c_str());
        return 1;
    }
    const wnd::HWND frame = stage.StageFrame();
    for (const wnd::POINT& p : clicks) {
        wnd::events::MouseMove(frame, p.x, p.y);
        wnd::events::MouseButtonEvent(frame, p.x, p.y, wnd::events::MouseButton::Left, true);
        wnd::events::MouseButtonEvent(frame, p.x, p.y, wnd::events::MouseButton::Left, false);
        stage.Tick();
    }
    if (hover) {
        // Twice: a window holding the capture from the clicks (a tab the pointer was over) takes
        // the first move and lets go.
        for (int i = 0; i < 2; ++i) {
            wnd::events::MouseMove(frame, hover->x, hover->y);
            stage.Pump();
        }
    }
    const std::uint32_t start = GetTimeMs();
    while (stage.StageFrame() && !stage.QuitPosted()) {
        if (seconds >= 0.0 && GetTimeMs() - start >= static_cast<std::uint32_t>(seconds * 1000.0)) break;
        stage.Tick();
        platform::SleepMs(16);
    }
    stage.End();
    return 0;
}
