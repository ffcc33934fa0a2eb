#pragma once

// Number texts of the property panel: what GetProperty answers and SetProperty accepts.

#include <string>

// "%f" of the value.
std::string FloatText(float value);
// atof of the text into `out`; false (and `out` unchanged) when that is not a finite number.
bool ParseFinite(const std::string& text, float& out);
