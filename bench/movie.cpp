// Movie export at 640 x 480, per compressor:
//  - Encode/<codec>: the AVI writer alone, frames per second it compresses and writes (a
//    picture like a garden's: a sky gradient over noisy ground, a little of it changing each
//    frame);
//  - Record/<codec>: the default scene's whole camera path recorded as the program records it
//    (the editor stage's frames on the software device: drawing, the screen copy, the
//    compressor, the sound), timed from its first frame to its last, with the movie's frames,
//    seconds and size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ObjectList.h"
#include "platform/dialog/Dialog.h"
#include "platform/window/MessageBox.h"
#include "bench/BenchDevice.h"
#include "bench/EditorStage.h"
#include "platform/movie/Movie.h"
#include "program/SaverScenes.h"
#include "render/CreateMovie.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("tarnwick-bench-" + name)).string();
}

// Bottom row first, 3 bytes a pixel: ground of seeded noise below a sky gradient; `frame`
// shifts the ground a column, as a camera moving along its path would.
std::vector<std::uint8_t> GardenLikeFrame(int frame) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 3;
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            std::uint8_t* p = row + x * 3;
            if (y < kHeight / 2) {
                p[0] = static_cast<std::uint8_t>(200 + y / 8);
                p[1] = static_cast<std::uint8_t>(120 + y / 4);
                p[2] = static_cast<std::uint8_t>(70 + y / 4);
            } else {
                const int n = static_cast<int>((seed >> 24) & 0x3F) + ((x + frame) % 17);
                p[0] = static_cast<std::uint8_t>(30 + n / 2);
                p[1] = static_cast<std::uint8_t>(90 + n);
                p[2] = static_cast<std::uint8_t>(50 + n / 2);
            }
        }
    }
    return bits;
}

void BM_Encode(benchmark::State& state, std::uint32_t handler) {
    const std::string path = TempFile("encode.avi");
    movie::AviWriter writer;
    if (writer.CreateVideoStream(kWidth, kHeight, CreateMovie::kRate, CreateMovie::kScale) != movie::Result::kOk ||
        writer.SetCompressor(movie::InitialOptions(handler)) != movie::Result::kOk ||
        writer.SetVideoFormat(kWidth, kHeight, 24) != movie::Result::kOk || writer.Open(path) != movie::Result::kOk) {
        state.SkipWithError(writer.ErrorText().c_str());
        return;
    }
    std::vector<std::vector<std::uint8_t>> frames;
    for (int f = 0; f < 8; ++f) frames.push_back(GardenLikeFrame(f));
    std::size_t next = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t>& frame = frames[next++ % frames.size()];
        if (writer.WriteVideo(frame.data(), frame.size(), true) != movie::Result::kOk) {
            state.SkipWithError(writer.ErrorText().c_str());
            break;
        }
    }
    writer.Close();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["KB/frame"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0 /
                                 static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    std::filesystem::remove(path);
}

void BM_Record(benchmark::State& state, std::uint32_t handler) {
    const std::string path = TempFile("record.avi");
    for (auto _ : state) {
        benchstage::EditorStage stage;
        if (!stage.Start(kDefaultSaverScene)) {
            state.SkipWithError("the default scene did not open on the editor stage");
            return;
        }
        stage.Settings().movieRes[0] = kWidth;
        stage.Settings().movieRes[1] = kHeight;
        SceneObjectIterator cameras(stage.Scene().GetObjectList());
        Object* camera = cameras.NextRealtimeCamera();
        int written = 0, total = 0;
        std::chrono::steady_clock::time_point first;
        const auto progress = [&](int frames, int frameTotal) {
            if (frames == 1) first = std::chrono::steady_clock::now();
            written = frames;
            total = frameTotal;
        };
        if (!StartMovieExport(path, movie::InitialOptions(handler), camera, progress)) {
            state.SkipWithError("the movie did not start");
            return;
        }
        // The finished movie's dialog is answered at once: the timing is the recording's.
        dlg::SetModalHookForTesting([](dlg::Dialog& d) { d.EndDialog(wnd::IDOK); });
        stage.RunWalkthrough(100000);
        dlg::SetModalHookForTesting({});
        const double seconds = benchstage::SecondsSince(first);
        if (written != total || !std::filesystem::exists(path)) {
            const std::string why = "the movie did not finish: " + std::to_string(written) + " of " + std::to_string(total) +
                                    " frames" + (std::filesystem::exists(path) ? "" : ", no file");
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["frames"] = written;
        state.counters["fps"] = seconds > 0.0 ? written / seconds : 0.0;
        state.counters["movie s"] = written / 25.0;
        state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
        std::filesystem::remove(path);
    }
}

void Register() {
    const std::vector<movie::Codec> codecs = movie::ListCodecs();
    for (const movie::Codec& codec : codecs) {
        benchmark::RegisterBenchmark(("Encode/" + movie::FourCCText(codec.handler)).c_str(), BM_Encode, codec.handler)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0)
            ->UseRealTime();
    }
    // The whole path per compressor, after every encoder alone.
    for (const movie::Codec& codec : codecs) {
        benchmark::RegisterBenchmark(("Record/" + movie::FourCCText(codec.handler)).c_str(), BM_Record, codec.handler)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->UseManualTime();
    }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    return benchdevice::RunBenchmarks(argc, argv, nullptr);
}
