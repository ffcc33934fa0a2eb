#pragma once

namespace platform {

// Suspends the calling thread; the program's idle waits (an inactive frame, preview mode).
void SleepMs(unsigned milliseconds);

}  // namespace platform
