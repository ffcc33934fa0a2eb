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

namespace editortest {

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
    }

    HeadlessProgram stage;
    AppSettings* settings = nullptr;
    Scene* scene = nullptr;
    std::vector<std::string> prompts;
};

}  // namespace editortest
