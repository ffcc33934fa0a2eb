// Movie export on the editor stage (the program's own start-up, the software device presenting
// without OpenGL): a short camera path recorded frame by frame by the program's frames, read
// back with FFmpeg's reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/LogFile.h"
#include "app/Scene.h"
#include "editor/dialogs/MovieDoneDlg.h"
#include "objects/RealtimeCamera.h"
#include "platform/dialog/Dialog.h"
#include "platform/sound/SoundDevice.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowEvents.h"
#include "program/HeadlessProgram.h"
#include "render/CreateMovie.h"
#include "render/Device.h"
#include "render/Sound.h"
#include "tests/editor/StageCommandTest.h"
#include "tests/support/MovieReader.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/PromptDlg.h"

namespace {

// The ambient sound of the time of day a new document has, which the movie carries.
std::string NewDocumentSound() { return gSettings->GetAmbientSound(true); }

class MovieExportTest : public editortest::StageCommandTest {
protected:
    void SetUp() override {
        StageCommandTest::SetUp();
        // The stage with a new document: the garden's objects would only slow the frames.
        HeadlessOptions options = HeadlessProgram::EditorStageOptions(testsupport::BinDir() + "/../tksaver.dat",
                                                                      HeadlessDevice::kExactSoftware, "");
        options.onApp = [this](App&) { gLog.Open(dir.File("log.txt").c_str()); };
        StartStage(std::move(options));
        if (HasFatalFailure()) return;
        // The finished movie's dialog is answered at once and counted; prompts are kept.
        dlg::SetModalHookForTesting([this](dlg::Dialog& d) {
            if (d.TemplateId() == MovieDoneDlg::kTemplate) ++doneDialogs;
            if (auto* prompt = dynamic_cast<PromptDlg*>(&d)) prompts.push_back(prompt->Text());
            d.EndDialog(wnd::IDOK);
        });
        app = &stage.GetApp();
        settings->shadowQuality = 0;  // no lightmaps: the movie is what is tested
        settings->movieRes[0] = 640;
        settings->movieRes[1] = 480;
        // What the user had, which the recording must give back.
        settings->fullScreenRealtime = false;
        settings->fullScreenRes[0] = 800;
        settings->fullScreenRes[1] = 600;
        settings->rtCameraEnabled = false;
        settings->rtCameraIndex = 0;

        // A small closed triangle: about two seconds of flight.
        camera = static_cast<RealtimeCamera*>(app->CreateObject(kClassRealtimeCamera));
        ASSERT_NE(camera, nullptr);
        camera->InitFromTool("Camera 1", {Vec3(1300, 72, 1300), Vec3(1340, 72, 1300), Vec3(1320, 72, 1335)}, {0, 90, 180},
                             {0, 0, 0});
        scene->AddObject(camera, true);
    }
    void TearDown() override {
        dlg::SetModalHookForTesting({});
        StageCommandTest::TearDown();
        gLog.Close();
    }
    std::string Log() {
        gLog.Close();
        const std::string text = testsupport::ReadWholeFile(dir.File("log.txt"));
        gLog.Open(dir.File("log.txt").c_str());
        return text;
    }

    // Starts the export as the main frame does after the movie dialog, then lets the program's
    // frames run while it records (Escape pressed after `escapeAfter` frames, when not 0) and
    // one frame more, whose update finishes the movie.
    bool Record(const std::string& file, std::uint32_t handler, int escapeAfter = 0) {
        written = total = 0;
        const bool started = StartMovieExport(file, movie::InitialOptions(handler), camera, [this](int frames, int frameTotal) {
            written = frames;
            total = frameTotal;
        });
        if (!started) return false;
        for (int frame = 0; frame < 2000 && scene->IsRealtime(); ++frame) {
            stage.Tick();
            if (escapeAfter > 0 && written == escapeAfter) {
                wnd::events::Key(wnd::VK_ESCAPE, true);
                wnd::events::Key(wnd::VK_ESCAPE, false);
            }
        }
        EXPECT_FALSE(scene->IsRealtime()) << "the recording did not end";
        stage.Tick();
        return true;
    }

    void ExpectSettingsGivenBack() {
        EXPECT_FALSE(settings->fullScreenRealtime);
        EXPECT_EQ(settings->fullScreenRes[0], 800);
        EXPECT_EQ(settings->fullScreenRes[1], 600);
        EXPECT_FALSE(settings->rtCameraEnabled);
        EXPECT_EQ(app->Timeouts().Count(), 0);
        EXPECT_EQ(scene->Movie(), nullptr);
    }

    testsupport::TempDir dir;
    App* app = nullptr;
    RealtimeCamera* camera = nullptr;
    int written = 0;
    int total = 0;
    int doneDialogs = 0;
};

TEST_F(MovieExportTest, ACameraPathBecomesAnAviOfEveryFrameWithTheAmbientSoundAsLong) {
    const std::string file = dir.File("walk.avi");
    ASSERT_TRUE(Record(file, movie::kHandlerFfv1));
    EXPECT_TRUE(prompts.empty()) << prompts.front();
    EXPECT_EQ(doneDialogs, 1);
    ExpectSettingsGivenBack();
    ASSERT_GT(total, 25);
    EXPECT_LT(total, 150);
    EXPECT_EQ(written, total);

    const testsupport::MovieInfo info = testsupport::ReadMovie(file);
    ASSERT_TRUE(info.opened) << info.error;
    EXPECT_EQ(info.videoStreams, 1);
    EXPECT_EQ(info.width, 640);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.videoCodec, "ffv1");
    EXPECT_NEAR(info.framesPerSecond, 25.0, 1e-9);
    EXPECT_EQ(info.videoPackets, total);
    EXPECT_EQ(info.keyPackets, total);

    // The sound, repeated from its start, as long as the frames: 40 ms of it a frame.
    Sound* ambient = render::GetSound(NewDocumentSound());
    ASSERT_TRUE(ambient->OwnFileLoaded());
    const snd::Buffer* buffer = ambient->GetBuffer();
    ASSERT_NE(buffer, nullptr);
    const snd::WaveFormat& format = buffer->Format();
    ASSERT_EQ(info.audioStreams, 1);
    EXPECT_EQ(info.audioCodec, "pcm_s16le");
    EXPECT_EQ(info.audioRate, static_cast<int>(format.samplesPerSec));
    EXPECT_EQ(info.audioChannels, format.channels);
    const std::int64_t samples = static_cast<std::int64_t>(format.samplesPerSec) * total * 40 / 1000;
    ASSERT_EQ(info.audioBytes, samples * format.blockAlign);
    const std::span<const std::uint8_t> pcm = buffer->Samples();
    bool same = true;
    for (std::size_t i = 0; i < info.audioData.size() && same; ++i) same = info.audioData[i] == pcm[i % pcm.size()];
    EXPECT_TRUE(same);

    // The band of the device's text line is black in every frame (its 14-pixel cell at least),
    // and below it the garden shows without white text: neither the progress line nor the
    // walkthrough's own hint is in the movie.
    const std::vector<testsupport::MoviePicture> pictures = testsupport::DecodeMoviePictures(file, 3);
    ASSERT_EQ(pictures.size(), 3u);
    const int band = gDevice->GetFontHeight();
    EXPECT_GE(band, 14);
    EXPECT_LT(band, 24);
    for (const testsupport::MoviePicture& picture : pictures) {
        int lit = 0, white = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if (y < band) {
                    ASSERT_EQ(picture.At(x, y), 0u) << x << ", " << y;
                } else {
                    if (picture.At(x, y) != 0) ++lit;
                    if (picture.At(x, y) == 0xFFFFFFu) ++white;
                }
            }
        }
        EXPECT_GT(lit, picture.width * (picture.height - band) / 2);
        EXPECT_EQ(white, 0);
    }
}

TEST_F(MovieExportTest, WithoutSoundTheMovieHasNoAudio) {
    settings->soundVolume = 0;
    const std::string quiet = dir.File("quiet.avi");
    ASSERT_TRUE(Record(quiet, movie::kHandlerMjpeg));
    EXPECT_TRUE(prompts.empty());
    const testsupport::MovieInfo info = testsupport::ReadMovie(quiet);
    ASSERT_TRUE(info.opened) << info.error;
    EXPECT_EQ(info.videoCodec, "mjpeg");
    EXPECT_EQ(info.videoPackets, total);
    EXPECT_EQ(info.audioStreams, 0);
}

TEST_F(MovieExportTest, EscapeHalfwayAbortsAndLeavesNoFile) {
    const std::string file = dir.File("aborted.avi");
    ASSERT_TRUE(Record(file, movie::kHandlerMpeg4, 12));
    EXPECT_EQ(written, 12);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Movie creation aborted.");
    EXPECT_EQ(doneDialogs, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    ExpectSettingsGivenBack();
}

TEST_F(MovieExportTest, AMovieThatCannotStartTellsTheUserAndKeepsTheirFile) {
    const std::string file = dir.File("holiday.avi");
    testsupport::WriteWholeFile(file, "the user's own movie");
    // A compressor this machine does not have, then no camera path at all.
    EXPECT_FALSE(StartMovieExport(file, movie::InitialOptions(movie::FourCC('c', 'v', 'i', 'd')), camera));
    EXPECT_FALSE(StartMovieExport(file, movie::InitialOptions(movie::kHandlerFfv1), nullptr));
    EXPECT_FALSE(scene->IsRealtime());
    ASSERT_EQ(prompts.size(), 2u);
    for (const std::string& prompt : prompts) EXPECT_EQ(prompt.rfind("Unable to create movie.", 0), 0u) << prompt;
    EXPECT_EQ(testsupport::ReadWholeFile(file), "the user's own movie");
    ExpectSettingsGivenBack();
    const std::string log = Log();
    EXPECT_NE(log.find("CreateMovie::Init()"), std::string::npos) << log;
    EXPECT_NE(log.find("AVIMakeCompressedStream failed: rc=2147762289"), std::string::npos) << log;
    EXPECT_NE(log.find("CreateMovie: no realtime camera path to follow"), std::string::npos) << log;
}

}  // namespace
