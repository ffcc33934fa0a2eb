#pragma once

#include <cstdint>

// The program's millisecond clock. `InitTimer` runs once at start-up and fixes the origin;
// `GetTimeMs` answers the milliseconds since then, wrapping modulo 2^32 (about 49.7 days)
// on purpose: every user takes differences of two values as unsigned.
// The time source is injectable so that tests can drive frame ticks and wrap-arounds.

using ClockSourceNs = std::uint64_t (*)();

void InitTimer();
std::uint32_t GetTimeMs();

// The system's own millisecond count (the source's origin, not InitTimer's), modulo 2^32.
// For the few places that want a stamp not tied to program start (seeding the standard
// generator for the random scene choice, the lightmap build's start time).
std::uint32_t GetSystemTimeMs();

// Replace the monotonic nanosecond source (null restores the steady clock). Re-runs InitTimer.
void SetClockSource(ClockSourceNs source);
