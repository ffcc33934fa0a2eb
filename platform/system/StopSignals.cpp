#include "platform/system/StopSignals.h"

#include <signal.h>
#include <unistd.h>

namespace platform {

namespace {

volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gBoundSeconds = 2;
void (*volatile gFlush)() = nullptr;

void OnStopSignal(int signal) {
    if (gStopSignal != 0) return;  // a repeated stop neither restarts nor shortens the bound
    gStopSignal = signal;
    alarm(static_cast<unsigned>(gBoundSeconds));
}

void OnBoundReached(int) {
    const int signal = gStopSignal;
    if (signal == 0) return;  // an alarm of someone else's
    if (void (*flush)() = gFlush) flush();
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);  // the signal was held off on this thread after all
}

}  // namespace

bool InstallStopSignals(unsigned boundSeconds, void (*flushForForcedEnd)()) {
    gBoundSeconds = static_cast<sig_atomic_t>(boundSeconds == 0 ? 1 : boundSeconds);
    gFlush = flushForForcedEnd;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    // Restarted system calls: a stop must not turn a file write or a wait into a failure.
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnStopSignal;
    bool ok = sigaction(SIGTERM, &action, nullptr) == 0;
    ok = sigaction(SIGHUP, &action, nullptr) == 0 && ok;
    action.sa_handler = OnBoundReached;
    ok = sigaction(SIGALRM, &action, nullptr) == 0 && ok;
    return ok;
}

int StopSignalReceived() { return gStopSignal; }

}  // namespace platform
