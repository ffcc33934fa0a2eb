#pragma once

// Colour texts of the property panel and the scene files: "%u" of 0xAARRGGBB.

#include <cstdint>
#include <string>

// A whole unsigned 32-bit value; an older writer's signed form (down to -2^31, e.g. -11610)
// wraps to the same colour, as "%u" reads it. Surrounding blanks are allowed; anything else
// (no number, trailing text, beyond 32 bits) is refused and `out` keeps its value.
bool ParseColourText(const std::string& text, std::uint32_t& out);
