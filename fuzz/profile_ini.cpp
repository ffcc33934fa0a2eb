// Fuzzes the profile file format: any bytes must load without failing, and what the loaded
// document writes must load back to the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/profile/IniFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    profile::IniDocument doc;
    doc.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string once = doc.Serialize();
    profile::IniDocument again;
    again.Parse(once);
    if (again.Serialize() != once) std::abort();
    return 0;
}
