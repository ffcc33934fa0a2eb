#pragma once

// The user's locale conventions, as the desktop sets them in the environment (LC_ALL,
// LC_NUMERIC, LANG).

#include <string>

namespace platform {

// The decimal and thousands separators of numbers in the user's locale. False when the
// environment names a locale the system does not have (the outputs are then untouched). The
// "C" locale has no thousands separator: `thousands` is then empty.
bool ReadNumberSeparators(std::string& decimal, std::string& thousands);

}  // namespace platform
