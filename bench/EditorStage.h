#pragma once

// The editor stage (the program's own start-up, its main frame on the software device) with a
// scene of the build's data package open, as the design program has it before a command runs:
// what the movie and package benchmarks time their commands on.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/LogFile.h"
#include "app/Scene.h"
#include "platform/system/Paths.h"
#include "program/HeadlessProgram.h"

namespace benchstage {

class EditorStage {
public:
    // False (the reason on the error stream) when the stage or the scene did not start.
    bool Start(const std::string& scene) {
        setenv("ALSOFT_DRIVERS", "null", 0);  // sound on, with nothing to hear
        HeadlessOptions options = HeadlessProgram::EditorStageOptions(platform::ExecutableDir() + "/../tksaver.dat",
                                                                      HeadlessDevice::kSoftware, scene);
        // The program's log, when asked for (TW_BENCH_LOG names the file).
        if (const char* log = std::getenv("TW_BENCH_LOG")) {
            const std::string file = log;
            options.onApp = [file](App&) { gLog.Open(file.c_str()); };
        }
        if (!mStage.Start(std::move(options))) {
            std::fprintf(stderr, "no stage: %s\n", mStage.Error().c_str());
            return false;
        }
        return true;
    }
    ~EditorStage() {
        mStage.End();
        gLog.Close();
    }

    ::Scene& Scene() { return *gScene; }
    AppSettings& Settings() { return *gSettings; }

    // The program's frames while the walkthrough runs (at most `limit`), then one frame more,
    // whose update finishes what the walkthrough ran for.
    void RunWalkthrough(int limit) {
        for (int frame = 0; frame < limit && Scene().IsRealtime(); ++frame) mStage.Tick();
        mStage.Tick();
    }

private:
    HeadlessProgram mStage;
};

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace benchstage
