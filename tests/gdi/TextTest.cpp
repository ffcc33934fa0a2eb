// Fonts through fontconfig and FreeType, and DrawText's layout.

#include <gtest/gtest.h>

#include "platform/gdi/Font.h"

namespace {

using gdi::Bitmap;
using gdi::DC;
using wnd::RECT;

// The paper colour of these bitmaps; InkBox takes anything else for ink, including the pale edge
// pixels of smoothed glyphs.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The bounding box of every pixel that is not white.
RECT InkBox(const Bitmap& b) {
    // Starts inside out, so the first ink pixel sets all four sides. A blank bitmap returns right
    // and bottom as 0, which the DT_CALCRECT check relies on. Right and bottom are exclusive.
    RECT box{b.Width(), b.Height(), 0, 0};
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if ((b.At(x, y) & 0xFFFFFFu) == 0xFFFFFFu) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = gdi::Font::CreatePoint(8, "MS Shell Dlg");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `font`
        // without checking it.
        ASSERT_NE(font, nullptr) << "no font could be loaded";
    }
    std::unique_ptr<gdi::Font> font;
};

TEST_F(TextTest, InterfaceFacesResolveToASansFace) {
    // At 96 dots per inch 8 points are 10.67 pixels, rounded to 11, and 10 points are 13.33,
    // rounded to 13. The minus sign asks for the character height without internal leading.
    EXPECT_EQ(gdi::PointsToHeight(8), -11);
    EXPECT_EQ(gdi::PointsToHeight(10), -13);
    EXPECT_NE(font->FileName().find("DejaVuSans"), std::string::npos) << font->FileName();
    auto arial = gdi::Font::CreatePoint(10, "Arial");
    ASSERT_NE(arial, nullptr);
    // Which file stands in for Arial depends on the fonts installed, so the test just rules out
    // the serif and monospaced families.
    EXPECT_EQ(arial->FileName().find("Serif"), std::string::npos) << arial->FileName();
    EXPECT_EQ(arial->FileName().find("Mono"), std::string::npos) << arial->FileName();
    auto bold = gdi::Font::CreatePoint(8, "MS Shell Dlg", gdi::FW_BOLD);
    ASSERT_NE(bold, nullptr);
    // Bold has to come from a font file of its own, not from the regular one.
    EXPECT_NE(bold->FileName(), font->FileName());
    EXPECT_GT(bold->TextWidth(U"Settings"), font->TextWidth(U"Settings"));
}

TEST_F(TextTest, MetricsAndDialogBaseUnits) {
    const gdi::TextMetrics& m = font->Metrics();
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_EQ(m.internalLeading, m.height - 11);
    const int letters = font->TextWidth(U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const wnd::SIZE units = gdi::GetAverageCharSize(*font);
    // The 52 letters divided by 26 give twice the average width; adding 1 before halving rounds it
    // to nearest. A total of 338 gives 13, then 14 / 2 = 7.
    EXPECT_EQ(units.cx, (letters / 26 + 1) / 2);
    EXPECT_EQ(units.cy, m.height);
    // A positive height asks for the whole cell.
    gdi::LogFont cell;
    cell.face = "MS Shell Dlg";
    cell.height = 20;
    auto byCell = gdi::Font::Create(cell);
    ASSERT_NE(byCell, nullptr);
    EXPECT_NEAR(byCell->Metrics().height, 20, 1);
}

TEST_F(TextTest, AlignmentAndVerticalCentringOfOneLine) {
    struct Case {
        unsigned format;
        const char* name;
    };
    for (const Case& c : {Case{gdi::DT_LEFT, "left"}, Case{gdi::DT_CENTER, "centre"}, Case{gdi::DT_RIGHT, "right"}}) {
        Bitmap b(200, 40, kWhite);
        DC dc(b);
        dc.SelectFont(font.get());
        // Keeps the cell background out of the picture, so InkBox measures glyphs alone.
        dc.SetBkMode(gdi::TRANSPARENT);
        RECT r{0, 0, 200, 40};
        gdi::DrawText(dc, "Hello", r, c.format | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
        const RECT ink = InkBox(b);
        const int width = font->TextWidth(U"Hello");
        if (c.format == gdi::DT_LEFT) {
            // The small allowances here and below leave room for the blank margins that glyphs
            // carry at their sides.
            EXPECT_LE(ink.left, 2) << c.name;
        } else if (c.format == gdi::DT_RIGHT) {
            EXPECT_GE(ink.right, 197) << c.name;
        } else {
            EXPECT_NEAR((ink.left + ink.right) / 2, 100, 3) << c.name;
        }
        EXPECT_LE(ink.right - ink.left, width + 1) << c.name;
        // The cell sits in the middle: the ink lies within it.
        const int top = (40 - font->Metrics().height) / 2;
        EXPECT_GE(ink.top, top) << c.name;
        EXPECT_LE(ink.bottom, top + font->Metrics().height) << c.name;
    }
}

TEST_F(TextTest, WordBreakEllipsisAndCalcRect) {
    Bitmap b(300, 200, kWhite);
    DC dc(b);
    dc.SelectFont(font.get());
    const int line = font->Metrics().height;
    RECT calc{0, 0, 60, 0};
    // The rectangle starts with no height: with DT_CALCRECT the call fills in the bottom and
    // returns the same height, a whole number of lines.
    const int h = gdi::DrawText(dc, "one two three four five six", calc, gdi::DT_WORDBREAK | gdi::DT_CALCRECT);
    EXPECT_EQ(h % line, 0);
    EXPECT_GE(h / line, 3);
    EXPECT_EQ(calc.bottom, h);
    EXPECT_LE(calc.right, 60);
    EXPECT_EQ(InkBox(b).right, 0) << "DT_CALCRECT draws nothing";

    // An empty rectangle does not limit a single line; it grows to the full text width.
    RECT one{0, 0, 0, 0};
    gdi::DrawText(dc, "Settings", one, gdi::DT_SINGLELINE | gdi::DT_CALCRECT);
    EXPECT_EQ(one.right, font->TextWidth(U"Settings"));
    EXPECT_EQ(one.bottom, line);

    // A long line ends in "..." inside its rectangle, and nothing is drawn outside it.
    RECT narrow{10, 10, 70, 10 + line};
    dc.SetBkMode(gdi::TRANSPARENT);
    gdi::DrawText(dc, "Tranquil Garden Sunrise", narrow, gdi::DT_SINGLELINE | gdi::DT_END_ELLIPSIS);
    // The two calls before only measured, so the ink on this bitmap is the shortened line alone.
    // Ending beyond 55 means that fewer than 15 of the 60 pixels are left unused.
    const RECT ink = InkBox(b);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 70);
    EXPECT_GT(ink.right, 55) << "the ellipsis uses the room";
}

TEST_F(TextTest, OpaqueModeFillsTheCellAndPrefixesUnderline) {
    Bitmap b(120, 30, kWhite);
    DC dc(b);
    dc.SelectFont(font.get());
    dc.SetBkMode(gdi::OPAQUE);
    dc.SetBkColor(gdi::RGB(0, 0, 255));
    gdi::TextOut(dc, 0, 0, "ab");
    EXPECT_EQ(b.At(0, 0) & 0xFFFFFFu, 0x0000FFu) << "the cell is filled before the glyphs";
    // The fill ends with the text's advance width; the pixel just past it stays white.
    EXPECT_EQ(b.At(font->TextWidth(U"ab") + 1, 0), kWhite);

    // "&&" draws one '&'; "&x" underlines x, which the same text without the prefix does not.
    auto inkRows = [&](const char* text, unsigned format) {
        Bitmap t(120, 30, kWhite);
        DC d(t);
        d.SelectFont(font.get());
        d.SetBkMode(gdi::TRANSPARENT);
        RECT r{0, 0, 120, 30};
        gdi::DrawText(d, text, r, format);
        return InkBox(t);
    };
    // "Hi" has nothing below the baseline, so the underline is what pushes the ink's bottom edge
    // down. DT_HIDEPREFIX drops the '&' without drawing that line.
    EXPECT_GT(inkRows("&Hi", gdi::DT_SINGLELINE).bottom, inkRows("Hi", gdi::DT_SINGLELINE).bottom);
    EXPECT_EQ(inkRows("&Hi", gdi::DT_SINGLELINE | gdi::DT_HIDEPREFIX).bottom, inkRows("Hi", gdi::DT_SINGLELINE).bottom);
    EXPECT_EQ(inkRows("A&&B", gdi::DT_SINGLELINE).right, inkRows("A&B", gdi::DT_SINGLELINE | gdi::DT_NOPREFIX).right);

    struct Row {
        const char* text;
        char32_t mnemonic;
    };
    // The result is upper case whatever the text has. A doubled '&' is skipped as a pair, so "&&
    // &x" still finds X, and a '&' at the end marks nothing.
    for (const Row& r : {Row{"&OK", U'O'}, Row{"He&lp", U'L'}, Row{"A && B", 0}, Row{"&& &x", U'X'}, Row{"plain", 0},
                         Row{"end&", 0}}) {
        EXPECT_EQ(gdi::MnemonicOf(r.text), r.mnemonic) << r.text;
    }
}

TEST(Utf8, RoundTripsAndReplacesBrokenBytes) {
    // The literal is split before the "e" because that letter is a hex digit and would be taken
    // into the escape. The text mixes one-, two- and three-byte characters.
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
    EXPECT_EQ(gdi::EncodeUtf8(gdi::DecodeUtf8(text)), text);
    // 0xFF cannot occur in UTF-8; it becomes one replacement character and its neighbours survive.
    EXPECT_EQ(gdi::DecodeUtf8("a\xFF" "b"), (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(gdi::DecodeUtf8("\xE2\x82"), (std::u32string{0xFFFD, 0xFFFD})) << "each stray byte is replaced";
}

}  // namespace
