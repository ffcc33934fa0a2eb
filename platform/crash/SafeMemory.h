#pragma once

// Reading memory of this process that may not be readable (a wild instruction pointer, a
// stack past its end, a module header) without faulting, from a signal handler.

#include <cstddef>
#include <cstdint>

namespace platform::crash {

// Prepares the fallback reader (a pipe); call once before any crash. Safe to call again.
void PrepareSafeMemory();

// Copies `size` bytes at `address` into `out`. False (and `out` unspecified) when any of
// them cannot be read.
bool SafeCopy(void* out, std::uintptr_t address, std::size_t size);

}  // namespace platform::crash
