/*
 * Converts floats to six-decimal text and back; text with no leading number reads as 0 and is
 * accepted.
 */
#include "structures/PropText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string FloatText(float value) {
    // The longest float has 39 digits before the point, so it fits with room to spare.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

bool ParseFinite(const std::string& text, float& out) {
    const float value = static_cast<float>(std::atof(text.c_str()));
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}
