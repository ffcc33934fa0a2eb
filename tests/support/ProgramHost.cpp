// Test programs of the layers that hold an App get the program's app host, as its entry installs
// it, before any test runs.

#include "program/ProgramAppHost.h"

namespace {

struct ProgramHost {
    ProgramHost() { InstallAppHost(); }
} gProgramHost;

}  // namespace
