#include "app/math/Clock.h"

#include <chrono>

namespace {

std::uint64_t SteadyNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

ClockSourceNs gSource = &SteadyNs;
std::uint64_t gStartNs = 0;

// Integer arithmetic all the way: the wrap at 2^32 ms is a deliberate modulo, never a
// float conversion out of range.
std::uint32_t NsToWrappedMs(std::uint64_t ns) {
    return static_cast<std::uint32_t>((ns / 1000000u) & 0xFFFFFFFFu);
}

}  // namespace

void InitTimer() { gStartNs = gSource(); }

std::uint32_t GetTimeMs() { return NsToWrappedMs(gSource() - gStartNs); }

std::uint32_t GetSystemTimeMs() { return NsToWrappedMs(gSource()); }

void SetClockSource(ClockSourceNs source) {
    gSource = source ? source : &SteadyNs;
    InitTimer();
}
