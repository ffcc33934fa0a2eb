#pragma once

// The public minidump ("MDMP") file layout, as far as our dumps use it: header, stream
// directory, and the system-info, exception, thread-list, module-list, memory-list and
// misc-info streams, with the x86-64 thread context. Little-endian, packed to 4 bytes like
// the published definitions. Used by the writer and by the tests that read dumps back.

#include <cstdint>

namespace platform::minidump {

inline constexpr std::uint32_t kSignature = 0x504D444Du;  // "MDMP"
inline constexpr std::uint32_t kVersion = 0xA793u;

enum StreamType : std::uint32_t {
    kThreadListStream = 3,
    kModuleListStream = 4,
    kMemoryListStream = 5,
    kExceptionStream = 6,
    kSystemInfoStream = 7,
    kMiscInfoStream = 15,
};

inline constexpr std::uint16_t kArchitectureAmd64 = 9;
inline constexpr std::uint32_t kPlatformLinux = 0x8201u;
// A Linux module's build id in its CodeView record: "BpEL" followed by the id's bytes.
inline constexpr std::uint32_t kCvSignatureElfBuildId = 0x4C457042u;
inline constexpr std::uint32_t kContextAmd64 = 0x00100000u;
inline constexpr std::uint32_t kContextFull = kContextAmd64 | 0x1 | 0x2 | 0x4 | 0x8;  // control, integer, segments, floating point
inline constexpr std::uint32_t kMiscInfoProcessId = 0x1;

#pragma pack(push, 4)
struct Header {
    std::uint32_t signature, version, streamCount, streamDirectoryRva, checksum, timeDateStamp;
    std::uint64_t flags;
};
struct Location {
    std::uint32_t dataSize, rva;
};
struct Directory {
    std::uint32_t streamType;
    Location location;
};
struct MemoryDescriptor {
    std::uint64_t startOfMemoryRange;
    Location memory;
};
struct Thread {
    std::uint32_t threadId, suspendCount, priorityClass, priority;
    std::uint64_t teb;
    MemoryDescriptor stack;
    Location context;
};
struct FixedFileInfo {
    std::uint32_t signature, structVersion, fileVersionMs, fileVersionLs, productVersionMs,
        productVersionLs, fileFlagsMask, fileFlags, fileOs, fileType, fileSubtype, fileDateMs, fileDateLs;
};
struct Module {
    std::uint64_t baseOfImage;
    std::uint32_t sizeOfImage, checksum, timeDateStamp, moduleNameRva;
    FixedFileInfo versionInfo;
    Location cvRecord, miscRecord;
    std::uint64_t reserved0, reserved1;
};
struct Exception {
    std::uint32_t exceptionCode, exceptionFlags;
    std::uint64_t exceptionRecord, exceptionAddress;
    std::uint32_t numberParameters, unusedAlignment;
    std::uint64_t exceptionInformation[15];
};
struct ExceptionStream {
    std::uint32_t threadId, alignment;
    Exception exceptionRecord;
    Location threadContext;
};
struct SystemInfo {
    std::uint16_t processorArchitecture, processorLevel, processorRevision;
    std::uint8_t numberOfProcessors, productType;
    std::uint32_t majorVersion, minorVersion, buildNumber, platformId, csdVersionRva;
    std::uint16_t suiteMask, reserved2;
    std::uint32_t vendorId[3], versionInformation, featureInformation, amdExtendedCpuFeatures;
};
struct MiscInfo {
    std::uint32_t sizeOfInfo, flags1, processId, processCreateTime, processUserTime, processKernelTime;
};
struct M128 {
    std::uint64_t low, high;
};
struct ContextAmd64 {
    std::uint64_t p1Home, p2Home, p3Home, p4Home, p5Home, p6Home;
    std::uint32_t contextFlags, mxCsr;
    std::uint16_t segCs, segDs, segEs, segFs, segGs, segSs;
    std::uint32_t eFlags;
    std::uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
    std::uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
    std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
    std::uint64_t rip;
    std::uint8_t fltSave[512];  // the FXSAVE area
    M128 vectorRegister[26];
    std::uint64_t vectorControl, debugControl, lastBranchToRip, lastBranchFromRip,
        lastExceptionToRip, lastExceptionFromRip;
};
#pragma pack(pop)

static_assert(sizeof(Header) == 32);
static_assert(sizeof(Directory) == 12);
static_assert(sizeof(MemoryDescriptor) == 16);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(FixedFileInfo) == 52);
static_assert(sizeof(Module) == 108);
static_assert(sizeof(Exception) == 152);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(MiscInfo) == 24);
static_assert(sizeof(ContextAmd64) == 1232);

}  // namespace platform::minidump
