#pragma once

// A property panel that shows nothing, for the tests of the frame and the stage: it keeps the
// objects it was made over, makes a plain child window of the frame when the frame installs it
// (PropPanel::Create) and tells through `gone` when it is deleted.

#include <utility>
#include <vector>

#include "app/PropPanel.h"

namespace testsupport {

class TestPanel final : public PropPanel {
public:
    explicit TestPanel(std::vector<Object*> objects = {}, bool* gone = nullptr)
        : mObjects(std::move(objects)), mGone(gone) {}
    ~TestPanel() override {
        if (mGone) *mGone = true;
    }
    void Create(wnd::HWND frame) override {
        wnd::Window::Create(0, "", "", wnd::WS_CHILD, wnd::RECT{0, 0, 10, 10}, frame, 9999);
    }
    const std::vector<Object*>& GetObjects() const override { return mObjects; }
    void SetObjects(std::vector<Object*> objects) override { mObjects = std::move(objects); }
    void Refresh() override { ++refreshes; }

    int refreshes = 0;

private:
    std::vector<Object*> mObjects;
    bool* mGone;
};

}  // namespace testsupport
