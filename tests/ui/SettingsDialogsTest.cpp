// The rules of the settings and welcome dialogs that hold without a window: the snap fields'
// reading and limits, the welcome's hot spots and its falling leaves.

#include <gtest/gtest.h>

#include <string>

#include "app/math/Random.h"
#include "app/math/Units.h"
#include "ui/dialogs/IntroDlg.h"
#include "ui/dialogs/SnapSettings.h"
#include "ui/dialogs/TextDlg.h"

namespace {

// Each text goes through both readers. Angles are held to 1 to 360 degrees and grids to 1 to 600
// inches, and text without a usable number ends at the lower limit.
TEST(SnapFields, TypedTextIsReadInTheFieldsUnitsAndHeldToItsRange) {
    // The unit system is global state, so the test sets it first and returns to feet and inches at
    // the end.
    SetUnitsMetric(false);
    struct Row {
        const char* text;
        float angle;  // degrees
        float grid;   // inches; a bare number is feet
    };
    // A bare 7.5 is 7.5 feet, so 90 inches, while 400 feet would be 4800 and is cut to 600. 2' 6"
    // adds up to 24 + 6 = 30, but as an angle only the leading 2 counts. A degree sign makes no
    // length, so the grid falls to 1.
    const Row rows[] = {
        {"400", 360.0f, 600.0f}, {"360", 360.0f, 600.0f},  {"0", 1.0f, 1.0f},           {"-5", 1.0f, 1.0f},
        {"abc", 1.0f, 1.0f},     {"", 1.0f, 1.0f},         {"0.5", 1.0f, 6.0f},         {"7.5", 7.5f, 90.0f},
        {"15\xC2\xB0", 15.0f, 1.0f}, {"2'", 2.0f, 24.0f},  {"2' 6\"", 2.0f, 30.0f},     {"6\"", 6.0f, 6.0f},
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(SnapSettings::ReadAngle(r.text), r.angle) << r.text;
        EXPECT_FLOAT_EQ(SnapSettings::ReadGrid(r.text), r.grid) << r.text;
    }
    // Shown as whole degrees and in the unit system's own form.
    EXPECT_EQ(SnapSettings::AngleText(7.5f), "8\xC2\xB0");
    EXPECT_EQ(SnapSettings::GridText(24.0f), "2'");
    SetUnitsMetric(true);
    // Metric input still gives inches: half a metre is about 19.7.
    EXPECT_FLOAT_EQ(SnapSettings::ReadGrid("0.5 m"), 0.5f / 0.0254f);
    SetUnitsMetric(false);
}

TEST(WelcomeHotSpots, EachSpotAnswersForItsOwnPixelsOnly) {
    const auto& spots = IntroDlg::HotSpots();
    for (int i = 0; i < 6; ++i) {
        const wnd::RECT& r = spots[static_cast<std::size_t>(i)].rect;
        EXPECT_EQ(IntroDlg::HotSpotAt({r.left, r.top}), i);
        // The last pixel inside is one less than right and bottom. The next two checks step just
        // past each edge, where no neighbouring spot may answer either.
        EXPECT_EQ(IntroDlg::HotSpotAt({r.right - 1, r.bottom - 1}), i);
        EXPECT_EQ(IntroDlg::HotSpotAt({r.right, r.bottom - 1}), -1) << "right edges are outside";
        EXPECT_EQ(IntroDlg::HotSpotAt({r.left, r.bottom}), -1);
    }
    EXPECT_EQ(IntroDlg::HotSpotAt({20, 405}), -1) << "the start-up box is no hot spot";
}

TEST(WelcomeLeaves, ALeafWaitsItsTurnFallsFromAboveAndRestsOneToThreeSeconds) {
    // The fixed seed makes the random start repeatable. The checks still use ranges, so they do
    // not depend on the exact numbers drawn.
    RandomSeedScope seed(7);
    IntroSprite leaf;
    leaf.columnX = 200;
    leaf.restartTime = 5.0f;
    leaf.Update(4.9f, 0.03f);
    EXPECT_FALSE(leaf.Falling()) << "not before its time";
    // Reaching the restart time is enough to start. This call only places the leaf, so y is still
    // -80 although time has passed.
    leaf.Update(5.0f, 0.03f);
    ASSERT_TRUE(leaf.Falling());
    EXPECT_EQ(leaf.y, -80.0f) << "it starts above the picture";
    // The start lies within 20 pixels of the leaf's column at 200.
    EXPECT_GE(leaf.x, 180.0f);
    EXPECT_LE(leaf.x, 220.0f);
    EXPECT_GE(leaf.vy, 60.0f);
    EXPECT_LE(leaf.vy, 140.0f);
    EXPECT_GE(leaf.image, 0);
    EXPECT_LE(leaf.image, 5);
    const float speed = leaf.vy;
    leaf.Update(5.1f, 0.5f);
    EXPECT_FLOAT_EQ(leaf.y, -80.0f + speed * 0.5f);
    float t = 5.1f;
    // From -80 to 429 is 509 pixels, about 8.5 seconds at the slowest speed of 60. The limit of 30
    // only keeps a leaf that never lands from looping forever.
    while (leaf.Falling() && t < 30.0f) {
        t += 0.1f;
        leaf.Update(t, 0.1f);
    }
    ASSERT_FALSE(leaf.Falling()) << "it leaves the picture";
    EXPECT_GE(leaf.y, 429.0f);
    // The rest is counted from the update in which the leaf left the picture, which is the current
    // `t`.
    EXPECT_GE(leaf.restartTime, t + 1.0f);
    EXPECT_LE(leaf.restartTime, t + 3.0f);
}

TEST(TextDialogText, LineBreaksTravelAsTheEditWantsThemAndTheLengthStaysWithinItsBound) {
    const std::size_t max = TextDlg::kMaxLength;
    const std::string full(max, 'a');
    struct Case {
        const char* what;
        std::string given;
        std::string edit;  // what the edit shows
    };
    // The bound counts bytes after each break has become two. With three bytes left, the first of
    // two breaks fits and the second does not, so the text ends one byte short. With one byte left
    // a break ends the text, and the letter after it is not pulled up.
    const Case cases[] = {
        {"empty", "", ""},
        {"lines", "Ferns\nby the pond\n", "Ferns\r\nby the pond\r\n"},
        {"too long", full + "bc", full},
        {"a break that no longer fits ends it", std::string(max - 1, 'a') + "\nb", std::string(max - 1, 'a')},
        {"breaks counted in the bound", std::string(max - 3, 'a') + "\n\n", std::string(max - 3, 'a') + "\r\n"},
        // Two-byte characters: the bound never cuts one in half.
        {"characters kept whole", std::string(max - 1, 'a') + "\xC3\xA9", std::string(max - 1, 'a')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextDlg::ToEditText(c.given), c.edit) << c.what;
        EXPECT_LE(TextDlg::ToEditText(c.given).size(), max) << c.what;
    }

    struct Back {
        const char* what;
        std::string edit;
        std::string result;
    };
    // On the way back returns are removed, not turned into breaks, so a lone one simply vanishes.
    // The bound applies in this direction too.
    const Back backs[] = {
        {"line breaks", "Moss\r\nand stones\r\n", "Moss\nand stones\n"},
        {"a lone return", "a\rb", "ab"},
        {"cut before the returns go", full + "\r\nb", full},
        {"characters kept whole", std::string(max - 1, 'a') + "\xC3\xA9", std::string(max - 1, 'a')},
    };
    for (const Back& b : backs) EXPECT_EQ(TextDlg::FromEditText(b.edit), b.result) << b.what;
}

}  // namespace
