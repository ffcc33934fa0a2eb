// RIFF/WAVE images against arbitrary bytes: the reader must never read outside them, and what
// it accepts must be whole frames of a playable format with a finite, positive length.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/sound/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    snd::WaveImage image;
    if (snd::ReadWave(std::span(data, size), image) != snd::WaveResult::kOk) {
        if (!image.samples.empty()) __builtin_trap();
        return 0;
    }
    const snd::WaveFormat& f = image.format;
    if (image.samples.data() < data || image.samples.data() + image.samples.size() > data + size) __builtin_trap();
    if (f.blockAlign == 0 || image.samples.empty() || image.samples.size() % f.blockAlign != 0) __builtin_trap();
    const float seconds = image.DurationSeconds();
    if (!std::isfinite(seconds) || seconds <= 0.0f) __builtin_trap();
    unsigned sum = 0;
    for (std::uint8_t b : image.samples) sum += b;
    return static_cast<int>(sum & 0);
}
