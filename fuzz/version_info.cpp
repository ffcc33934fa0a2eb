// Fuzzes the version reader over arbitrary bytes taken as an ELF file: the ELF section search
// and the version block parser must reject anything damaged without reading out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/version/FileVersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::FileVersionInfo info(data, size);
    std::uint16_t v[4];
    info.GetFileVersion(v);
    info.GetProductVersion(v);
    char buffer[64];
    info.GetCompanyName(buffer, sizeof buffer);
    std::string s;
    info.GetString("FileVersion", s);
    info.GetString("BuildText", s);
    return 0;
}
