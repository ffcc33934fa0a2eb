// The saver package writer on the default scene, as the design program's command runs it on the
// editor stage (software device): the scene reopened, its walkthrough with the lightmap bake, the
// files staged from the data package, crateforge packing them. Reports the build's time and the
// package's size and file count.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/PackageFile.h"
#include "app/SaverPackage.h"
#include "bench/BenchDevice.h"
#include "bench/EditorStage.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "program/SaverScenes.h"

namespace {

namespace fs = std::filesystem;

void BM_BuildDefaultScenePackage(benchmark::State& state) {
    // The package writer's base folder: a fresh one, the working folder while it builds.
    const fs::path base = fs::temp_directory_path() / "tarnwick-bench-package";
    const std::string previousFolder = platform::GetWorkingDirectory();
    const std::string previousBase = gBaseDir;
    setenv("TW_CRATEFORGE", (platform::ExecutableDir() + "/../bin/crateforge").c_str(), 0);
    for (auto _ : state) {
        fs::remove_all(base);
        fs::create_directories(base);
        platform::SetWorkingDirectory(base.string());
        gBaseDir = ToDesignedPath(base.string());
        AppendBackslash(gBaseDir);
        {
            benchstage::EditorStage stage;
            if (!stage.Start(kDefaultSaverScene)) {
                state.SkipWithError("the default scene did not open on the editor stage");
                break;
            }
            const auto start = std::chrono::steady_clock::now();
            const bool built = BuildSaverPackage();
            state.SetIterationTime(benchstage::SecondsSince(start));
            if (!built) {
                state.SkipWithError("the package was not built");
                break;
            }
        }
        const fs::path package = base / "saver" / (std::string(kDefaultSaverScene) + ".dat");
        PackageFile read;
        if (!read.Load(package.string())) {
            state.SkipWithError("the package does not read back");
            break;
        }
        state.counters["MB"] = static_cast<double>(fs::file_size(package)) / (1024.0 * 1024.0);
        state.counters["files"] = static_cast<double>(read.Entries().size());
        // A copy to look at, when asked for (TW_BENCH_KEEP_PACKAGE names where it goes).
        if (const char* keep = std::getenv("TW_BENCH_KEEP_PACKAGE")) fs::copy_file(package, keep, fs::copy_options::overwrite_existing);
    }
    platform::SetWorkingDirectory(previousFolder);
    gBaseDir = previousBase;
    fs::remove_all(base);
}
BENCHMARK(BM_BuildDefaultScenePackage)->Name("SaverPackage/DefaultScene")->Unit(benchmark::kSecond)->Iterations(2)->UseManualTime();

}  // namespace

int main(int argc, char** argv) { return benchdevice::RunBenchmarks(argc, argv, nullptr); }
