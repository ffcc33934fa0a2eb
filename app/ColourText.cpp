#include "app/ColourText.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

bool ParseColourText(const std::string& text, std::uint32_t& out) {
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || errno == ERANGE) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    if (value < static_cast<long long>(INT32_MIN) || value > static_cast<long long>(UINT32_MAX)) return false;
    // The conversion is modulo 2^32: -11610 becomes 4294955686, or 0xFFFFD2A6.
    out = static_cast<std::uint32_t>(value);
    return true;
}
