/*
 * Checks how lengths, angles, times, speeds and areas turn into display text and back, in imperial
 * and in metric mode. Each test walks a table of inputs and expected results. Lengths are held in
 * inches in both modes, so the mode changes the text and the meaning of a bare number but not the
 * stored unit. The mode is state shared by the whole program, which is why tests that depend on it
 * hold a guard object for their duration. The last test repeats a few checks under a locale with
 * decimal commas.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "app/math/Units.h"

namespace {

// Sets the units mode for one test and puts imperial back afterwards.
class UnitsMode {
public:
    explicit UnitsMode(bool metric) { SetUnitsMetric(metric); }
    ~UnitsMode() { SetUnitsMetric(false); }
};

// Held as a std::string so that a literal such as "45" can be joined to it with +.
const std::string kDeg = kDegreeSign;

// The precision is an upper limit on decimals: 2.5 at three stays "2.5", while 0.0254 at two
// rounds to "0.03". Large values stay free of an exponent.
TEST(UnitsFormatTest, NumbersTrimTrailingZeros) {
    struct Case {
        float value;
        int precision;
        const char* text;
    } cases[] = {
        {2.5f, 3, "2.5"}, {3.0f, 2, "3"},   {10.0f, 0, "10"},  {100.0f, 2, "100"},
        {-0.5f, 1, "-0.5"}, {0.0254f, 2, "0.03"}, {1234567.0f, 1, "1234567"}, {1.5f, -1, "1.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.precision), c.text) << c.value;
}

// 66 inches are 5 * 12 + 6, hence 5'-6"; a part that is zero is dropped unless the whole length is
// zero. The angle 44.5 rounds away from zero to 45, but the plain number 1.25 at one decimal gives
// 1.2. A kind outside the enum gives empty text.
TEST(UnitsFormatTest, ImperialTable) {
    const UnitsMode mode(false);
    struct Case {
        ValueKind kind;
        float value;
        int precision;
        std::string text;
    } cases[] = {
        {ValueKind::Length, 66, 2, "5'-6\""},
        {ValueKind::Length, 60, 2, "5'"},
        {ValueKind::Length, 6, 2, "6\""},
        {ValueKind::Length, 0, 2, "0\""},
        {ValueKind::Length, -66, 2, "-5'-6\""},
        {ValueKind::Length, 71.9f, 0, "6'"},  // 11.9 shows as 12 and rolls into a foot
        {ValueKind::Length, 7.5f, 1, "7.5\""},
        {ValueKind::Length, -7.5f, 1, "-7.5\""},
        {ValueKind::Length, -0.001f, 2, "0\""},  // no sign on nothing
        {ValueKind::Length, 12, 2, "1'"},
        {ValueKind::Angle, 44.5f, 0, "45" + kDeg},
        {ValueKind::Angle, -44.5f, 0, "-45" + kDeg},
        {ValueKind::Angle, -0.4f, 0, "0" + kDeg},
        {ValueKind::Seconds, 2.5f, 2, "2.5 s"},
        {ValueKind::Speed, 10, 1, "10 ft/s"},
        {ValueKind::Area, 100, 1, "100 sq ft"},
        {ValueKind::Number, 1.25f, 1, "1.2"},
        {static_cast<ValueKind>(9), 5, 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatValue(c.kind, c.value, c.precision), c.text) << c.value;
}

// One inch at precision 0 still shows as 0.03m, so the requested precision does not reach metric
// lengths. Speed does follow it, as the two rows for 10 ft/s show.
TEST(UnitsFormatTest, MetricTable) {
    const UnitsMode mode(true);
    struct Case {
        ValueKind kind;
        float value;
        int precision;
        const char* text;
    } cases[] = {
        {ValueKind::Length, 39.37008f, 5, "1m"},  // always two decimals at most
        {ValueKind::Length, 1, 0, "0.03m"},
        {ValueKind::Length, -66, 2, "-1.68m"},
        {ValueKind::Speed, 10, 1, "3 met/s"},  // 3.048 at one decimal is 3.0
        {ValueKind::Speed, 10, 3, "3.048 met/s"},
        {ValueKind::Area, 100, 2, "9.29 sq m"},
        {ValueKind::Area, -100, 2, "-9.29 sq m"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatValue(c.kind, c.value, c.precision), c.text) << c.value;
}

struct ParseCase {
    const char* text;
    float inches;
};

// Runs each text through both entry points, so ParseValue for a length must agree with
// ParseLength.
void ExpectLengths(const ParseCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_NEAR(ParseLength(cases[i].text), cases[i].inches, 1e-4f) << '"' << cases[i].text << '"';
        EXPECT_NEAR(ParseValue(ValueKind::Length, cases[i].text), cases[i].inches, 1e-4f);
    }
}

TEST(UnitsParseTest, ImperialFirst) {
    const UnitsMode mode(false);
    const ParseCase cases[] = {
        {"5'6in", 66},       {"5", 60},          {"5 ", 5},             {"5 mm", 0.19685f},
        {"1/0in", 0},        {"abc", 0},         {"5'", 60},            {"5ft", 60},
        {"5`", 60},          {"5'-6in", 66},     {"5'-6\"", 66},        {"5' 6", 66},
        {"5-6", 66},         {"6in", 6},         {"6\"", 6},            {"6 1/2in", 6.5f},
        {"6 1/2\"", 6.5f},   {"1/2in", 0.5f},    {"1/2\"", 0.5f},       {"-3'", -36},
        {"  +5'  ", 60},     {"5FT 6IN", 66},    {"5 1/2", 66},         {".5in", 0.5f},
        {"5 ft", 0},         {"1.2.3", 0},       {"1.2.3in", 0},        {"1e5", 0},
        {"", 0},             {"-", 0},           {"'", 0},              {"5'6in x", 0},
        {"2m", 78.74016f},   {"6 in 7", 0},
        {"999999999999999999999999999999999999999999999999", 0},  // no infinity
    };
    ExpectLengths(cases, std::size(cases));
    // The -1 shows that a refused parse leaves the output alone. The first number fits a double
    // but exceeds the range of a float; 400 nines exceed both.
    float inches = -1;
    EXPECT_FALSE(ParseImperialLength("99999999999999999999999999999999999999999999999999in", inches));
    EXPECT_FALSE(ParseImperialLength(std::string(400, '9') + "in", inches));
    EXPECT_EQ(inches, -1.0f);
}

// Here a bare "2" is metres, and "1 1/2" is 1.5 m or 59.05512 inches. Feet and inch marks keep
// their meaning.
TEST(UnitsParseTest, MetricFirst) {
    const UnitsMode mode(true);
    const ParseCase cases[] = {
        {"2", 78.74016f},    {"6\"", 6},             {"2m", 78.74016f},    {"1.5 m", 59.05512f},
        {"250cm", 98.4252f}, {"25 mm", 0.984252f},   {"-0.5m", -19.68504f}, {"1 1/2", 59.05512f},
        {"5'", 60},          {"1/0 m", 0},           {"2 M", 78.74016f},    {"abc", 0},
    };
    ExpectLengths(cases, std::size(cases));
    float inches = -1;
    EXPECT_FALSE(ParseMetricLength("6\"", inches));
    EXPECT_TRUE(ParseImperialLength("6\"", inches));
    EXPECT_EQ(inches, 6.0f);
}

// Reading stops at the first character that does not belong to the number, so a unit suffix is
// ignored and nothing is converted. Unlike atof, infinities, not-a-number and overflow all give 0.
TEST(UnitsParseTest, PlainNumbersReadLikeAtofInTheCLocale) {
    struct Case {
        ValueKind kind;
        const char* text;
        float value;
    } cases[] = {
        {ValueKind::Number, "  3.5abc", 3.5f},
        {ValueKind::Number, "-2", -2},
        {ValueKind::Number, "+4", 4},
        {ValueKind::Number, "1e3", 1000},
        {ValueKind::Number, "1,5", 1},  // a comma is not the decimal point
        {ValueKind::Number, "abc", 0},
        {ValueKind::Number, "--5", 0},
        {ValueKind::Number, "inf", 0},
        {ValueKind::Number, "nan", 0},
        {ValueKind::Number, "1e999", 0},
        {ValueKind::Angle, "45\xC2\xB0", 45},
        {ValueKind::Seconds, "\t2.5 s", 2.5f},
        {ValueKind::Speed, "3 met/s", 3},
        {ValueKind::Area, "100 sq ft", 100},
        {static_cast<ValueKind>(-1), "5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseValue(c.kind, c.text), c.value) << c.text;
}

TEST(UnitsParseTest, RoundTripsThroughTheFormatter) {
    for (bool metric : {false, true}) {
        const UnitsMode mode(metric);
        for (float inches : {0.0f, 6.0f, 66.0f, -66.0f, 123.5f, 1000.25f}) {
            const std::string text = FormatLength(inches, 2);
            // Two decimals of a metre are off by up to 0.005 m, about 0.197 inches, hence the 0.2.
            // The imperial texts hold these values exactly: 123.5 is 10'-3.5".
            EXPECT_NEAR(ParseLength(text), inches, metric ? 0.2f : 1e-3f) << text;
        }
    }
}

// A user whose locale writes decimal commas still sees and types points.
TEST(UnitsLocaleTest, IndependentOfTheUsersLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the pointer.
    const std::string saved = previous ? previous : "C";
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "C.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',') {
            switched = true;
            break;
        }
    }
    const UnitsMode mode(false);
    EXPECT_EQ(FormatNumber(2.5f, 2), "2.5");
    EXPECT_EQ(FormatLength(7.5f, 1), "7.5\"");
    EXPECT_FLOAT_EQ(ParseLength("7.5in"), 7.5f);
    EXPECT_FLOAT_EQ(ParseValue(ValueKind::Number, "2.5"), 2.5f);
    std::setlocale(LC_NUMERIC, saved.c_str());
    // The skip returns from the test, so it has to follow the restored locale. The checks above
    // have run by then in any case.
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

}  // namespace
