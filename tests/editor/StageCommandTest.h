#pragma once

// A fixture for a command run on the editor stage: sound on with nothing to hear, every prompt
// the command shows answered OK and kept in `prompts`, the stage ended after the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/AppSettings.h"
#include "app/Scene.h"
#include "platform/window/MessageBox.h"
#include "program/HeadlessProgram.h"
#include "tests/support/TestSupport.h"

namespace editortest {

// The system's temporary folder (TMPDIR) is `folder` while this lives.
class TempFolderVariable {
public:
    explicit TempFolderVariable(const std::string& folder) {
        const char* old = std::getenv("TMPDIR");
        mHad = old != nullptr;
        if (old) mOld = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolderVariable() {
        if (mHad) setenv("TMPDIR", mOld.c_str(), 1);
        else unsetenv("TMPDIR");
    }
    TempFolderVariable(const TempFolderVariable&) = delete;
    TempFolderVariable& operator=(const TempFolderVariable&) = delete;

private:
    bool mHad = false;
    std::string mOld;
};

class StageCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 0);
        wnd::SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
            prompts.push_back(text);
            return wnd::IDOK;
        });
    }
    void TearDown() override {
        stage.End();
        wnd::SetMessageBoxHook(nullptr);
    }
    // Starts the stage (a fatal failure when it does not start).
    void StartStage(HeadlessOptions options) {
        ASSERT_TRUE(stage.Start(std::move(options))) << stage.Error();
        settings = gSettings;
        scene = gScene;
        frame = stage.StageFrame();
    }
    // The stage on the exact software device with a new document: the package's garden would
    // only slow the frames.
    void StartNewDocument() {
        StartStage(HeadlessProgram::EditorStageOptions(testsupport::BinDir() + "/../tksaver.dat",
                                                       HeadlessDevice::kExactSoftware, ""));
    }

    HeadlessProgram stage;
    AppSettings* settings = nullptr;
    Scene* scene = nullptr;
    wnd::HWND frame = nullptr;
    std::vector<std::string> prompts;
};

}  // namespace editortest
