#pragma once

// The skinned interface on the in-memory window backend: the skin and the interface globals,
// in-memory profiles, and a parent window that records what its controls report.

#include <memory>
#include <string>
#include <vector>

#include "platform/profile/Profile.h"
#include "tests/dialog/DialogTestSupport.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinControls.h"

namespace uitest {

using namespace wnd;

class UiTest : public dlgtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        profile::SetProfilesForTesting(profile::CreateMemoryProfile(), profile::CreateMemoryProfile());
        ASSERT_TRUE(CreateInterface());
        ASSERT_NE(gSkin, nullptr);
    }
    void TearDown() override {
        DialogTest::TearDown();
        profile::ResetProfiles();
    }
    profile::Profile& Profile() { return profile::UserProfile(); }
};

// Skinned controls on a parent that records what they report.
class ParentTest : public UiTest {
protected:
    using Report = dlgtest::RecordingParent::Report;
    void SetUp() override {
        UiTest::SetUp();
        recorder = std::make_unique<dlgtest::RecordingParent>();
        parent = recorder->hwnd;
        ASSERT_NE(parent, nullptr);
        Pump();
    }
    void TearDown() override {
        recorder.reset();
        UiTest::TearDown();
    }
    int Count(UINT msg, int id) const { return recorder->Count(msg, id); }
    const std::vector<Report>& Reports() const { return recorder->reports; }
    void SetBackground(std::uint32_t colour) { recorder->background = colour; }
    HWND Make(const char* cls, int id, std::uint32_t style, RECT r, const char* text = "") {
        HWND h = recorder->Make(cls, id, style, r, text);
        EXPECT_NE(h, nullptr);
        return h;
    }

    std::unique_ptr<dlgtest::RecordingParent> recorder;
    HWND parent = nullptr;
};

}  // namespace uitest
