#pragma once

#include <string>
#include <string_view>

// Every number the user sees or types: values are stored in inches (lengths), feet per second
// (speeds), square feet (areas) and degrees (angles shown here), and shown and read in metric
// or imperial form. Numbers are always written and read in the C locale (a point for the
// decimal separator), whatever the user's locale. Text is UTF-8.

enum class ValueKind : int { Number = 0, Length = 1, Angle = 2, Seconds = 3, Speed = 4, Area = 5 };

// The degree sign appended to angles.
inline constexpr const char* kDegreeSign = "\xC2\xB0";

// The user's choice of units (the "Metric" setting); the application keeps it up to date.
// Imperial until set.
void SetUnitsMetric(bool metric);
bool UnitsMetric();

// Any other kind gives the empty string.
std::string FormatValue(ValueKind kind, float value, int precision);
// Length through ParseLength; the other kinds as a plain decimal number (leading blanks, an
// optional sign, the number, the rest ignored; 0 when there is none or it is not finite).
// Any other kind gives 0.
float ParseValue(ValueKind kind, std::string_view text);

// "%.*f", then trailing zeros and a trailing point removed when there is a point.
std::string FormatNumber(float value, int precision);
// FormatMetres or FormatFeetInches by the units setting.
std::string FormatLength(float inches, int precision);
// Metres with two decimals at most, then "m".
std::string FormatMetres(float inches);
// 5'-6", 5', 6", 0"; a foot of inches that rounds up to 12 rolls into the feet.
std::string FormatFeetInches(float inches, int precision);
// " met/s" or " ft/s".
std::string FormatSpeed(float feetPerSecond, int precision);
// " sq m" or " sq ft".
std::string FormatArea(float squareFeet, int precision);

// Inches from the user's text: the form of the current setting first, the other second; 0
// when neither accepts it.
float ParseLength(std::string_view text);
// Metres with an optional unit (mm, cm, m): "2", "1.5 m", "250cm", "-0.5m", "1 1/2".
bool ParseMetricLength(std::string_view text, float& inches);
// Feet and inches: "5'", "5ft", "5'-6in", "5' 6", "5-6", "6in", "6 1/2\"", "-3'". A bare
// number is feet, but a number followed by a blank is inches.
bool ParseImperialLength(std::string_view text, float& inches);
