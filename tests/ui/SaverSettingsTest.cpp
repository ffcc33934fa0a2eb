// The screen saver's settings dialog: what it starts from, what OK writes (and Cancel does
// not), the wind note, the hardware button and the help page; and the scene list.

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/FilePaths.h"
#include "program/SaverScenes.h"
#include "program/SaverSettings.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

// AnyOfTheSeven looks for these keys. The OK test spells its keys out again because it also checks
// their values, so a change here has to be made there too.
const char* const kSevenValues[] = {"ResX", "ResY", "Volume", "Wind", "Wildlife", "Scene", "HWAccelAllowed"};

// Each test gets a data store of its own behind gDataStore, filled through `scenes`. Run opens the
// dialog modally and the modal hook hands it to the test's lambda, so a lambda has to end the
// dialog itself, by OK, Cancel or Escape.
class SaverSettingsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        savedStore = gDataStore;
        store = std::make_unique<DataStore>();
        auto source = std::make_unique<MemorySource>();
        // The raw pointer is taken before the move, which leaves `source` empty. The store owns
        // the object from then on.
        scenes = source.get();
        store->AddSource(std::move(source));
        gDataStore = store.get();
    }
    void TearDown() override {
        // The global goes back before the fixture's members are destroyed, so it never points at a
        // dead store. The software flag is reset because some tests set it and it would carry
        // over.
        gDataStore = savedStore;
        gSoftwareDevice = false;
        UiTest::TearDown();
    }
    void AddScenes(std::initializer_list<const char*> names) {
        for (const char* n : names) scenes->Add(std::string("data\\") + n + ".tks", "FileVersion=102\n");
    }
    // Runs the dialog with `act` on it; every prompt it raises is counted and answered OK.
    int Run(const std::function<void(SaverSettings&)>& act) {
        // The hook also runs for dialogs opened from within the settings dialog, so it tells them
        // apart by template. The two nested ones are ended on the spot, which lets the click or
        // release that raised them return to the lambda. Whatever is left is cast without a check,
        // so a further nested dialog needs its own branch before the cast.
        dlg::SetModalHookForTesting([&](dlg::Dialog& d) {
            Pump();
            if (d.TemplateId() == 2144) {
                ++prompts;
                // The text is read while the prompt still has its window.
                promptTexts.push_back(GetWindowText(d.GetDlgItem(-1)));
                d.EndDialog(wnd::IDOK);
                return;
            }
            if (d.TemplateId() == 2084) {
                ++hardwareRuns;
                d.EndDialog(wnd::IDCANCEL);
                return;
            }
            act(static_cast<SaverSettings&>(d));
        });
        SaverSettings settings(nullptr);
        return settings.DoModal();
    }
    SkinSlider* Slider(SaverSettings& s, int id) { return s.Control<SkinSlider>(id); }
    // `toX` is in the slider's own pixels and may lie far outside it: 1000 pushes the thumb to the
    // top of its range and -50 to zero. The point is converted to the dialog's coordinates because
    // the mouse helpers are given the dialog's window. The release matters, since the wind rule
    // acts only then.
    void Drag(SaverSettings& s, int id, int toX) {
        HWND slider = Slider(s, id)->GetHwnd();
        const POINT from = CentreOf(slider);
        RECT r{};
        GetClientRect(slider, &r);
        POINT to{toX, 5};
        ClientToScreen(slider, &to);
        ScreenToClient(s.GetHwnd(), &to);
        Press(s.GetHwnd(), from, true);
        MouseAt(s.GetHwnd(), to);
        Press(s.GetHwnd(), to, false);
    }
    bool AnyOfTheSeven() {
        for (const char* key : kSevenValues) {
            // Presence is tested, not the value, so writing back an unchanged default would be
            // noticed as well.
            if (Profile().HasValue("Settings", key)) return true;
        }
        return false;
    }

    DataStore* savedStore = nullptr;
    std::unique_ptr<DataStore> store;
    MemorySource* scenes = nullptr;
    int prompts = 0;
    int hardwareRuns = 0;
    std::vector<std::string> promptTexts;
};

TEST_F(SaverSettingsTest, TheSceneListPutsTheDefaultFirstAndTheRandomChoiceLast) {
    std::vector<std::string> list;
    ListSaverScenes(list, true);
    EXPECT_EQ(list, (std::vector<std::string>{"Tranquil Garden Sunrise", "Choose Randomly"}))
        << "a package without scenes offers the default one";
    // The default scene is added in lower case: it must still be recognised and come first, in the
    // package's spelling.
    AddScenes({"Evening Koi Pond", "Noon Cottage", "tranquil garden sunrise"});
    // Neither a scene in a subfolder nor a file with another extension may be listed, so five
    // files give three entries.
    scenes->Add("data\\sub\\Elsewhere.tks", "x");
    scenes->Add("data\\Noon Cottage.bin", "x");
    // With false the random choice is left out. The list still holds two entries from the first
    // call, so a size of 3 also shows that the old contents are replaced.
    ListSaverScenes(list, false);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "tranquil garden sunrise");
    // Only the first place is fixed. The order of the others is left open, hence the search.
    EXPECT_NE(std::find(list.begin(), list.end(), "Evening Koi Pond"), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), "Noon Cottage"), list.end());
    Profile().WriteString("Settings", "Scene", "choose randomly");
    // With false the stored text comes back as written, even in lower case. With true the random
    // choice is resolved to a scene.
    EXPECT_EQ(GetSaverSceneName(false), "choose randomly");
    for (int i = 0; i < 20; ++i) {
        const std::string picked = GetSaverSceneName(true);
        // `list` was filled without the random entry, so getting "Choose Randomly" itself back
        // would fail here.
        EXPECT_NE(std::find(list.begin(), list.end(), picked), list.end()) << picked;
    }
}

TEST_F(SaverSettingsTest, TheDialogStartsFromTheStoredValuesWithItsOwnDefaults) {
    AddScenes({"Tranquil Garden Sunrise", "Noon Cottage"});
    struct Case {
        const char* name;
        std::function<void()> store;
        std::function<void(const SaverSettings&)> check;
    };
    // The checks read the dialog's fields straight after construction, with no window involved.
    // Each row stores only what differs from an empty profile.
    const Case cases[] = {
        {"nothing stored",
         [] {},
         [](const SaverSettings& s) {
             EXPECT_EQ(s.resolutionIndex, 0);
             EXPECT_EQ(s.volume, 100);
             EXPECT_EQ(s.wind, 0);
             EXPECT_EQ(s.wildlife, 1);
             EXPECT_TRUE(s.accel3d);
             EXPECT_EQ(s.sceneIndex, 0);
             EXPECT_EQ(s.scenes.front(), "Tranquil Garden Sunrise");
             EXPECT_EQ(s.scenes.back(), "Choose Randomly");
         }},
        {"1152 x 864 is not offered: 640 x 480",
         [&] {
             Profile().WriteInt("Settings", "ResX", 1152);
             Profile().WriteInt("Settings", "ResY", 864);
         },
         [](const SaverSettings& s) { EXPECT_EQ(s.resolutionIndex, 0); }},
        {"1280 x 1024",
         [&] {
             Profile().WriteInt("Settings", "ResX", 1280);
             Profile().WriteInt("Settings", "ResY", 1024);
         },
         [](const SaverSettings& s) { EXPECT_EQ(s.resolutionIndex, 4); }},
        {"a scene that no longer exists selects the first entry",
         [&] { Profile().WriteString("Settings", "Scene", "Gone Away"); },
         [](const SaverSettings& s) { EXPECT_EQ(s.sceneIndex, 0); }},
        {"a stored scene matches without case",
         [&] { Profile().WriteString("Settings", "Scene", "NOON COTTAGE"); },
         [](const SaverSettings& s) { EXPECT_EQ(s.scenes[static_cast<std::size_t>(s.sceneIndex)], "Noon Cottage"); }},
        {"the random choice",
         [&] { Profile().WriteString("Settings", "Scene", "Choose Randomly"); },
         [](const SaverSettings& s) { EXPECT_EQ(s.sceneIndex, static_cast<int>(s.scenes.size()) - 1); }},
        {"no acceleration allowed: no wind",
         [&] {
             // Wind 3 is stored on purpose: the start value must drop to 0 because acceleration is
             // off, not because nothing was stored.
             Profile().WriteInt("Settings", "HWAccelAllowed", 0);
             Profile().WriteInt("Settings", "Wind", 3);
         },
         [](const SaverSettings& s) {
             EXPECT_FALSE(s.accel3d);
             EXPECT_EQ(s.wind, 0);
         }},
        {"the one-off software word leaves the stored permission alone",
         [&] {
             gSoftwareDevice = true;
             Profile().WriteInt("Settings", "Wind", 2);
         },
         [](const SaverSettings& s) {
             EXPECT_TRUE(s.accel3d);
             EXPECT_EQ(s.wind, 2);
         }},
    };
    for (const Case& c : cases) {
        // A fresh profile for each row keeps one row's values from reaching the next.
        profile::SetProfilesForTesting(profile::CreateMemoryProfile(), nullptr);
        gSoftwareDevice = false;
        // Storing comes before the constructor, which is where the values are read.
        c.store();
        SaverSettings s(nullptr);
        SCOPED_TRACE(c.name);
        c.check(s);
    }
}

TEST_F(SaverSettingsTest, OkWritesExactlyTheSevenValues) {
    AddScenes({"Tranquil Garden Sunrise", "Evening Koi Pond"});
    gSoftwareDevice = true;  // the one-off word: the permission stays as stored
    const int answer = Run([&](SaverSettings& s) {
        // The controls show the dialog's values.
        HWND combo = s.GetDlgItem(4275);
        ASSERT_EQ(SendMessage(combo, dlg::CB_GETCOUNT, 0, 0), 3);
        std::string first, last;
        // This combo box fills a std::string passed through the LPARAM, not a character buffer.
        SendMessage(combo, dlg::CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(&first));
        SendMessage(combo, dlg::CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(&last));
        EXPECT_EQ(first, "Tranquil Garden Sunrise");
        EXPECT_EQ(last, "Choose Randomly");
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4263)), "640 x 480");
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4233)), "100");
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4235)), "None");
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4237)), "Low");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(s.GetHwnd(), 4234)) && !Slider(s, 4234)) << "sliders replace trackbars";
        // The user changes them.
        SetFocus(combo);
        // End selects the last entry, the random choice.
        Key(VK_END);
        // Each slider is dragged past an end, so the expected values are the limits: the fifth
        // resolution, volume 0, wind 3 and wildlife 3.
        Drag(s, 4262, 1000);
        Drag(s, 4231, -50);
        Drag(s, 4234, 1000);
        Drag(s, 4236, 1000);
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4263)), "1280 x 1024") << "labels follow the sliders";
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4233)), "0");
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4235)), "High");
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4237)), "High");
        Click(s.GetDlgItem(1));
    });
    EXPECT_EQ(answer, wnd::IDOK);
    // Raising the wind brings no note here, because the stored permission counts and not the
    // software flag.
    EXPECT_EQ(prompts, 0);
    const profile::Profile& p = Profile();
    // The fallback of -1 differs from every expected number, so a value that was not written
    // cannot pass.
    EXPECT_EQ(p.GetInt("Settings", "ResX", -1), 1280);
    EXPECT_EQ(p.GetInt("Settings", "ResY", -1), 1024);
    EXPECT_EQ(p.GetInt("Settings", "Volume", -1), 0);
    EXPECT_EQ(p.GetInt("Settings", "Wind", -1), 3);
    EXPECT_EQ(p.GetInt("Settings", "Wildlife", -1), 3);
    // The choice itself is stored, not a scene picked from it.
    EXPECT_EQ(p.GetString("Settings", "Scene", ""), "Choose Randomly");
    EXPECT_EQ(p.GetInt("Settings", "HWAccelAllowed", -1), 1);
    for (const char* other : {"Coronas", "Gamma", "AntiAliasing", "FullScreenRes", "SoundVolume", "WindAmt"}) {
        EXPECT_FALSE(p.HasValue("Settings", other)) << other;
    }
}

TEST_F(SaverSettingsTest, CancelEscapeAndTheCloseBoxWriteNothing) {
    // The first two ways change the volume beforehand, so there is something that could wrongly be
    // saved.
    const std::function<void(SaverSettings&)> ways[] = {
        [this](SaverSettings& s) {
            Drag(s, 4231, -50);
            Click(s.GetDlgItem(2));
        },
        [this](SaverSettings& s) {
            Drag(s, 4231, -50);
            Key(VK_ESCAPE);
        },
        [](SaverSettings& s) {
            events::CloseRequested(s.GetHwnd());
            Pump();
        },
    };
    // The rounds share one profile, which works as long as each leaves none of the seven values
    // behind.
    for (const auto& way : ways) {
        EXPECT_EQ(Run(way), wnd::IDCANCEL);
        EXPECT_FALSE(AnyOfTheSeven());
    }
}

TEST_F(SaverSettingsTest, WithoutAccelerationTheWindSnapsBackAndTheNoteShowsOnce) {
    Profile().WriteInt("Settings", "HWAccelAllowed", 0);
    Run([&](SaverSettings& s) {
        EXPECT_FALSE(IsWindowEnabled(s.GetDlgItem(4260))) << "no hardware settings without acceleration";
        // While the thumb is held nothing happens.
        HWND wind = Slider(s, 4234)->GetHwnd();
        // Press, move and release are spelled out instead of using Drag, so that the state can be
        // checked while the button is still down.
        Press(s.GetHwnd(), CentreOf(wind), true);
        POINT far{1000, 5};
        ClientToScreen(wind, &far);
        ScreenToClient(s.GetHwnd(), &far);
        MouseAt(s.GetHwnd(), far);
        EXPECT_EQ(prompts, 0);
        EXPECT_EQ(Slider(s, 4234)->GetPos(), 3);
        // The note opens inside this call and the hook answers it, so the count and the snapped
        // position can be checked right after.
        Press(s.GetHwnd(), far, false);
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(promptTexts.back(), "Note: Wind effects require a supported 3D video card.");
        EXPECT_EQ(Slider(s, 4234)->GetPos(), 0);
        EXPECT_EQ(GetWindowText(s.GetDlgItem(4235)), "None");
        // The second drag is taken back as well, only without the note.
        Drag(s, 4234, 1000);
        EXPECT_EQ(prompts, 1) << "shown once";
        EXPECT_EQ(Slider(s, 4234)->GetPos(), 0);
        Click(s.GetDlgItem(1));
    });
    EXPECT_EQ(Profile().GetInt("Settings", "Wind", -1), 0);
    EXPECT_EQ(Profile().GetInt("Settings", "HWAccelAllowed", -1), 0);
}

TEST_F(SaverSettingsTest, TheHardwareButtonFollowsTheAccelerationBox) {
    Run([&](SaverSettings& s) {
        HWND hardware = s.GetDlgItem(4260);
        EXPECT_TRUE(IsWindowEnabled(hardware));
        // The click opens the hardware dialog, which the hook counts and cancels before Click
        // returns.
        Click(hardware);
        EXPECT_EQ(hardwareRuns, 1);
        Click(s.GetDlgItem(4243));
        EXPECT_FALSE(IsWindowEnabled(hardware));
        EXPECT_FALSE(s.accel3d);
        Click(s.GetDlgItem(4243));
        EXPECT_TRUE(IsWindowEnabled(hardware));
        // Escape ends the settings dialog so that Run can return.
        Key(VK_ESCAPE);
    });
}

TEST_F(SaverSettingsTest, HelpOpensThePageInTheBaseFolder) {
    testsupport::TempDir dir;
    const std::string record = dir.File("opened.txt");
    testsupport::WriteWholeFile(dir.File("xdg-open"), "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
    // Without the execute bit the search through PATH would pass over the script.
    ASSERT_EQ(chmod(dir.File("xdg-open").c_str(), 0755), 0);
    // The value is copied because setenv may invalidate the pointer getenv returned.
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // The folder goes in front so that the script is found before an installed xdg-open. The old
    // path stays behind it.
    setenv("PATH", (dir.Path() + ":" + oldPath).c_str(), 1);
    const std::string oldBase = gBaseDir;
    gBaseDir = ToDesignedPath(dir.Path()) + "\\";
    Run([&](SaverSettings& s) {
        Click(s.GetDlgItem(9));
        Key(VK_ESCAPE);
    });
    // The script runs in a process of its own and may finish after the dialog has closed. The loop
    // waits up to 200 x 10 ms, about two seconds, and stops as soon as there is text.
    for (int i = 0; i < 200 && testsupport::ReadWholeFile(record).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Both globals are put back before the final check, and no ASSERT comes between the change and
    // here, so a failed expectation does not leave them altered.
    setenv("PATH", oldPath.c_str(), 1);
    gBaseDir = oldBase;
    // The base folder was given with a trailing backslash, yet the opener must receive a native
    // path with forward slashes.
    EXPECT_EQ(testsupport::ReadWholeFile(record), dir.Path() + "/tarnwick screen saver.htm");
}

}  // namespace
}  // namespace uitest
