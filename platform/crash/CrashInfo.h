#pragma once

// What the crash handler knows about one crash: the signal, the exception it stands for in
// the report's vocabulary, and the faulting thread's registers.

#include <csignal>
#include <cstddef>
#include <cstdint>

namespace platform::crash {

// Exception codes of the report (the values its readers know).
enum : std::uint32_t {
    kCodeDatatypeMisalignment = 0x80000002u,
    kCodeAccessViolation = 0xC0000005u,
    kCodeInPageError = 0xC0000006u,
    kCodeIllegalInstruction = 0xC000001Du,
    kCodeArrayBoundsExceeded = 0xC000008Cu,
    kCodeFloatDenormalOperand = 0xC000008Du,
    kCodeFloatDivideByZero = 0xC000008Eu,
    kCodeFloatInexactResult = 0xC000008Fu,
    kCodeFloatInvalidOperation = 0xC0000090u,
    kCodeFloatOverflow = 0xC0000091u,
    kCodeFloatUnderflow = 0xC0000093u,
    kCodeIntegerDivideByZero = 0xC0000094u,
    kCodeIntegerOverflow = 0xC0000095u,
    kCodePrivilegedInstruction = 0xC0000096u,
    kCodeStackOverflow = 0xC00000FDu,
    kCodeCppException = 0xE06D7363u,
    // abort(): the program ended itself; no description names it.
    kCodeFatalAppExit = 0x40000015u,
};

// The description of an exception code ("an Access Violation"); "an Unknown exception type"
// for a code the table does not hold.
const char* ExceptionDescription(std::uint32_t code);

// The exception code that a signal stands for. `faultAddress` and `stackPointer` tell a stack
// overflow from another access violation; `cppException` marks an abort that follows an
// uncaught C++ exception.
std::uint32_t ExceptionCodeForSignal(int signal, int signalCode, std::uintptr_t faultAddress,
                                     std::uintptr_t stackPointer, bool cppException);

// x86-64 registers as the report and the minidump show them.
struct CpuState {
    std::uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0, rbp = 0, rsp = 0;
    std::uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    std::uint64_t rip = 0, eflags = 0;
    std::uint16_t cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
    bool hasFloatState = false;
    std::uint32_t mxcsr = 0;
    alignas(16) std::uint8_t floatState[512] = {};  // the FXSAVE area
};

struct CrashInfo {
    int signal = 0;
    int signalCode = 0;
    bool sentByProcess = false;  // kill/raise/tgkill: no faulting access behind it
    std::uint32_t exceptionCode = 0;
    // The access violation's details: [0] 1 for a write, 8 for an instruction fetch, else 0;
    // [1] the address. Present only for a real fault.
    int parameterCount = 0;
    std::uint64_t parameters[2] = {};
    std::uint64_t faultAddress = 0;
    std::uint32_t threadId = 0;
    CpuState cpu;
};

// Fills `info` from a signal handler's arguments.
void DescribeSignal(int signal, const siginfo_t* si, const void* ucontext, bool cppException,
                    CrashInfo& info);

}  // namespace platform::crash
