#pragma once

// OpenAL Soft's "wave" backend writing everything the mixer plays into a file of this test
// process, read back as samples. Every test program that links this file gets a folder of its
// own and a configuration (ALSOFT_CONF) that sends the mix there, set before any test runs:
// OpenAL Soft reads its configuration once per process, before the first device opens. A
// process started with ALSOFT_CONF already set keeps it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// What the mixer wrote while the device was open: stereo frames at the mixer's rate.
struct Recording {
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;

    std::size_t Frames() const { return left.size(); }
    // First and one past the last frame with any non-zero sample; {0, 0} when all silent.
    std::pair<std::size_t, std::size_t> Span() const;
    bool Silent() const { return Span().second == 0; }
    // Root mean square over frames [from, to) of one channel (0 left, 1 right) or both (2).
    double Rms(std::size_t from, std::size_t to, int channel = 2) const;
};

// The file the wave backend writes; read it only while no device is open.
const std::string& WaveOutputPath();
Recording ReadWaveOutput();

}  // namespace testsupport
