#pragma once

// SIGTERM and SIGHUP, the way a desktop ends a program (logout, a screen-saver daemon), taken
// as a user's stop: the handler only records the signal, and the program's main loop ends
// the run normally when it next looks. A program that has not ended `boundSeconds` after the
// first signal is ended anyway: `flushForForcedEnd` writes out what can be written safely,
// then the signal takes its default course (the process ends by it).

namespace platform {

// Installs the handlers. `flushForForcedEnd` runs inside a signal handler: it may only make
// async-signal-safe calls. Calling it again replaces the setup.
bool InstallStopSignals(unsigned boundSeconds, void (*flushForForcedEnd)());

// The first stop signal received (SIGTERM or SIGHUP), or 0.
int StopSignalReceived();

}  // namespace platform
