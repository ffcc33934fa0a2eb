#pragma once

// The program's own main frame (view, viewport, software device) with a scene of the build's
// data package opened in it, as the design program has it before a command runs: what the
// movie and package benchmarks time their commands on. The frame ticks as the program's loop
// runs them, messages first.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/LogFile.h"
#include "app/Scene.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"

namespace benchstage {

class MainFrameStage {
public:
    // False (the reason on the error stream) when the frame or the scene did not start.
    bool Start(const std::string& scene) {
        wnd::Init();
        gSoftwareDevice = true;
        HeadlessOptions options;
        options.packagePath = platform::ExecutableDir() + "/../tksaver.dat";
        options.device = HeadlessDevice::kMainFrame;
        options.scene = HeadlessOptions::SceneStart::kNew;
        options.saverHooks = true;
        options.textRenderer = true;
        options.defaultTextures = true;
        options.sceneTextures = true;
        // The program's log, when asked for (TW_BENCH_LOG names the file).
        if (const char* log = std::getenv("TW_BENCH_LOG")) {
            const std::string file = log;
            options.onApp = [file](App&) { gLog.Open(file.c_str()); };
        }
        if (!mProgram.Start(std::move(options))) {
            std::fprintf(stderr, "no main frame: %s\n", mProgram.Error().c_str());
            return false;
        }
        if (!Scene().Open("data\\" + scene + ".tks")) {
            std::fprintf(stderr, "cannot open %s\n", scene.c_str());
            return false;
        }
        gAppActive = true;
        return true;
    }
    ~MainFrameStage() {
        mProgram.EndApp();
        delete gDevice;
        mProgram.End();
        gLog.Close();
        // The frame's end posts the quit its loop would end on: the next stage starts afresh.
        wnd::Shutdown();
    }

    App& GetApp() { return mProgram.GetApp(); }
    ::Scene& Scene() { return *mProgram.GetScene(); }
    AppSettings& Settings() { return *mProgram.GetSettings(); }

    // Frame ticks while the walkthrough runs (at most `limit`), then what the next tick does
    // first: the deferred deletions and the document's update.
    void RunWalkthrough(int limit) {
        for (int tick = 0; tick < limit && Scene().IsRealtime(); ++tick) {
            wnd::MSG msg;
            while (wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE)) {
                if (msg.message != wnd::WM_QUIT) wnd::DispatchMessage(&msg);
            }
            GetApp().FrameTick();
        }
        GetApp().FlushDeletes();
        Scene().Update();
    }

private:
    HeadlessProgram mProgram;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace benchstage
