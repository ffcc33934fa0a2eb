#include "app/math/Units.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

bool gMetric = false;

constexpr float kMetresPerInch = 0.0254f;
constexpr float kInchesPerMetre = 39.37008f;
constexpr float kOneTwelfth = 0.083333336f;
constexpr float kMaxFloat = std::numeric_limits<float>::max();

// ---------------------------------------------------------------------------------------------
// Formatting

// "%.*f" without the locale: to_chars never uses a comma for the point. A negative precision
// means 6, as with printf; beyond 40 digits a float has nothing more to show.
std::string FormatFixed(double value, int precision) {
    if (precision < 0) precision = 6;
    if (precision > 40) precision = 40;
    char buffer[128];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

// Integer text of a float already rounded or truncated to a whole number.
std::string FormatWhole(float value) { return FormatFixed(static_cast<double>(value), 0); }

// atof of text that FormatNumber produced.
double ReadBack(const std::string& text) {
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// ---------------------------------------------------------------------------------------------
// Parsing: a cursor over the text. Every step skips blanks (spaces only) first; words compare
// without case. `invalid` marks a number with a second point, which fails the whole parse.

struct Cursor {
    std::string_view text;
    std::size_t pos = 0;
    bool invalid = false;

    bool AtEnd() const { return pos >= text.size(); }
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    void SkipBlanks() {
        while (!AtEnd() && text[pos] == ' ') ++pos;
    }
    // The word at the cursor, ignoring case; consumed when present.
    bool Word(std::string_view word) {
        if (text.size() - pos < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = text[pos + i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        pos += word.size();
        return true;
    }
    bool Char(char c) {
        if (Peek() != c) return false;
        ++pos;
        return true;
    }
    bool OnlyBlanksLeft() {
        SkipBlanks();
        return AtEnd();
    }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one point and at least one digit.
bool ParseNumber(Cursor& c, float& value) {
    c.SkipBlanks();
    const std::size_t start = c.pos;
    std::size_t end = start;
    int digits = 0, points = 0;
    while (end < c.text.size() && (IsDigit(c.text[end]) || c.text[end] == '.')) {
        if (c.text[end] == '.') {
            if (++points > 1) {
                c.invalid = true;
                return false;
            }
        } else {
            ++digits;
        }
        ++end;
    }
    if (digits == 0) return false;
    double v = 0.0;
    const auto result = std::from_chars(c.text.data() + start, c.text.data() + end, v);
    // Far more digits than any length has: refuse rather than carry an infinity.
    if (result.ec != std::errc() || !(v <= kMaxFloat)) {
        c.invalid = true;
        return false;
    }
    value = static_cast<float>(v);
    c.pos = end;
    return true;
}

// number "/" number; a denominator below 1e-6 in magnitude gives 0.
bool ParseFraction(Cursor& c, float& value) {
    const std::size_t start = c.pos;
    float numerator = 0.0f, denominator = 0.0f;
    if (ParseNumber(c, numerator)) {
        c.SkipBlanks();
        if (c.Char('/') && ParseNumber(c, denominator)) {
            value = std::fabs(denominator) < 1e-6f ? 0.0f : numerator / denominator;
            return true;
        }
    }
    c.pos = start;
    return false;
}

// A fraction, or a number optionally followed by a fraction that is added (1 1/2). On failure
// the cursor has moved over blanks at most.
bool ParseMixed(Cursor& c, float& value) {
    if (ParseFraction(c, value)) return !c.invalid;
    if (c.invalid || !ParseNumber(c, value)) return false;
    float fraction = 0.0f;
    if (ParseFraction(c, fraction)) value += fraction;
    return !c.invalid;
}

float ParseSign(Cursor& c) {
    c.SkipBlanks();
    if (c.Char('-')) return -1.0f;
    c.Char('+');
    return 1.0f;
}

bool Accept(float value, float& inches) {
    if (!std::isfinite(value)) return false;
    inches = value;
    return true;
}

// The feet part: a mixed number right followed by a feet marker, or by nothing at all. The
// character right after the number decides, so a blank there means these are not feet.
bool ParseFeet(Cursor& c, float& feet) {
    const std::size_t start = c.pos;
    if (!ParseMixed(c, feet)) return false;
    if (c.Char('\'') || c.Char('`') || c.Word("ft") || c.Char('-')) {
        c.SkipBlanks();
        c.Char('-');  // as in 5'-6in
        return true;
    }
    if (c.AtEnd()) return true;
    c.pos = start;
    return false;
}

// A mixed number, then an optional inch mark and an optional "in".
bool ParseInches(Cursor& c, float& inches) {
    if (!ParseMixed(c, inches)) return false;
    c.SkipBlanks();
    c.Char('"');
    c.SkipBlanks();
    c.Word("in");
    return true;
}

// The leading number of a plain decimal field, as atof reads it but without the locale.
float ParsePlainNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    double sign = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') sign = -1.0;
        ++i;
    }
    // from_chars takes a minus of its own; a second sign is no number.
    if (i >= text.size() || text[i] == '-' || text[i] == '+') return 0.0f;
    double v = 0.0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), v);
    if (result.ec != std::errc() || !(std::fabs(v) <= kMaxFloat)) return 0.0f;
    return static_cast<float>(sign * v);
}

}  // namespace

void SetUnitsMetric(bool metric) { gMetric = metric; }
bool UnitsMetric() { return gMetric; }

std::string FormatNumber(float value, int precision) {
    std::string text = FormatFixed(static_cast<double>(value), precision);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
    }
    return text;
}

std::string FormatMetres(float inches) { return FormatNumber(inches * kMetresPerInch, 2) + "m"; }

std::string FormatFeetInches(float v, int precision) {
    const bool negative = v < 0.0f;
    const float a = std::fabs(v);
    float feet = std::trunc(a * kOneTwelfth);
    float inches = a - feet * 12.0f;

    std::string inchText = FormatNumber(inches, precision);
    double shown = ReadBack(inchText);
    if (std::fabs(shown - 12.0) < 1e-6) {
        inchText = "0";
        inches = 0.0f;
        shown = 0.0;
        feet += 1.0f;
    }
    inchText += '"';
    const bool zeroInches = std::fabs(shown) < 1e-6;
    const std::string sign = negative ? "-" : "";

    if (feet > 0.0f) {
        if (zeroInches) return sign + FormatWhole(feet) + "'";
        return sign + FormatWhole(feet) + "'-" + inchText;
    }
    if (zeroInches) return "0\"";
    return sign + inchText;
}

std::string FormatLength(float inches, int precision) {
    return gMetric ? FormatMetres(inches) : FormatFeetInches(inches, precision);
}

std::string FormatSpeed(float feetPerSecond, int precision) {
    if (gMetric) return FormatNumber(feetPerSecond * 12.0f * kMetresPerInch, precision) + " met/s";
    return FormatNumber(feetPerSecond, precision) + " ft/s";
}

std::string FormatArea(float squareFeet, int precision) {
    if (gMetric) {
        // The square of the side in metres; the sign is kept so a negative value reads as one
        // instead of "nan".
        const float side = std::sqrt(std::fabs(squareFeet)) * 12.0f * kMetresPerInch;
        const float area = squareFeet < 0.0f ? -(side * side) : side * side;
        return FormatNumber(area, precision) + " sq m";
    }
    return FormatNumber(squareFeet, precision) + " sq ft";
}

std::string FormatValue(ValueKind kind, float value, int precision) {
    switch (kind) {
        case ValueKind::Number:
            return FormatNumber(value, precision);
        case ValueKind::Length:
            return FormatLength(value, precision);
        case ValueKind::Angle: {
            // Half away from zero; beyond int range (or NaN) there is no meaningful angle.
            float whole = std::round(value);
            if (!(std::fabs(whole) <= 2147483520.0f)) whole = 0.0f;
            return std::to_string(static_cast<long long>(whole)) + kDegreeSign;
        }
        case ValueKind::Seconds:
            return FormatNumber(value, precision) + " s";
        case ValueKind::Speed:
            return FormatSpeed(value, precision);
        case ValueKind::Area:
            return FormatArea(value, precision);
    }
    return std::string();
}

bool ParseMetricLength(std::string_view text, float& inches) {
    Cursor c{text};
    const float sign = ParseSign(c);
    float metres = 0.0f;
    if (!ParseMixed(c, metres)) return false;
    float value = metres * kInchesPerMetre;
    c.SkipBlanks();
    if (c.Word("mm")) {
        value *= 0.001f;
    } else if (c.Word("cm")) {
        value *= 0.01f;
    } else {
        c.Word("m");
    }
    if (!c.OnlyBlanksLeft()) return false;
    return Accept(sign * value, inches);
}

bool ParseImperialLength(std::string_view text, float& inches) {
    Cursor c{text};
    const float sign = ParseSign(c);
    float feet = 0.0f, inchPart = 0.0f;
    const bool haveFeet = ParseFeet(c, feet);
    if (c.invalid) return false;
    if (!haveFeet) feet = 0.0f;
    const bool haveInches = ParseInches(c, inchPart);
    if (c.invalid || (!haveFeet && !haveInches)) return false;
    if (!c.OnlyBlanksLeft()) return false;
    return Accept(sign * (feet * 12.0f + inchPart), inches);
}

float ParseLength(std::string_view text) {
    float inches = 0.0f;
    if (gMetric) {
        if (ParseMetricLength(text, inches) || ParseImperialLength(text, inches)) return inches;
    } else {
        if (ParseImperialLength(text, inches) || ParseMetricLength(text, inches)) return inches;
    }
    return 0.0f;
}

float ParseValue(ValueKind kind, std::string_view text) {
    switch (kind) {
        case ValueKind::Length:
            return ParseLength(text);
        case ValueKind::Number:
        case ValueKind::Angle:
        case ValueKind::Seconds:
        case ValueKind::Speed:
        case ValueKind::Area:
            return ParsePlainNumber(text);
    }
    return 0.0f;
}
