/*
 * Sends fatal messages to a replaceable handler; the default prints to stderr and aborts.
 */
#include "app/math/MathFatal.h"

#include <cstdio>
#include <cstdlib>

namespace {

void DefaultMathFatal(const char* message) {
    std::fprintf(stderr, "Fatal: %s\n", message ? message : "");
    std::fflush(stderr);
    std::abort();
}

MathFatalHandler gMathFatalHandler = &DefaultMathFatal;

}  // namespace

void SetMathFatalHandler(MathFatalHandler handler) {
    gMathFatalHandler = handler ? handler : &DefaultMathFatal;
}

void MathFatal(const char* message) {
    gMathFatalHandler(message);
    // Reached when an installed handler returns, so execution never continues in the caller.
    std::abort();
}
