#pragma once

// The editor stage as the tests drive it: the program started as saver mode starts it on the
// software or the hardware device, its main frame at 1024 x 768 with the package's default scene
// open, and input through the real windows (the frame's client points of viewport points).

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/ClassPanels.h"
#include "app/Scene.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "program/AppWin.h"
#include "program/HeadlessProgram.h"
#include "render/View.h"
#include "tests/support/TestPanel.h"
#include "tests/support/TestSupport.h"
#include "ui/props/PropDlg.h"

namespace editortest {

using wnd::events::MouseButton;

inline std::unique_ptr<PropPanel> MakeTestPanel(std::vector<Object*> objects) {
    return std::make_unique<testsupport::TestPanel>(std::move(objects));
}

class EditorStageTest : public ::testing::TestWithParam<HeadlessDevice> {
protected:
    void SetUp() override {
        if (!CanStartHeadlessDevice(GetParam())) GTEST_SKIP() << "no such device here";
        setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card here, and no complaints about it
        HeadlessOptions options =
            HeadlessProgram::EditorStageOptions(testsupport::BinDir() + "/../tksaver.dat", GetParam());
        options.unseenPrompts = true;
        Configure(options);
        if (!stage.Start(std::move(options))) {
            if (GetParam() == HeadlessDevice::kHardware && stage.Error().find("fell back") != std::string::npos) {
                GTEST_SKIP() << stage.Error();
            }
            FAIL() << stage.Error();
        }
        frame = stage.StageFrame();
        viewport = stage.StageViewport();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(viewport, nullptr);
        wnd::GetClientRect(viewport, &viewportRect);
    }
    // What a test adds to the stage's start (stand-ins for classes the build lacks).
    virtual void Configure(HeadlessOptions& options) {}
    void TearDown() override {
        stage.End();
        if (savedPanels) gClassPanels = *savedPanels;
    }

    // A press and release of `button` at the viewport point, the messages run.
    void Click(MouseButton button, int x, int y) {
        const wnd::POINT p = stage.StagePoint(x, y);
        wnd::events::MouseMove(frame, p.x, p.y);
        wnd::events::MouseButtonEvent(frame, p.x, p.y, button, true);
        wnd::events::MouseButtonEvent(frame, p.x, p.y, button, false);
        stage.Tick();
    }
    // The mouse to a viewport point, a button down or up there, each followed by a frame.
    void MoveTo(int x, int y) {
        const wnd::POINT p = stage.StagePoint(x, y);
        wnd::events::MouseMove(frame, p.x, p.y);
        stage.Tick();
    }
    void Button(MouseButton button, int x, int y, bool down) {
        const wnd::POINT p = stage.StagePoint(x, y);
        wnd::events::MouseButtonEvent(frame, p.x, p.y, button, down);
        stage.Tick();
    }
    // A left drag from one viewport point to another in `steps` moves, the messages run after
    // each event and one frame drawn at the end.
    void Drag(CPoint from, CPoint to, int steps = 8) {
        const auto event = [this](CPoint p, int button) {
            const wnd::POINT f = stage.StagePoint(p.x, p.y);
            if (button < 0) {
                wnd::events::MouseMove(frame, f.x, f.y);
            } else {
                wnd::events::MouseButtonEvent(frame, f.x, f.y, MouseButton::Left, button == 1);
            }
            stage.Pump();
        };
        event(from, -1);
        event(from, 1);
        for (int i = 1; i <= steps; ++i) event(CPoint{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}, -1);
        event(to, 0);
        stage.Tick();
    }
    void Key(int virtualKey, bool down) {
        wnd::events::Key(virtualKey, down);
        stage.Tick();
    }
    wnd::RECT ClientRectInFrame(wnd::HWND child) const { return stage.StageRect(child); }
    // Selects the scene's first object of the class with the selection tool active and answers
    // the plain property panel the frame then shows for it (null when it shows none).
    PropDlg* SelectFirstOf(int classKey, Object*& selected) {
        if (!gScene->SetTool(kClassSelectTool)) return nullptr;
        selected = nullptr;
        for (Object* o : gScene->GetObjectList().Objects()) {
            if (!selected && o->GetClassKey() == classKey) selected = o;
        }
        if (!selected) return nullptr;
        gScene->SetSelection({selected});
        stage.Tick();
        PropPanel* panel = gAppWin->GetPropDlg();
        return panel && panel->ClassKey() == classKey ? static_cast<PropDlg*>(panel) : nullptr;
    }
    // Every panel the table makes is a test panel.
    void TestPanels() {
        savedPanels = std::make_unique<ClassPanelTable>(gClassPanels);
        gClassPanels.Clear();
        for (int key = 0; key < kClassCount; ++key) {
            gClassPanels.Register(key == 0 ? ClassPanelMakers{&MakeTestPanel} : ClassPanelMakers{});
        }
    }

    HeadlessProgram stage;
    wnd::HWND frame = nullptr;
    wnd::HWND viewport = nullptr;
    wnd::RECT viewportRect{};
    std::unique_ptr<ClassPanelTable> savedPanels;
};

}  // namespace editortest
