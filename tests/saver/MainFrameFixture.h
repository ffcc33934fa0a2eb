#pragma once

// The program's own main frame on SDL's offscreen driver (view, viewport, the software device
// presenting without OpenGL) with a new document, as the start-up leaves them before a command
// runs: the program's log in the test's folder, every prompt answered OK and its text recorded.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/LogFile.h"
#include "app/Scene.h"
#include "app/math/Clock.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/window/Display.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "program/AppWin.h"
#include "program/HeadlessProgram.h"
#include "render/Device.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace savertest {

class MainFrameFixture : public ::testing::Test {
protected:
    // Starts the frame with what `options` asks besides: the frame, a new document, the log and,
    // unless the options bring data of their own, the build's package.
    void StartMainFrame(HeadlessOptions options = HeadlessOptions()) {
        wnd::SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
            prompts.push_back(text);
            return IDOK;
        });
        gSoftwareDevice = true;
        gpu::testing::FailDeviceCreations(1);  // presenting without OpenGL
        if (!options.store && !options.source && options.packagePath.empty()) {
            options.packagePath = testsupport::BinDir() + "/../tksaver.dat";
        }
        options.onApp = [this](App&) { gLog.Open(dir.File("log.txt").c_str()); };
        options.device = HeadlessDevice::kMainFrame;
        options.scene = HeadlessOptions::SceneStart::kNew;
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        app = &program.GetApp();
        settings = program.GetSettings();
        scene = program.GetScene();
        ASSERT_NE(gAppWin, nullptr);
        frame = gAppWin->GetHwnd();
    }
    void TearDown() override {
        program.EndApp();
        app = nullptr;
        delete gDevice;
        program.End();
        gLog.Close();
        // The frame's end posts the quit its loop would end on: the next frame starts afresh.
        wnd::Shutdown();
        gpu::testing::ClearTestOverrides();
        wnd::SetMessageBoxHook(nullptr);
        SetClockSource(nullptr);
        ResetAppGlobals();
    }

    // The log so far (it goes on being written).
    std::string Log() {
        gLog.Close();
        const std::string text = testsupport::ReadWholeFile(dir.File("log.txt"));
        gLog.Open(dir.File("log.txt").c_str());
        return text;
    }
    // Runs the messages that are waiting, as the program's loop does between its frames; a quit
    // among them is noted.
    void Pump() {
        wnd::MSG msg;
        while (wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE)) {
            if (msg.message == wnd::WM_QUIT) {
                quit = true;
                continue;
            }
            wnd::DispatchMessage(&msg);
        }
    }

    testsupport::TempDir dir;
    HeadlessProgram program;
    App* app = nullptr;
    AppSettings* settings = nullptr;
    Scene* scene = nullptr;
    wnd::HWND frame = nullptr;
    std::vector<std::string> prompts;
    bool quit = false;
};

}  // namespace savertest
