// The movie command on the editor stage, driven through its dialogs as the user drives them: the
// movie dialog over the main frame (after its file choice), the compressor's options, the
// recording by the program's frames and the finished dialog; read back with FFmpeg's reader.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/FilePaths.h"
#include "app/Scene.h"
#include "editor/MovieCommands.h"
#include "editor/dialogs/CodecOptionsDlg.h"
#include "editor/dialogs/CreateMovieDlg.h"
#include "editor/dialogs/MovieDoneDlg.h"
#include "objects/RealtimeCamera.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/FileDialog.h"
#include "platform/profile/Profile.h"
#include "platform/res/Resources.h"
#include "platform/sound/SoundDevice.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "program/AppWin.h"
#include "program/HeadlessProgram.h"
#include "render/CreateMovie.h"
#include "render/Device.h"
#include "render/Sound.h"
#include "tests/editor/StageCommandTest.h"
#include "tests/support/MovieReader.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestSupport.h"
#include "ui/bars/TabBar.h"
#include "ui/dialogs/PromptDlg.h"
#include "ui/skin/SkinControls.h"

namespace {

using wnd::HWND;
using wnd::POINT;

using testsupport::RecordingOpener;

class MovieDialogsTest : public editortest::StageCommandTest {
protected:
    void SetUp() override {
        StageCommandTest::SetUp();
        StartNewDocument();
        if (HasFatalFailure()) return;
        settings->shadowQuality = 2;
        settings->movieRes[0] = 800;
        settings->movieRes[1] = 600;
        settings->movieCodec = 0;
        settings->fullScreenRealtime = false;
        settings->rtCameraEnabled = false;
        settings->rtCameraIndex = 5;  // beyond the scene's cameras
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        StageCommandTest::TearDown();
    }

    // A small closed triangle of about two seconds' flight, far from the other.
    RealtimeCamera* AddCamera(const char* name, float x) {
        auto* camera = static_cast<RealtimeCamera*>(stage.GetApp().CreateObject(kClassRealtimeCamera));
        EXPECT_NE(camera, nullptr);
        if (!camera) return nullptr;
        camera->InitFromTool(name, {Vec3(x, 72, 1300), Vec3(x + 40, 72, 1300), Vec3(x + 20, 72, 1335)}, {0, 90, 180}, {0, 0, 0});
        scene->AddObject(camera, true);
        return camera;
    }

    // Every modal dialog the command opens goes to the handler of its kind, which answers it;
    // the templates are kept in `shown` in their order (kFileDialog for a file dialog, which
    // takes its typed answer in its own loop).
    static constexpr int kFileDialog = -1;
    struct Handlers {
        std::function<void(dlg::FileDialog&)> file;
        std::function<void(CreateMovieDlg&)> movie;
        std::function<void(CodecOptionsDlg&)> codec;
        std::function<void(MovieDoneDlg&)> done;
    };
    void Drive(Handlers handlers) {
        shown.clear();
        dlg::SetModalHookForTesting([this, handlers](dlg::Dialog& d) {
            stage.Pump();
            if (auto* file = dynamic_cast<dlg::FileDialog*>(&d)) {
                shown.push_back(kFileDialog);
                if (handlers.file) handlers.file(*file);
                else file->EndDialog(wnd::IDCANCEL);
                return;
            }
            if (auto* prompt = dynamic_cast<PromptDlg*>(&d)) {
                prompts.push_back(prompt->Text());
                promptStyles.push_back(prompt->Flags());
                prompt->EndDialog(promptAnswer);
                return;
            }
            shown.push_back(d.TemplateId());
            if (auto* movie = dynamic_cast<CreateMovieDlg*>(&d); movie && handlers.movie) handlers.movie(*movie);
            else if (auto* codec = dynamic_cast<CodecOptionsDlg*>(&d); codec && handlers.codec) handlers.codec(*codec);
            else if (auto* done = dynamic_cast<MovieDoneDlg*>(&d); done && handlers.done) handlers.done(*done);
            if (!d.Ended()) {
                ADD_FAILURE() << "dialog " << d.TemplateId() << " was left open";
                d.EndDialog(wnd::IDCANCEL);
            }
        });
    }
    // The save dialog answered with a name typed into its field and Enter.
    static std::function<void(dlg::FileDialog&)> TypeName(const std::string& name) {
        return [name](dlg::FileDialog& d) {
            dlg::GotoDlgCtrl(d.GetDlgItem(dlg::kFileNameId));
            for (char c : name) wnd::events::Char(static_cast<unsigned char>(c));
            wnd::events::Key(wnd::VK_RETURN, true);
            wnd::events::Key(wnd::VK_RETURN, false);
        };
    }

    // A press and release of the left button on the middle of a control, the messages run.
    void Click(HWND control) {
        wnd::RECT r{};
        wnd::GetClientRect(control, &r);
        POINT p{r.right / 2, r.bottom / 2};
        wnd::ClientToScreen(control, &p);
        const HWND top = wnd::GetAncestor(control, wnd::GA_ROOT);
        wnd::ScreenToClient(top, &p);
        wnd::events::MouseMove(top, p.x, p.y);
        wnd::events::MouseButtonEvent(top, p.x, p.y, wnd::events::MouseButton::Left, true);
        wnd::events::MouseButtonEvent(top, p.x, p.y, wnd::events::MouseButton::Left, false);
        stage.Pump();
    }
    void MoveSlider(const dlg::Dialog& d, int id, int pos) {
        auto* slider = FindSkinControl<SkinSlider>(d.GetHwnd(), id);
        ASSERT_NE(slider, nullptr);
        slider->SetPos(pos);
        slider->OnChange(pos, false);
        stage.Pump();
    }
    void Choose(const dlg::Dialog& d, int combo, int index) {
        wnd::SendMessage(d.GetDlgItem(combo), dlg::CB_SETCURSEL, static_cast<wnd::WPARAM>(index), 0);
        wnd::SendMessage(d.GetHwnd(), wnd::WM_COMMAND, wnd::MAKEWPARAM(combo, dlg::CBN_SELCHANGE),
                         wnd::HandleToParam(d.GetDlgItem(combo)));
        stage.Pump();
    }
    static std::string Text(const dlg::Dialog& d, int id) { return wnd::GetWindowText(d.GetDlgItem(id)); }

    // The program's frames while the recording runs (Escape pressed once `escapeAt` frames are
    // written, when not 0), then the frame whose update finishes the movie.
    void RunRecording(int escapeAt = 0) {
        frames = 0;
        for (int frame = 0; frame < 2000 && scene->IsRealtime(); ++frame) {
            stage.Tick();
            const auto* movie = static_cast<const CreateMovie*>(scene->Movie());
            if (movie) frames = movie->FrameTotal();
            if (escapeAt > 0 && movie && movie->FrameCount() == escapeAt) {
                wnd::events::Key(wnd::VK_ESCAPE, true);
                wnd::events::Key(wnd::VK_ESCAPE, false);
            }
        }
        EXPECT_FALSE(scene->IsRealtime()) << "the recording did not end";
        stage.Tick();
    }

    // The movie dialog with the 640 x 480 mode, no shadows and the compressor of `handler`
    // chosen through "Setup...", then OK.
    std::function<void(CreateMovieDlg&)> ChooseMovie(std::uint32_t handler) {
        return [this, handler](CreateMovieDlg& d) {
            const auto& modes = d.Modes();
            const auto vga = std::find(modes.begin(), modes.end(), std::pair<int, int>(640, 480));
            ASSERT_NE(vga, modes.end());
            MoveSlider(d, CreateMovieDlg::kResolution, static_cast<int>(vga - modes.begin()));
            MoveSlider(d, CreateMovieDlg::kShadows, 0);
            EXPECT_EQ(Text(d, CreateMovieDlg::kResolutionLabel), "640 x 480");
            EXPECT_EQ(Text(d, CreateMovieDlg::kShadowsLabel), "No shadows");
            Click(d.GetDlgItem(CreateMovieDlg::kSetup));
            EXPECT_EQ(Text(d, CreateMovieDlg::kCodecLabel), movie::FindCodec(handler)->description);
            Click(d.GetDlgItem(wnd::IDOK));
        };
    }
    std::function<void(CodecOptionsDlg&)> PickCodec(std::uint32_t handler) {
        return [this, handler](CodecOptionsDlg& d) {
            const auto& codecs = d.Codecs();
            const auto it = std::find_if(codecs.begin(), codecs.end(), [&](const movie::Codec& c) { return c.handler == handler; });
            ASSERT_NE(it, codecs.end());
            Choose(d, CodecOptionsDlg::kCodec, static_cast<int>(it - codecs.begin()));
            Click(d.GetDlgItem(wnd::IDOK));
        };
    }

    std::vector<int> shown;
    int frames = 0;  // the frames of the recorded path, as the recorder counted them
    // Prompts shown while dialogs are driven are answered so.
    int promptAnswer = wnd::IDOK;
    std::vector<unsigned> promptStyles;
    testsupport::TempDir dir;
};

// The whole command: the file first, then the dialog, the compressor set up, the movie recorded
// from the chosen camera's path and the finished dialog, whose player gets the file.
TEST_F(MovieDialogsTest, TheCommandRecordsTheChosenPathIntoTheFileAndOffersToPlayIt) {
    AddCamera("First", 1300);
    AddCamera("Second", 1500);
    RealtimeCamera* chosen = nullptr;
    const std::string file = dir.File("walk.avi");
    RecordingOpener opener;
    Handlers handlers;
    handlers.file = TypeName(file);
    handlers.movie = [&](CreateMovieDlg& d) {
        // "RTCameraIndex" 5 is past the two cameras: the first is chosen.
        EXPECT_EQ(d.CameraCount(), 2);
        EXPECT_EQ(wnd::SendMessage(d.GetDlgItem(CreateMovieDlg::kCamera), dlg::CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(Text(d, CreateMovieDlg::kFileLabel), ToDesignedPath(file));
        Choose(d, CreateMovieDlg::kCamera, 1);
        ChooseMovie(movie::kHandlerFfv1)(d);
        chosen = static_cast<RealtimeCamera*>(gApp->ResolveHandle(d.Camera()));
    };
    handlers.codec = PickCodec(movie::kHandlerFfv1);
    handlers.done = [&](MovieDoneDlg& d) {
        EXPECT_EQ(d.MoviePath(), ToDesignedPath(file));
        Click(d.GetDlgItem(MovieDoneDlg::kPlay));
        EXPECT_FALSE(d.Ended()) << "playing keeps the dialog";
        Click(d.GetDlgItem(wnd::IDOK));
    };
    Drive(handlers);
    CreateMovieCommand(frame);
    ASSERT_TRUE(scene->IsRealtime());
    EXPECT_EQ(shown, (std::vector<int>{kFileDialog, CreateMovieDlg::kTemplate, CodecOptionsDlg::kTemplate}));
    // What OK stored, with only the chosen camera active.
    EXPECT_EQ(settings->movieRes[0], 640);
    EXPECT_EQ(settings->movieRes[1], 480);
    EXPECT_EQ(settings->shadowQuality, 0);
    EXPECT_EQ(settings->movieCodec, movie::kHandlerFfv1);
    EXPECT_EQ(settings->rtCameraIndex, 1);
    int active = 0;
    for (Object* o : scene->GetObjectList().Objects()) {
        if (o->IsKindOf(kClassRealtimeCamera) && static_cast<RealtimeCamera*>(o)->IsActivePath()) {
            ++active;
            EXPECT_EQ(o, chosen);
        }
    }
    EXPECT_EQ(active, 1);
    ASSERT_NE(chosen, nullptr);

    RunRecording();
    ASSERT_GT(frames, 25);
    EXPECT_TRUE(prompts.empty()) << prompts.front();
    EXPECT_EQ(shown.back(), MovieDoneDlg::kTemplate);
    EXPECT_EQ(opener.Lines(1), std::vector<std::string>{file});

    const testsupport::MovieInfo info = testsupport::ReadMovie(file);
    ASSERT_TRUE(info.opened) << info.error;
    EXPECT_EQ(info.videoStreams, 1);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.videoCodec, "ffv1");
    EXPECT_NEAR(info.framesPerSecond, 25.0, 1e-9);
    EXPECT_EQ(info.videoPackets, frames);
    // The ambient sound as long as the frames.
    const snd::Buffer* buffer = render::GetSound(settings->GetAmbientSound(true))->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(info.audioStreams, 1);
    EXPECT_EQ(info.audioBytes,
              static_cast<std::int64_t>(buffer->Format().samplesPerSec) * frames * 40 / 1000 * buffer->Format().blockAlign);
    // The progress line's band is black.
    const std::vector<testsupport::MoviePicture> pictures = testsupport::DecodeMoviePictures(file, 2);
    ASSERT_EQ(pictures.size(), 2u);
    for (const testsupport::MoviePicture& picture : pictures) {
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < picture.width; ++x) ASSERT_EQ(picture.At(x, y), 0u) << x << ", " << y;
        }
    }
}

// Without sound the stored compressor is used as it is, the movie has no audio, and the
// finished dialog makes the movie the screen saver's: the values name it alone, and the
// missing installer is reported.
TEST_F(MovieDialogsTest, AQuietMovieHasNoAudioAndCanBecomeTheScreenSaversMovie) {
    AddCamera("Only", 1300);
    settings->soundVolume = 0;
    settings->movieCodec = movie::kHandlerMjpeg;
    profile::UserProfile().WriteString("Screensaver", "File 1", "old.avi");
    profile::UserProfile().WriteString("Screensaver", "File 2", "older.avi");
    const std::string file = dir.File("quiet.avi");
    Handlers handlers;
    handlers.file = TypeName(file);
    handlers.movie = [&](CreateMovieDlg& d) {
        EXPECT_EQ(Text(d, CreateMovieDlg::kCodecLabel), "Motion JPEG");
        const auto& modes = d.Modes();
        MoveSlider(d, CreateMovieDlg::kResolution,
                   static_cast<int>(std::find(modes.begin(), modes.end(), std::pair<int, int>(640, 480)) - modes.begin()));
        MoveSlider(d, CreateMovieDlg::kShadows, 0);
        Click(d.GetDlgItem(wnd::IDOK));
    };
    handlers.done = [&](MovieDoneDlg& d) { Click(d.GetDlgItem(MovieDoneDlg::kInstall)); };
    Drive(handlers);
    CreateMovieCommand(frame);
    RunRecording();
    EXPECT_EQ(shown.back(), MovieDoneDlg::kTemplate);

    const testsupport::MovieInfo info = testsupport::ReadMovie(file);
    ASSERT_TRUE(info.opened) << info.error;
    EXPECT_EQ(info.videoCodec, "mjpeg");
    EXPECT_EQ(info.videoPackets, frames);
    EXPECT_EQ(info.audioStreams, 0);

    EXPECT_EQ(profile::UserProfile().GetString("Screensaver", "File 0", ""), ToDesignedPath(file));
    EXPECT_FALSE(profile::UserProfile().HasValue("Screensaver", "File 1"));
    EXPECT_FALSE(profile::UserProfile().HasValue("Screensaver", "File 2"));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], res::ResString(3510));
}

TEST_F(MovieDialogsTest, EscapeHalfwayAbortsWithoutAFileOrTheFinishedDialog) {
    AddCamera("Only", 1300);
    settings->movieCodec = movie::kHandlerMpeg4;
    const std::string file = dir.File("aborted.avi");
    Handlers handlers;
    handlers.file = TypeName(file);
    handlers.movie = [&](CreateMovieDlg& d) { Click(d.GetDlgItem(wnd::IDOK)); };
    Drive(handlers);
    CreateMovieCommand(frame);
    ASSERT_TRUE(scene->IsRealtime());
    RunRecording(12);
    EXPECT_EQ(prompts, std::vector<std::string>{"Movie creation aborted."});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(shown.back(), CreateMovieDlg::kTemplate) << "no finished dialog";
}

// The ways the dialog ends before it shows: no camera (offering to draw one), the file choice
// cancelled; and the command does nothing while realtime runs.
TEST_F(MovieDialogsTest, TheDialogEndsBeforeItShowsWithoutACameraOrAFile) {
    // No camera: the offer, and on Yes the Utilities bar with the camera tool's command.
    std::vector<int> commands;
    class CommandRecorder : public wnd::Window {
    public:
        explicit CommandRecorder(std::vector<int>& ids) : mIds(ids) {}
        wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override {
            if (msg == wnd::WM_COMMAND) mIds.push_back(static_cast<int>(wnd::LOWORD(wParam)));
            return Default(msg, wParam, lParam);
        }

    private:
        std::vector<int>& mIds;
    } recorder(commands);
    ASSERT_TRUE(recorder.SubclassWindow(frame));
    for (int answer : {wnd::IDNO, wnd::IDYES}) {
        prompts.clear();
        promptStyles.clear();
        commands.clear();
        promptAnswer = answer;
        Drive({});
        CreateMovieCommand(frame);
        EXPECT_TRUE(shown.empty()) << "no dialog shows";
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].rfind("Movies require a realtime camera", 0), 0u);
        EXPECT_EQ(promptStyles, std::vector<unsigned>{52u});
        if (answer == wnd::IDYES) {
            // The two the dialog sends come first; the camera tool's own bar may follow.
            ASSERT_GE(commands.size(), 2u);
            EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 2),
                      (std::vector<int>{CreateMovieDlg::kUtilitiesCommand, CreateMovieDlg::kCameraToolCommand}));
            EXPECT_EQ(gAppWin->CategoryTabs()->GetSelectedId(), CreateMovieDlg::kUtilitiesCommand);
        } else {
            EXPECT_TRUE(commands.empty());
        }
    }
    recorder.UnsubclassWindow();
    promptAnswer = wnd::IDOK;

    // The file choice cancelled: the movie dialog never shows and nothing is stored.
    AddCamera("Only", 1300);
    prompts.clear();
    Handlers handlers;
    handlers.file = [](dlg::FileDialog& d) { d.EndDialog(wnd::IDCANCEL); };
    handlers.movie = [](CreateMovieDlg& d) {
        ADD_FAILURE() << "the movie dialog showed";
        d.EndDialog(wnd::IDCANCEL);
    };
    Drive(handlers);
    CreateMovieDlg dialog(frame);
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(shown, std::vector<int>{kFileDialog});
    EXPECT_EQ(settings->rtCameraIndex, 5);
    EXPECT_FALSE(scene->IsRealtime());
    EXPECT_TRUE(prompts.empty());
}

// "Setup..." shows the compressors this machine offers and hands back the options chosen; it
// writes no file, whether confirmed or cancelled. A stored compressor that is not offered stays
// chosen as "No compression".
TEST_F(MovieDialogsTest, SetupChoosesTheCompressorAndItsOptionsWithoutATemporaryFile) {
    AddCamera("Only", 1300);
    testsupport::TempDir temp;
    const editortest::TempFolderVariable tmpdir(temp.Path());
    settings->movieCodec = movie::FourCC('c', 'v', 'i', 'd');
    movie::CompressOptions chosen;
    Handlers handlers;
    handlers.file = TypeName(dir.File("setup.avi"));
    int setups = 0;
    handlers.codec = [&](CodecOptionsDlg& d) {
        ++setups;
        EXPECT_EQ(d.Codecs().size(), movie::ListCodecs().size());
        if (setups == 1) {
            Click(d.GetDlgItem(wnd::IDCANCEL));
            return;
        }
        const auto& codecs = d.Codecs();
        const int mpeg4 = static_cast<int>(std::find_if(codecs.begin(), codecs.end(),
                                                        [](const movie::Codec& c) { return c.handler == movie::kHandlerMpeg4; }) -
                                           codecs.begin());
        ASSERT_LT(mpeg4, static_cast<int>(codecs.size()));
        Choose(d, CodecOptionsDlg::kCodec, mpeg4);
        EXPECT_TRUE(wnd::IsWindowEnabled(d.GetDlgItem(CodecOptionsDlg::kQuality)));
        EXPECT_TRUE(wnd::IsWindowEnabled(d.GetDlgItem(CodecOptionsDlg::kKeyFrames)));
        MoveSlider(d, CodecOptionsDlg::kQuality, 60);
        EXPECT_EQ(Text(d, CodecOptionsDlg::kQualityLabel), "60");
        Click(d.GetDlgItem(CodecOptionsDlg::kKeyFrames));
        wnd::SetWindowText(d.GetDlgItem(CodecOptionsDlg::kKeyFrameEvery), "25");
        Click(d.GetDlgItem(wnd::IDOK));
    };
    handlers.movie = [&](CreateMovieDlg& d) {
        EXPECT_EQ(Text(d, CreateMovieDlg::kCodecLabel), "No compression");
        Click(d.GetDlgItem(CreateMovieDlg::kSetup));
        EXPECT_EQ(Text(d, CreateMovieDlg::kCodecLabel), "No compression") << "cancelled";
        EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
        Click(d.GetDlgItem(CreateMovieDlg::kSetup));
        EXPECT_EQ(Text(d, CreateMovieDlg::kCodecLabel), "MPEG-4 Part 2");
        chosen = d.Options();
        Click(d.GetDlgItem(wnd::IDCANCEL));
    };
    Drive(handlers);
    CreateMovieDlg dialog(frame);
    EXPECT_EQ(dialog.DoModal(), wnd::IDCANCEL);
    EXPECT_EQ(setups, 2);
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
    EXPECT_EQ(chosen.handler, movie::kHandlerMpeg4);
    EXPECT_EQ(chosen.streamType, movie::kStreamTypeVideo);
    EXPECT_EQ(chosen.quality, 6000u);
    EXPECT_EQ(chosen.keyFrameEvery, 25u);
    EXPECT_EQ(chosen.flags, movie::kCompressValid | movie::kCompressKeyFrames);
    // Cancel stores nothing.
    EXPECT_EQ(settings->movieCodec, movie::FourCC('c', 'v', 'i', 'd'));
}

}  // namespace
