// The test program's own version block, so that the crash report of a test child lists
// version information for its main module, as it does for our programs.

#include "platform/version/VersionBlock.h"
#include "tests/crash/CrashChild.h"

namespace {

// 300 characters: the report prints the first 197.
constexpr std::string_view kCompany =
    "Korvane Crash Test Company with a very long name that goes on and on. "
    "Korvane Crash Test Company with a very long name that goes on and on. "
    "Korvane Crash Test Company with a very long name that goes on and on. "
    "Korvane Crash Test Company with a very long name that goes on and on. "
    "Korvane Crash (end)!";
static_assert(kCompany.size() == 300);

constexpr platform::VersionInput MakeInput() {
    platform::VersionInput in;
    for (int i = 0; i < 4; ++i) {
        in.fileVersion[i] = crashtest::kTestVersion[i];
        in.productVersion[i] = static_cast<std::uint16_t>(crashtest::kTestVersion[i] + 1);
    }
    in.keys = {"CompanyName", "ProductName", "FileDescription"};
    in.values = {kCompany, "Tarnwick Screen Saver", crashtest::kTestFileDescription};
    return in;
}

constexpr platform::VersionInput kInput = MakeInput();

[[gnu::used, gnu::retain, gnu::section(".tw_version"), gnu::aligned(8)]]
constexpr std::array<std::uint8_t, platform::VersionBlockSize(kInput)> kVersionBlock =
    platform::MakeVersionBlock<platform::VersionBlockSize(kInput)>(kInput);

}  // namespace

std::string crashtest::TestCompanyName() { return std::string(kCompany); }
