#include "tests/support/WaveRecording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace testsupport {

namespace {

// The mix as 16-bit stereo at the saver's rate, without dithering, so that silence is exact
// zeros.
struct WaveBackend {
    WaveBackend() : dir(std::make_unique<TempDir>()), owner(getpid()) {
        output = dir->File("mix.wav");
        if (std::getenv("ALSOFT_CONF")) return;
        const std::string conf = dir->File("alsoft.conf");
        WriteWholeFile(conf,
                       "[general]\n"
                       "drivers=wave\n"
                       "frequency=22050\n"
                       "channels=stereo\n"
                       "sample-type=int16\n"
                       "dither=false\n"
                       "hrtf=false\n"
                       "[wave]\n"
                       "file=" + output + "\n");
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }
    // A death test's forked child ends through exit() too: only the process that made the
    // folder removes it.
    ~WaveBackend() {
        if (getpid() != owner) (void)dir.release();
    }
    std::unique_ptr<TempDir> dir;
    pid_t owner;
    std::string output;
};

WaveBackend& Backend() {
    static WaveBackend backend;
    return backend;
}

// Set before any test runs.
const bool kBackendReady = (Backend(), true);

std::uint32_t Le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

}  // namespace

std::pair<std::size_t, std::size_t> Recording::Span() const {
    std::size_t first = Frames();
    std::size_t last = 0;
    for (std::size_t i = 0; i < Frames(); ++i) {
        if (left[i] != 0 || right[i] != 0) {
            if (first == Frames()) first = i;
            last = i + 1;
        }
    }
    return last ? std::make_pair(first, last) : std::make_pair(std::size_t{0}, std::size_t{0});
}

double Recording::Rms(std::size_t from, std::size_t to, int channel) const {
    to = std::min(to, Frames());
    if (from >= to) return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        if (channel != 1) sum += double(left[i]) * left[i];
        if (channel != 0) sum += double(right[i]) * right[i];
    }
    return std::sqrt(sum / static_cast<double>((to - from) * (channel == 2 ? 2 : 1)));
}

const std::string& WaveOutputPath() {
    (void)kBackendReady;
    return Backend().output;
}

Recording ReadWaveOutput() {
    Recording r;
    const std::string file = ReadWholeFile(WaveOutputPath());
    // The backend writes an extensible header; the samples run from the "data" chunk to the
    // end of the file.
    std::size_t pos = 12;
    while (pos + 8 <= file.size() && file.compare(pos, 4, "data") != 0) pos += 8 + Le32(file, pos + 4);
    if (pos + 8 > file.size()) {
        ADD_FAILURE() << "no data chunk in " << WaveOutputPath();
        return r;
    }
    const std::size_t frames = (file.size() - pos - 8) / 4;
    r.left.resize(frames);
    r.right.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        std::memcpy(&r.left[i], file.data() + pos + 8 + i * 4, 2);
        std::memcpy(&r.right[i], file.data() + pos + 8 + i * 4 + 2, 2);
    }
    return r;
}

}  // namespace testsupport
