// The editor's settings and information dialogs on the editor stage: each opens over the main
// frame of the started program, looks as its reference picture (the software device's stage,
// compared exactly), and is driven by the user's input through the real windows. Help goes
// through the handler the program's start-up installs.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/ObjectList.h"
#include "app/math/Random.h"
#include "app/Scene.h"
#include "editor/dialogs/EnvironmentSettings.h"
#include "editor/dialogs/ProgramSettings.h"
#include "editor/dialogs/RealtimeSettings.h"
#include "editor/dialogs/TerrainSettings.h"
#include "platform/dialog/Dialog.h"
#include "platform/image/Image.h"
#include "platform/profile/Profile.h"
#include "platform/res/Resources.h"
#include "platform/window/Input.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/Paint.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "program/HeadlessProgram.h"
#include "program/HelpTopics.h"
#include "render/Device.h"
#include "render/SoundEffect.h"
#include "terrain/Terrain.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WaveRecording.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/IntroDlg.h"
#include "ui/dialogs/PromptDlg.h"
#include "ui/dialogs/ShadeWin.h"
#include "ui/dialogs/ShowHideDlg.h"
#include "ui/dialogs/SnapSettings.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/skin/SkinBitmap.h"
#include "ui/skin/SkinControls.h"

namespace {

using wnd::HWND;
using wnd::POINT;
using wnd::events::MouseButton;

// The stage's sound goes to the wave backend's file: set before any test of this program opens
// a device (OpenAL Soft reads its driver once per process).
const bool kWaveDriver = [] {
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return !testsupport::WaveOutputPath().empty();
}();

constexpr const char* kReferenceFolder = "tests/editor/reference";

class EditorDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kWaveDriver);
        if (!CanStartHeadlessDevice(HeadlessDevice::kExactSoftware)) GTEST_SKIP() << "no software device here";
        ASSERT_TRUE(stage.Start(HeadlessProgram::EditorStageOptions(testsupport::BinDir() + "/../tksaver.dat",
                                                                   HeadlessDevice::kExactSoftware)))
            << stage.Error();
        frame = stage.StageFrame();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(gScene, nullptr);
        ASSERT_NE(gSettings, nullptr);
        // (A scene's modified mark stays until it is saved or another is opened.)
        ASSERT_FALSE(gScene->IsModified());
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        stage.End();
    }

    // Runs `dialog` modally; `act` drives it once it shows. Dialogs it opens in turn (prompts,
    // the hardware options) are recorded by template and answered by `nested` (default: OK).
    int Run(dlg::Dialog& dialog, const std::function<void(dlg::Dialog&)>& act) {
        nestedSeen.clear();
        prompts.clear();
        dlg::SetModalHookForTesting([&](dlg::Dialog& shown) {
            Pump();
            if (&shown == &dialog) {
                act(shown);
                return;
            }
            nestedSeen.push_back(shown.TemplateId());
            if (auto* prompt = dynamic_cast<PromptDlg*>(&shown)) prompts.push_back(prompt->Text());
            shown.EndDialog(wnd::IDOK);
        });
        const int result = dialog.DoModal();
        dlg::SetModalHookForTesting({});
        Pump();
        return result;
    }

    void Pump() { stage.Pump(); }
    // Real time passes (the window layer's clock and timers run on it), the messages dispatched.
    void WaitMs(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
        Pump();
    }
    static POINT CentreOf(HWND control) {
        wnd::RECT r{};
        wnd::GetClientRect(control, &r);
        POINT p{r.right / 2, r.bottom / 2};
        wnd::ClientToScreen(control, &p);
        wnd::ScreenToClient(wnd::GetAncestor(control, wnd::GA_ROOT), &p);
        return p;
    }
    // A press and release of the left button at a client point of a top-level window.
    void ClickAt(HWND top, POINT p) {
        wnd::events::MouseMove(top, p.x, p.y);
        wnd::events::MouseButtonEvent(top, p.x, p.y, MouseButton::Left, true);
        wnd::events::MouseButtonEvent(top, p.x, p.y, MouseButton::Left, false);
        Pump();
    }
    void Click(HWND control) { ClickAt(wnd::GetAncestor(control, wnd::GA_ROOT), CentreOf(control)); }
    void Key(int vk) {
        wnd::events::Key(vk, true);
        Pump();
        wnd::events::Key(vk, false);
        Pump();
    }
    // Types into an edit as the user does: the keyboard's way there selects its text, the
    // characters replace it, Tab leaves it.
    void Type(HWND edit, const std::string& text) {
        dlg::GotoDlgCtrl(edit);
        Pump();
        for (char c : text) wnd::events::Char(static_cast<unsigned char>(c));
        Pump();
        Key(wnd::VK_TAB);
    }
    // A slider moved to `pos` and let go, as its drag reports it.
    void MoveSlider(const dlg::Dialog& d, int id, int pos) {
        auto* slider = FindSkinControl<SkinSlider>(d.GetHwnd(), id);
        ASSERT_NE(slider, nullptr);
        slider->SetPos(pos);
        slider->OnChange(pos, false);
        Pump();
    }
    static bool Checked(const dlg::Dialog& d, int id) {
        return wnd::SendMessage(d.GetDlgItem(id), dlg::BM_GETCHECK, 0, 0) == dlg::BST_CHECKED;
    }
    static bool Shown(const dlg::Dialog& d, int id) { return wnd::IsWindowVisible(d.GetDlgItem(id)); }
    static bool Enabled(const dlg::Dialog& d, int id) { return wnd::IsWindowEnabled(d.GetDlgItem(id)); }
    static std::string Text(const dlg::Dialog& d, int id) { return wnd::GetWindowText(d.GetDlgItem(id)); }
    // The item a drop-down list shows.
    static std::string ComboText(const dlg::Dialog& d, int id) {
        const HWND combo = d.GetDlgItem(id);
        const auto index = wnd::SendMessage(combo, dlg::CB_GETCURSEL, 0, 0);
        std::string text;
        if (index >= 0) wnd::SendMessage(combo, dlg::CB_GETLBTEXT, static_cast<wnd::WPARAM>(index), reinterpret_cast<wnd::LPARAM>(&text));
        return text;
    }

    // The dialog as it shows now: its client area painted, read back from its surface.
    static img::Image Picture(HWND hwnd) {
        wnd::UpdateWindow(hwnd);
        wnd::RECT r{};
        wnd::GetClientRect(hwnd, &r);
        img::Image out(r.right, r.bottom);
        for (int y = 0; y < r.bottom; ++y) {
            for (int x = 0; x < r.right; ++x) out.At(x, y) = 0xFF000000u | wnd::ReadPixel(hwnd, x, y);
        }
        return out;
    }
    // The pointer away from every control, so that nothing shows its hover look.
    void PointerAway(HWND top) {
        wnd::events::MouseMove(top, 1, 1);
        WaitMs(150);
    }
    void ExpectPicture(const dlg::Dialog& d, const std::string& name) {
        PointerAway(d.GetHwnd());
        testsupport::ExpectMatchesReference(Picture(d.GetHwnd()), kReferenceFolder, name,
                                            testsupport::PictureTolerance::Exact());
    }

    HeadlessProgram stage;
    HWND frame = nullptr;
    std::vector<int> nestedSeen;
    std::vector<std::string> prompts;
};

// ---- snap and grid ----------------------------------------------------------------------------

// A snap angle typed as 400 degrees is held to 360 and a grid of 0 to one inch; a field the user
// never typed in keeps its exact value, though the field shows it rounded (7.5 degrees as "8°").
TEST_F(EditorDialogsTest, SnapHoldsTypedValuesToTheirRangesAndKeepsTheFieldsLeftAlone) {
    const float angle = 7.5f * 0.017453292f;
    gSettings->angleSnapSize = angle;
    gSettings->gridSize = 24.0f;
    // Escape changes nothing.
    {
        SnapSettings snap(frame);
        EXPECT_EQ(Run(snap,
                      [&](dlg::Dialog& d) {
                          Type(d.GetDlgItem(SnapSettings::kAngle), "abc");
                          EXPECT_EQ(Text(d, SnapSettings::kAngle), "1\xC2\xB0") << "unreadable text is the lower limit";
                          Key(wnd::VK_ESCAPE);
                      }),
                  wnd::IDCANCEL);
    }
    EXPECT_EQ(gSettings->angleSnapSize, angle);
    EXPECT_FALSE(gScene->IsModified());
    {
        SnapSettings snap(frame);
        EXPECT_EQ(Run(snap,
                      [&](dlg::Dialog& d) {
                          ExpectPicture(d, "snap");
                          EXPECT_EQ(Text(d, SnapSettings::kAngle), "8\xC2\xB0");
                          EXPECT_EQ(Text(d, SnapSettings::kGrid), "2'");
                          // Through both fields with the keyboard, then OK.
                          dlg::GotoDlgCtrl(d.GetDlgItem(SnapSettings::kAngle));
                          Key(wnd::VK_TAB);
                          dlg::GotoDlgCtrl(d.GetDlgItem(SnapSettings::kGrid));
                          Key(wnd::VK_TAB);
                          EXPECT_EQ(Text(d, SnapSettings::kAngle), "8\xC2\xB0");
                          Click(d.GetDlgItem(wnd::IDOK));
                      }),
                  wnd::IDOK);
    }
    EXPECT_EQ(gSettings->angleSnapSize, angle) << "the untouched angle keeps 7.5 degrees";
    EXPECT_EQ(gSettings->gridSize, 24.0f);
    EXPECT_TRUE(gScene->IsModified());

    {
        SnapSettings snap(frame);
        EXPECT_EQ(Run(snap,
                      [&](dlg::Dialog& d) {
                          Type(d.GetDlgItem(SnapSettings::kAngle), "400");
                          EXPECT_EQ(Text(d, SnapSettings::kAngle), "360\xC2\xB0");
                          Type(d.GetDlgItem(SnapSettings::kGrid), "0");
                          EXPECT_EQ(Text(d, SnapSettings::kGrid), "1\"");
                          Click(d.GetDlgItem(SnapSettings::kAngleSnap));
                          Key(wnd::VK_RETURN);
                      }),
                  wnd::IDOK);
    }
    EXPECT_FLOAT_EQ(gSettings->angleSnapSize, 360.0f * 0.017453292f);
    EXPECT_EQ(gSettings->gridSize, 1.0f);
    EXPECT_FALSE(gSettings->angleSnap);
    EXPECT_TRUE(gScene->IsModified());
}

// ---- show and hide ---------------------------------------------------------------------------

TEST_F(EditorDialogsTest, HideAllHidesEveryKindAndTurnsTheAutomaticDimensionsOff) {
    const std::vector<int> before = gScene->HiddenClasses();
    {
        ShowHideDlg dialog(frame);
        EXPECT_EQ(Run(dialog,
                      [&](dlg::Dialog& d) {
                          ExpectPicture(d, "showhide");
                          for (const ShowHideRow& row : ShowHideDlg::Rows()) {
                              const bool hidden = std::find(before.begin(), before.end(), row.classKey) != before.end();
                              EXPECT_EQ(Checked(d, row.checkBoxId), !hidden) << row.classKey;
                          }
                          Click(d.GetDlgItem(ShowHideDlg::kHideAll));
                          for (const ShowHideRow& row : ShowHideDlg::Rows()) EXPECT_FALSE(Checked(d, row.checkBoxId));
                          Click(d.GetDlgItem(wnd::IDOK));
                      }),
                  wnd::IDOK);
    }
    std::vector<int> every;
    for (const ShowHideRow& row : ShowHideDlg::Rows()) every.push_back(row.classKey);
    EXPECT_EQ(every.size(), 30u);
    std::vector<int> hidden = gScene->HiddenClasses();
    std::sort(hidden.begin(), hidden.end());
    std::vector<int> expected = every;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hidden, expected);
    EXPECT_FALSE(gSettings->autoDim);

    // Show all, then one box cleared by a click: only that kind stays hidden.
    {
        ShowHideDlg dialog(frame);
        Run(dialog, [&](dlg::Dialog& d) {
            for (const ShowHideRow& row : ShowHideDlg::Rows()) EXPECT_FALSE(Checked(d, row.checkBoxId));
            Click(d.GetDlgItem(ShowHideDlg::kShowAll));
            Click(d.GetDlgItem(4113));  // Ponds
            Click(d.GetDlgItem(wnd::IDOK));
        });
    }
    EXPECT_EQ(gScene->HiddenClasses(), std::vector<int>{kClassPond});
    EXPECT_TRUE(gSettings->autoDim);
}

// ---- the welcome dialog ------------------------------------------------------------------------

TEST_F(EditorDialogsTest, TheWelcomeDimsTheFrameShowsItsHotSpotsAndEndsWithTheCardClicked) {
    // Seeded so that every leaf waits five seconds or more: none shows in the first picture,
    // however long the picture takes (the shared generator draws the seven start times first).
    SetRandomSeed(470337);
    profile::UserProfile().WriteString("Settings", "WebAddress", "https://korvane.example/a;touch${IFS}opened&b=$(id)");
    testsupport::RecordingOpener opener;
    IntroDlg intro(frame);
    const int result = Run(intro, [&](dlg::Dialog& d) {
        const HWND dialog = d.GetHwnd();
        EXPECT_NE(intro.Shade(), nullptr);
        EXPECT_TRUE(wnd::IsWindowVisible(intro.Shade()->GetHwnd())) << "the frame is dimmed";
        wnd::RECT client{};
        wnd::GetClientRect(dialog, &client);
        EXPECT_EQ(wnd::RectWidth(client), IntroDlg::kWidth);
        EXPECT_EQ(wnd::RectHeight(client), IntroDlg::kHeight);
        // The first picture, before any leaf falls and with the pointer nowhere.
        testsupport::ExpectMatchesReference(Picture(dialog), kReferenceFolder, "intro",
                                            testsupport::PictureTolerance::Exact());

        // Over the second card its lit picture shows within the timer's 30 ms; off it, the plain one.
        const SkinBitmap lit(2152);
        const SkinBitmap plain(2141);
        const POINT inCard{200, 300};
        wnd::events::MouseMove(dialog, inCard.x, inCard.y);
        WaitMs(60);
        EXPECT_EQ(intro.HotIndex(), 1);
        EXPECT_EQ(wnd::ReadPixel(dialog, inCard.x, inCard.y) & 0xFFFFFF, lit.Bitmap().At(200 - 162, 300 - 147) & 0xFFFFFF);
        wnd::events::MouseMove(dialog, 5, 5);
        WaitMs(60);
        EXPECT_EQ(intro.HotIndex(), -1);
        EXPECT_EQ(wnd::ReadPixel(dialog, inCard.x, inCard.y) & 0xFFFFFF, plain.Bitmap().At(inCard.x, inCard.y) & 0xFFFFFF);

        // A double click on the start-up box toggles "ShowIntro" once; a later click again.
        ASSERT_TRUE(gSettings->showIntro);
        const POINT box{20, 406};
        wnd::events::MouseMove(dialog, box.x, box.y);
        for (int press = 1; press <= 2; ++press) {
            wnd::events::MouseButtonEvent(dialog, box.x, box.y, MouseButton::Left, true, press);
            wnd::events::MouseButtonEvent(dialog, box.x, box.y, MouseButton::Left, false, press);
        }
        Pump();
        EXPECT_FALSE(gSettings->showIntro);
        EXPECT_EQ(profile::UserProfile().GetInt("Settings", "ShowIntro", -1), 0);
        WaitMs(150);
        ClickAt(dialog, box);
        EXPECT_TRUE(gSettings->showIntro);
        EXPECT_EQ(profile::UserProfile().GetInt("Settings", "ShowIntro", -1), 1);

        // The web link hands the address, as one argument, to the desktop; the dialog stays.
        WaitMs(150);
        ClickAt(dialog, {370, 405});
        EXPECT_FALSE(intro.Ended());

        // Seven leaves, one over each column; one that falls already (a slow build's seconds)
        // came in from above at its fall's speed.
        ASSERT_EQ(intro.Sprites().size(), 7u);
        for (int i = 0; i < 7; ++i) {
            const IntroSprite& s = intro.Sprites()[static_cast<std::size_t>(i)];
            EXPECT_EQ(s.columnX, 40 + 80 * i);
            if (!s.Falling()) continue;
            EXPECT_GE(s.y, -80.0f);
            EXPECT_GE(s.vy, 60.0f);
            EXPECT_LE(s.vy, 140.0f);
        }

        // A card ends it with its index.
        ClickAt(dialog, {230, 250});
    });
    EXPECT_EQ(result, 1) << "the second card: open a sample";
    EXPECT_EQ(opener.Lines(1), std::vector<std::string>{"https://korvane.example/a;touch${IFS}opened&b=$(id)"});
    struct stat st{};
    EXPECT_NE(stat((opener.Folder() + "/opened").c_str(), &st), 0) << "no shell ran the address";
    EXPECT_NE(stat("opened", &st), 0);

    IntroDlg again(frame);
    EXPECT_EQ(Run(again, [&](dlg::Dialog&) { Key(wnd::VK_ESCAPE); }), -1);
    IntroDlg exit(frame);
    EXPECT_EQ(Run(exit, [&](dlg::Dialog& d) { ClickAt(d.GetHwnd(), {530, 404}); }), 5);
}

// ---- about ------------------------------------------------------------------------------------

TEST_F(EditorDialogsTest, TheAboutBoxShowsTheVersionOverItsPicture) {
    AboutBox about(frame);
    EXPECT_EQ(Run(about,
                  [&](dlg::Dialog& d) {
                      EXPECT_EQ(Text(d, AboutBox::kVersionLabel), "Version 1.3");
                      ExpectPicture(d, "about");
                      Click(d.GetDlgItem(wnd::IDOK));
                  }),
              wnd::IDOK);
}

// ---- text ---------------------------------------------------------------------------------------

TEST_F(EditorDialogsTest, TheTextDialogTakesEnterAsANewLineAndHandsBackPlainLineBreaks) {
    TextDlg text(frame, "Ferns\nby the pond");
    EXPECT_EQ(Run(text,
                  [&](dlg::Dialog& d) {
                      EXPECT_EQ(Text(d, TextDlg::kEdit), "Ferns\r\nby the pond");
                      ExpectPicture(d, "text");
                      // The keyboard's way into the edit selects its text; Enter breaks the
                      // line and leaves the dialog open.
                      const HWND edit = d.GetDlgItem(TextDlg::kEdit);
                      dlg::GotoDlgCtrl(edit);
                      Pump();
                      for (char c : std::string("Moss")) wnd::events::Char(static_cast<unsigned char>(c));
                      Pump();
                      Key(wnd::VK_RETURN);
                      for (char c : std::string("and stones")) wnd::events::Char(static_cast<unsigned char>(c));
                      Pump();
                      EXPECT_EQ(Text(d, TextDlg::kEdit), "Moss\r\nand stones");
                      EXPECT_FALSE(d.Ended()) << "Enter is the edit's";
                      Click(d.GetDlgItem(wnd::IDOK));
                  }),
              wnd::IDOK);
    EXPECT_EQ(text.Text(), "Moss\nand stones");

    // Escape hands nothing back.
    TextDlg kept(frame, "Ferns");
    EXPECT_EQ(Run(kept,
                  [&](dlg::Dialog& d) {
                      Type(d.GetDlgItem(TextDlg::kEdit), "Moss");
                      Key(wnd::VK_ESCAPE);
                  }),
              wnd::IDCANCEL);
    EXPECT_EQ(kept.Text(), "Ferns");
}

// ---- environment ----------------------------------------------------------------------------------

TEST_F(EditorDialogsTest, TheEnvironmentFollowsTheTimeOfDayAndStoresTheChosenSoundsPath) {
    ASSERT_EQ(gSettings->timeOfDay, 0) << "the default scene is at sunrise";
    const std::vector<std::string>& sounds = gSettings->AmbientSounds();
    const auto frogs = std::find(sounds.begin(), sounds.end(), "data\\sound\\ambient\\frogs.wav");
    ASSERT_NE(frogs, sounds.end());
    // Escape keeps everything.
    {
        EnvironmentSettings env(frame);
        EXPECT_EQ(Run(env,
                      [&](dlg::Dialog& d) {
                          Click(d.GetDlgItem(4056));
                          Key(wnd::VK_ESCAPE);
                      }),
                  wnd::IDCANCEL);
    }
    EXPECT_EQ(gSettings->timeOfDay, 0);
    EXPECT_FALSE(gScene->IsModified());
    {
        EnvironmentSettings env(frame);
        EXPECT_EQ(Run(env,
                      [&](dlg::Dialog& d) {
                          ExpectPicture(d, "environment");
                          EXPECT_TRUE(Checked(d, 4228));
                          EXPECT_EQ(env.Sky().File(), "data\\skybox\\sunrise.jpg");
                          EXPECT_TRUE(env.Sky().HasPicture());
                          EXPECT_EQ(Text(d, EnvironmentSettings::kWindLabel), "Medium");
                          EXPECT_EQ(Text(d, EnvironmentSettings::kVolumeLabel), "100");
                          EXPECT_EQ(ComboText(d, EnvironmentSettings::kAmbient), "Default");

                          Click(d.GetDlgItem(4053));  // Noon
                          EXPECT_EQ(env.Sky().File(), "data\\skybox\\noon.jpg");
                          EXPECT_EQ(env.ChosenSound(), "data\\sound\\ambient\\country.wav");
                          MoveSlider(d, EnvironmentSettings::kWind, 3);
                          EXPECT_EQ(Text(d, EnvironmentSettings::kWindLabel), "High");
                          // The frogs from the list.
                          dlg::GotoDlgCtrl(d.GetDlgItem(EnvironmentSettings::kAmbient));
                          while (ComboText(d, EnvironmentSettings::kAmbient) != "frogs" && env.ambient + 1 < static_cast<int>(sounds.size())) {
                              Key(wnd::VK_DOWN);
                          }
                          EXPECT_EQ(ComboText(d, EnvironmentSettings::kAmbient), "frogs");
                          Click(d.GetDlgItem(wnd::IDOK));
                      }),
                  wnd::IDOK);
    }
    EXPECT_EQ(gSettings->timeOfDay, 2);
    EXPECT_EQ(gSettings->windAmt, 3);
    EXPECT_EQ(gSettings->GetAmbientSound(false), "data\\sound\\ambient\\frogs.wav") << "the choice's path is kept";
    EXPECT_EQ(gSettings->GetAmbientSound(true), "data\\sound\\ambient\\frogs.wav");
    EXPECT_TRUE(gScene->IsModified());
    EXPECT_FALSE(gScene->GetTerrain()->DirtyRect().IsEmpty()) << "a new time of day rebuilds the terrain's shading";

    // Reopened, the list shows the stored file again.
    EnvironmentSettings again(frame);
    Run(again, [&](dlg::Dialog& d) {
        EXPECT_EQ(ComboText(d, EnvironmentSettings::kAmbient), "frogs");
        EXPECT_TRUE(Checked(d, 4053));
        Key(wnd::VK_ESCAPE);
    });
}

// The preview loops the chosen sound through the sound device (OpenAL Soft's wave backend here),
// switches with the time of day, stops for "None" and goes with the dialog.
TEST_F(EditorDialogsTest, TheEnvironmentPreviewPlaysTheChosenSoundUntilStoppedOrClosed) {
    std::vector<std::string> files;
    {
        EnvironmentSettings env(frame);
        Run(env, [&](dlg::Dialog& d) {
            EXPECT_TRUE(Shown(d, EnvironmentSettings::kPlay));
            EXPECT_FALSE(Shown(d, EnvironmentSettings::kStop));
            Click(d.GetDlgItem(EnvironmentSettings::kPlay));
            ASSERT_NE(env.Preview(), nullptr);
            EXPECT_TRUE(env.Preview()->HasVoice());
            EXPECT_TRUE(env.Preview()->IsLooping());
            files.push_back(env.PreviewFile());
            EXPECT_FALSE(Shown(d, EnvironmentSettings::kPlay));
            EXPECT_TRUE(Shown(d, EnvironmentSettings::kStop));
            WaitMs(300);
            Click(d.GetDlgItem(4056));  // Evening: its own sound plays instead
            ASSERT_NE(env.Preview(), nullptr);
            files.push_back(env.PreviewFile());
            // "None" stops it and Play cannot start another.
            dlg::GotoDlgCtrl(d.GetDlgItem(EnvironmentSettings::kAmbient));
            Key(wnd::VK_HOME);
            EXPECT_EQ(env.Preview(), nullptr);
            EXPECT_FALSE(Enabled(d, EnvironmentSettings::kPlay));
            EXPECT_TRUE(Shown(d, EnvironmentSettings::kPlay));
            Key(wnd::VK_DOWN);  // Default again
            Click(d.GetDlgItem(EnvironmentSettings::kPlay));
            ASSERT_NE(env.Preview(), nullptr);
            WaitMs(300);
            Key(wnd::VK_ESCAPE);
        });
        EXPECT_EQ(files, (std::vector<std::string>{"data\\sound\\ambient\\morning birds.wav", "data\\sound\\ambient\\frogs.wav"}));
    }
    stage.End();
    const testsupport::Recording mix = testsupport::ReadWaveOutput();
    ASSERT_FALSE(mix.Silent()) << "the preview was heard";
    const auto [first, last] = mix.Span();
    EXPECT_GT(last - first, static_cast<std::size_t>(22050 / 4));
}

// ---- program settings ---------------------------------------------------------------------------

TEST_F(EditorDialogsTest, ProgramSettingsHoldTheMinutesAndRefuseHardwareTheMachineLacks) {
    ASSERT_TRUE(gDevice->IsSoftware());
    const bool wasSoftware = gSoftwareDevice;
    // The software device because the hardware could not be used.
    gSoftwareDevice = false;
    {
        ProgramSettings settings(frame);
        EXPECT_EQ(Run(settings,
                      [&](dlg::Dialog& d) {
                          // The adapter's name where the machine has usable hardware; it differs
                          // between machines, so the picture shows the template's notice.
                          const std::string notice = dlg::DialogTemplate::FromResource(ProgramSettings::kTemplate)
                                                         ->Item(ProgramSettings::kDeviceLabel)->text;
                          EXPECT_EQ(Text(d, ProgramSettings::kDeviceLabel),
                                    gDevice->CheckHardwareCaps() ? gDevice->GetAdapterDescription() : notice);
                          wnd::SetWindowText(d.GetDlgItem(ProgramSettings::kDeviceLabel), notice);
                          ExpectPicture(d, "program");
                          EXPECT_FALSE(Checked(d, ProgramSettings::kHardware));
                          EXPECT_FALSE(Enabled(d, ProgramSettings::kHardwareSettings));
                          Click(d.GetDlgItem(ProgramSettings::kHardware));
                          EXPECT_FALSE(Checked(d, ProgramSettings::kHardware)) << "cleared again";
                          Type(d.GetDlgItem(ProgramSettings::kMinutes), "0");
                          EXPECT_EQ(Text(d, ProgramSettings::kMinutes), "1");
                          Type(d.GetDlgItem(ProgramSettings::kMinutes), "75");
                          EXPECT_EQ(Text(d, ProgramSettings::kMinutes), "60");
                          Click(d.GetDlgItem(ProgramSettings::kAutoSave));
                          EXPECT_FALSE(Enabled(d, ProgramSettings::kMinutes));
                          EXPECT_FALSE(Enabled(d, ProgramSettings::kMinutesBefore));
                          Click(d.GetDlgItem(ProgramSettings::kMetric));
                          Click(d.GetDlgItem(wnd::IDOK));
                      }),
                  wnd::IDOK);
    }
    EXPECT_EQ(prompts, std::vector<std::string>{res::ResString(3513)});
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "AutoSaveFreq", -1), 60);
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "AutoSaveEnabled", -1), 0);
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "HWAccelAllowed", -1), 0);
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "Metric", -1), 1);
    EXPECT_TRUE(gSettings->metric);

    // Asked for by the user, the software renderer takes the box: the change waits for the next start.
    gSoftwareDevice = true;
    {
        ProgramSettings settings(frame);
        Run(settings, [&](dlg::Dialog& d) {
            Click(d.GetDlgItem(ProgramSettings::kHardware));
            EXPECT_TRUE(Checked(d, ProgramSettings::kHardware));
            EXPECT_FALSE(Enabled(d, ProgramSettings::kHardwareSettings)) << "no hardware options on the software device";
            Key(wnd::VK_ESCAPE);
        });
    }
    gSoftwareDevice = wasSoftware;
    EXPECT_EQ(prompts, std::vector<std::string>{res::ResString(3514)});
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "HWAccelAllowed", -1), 0) << "Escape stored nothing";
}

// ---- realtime ----------------------------------------------------------------------------------

TEST_F(EditorDialogsTest, RealtimeSettingsOfferTheScenesCamerasAndOnlyManualControlWithoutOne) {
    gSettings->rtCameraEnabled = true;
    gSettings->rtCameraIndex = 0;
    {
        RealtimeSettings settings(frame);
        EXPECT_EQ(Run(settings,
                      [&](dlg::Dialog& d) {
                          ExpectPicture(d, "realtime");
                          EXPECT_TRUE(Checked(d, RealtimeSettings::kAutomatic));
                          EXPECT_TRUE(Shown(d, RealtimeSettings::kCamera));
                          EXPECT_FALSE(Shown(d, RealtimeSettings::kInvert));
                          EXPECT_EQ(ComboText(d, RealtimeSettings::kCamera), "Camera 1");
                          EXPECT_EQ(Text(d, RealtimeSettings::kShadowsLabel), "Medium");
                          ASSERT_FALSE(settings.Modes().empty());
                          Click(d.GetDlgItem(RealtimeSettings::kManual));
                          EXPECT_FALSE(Shown(d, RealtimeSettings::kCamera));
                          EXPECT_TRUE(Shown(d, RealtimeSettings::kInvert));
                          Click(d.GetDlgItem(RealtimeSettings::kInvert));
                          MoveSlider(d, RealtimeSettings::kShadows, 0);
                          EXPECT_EQ(Text(d, RealtimeSettings::kShadowsLabel), "No shadows");
                          Click(d.GetDlgItem(wnd::IDOK));
                      }),
                  wnd::IDOK);
    }
    EXPECT_FALSE(gSettings->rtCameraEnabled);
    EXPECT_TRUE(gSettings->rtViewInverted);
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "RTViewInverted", -1), 1);
    EXPECT_EQ(gSettings->shadowQuality, 0);
    EXPECT_TRUE(gScene->IsModified());

    // Without realtime cameras only manual control is offered.
    std::vector<Object*> cameras;
    SceneObjectIterator it(gScene->GetObjectList());
    while (Object* camera = it.NextRealtimeCamera()) cameras.push_back(camera);
    ASSERT_FALSE(cameras.empty());
    for (Object* camera : cameras) gScene->DeleteObject(camera, true);
    gSettings->rtCameraEnabled = true;
    RealtimeSettings bare(frame);
    Run(bare, [&](dlg::Dialog& d) {
        EXPECT_FALSE(Enabled(d, RealtimeSettings::kAutomatic));
        EXPECT_TRUE(Checked(d, RealtimeSettings::kManual));
        EXPECT_FALSE(Shown(d, RealtimeSettings::kCamera));
        Click(d.GetDlgItem(wnd::IDOK));
    });
    EXPECT_FALSE(gSettings->rtCameraEnabled);
}

// ---- terrain -------------------------------------------------------------------------------------

TEST_F(EditorDialogsTest, TheTerrainMaterialIsChosenByClickingItsPicture) {
    Terrain* terrain = gScene->GetTerrain();
    ASSERT_NE(terrain, nullptr);
    const std::string before = terrain->GroundTextureName();
    std::string chosen;
    {
        TerrainSettings settings(frame);
        EXPECT_EQ(Run(settings,
                      [&](dlg::Dialog& d) {
                          EXPECT_EQ(settings.File(), before);
                          EXPECT_TRUE(settings.Swatch().HasPicture());
                          ExpectPicture(d, "terrain");
                          Click(settings.Swatch().GetHwnd());
                          chosen = settings.File();
                          Click(d.GetDlgItem(wnd::IDOK));
                      }),
                  wnd::IDOK);
    }
    EXPECT_NE(chosen, before);
    EXPECT_EQ(chosen.rfind("data\\terrain\\", 0), 0u) << chosen;
    EXPECT_EQ(terrain->GroundTextureName(), chosen);
    EXPECT_TRUE(gScene->IsModified());
}

// ---- help ---------------------------------------------------------------------------------------

// The program's start-up installs the dialogs' help: F1 and the Help buttons open the topic's
// page beside the package with the desktop's opener, its path as the one argument.
TEST_F(EditorDialogsTest, HelpOpensTheTopicsPageThroughTheStartUpsHandler) {
    ASSERT_TRUE(dlg::HasHelpHandler());
    testsupport::RecordingOpener opener;
    SnapSettings snap(frame);
    Run(snap, [&](dlg::Dialog& d) {
        Key(wnd::VK_F1);
        Key(wnd::VK_ESCAPE);
    });
    // Each page is opened by a process of its own: the next waits until this one has written,
    // so that the record keeps the order of the asks.
    ASSERT_EQ(opener.Lines(1).size(), 1u);
    EnvironmentSettings env(frame);
    Run(env, [&](dlg::Dialog& d) {
        Click(d.GetDlgItem(dlg::IDHELP));
        Key(wnd::VK_ESCAPE);
    });
    ASSERT_EQ(opener.Lines(2).size(), 2u);
    // The scene's context help reaches the same pages through the main frame.
    gScene->ShowContextHelp();
    const std::vector<std::string> opened = opener.Lines(3);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], HelpTopicPage(81));
    EXPECT_EQ(opened[1], HelpTopicPage(83));
    EXPECT_EQ(opened[2], HelpTopicPage(635)) << "a scene with objects and no tool's topic";
    for (const std::string& page : opened) {
        EXPECT_NE(testsupport::ReadWholeFile(page).find("<h1>"), std::string::npos) << page << " is written";
    }
    EXPECT_NE(opened[0].find("/help/81.htm"), std::string::npos);
    // A topic without a page opens the contents.
    EXPECT_NE(HelpTopicPage(99999).find("/help/index.htm"), std::string::npos);
}

}  // namespace
