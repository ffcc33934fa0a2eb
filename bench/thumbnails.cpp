// Thumbnail costs: making the picture of a texture (decode, scale, write its file) and of a model
// (an instance rendered alone on the software device, written), the pictures of 100 selected
// objects from the warm cache (the lookups and handles a panel or the browser takes), and the art
// browser's natural sort of 500 names.
//
// Runs the program headless with its main frame on the build's package; thumbnails already in
// the package are hidden from it, so that each picture is made, and the files written go to a
// folder of the benchmark's own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/PackageFile.h"
#include "app/PreviewCache.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/system/FileSystem.h"
#include "platform/window/Display.h"
#include "program/HeadlessProgram.h"
#include "render/View.h"
#include "ui/art/NaturalOrder.h"

namespace {

namespace fs = std::filesystem;

// The package without its thumbnails.
class WithoutPreviews final : public DataSource {
public:
    explicit WithoutPreviews(std::unique_ptr<PackageFile> package) : mPackage(std::move(package)) {}
    std::unique_ptr<DataStream> Open(std::string_view path, int flags) override {
        return Hidden(path) ? nullptr : mPackage->Open(path, flags);
    }
    bool Exists(std::string_view path) const override { return !Hidden(path) && mPackage->Exists(path); }
    void Enumerate(FileKind kind, std::string_view folder, std::vector<std::string>& out) const override {
        mPackage->Enumerate(kind, folder, out);
    }

private:
    static bool Hidden(std::string_view path) { return FindNoCase(path, "\\preview\\") != std::string_view::npos; }
    std::unique_ptr<PackageFile> mPackage;
};

struct Rig {
    Rig() {
        folder = fs::temp_directory_path() / ("tw-bench-thumbnails-" + std::to_string(std::random_device()()));
        fs::create_directories(folder);
        platform::SetWorkingDirectory(folder.string());
        gBaseDir = ToDesignedPath(folder.string()) + "\\";
        auto package = std::make_unique<PackageFile>();
        if (!package->Load(BuildBaseDir() + "tksaver.dat")) return;
        store.AddSource(std::make_unique<WithoutPreviews>(std::move(package)));
        wnd::Init("null");
        gSoftwareDevice = true;
        gpu::testing::FailDeviceCreations(1);
        HeadlessOptions options;
        options.store = &store;
        options.appCaches = true;
        options.device = HeadlessDevice::kMainFrame;
        ready = program.Start(std::move(options)) && gView;
        if (ready) gView->SetCameraSetting(View::kPerspective);
    }
    ~Rig() {
        program.End();
        std::error_code error;
        fs::remove_all(folder, error);
    }
    fs::path folder;
    DataStore store;
    HeadlessProgram program;
    bool ready = false;
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

void BM_TextureThumbnail(benchmark::State& state) {
    if (!TheRig().ready) {
        state.SkipWithError("no package or no device");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(PreviewCache::LoadTextureThumbnail("data\\region\\grass13.jpg"));
}
BENCHMARK(BM_TextureThumbnail)->Unit(benchmark::kMillisecond);

void BM_ModelThumbnail(benchmark::State& state) {
    if (!TheRig().ready) {
        state.SkipWithError("no package or no device");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(PreviewCache::RenderModelThumbnail("data\\plant\\fern.ism", nullptr, 0));
}
BENCHMARK(BM_ModelThumbnail)->Unit(benchmark::kMillisecond);

// 100 selected objects over 10 models, each showing its model's picture: once made, every
// request is a lookup and a handle.
void BM_PreviewFor100SelectedObjects(benchmark::State& state) {
    if (!TheRig().ready) {
        state.SkipWithError("no package or no device");
        return;
    }
    const char* models[] = {"data\\plant\\fern.ism",    "data\\plant\\hosta.ism",   "data\\plant\\lavender.ism",
                            "data\\plant\\daylily.ism", "data\\plant\\comanche.ism", "data\\rock\\model\\rock1.ism",
                            "data\\rock\\model\\rock2.ism", "data\\rock\\model\\rock3.ism", "data\\accessory\\bench1.ism",
                            "data\\accessory\\bridge1.ism"};
    for (const char* m : models) gApp->GetModelThumbnail(m);
    std::vector<std::unique_ptr<PreviewRef>> shown(100);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) shown[static_cast<std::size_t>(i)] = gApp->GetModelThumbnail(models[i % 10]);
        benchmark::DoNotOptimize(shown.data());
    }
}
BENCHMARK(BM_PreviewFor100SelectedObjects)->Unit(benchmark::kMicrosecond);

void BM_SortNames500(benchmark::State& state) {
    std::vector<std::string> names;
    const char* stems[] = {"rock", "Rock border", "brick", "grass", "stone", "wall", "tree", "fence style"};
    for (int i = 0; i < 500; ++i) {
        names.push_back("c:\\tarnwick\\data\\art\\" + std::string(stems[i % 8]) + std::to_string(i * 7 % 113) +
                        (i % 3 ? "_" + std::to_string(i % 17) : std::string()) + ".jpg");
    }
    std::shuffle(names.begin(), names.end(), std::mt19937(1));
    for (auto _ : state) {
        std::vector<std::string> sorted = names;
        SortNatural(sorted);
        benchmark::DoNotOptimize(sorted.data());
    }
}
BENCHMARK(BM_SortNames500)->Unit(benchmark::kMicrosecond);

}  // namespace
