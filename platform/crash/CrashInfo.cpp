/*
 * Turns what a signal handler receives into one crash record with an exception code and registers.
 * DescribeSignal clears the record, stores the signal facts, copies the x86-64 registers out of
 * the interrupted context and then calls ExceptionCodeForSignal, which needs the fault address and
 * stack pointer gathered before it. Access violation details come last, because they depend on the
 * chosen code. ExceptionDescription turns such a code into the words of the report. The functions
 * share no mutable state and allocate nothing themselves, which suits code run inside a handler.
 */
#include "platform/crash/CrashInfo.h"

#include <cstring>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/crash/SafeMemory.h"

namespace platform::crash {
namespace {

struct Description {
    std::uint32_t code;
    const char* text;
};

// Searched in this order.
constexpr Description kDescriptions[] = {
    {0x40010005u, "a Control-C"},
    {0x40010008u, "a Control-Break"},
    {0x80000002u, "a Datatype Misalignment"},
    {0x80000003u, "a Breakpoint"},
    {0xC0000005u, "an Access Violation"},
    {0xC0000006u, "an In Page Error"},
    {0xC0000017u, "a No Memory"},
    {0xC000001Du, "an Illegal Instruction"},
    {0xC0000025u, "a Noncontinuable Exception"},
    {0xC0000026u, "an Invalid Disposition"},
    {0xC000008Cu, "a Array Bounds Exceeded"},
    {0xC000008Du, "a Float Denormal Operand"},
    {0xC000008Eu, "a Float Divide by Zero"},
    {0xC000008Fu, "a Float Inexact Result"},
    {0xC0000090u, "a Float Invalid Operation"},
    {0xC0000091u, "a Float Overflow"},
    {0xC0000092u, "a Float Stack Check"},
    {0xC0000093u, "a Float Underflow"},
    {0xC0000094u, "an Integer Divide by Zero"},
    {0xC0000095u, "an Integer Overflow"},
    {0xC0000096u, "a Privileged Instruction"},
    {0xC00000FDu, "a Stack Overflow"},
    {0xC0000142u, "a DLL Initialization Failed"},
    {0xE06D7363u, "a Microsoft C++ Exception"},
};

// A fault this close to the stack pointer is the stack running into its guard.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;

// Page-fault error code bits (the x86 trap 14 error code the kernel passes on).
constexpr std::uint64_t kPageFaultWrite = 1u << 1;
constexpr std::uint64_t kPageFaultFetch = 1u << 4;
constexpr std::uint64_t kTrapPageFault = 14;

}  // namespace

// Scans the table and returns a string literal, so the caller has nothing to free. The text
// carries its own article because the report prints it right after "caused". Code 0 and
// kCodeFatalAppExit have no entry and get the unknown text.
const char* ExceptionDescription(std::uint32_t code) {
    for (const Description& d : kDescriptions) {
        if (d.code == code) return d.text;
    }
    return "an Unknown exception type";
}

std::uint32_t ExceptionCodeForSignal(int signal, int signalCode, std::uintptr_t faultAddress,
                                     std::uintptr_t stackPointer, bool cppException) {
    switch (signal) {
        case SIGSEGV: {
            // A sent signal carries no faulting address, so it must not be measured against the
            // stack pointer.
            const bool realFault = signalCode == SEGV_MAPERR || signalCode == SEGV_ACCERR;
            // Subtracting the smaller from the larger keeps the unsigned result from wrapping.
            // With the stack pointer at 0x7ffc00001000 and a fault at 0x7ffc00000ff8 the distance
            // is 8, which counts as a stack overflow; at 65536 it still does, at 65537 it is an
            // access violation.
            const std::uintptr_t distance = faultAddress > stackPointer ? faultAddress - stackPointer
                                                                        : stackPointer - faultAddress;
            if (realFault && distance <= kStackOverflowReach) return kCodeStackOverflow;
            return kCodeAccessViolation;
        }
        case SIGBUS:
            return signalCode == BUS_ADRALN ? kCodeDatatypeMisalignment : kCodeInPageError;
        case SIGFPE:
            switch (signalCode) {
                case FPE_INTDIV: return kCodeIntegerDivideByZero;
                case FPE_INTOVF: return kCodeIntegerOverflow;
                case FPE_FLTDIV: return kCodeFloatDivideByZero;
                case FPE_FLTOVF: return kCodeFloatOverflow;
                case FPE_FLTUND: return kCodeFloatUnderflow;
                case FPE_FLTRES: return kCodeFloatInexactResult;
                case FPE_FLTSUB: return kCodeArrayBoundsExceeded;
                // Takes FPE_FLTINV and codes not listed above, including that of a SIGFPE sent by
                // a process.
                default: return kCodeFloatInvalidOperation;
            }
        case SIGILL:
            return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? kCodePrivilegedInstruction
                                                                       : kCodeIllegalInstruction;
        case SIGABRT:
            return cppException ? kCodeCppException : kCodeFatalAppExit;
        default:
            return 0;
    }
}

void DescribeSignal(int signal, const siginfo_t* si, const void* ucontext, bool cppException,
                    CrashInfo& info) {
    // Clears values left from an earlier use, so whatever the steps below skip stays zero.
    info = CrashInfo{};
    info.signal = signal;
    info.signalCode = si ? si->si_code : SI_USER;
    // A signal that another process or the program itself sent carries no faulting access.
    info.sentByProcess = !si || si->si_code <= 0;
    info.threadId = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    // si_addr shares a union with the sender's process and user ids, so reading it for a sent
    // signal would turn those ids into a bogus address.
    if (si && !info.sentByProcess && (signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE ||
                                      signal == SIGILL)) {
        info.faultAddress = reinterpret_cast<std::uintptr_t>(si->si_addr);
    }

    CpuState& cpu = info.cpu;
    std::uint64_t trap = 0, error = 0;
#if defined(__x86_64__)
    if (ucontext) {
        const auto* uc = static_cast<const ucontext_t*>(ucontext);
        const greg_t* g = uc->uc_mcontext.gregs;
        cpu.r8 = static_cast<std::uint64_t>(g[REG_R8]);
        cpu.r9 = static_cast<std::uint64_t>(g[REG_R9]);
        cpu.r10 = static_cast<std::uint64_t>(g[REG_R10]);
        cpu.r11 = static_cast<std::uint64_t>(g[REG_R11]);
        cpu.r12 = static_cast<std::uint64_t>(g[REG_R12]);
        cpu.r13 = static_cast<std::uint64_t>(g[REG_R13]);
        cpu.r14 = static_cast<std::uint64_t>(g[REG_R14]);
        cpu.r15 = static_cast<std::uint64_t>(g[REG_R15]);
        cpu.rdi = static_cast<std::uint64_t>(g[REG_RDI]);
        cpu.rsi = static_cast<std::uint64_t>(g[REG_RSI]);
        cpu.rbp = static_cast<std::uint64_t>(g[REG_RBP]);
        cpu.rbx = static_cast<std::uint64_t>(g[REG_RBX]);
        cpu.rdx = static_cast<std::uint64_t>(g[REG_RDX]);
        cpu.rax = static_cast<std::uint64_t>(g[REG_RAX]);
        cpu.rcx = static_cast<std::uint64_t>(g[REG_RCX]);
        cpu.rsp = static_cast<std::uint64_t>(g[REG_RSP]);
        cpu.rip = static_cast<std::uint64_t>(g[REG_RIP]);
        cpu.eflags = static_cast<std::uint64_t>(g[REG_EFL]);
        // cs, gs, fs and (on current kernels) ss share one word.
        const auto segments = static_cast<std::uint64_t>(g[REG_CSGSFS]);
        // For example 0x002b000000000033 gives cs 0x33, gs 0, fs 0 and ss 0x2b.
        cpu.cs = static_cast<std::uint16_t>(segments);
        cpu.gs = static_cast<std::uint16_t>(segments >> 16);
        cpu.fs = static_cast<std::uint16_t>(segments >> 32);
        cpu.ss = static_cast<std::uint16_t>(segments >> 48);
        if (cpu.ss == 0) cpu.ss = 0x2b;  // the user data selector every 64-bit process runs with
        trap = static_cast<std::uint64_t>(g[REG_TRAPNO]);
        error = static_cast<std::uint64_t>(g[REG_ERR]);
        // The FXSAVE image lies behind a pointer that may be null. hasFloatState is set after the
        // 512-byte copy succeeds, so mxcsr, at byte 24 of that image, is not taken from a failed
        // copy.
        if (uc->uc_mcontext.fpregs &&
            SafeCopy(cpu.floatState, reinterpret_cast<std::uintptr_t>(uc->uc_mcontext.fpregs),
                     sizeof cpu.floatState)) {
            cpu.hasFloatState = true;
            std::memcpy(&cpu.mxcsr, cpu.floatState + 24, sizeof cpu.mxcsr);
        }
    }
#else
    (void)ucontext;
#endif

    info.exceptionCode = ExceptionCodeForSignal(signal, info.signalCode, info.faultAddress, cpu.rsp,
                                                cppException);
    if (info.exceptionCode == kCodeAccessViolation && !info.sentByProcess) {
        std::uint64_t kind = 0;
        // Fetch is tested before write. Error code 0x14 has the fetch bit 0x10 and gives 8, 0x6
        // has the write bit 0x2 and gives 1, and 0x4 has neither and stays 0 for a read. A trap
        // other than 14 also stays 0, since these bits describe page faults.
        if (trap == kTrapPageFault && (error & kPageFaultFetch)) kind = 8;
        else if (trap == kTrapPageFault && (error & kPageFaultWrite)) kind = 1;
        info.parameterCount = 2;
        info.parameters[0] = kind;
        info.parameters[1] = info.faultAddress;
    }
}

}  // namespace platform::crash
