/*
 * Looks up the program's built-in strings and pictures by id, decodes the pictures, and parses the
 * text format that describes such resources. The lookup tests are pinned to the real table, so a
 * changed text, id or picture size has to be changed here too. Pictures take two steps: a lookup
 * gives a view of encoded bytes, empty for an unknown id, and DecodeImage turns that into 32-bit
 * pixels. The script tests pass text directly to ParseScript, which fills either the script or an
 * error message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/res/ResImage.h"
#include "platform/res/ResScript.h"
#include "platform/res/ResTable.h"
#include "platform/res/Resources.h"

namespace {

TEST(ResourceStrings, TheProgramsStringTable) {
    struct Row {
        int id;
        const char* text;
    };
    const Row rows[] = {
        {1100, "Error opening %s"},
        {1101, "Error writing %s. Is disk full?"},
        {1102, "Error reading %s. Invalid format?"},
        {1103, "Error"},
        {1764, "Font"},
        {3501, "The tarnwick has been modified.\nDo you want to save your changes?"},
        {3504, "File %s is not a valid tarnwick."},
        {3519, "Your video card reported an error. This usually indicates the card does not support the "
               "minimum DirectX features required for 3D graphics. Please consider upgrading to a newer, "
               "3D-capable video card."},
        {57345, "Ready"},
    };
    for (const Row& r : rows) {
        ASSERT_NE(res::LoadResString(r.id), nullptr) << r.id;
        EXPECT_STREQ(res::LoadResString(r.id), r.text) << r.id;
    }
    ASSERT_NE(res::LoadResString(3521), nullptr);
    EXPECT_NE(std::string(res::LoadResString(3521)).find("OpenGL 3.3"), std::string::npos);
    // An unused id gives a null pointer, not an empty text; FormatResString turns the same case
    // into an empty string.
    EXPECT_EQ(res::LoadResString(0), nullptr);
    EXPECT_EQ(res::LoadResString(1104), nullptr);
    EXPECT_EQ(res::LoadResString(201), nullptr);  // a cursor id is not a string id
}

TEST(ResourceStrings, FormattingReplacesTextuallyAndNeverReadsTheArgumentAsAFormat) {
    // The inserted text is not scanned again, so its own %s, %n and %d come out unchanged. With
    // printf, %n would write to memory.
    EXPECT_EQ(res::FormatResString(1100, "data\\%s%n%d.tks"), "Error opening data\\%s%n%d.tks");
    EXPECT_EQ(res::FormatResString(3504, "Noon Cottage"), "File Noon Cottage is not a valid tarnwick.");
    EXPECT_EQ(res::FormatResString(1103, "ignored"), "Error");
    EXPECT_EQ(res::FormatResString(99, "x"), "");

    struct Row {
        const char* text;
        const char* expected;
    };
    // Each placeholder takes the same single argument, so "%s and %s" gives "A and A". "%1" is a
    // placeholder too, and "%1!" keeps its '!'. "%%" shrinks to one '%', while "%d" and a lone '%'
    // at the end stay as they are.
    const Row rows[] = {
        {"%s and %s", "A and A"}, {"%1!", "A!"}, {"100%%", "100%"}, {"ends with %", "ends with %"},
        {"%d stays", "%d stays"}, {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(res::detail::SubstituteArgument(r.text, "A"), r.expected) << r.text;
}

TEST(ResourceImages, EveryCursorOfTheTableDecodesWithItsHotSpotOnTheShape) {
    const int ids[] = {201,  2025, 2026, 203,  2024, 2022, 2006, 2007, 2031, 2032, 2033, 2053, 2034, 2035, 2036, 2037,
                       2038, 2039, 2040, 2041, 2042, 2043, 2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051, 2052};
    for (int id : ids) {
        SCOPED_TRACE(id);
        res::Image image;
        ASSERT_TRUE(res::DecodeImage(res::CursorData(id), image));
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 32);
        int x = -1, y = -1;
        ASSERT_TRUE(res::CursorHotSpot(id, x, y));
        // The range check has to come before the pixel lookup below, which uses x and y as
        // indexes.
        ASSERT_TRUE(x >= 0 && x < 32 && y >= 0 && y < 32);
        // The hot spot is where the user points: something must be drawn within a pixel of it.
        bool drawn = false;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                int px = x + dx, py = y + dy;
                // Pixels lie row by row, 32 to a row, with alpha in the top byte; a non-zero alpha
                // counts as drawn. Neighbours outside the picture are skipped, so a hot spot at
                // (0, 0) is judged by four pixels instead of nine.
                if (px >= 0 && px < 32 && py >= 0 && py < 32 && (image.pixels[py * 32 + px] >> 24) != 0) drawn = true;
            }
        }
        EXPECT_TRUE(drawn);
    }
    int x, y;
    EXPECT_FALSE(res::CursorHotSpot(2054, x, y));
    EXPECT_TRUE(res::CursorData(2166).empty());  // a bitmap id is not a cursor id
}

TEST(ResourceImages, IconSizesAndPictures) {
    struct Row {
        res::ResData data;
        int width, height;
    };
    // A requested icon size picks a stored picture and does not scale it. 20 is nearer to 16 and
    // gets 16; 24 is equally far from 16 and 32 and gets 32; 64 exceeds both and gets 32, as does
    // a call without a size.
    const Row rows[] = {
        {res::IconData(206), 32, 32},      {res::IconData(206, 16), 16, 16}, {res::IconData(206, 20), 16, 16},
        {res::IconData(206, 24), 32, 32},  {res::IconData(206, 64), 32, 32}, {res::BitmapData(2166), 400, 300},
        {res::BitmapData(2168), 152, 112},
    };
    for (const Row& r : rows) {
        res::Image image;
        ASSERT_TRUE(res::DecodeImage(r.data, image));
        EXPECT_EQ(image.width, r.width);
        EXPECT_EQ(image.height, r.height);
        EXPECT_EQ(image.pixels.size(), std::size_t(r.width) * r.height);
    }
    // The loading picture is shown on black: its corners are black and opaque.
    res::Image loading;
    ASSERT_TRUE(res::DecodeImage(res::BitmapData(2166), loading));
    EXPECT_EQ(loading.pixels[0], 0xFF000000u);
    EXPECT_TRUE(res::IconData(207).empty());
    EXPECT_TRUE(res::BitmapData(201).empty());
}

TEST(ResourceImages, DamagedImageBytesDecodeToNothing) {
    res::ResData png = res::BitmapData(2168);
    ASSERT_FALSE(png.empty());
    // Works on a copy, so the edits below leave the program's own resource bytes alone.
    std::vector<unsigned char> bytes(png.data, png.data + png.size);
    std::vector<std::vector<unsigned char>> damaged = {
        {},
        std::vector<unsigned char>(bytes.begin(), bytes.begin() + 40),
        std::vector<unsigned char>(bytes.begin(), bytes.end() - 20),
        {'B', 'M', 0, 0},
    };
    auto flipped = bytes;
    // Flipping all bits of one middle byte keeps the length right, so this damage can be noticed
    // only by checking the content.
    flipped[bytes.size() / 2] ^= 0xFF;
    damaged.push_back(flipped);
    for (const auto& d : damaged) {
        res::Image image;
        EXPECT_FALSE(res::DecodeImage(res::ResData{d.data(), d.size()}, image)) << d.size();
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(ResourceScript, ParsesEveryStatement) {
    // The doubled backslashes reach the parser as single ones. The quoted parts of string 7 are
    // joined across the line break: a, tab, b, then c, then a quote, d, \x41 as 'A' and a line
    // feed. The last line ends in CRLF, which must not become part of "small.png".
    const std::string text =
        "# header comment\n"
        "string 7 \"a\\tb\" \"c\"   # joined parts\n"
        "       \"\\\"d\\x41\\n\"\n"
        "bitmap 7 \"assets/with space.png\"\n"
        "cursor 7 c.png 3 4\n"
        "icon 7 big.png small.png\r\n";
    res::Script script;
    std::string error;
    ASSERT_TRUE(res::ParseScript(text, script, error)) << error;
    ASSERT_EQ(script.strings.size(), 1u);
    EXPECT_EQ(script.strings[0].text, "a\tbc\"dA\n");
    ASSERT_EQ(script.images.size(), 3u);
    EXPECT_EQ(script.images[0].files, std::vector<std::string>{"assets/with space.png"});
    EXPECT_EQ(script.images[1].hotX, 3);
    EXPECT_EQ(script.images[1].hotY, 4);
    EXPECT_EQ(script.images[2].files, (std::vector<std::string>{"big.png", "small.png"}));
}

TEST(ResourceScript, MenusNestTheirPopupsAndAcceleratorsNameTheirKeys) {
    const std::string text =
        "menu 9 {\n"
        "    popup \"&File\" {\n"
        "        item 100 \"&New\\tCtrl+N\"\n"
        "        separator\n"
        "        item 101 \"Recent\" grayed checked\n"
        "    }\n"
        "    popup \"&Edit\" {\n"
        "        item 200 \"&Undo\"\n"
        "    }\n"
        "}\n"
        "accelerators 9 {\n"
        "    key \"n\" 100 ctrl\n"
        "    key VK_DELETE 200\n"
        "    key \"Z\" 201 ctrl shift alt\n"
        "}\n";
    res::Script script;
    std::string error;
    ASSERT_TRUE(res::ParseScript(text, script, error)) << error;
    ASSERT_EQ(script.menus.size(), 1u);
    std::vector<std::string> items;
    for (const res::ScriptMenuItem& i : script.menus[0].items) {
        // The menu is a flat list in which depth records the nesting. The flags are those of Win32
        // menus: 16 for a popup, 2048 for a separator, and 9 = 1 + 8 for grayed plus checked. A
        // separator has id 0 and no text, hence the two blanks in "1 0  2048".
        items.push_back(std::to_string(i.depth) + " " + std::to_string(i.id) + " " + i.text + " " + std::to_string(i.flags));
    }
    EXPECT_EQ(items, (std::vector<std::string>{"0 0 &File 16", "1 100 &New\tCtrl+N 0", "1 0  2048", "1 101 Recent 9",
                                               "0 0 &Edit 16", "1 200 &Undo 0"}));
    ASSERT_EQ(script.accelerators.size(), 1u);
    // Refers into script, so it must not be used after the second ParseScript call below has
    // refilled that object.
    const auto& keys = script.accelerators[0].entries;
    ASSERT_EQ(keys.size(), 3u);
    // Letters are stored in upper case, as virtual key codes are; the shift state is a separate
    // flag.
    EXPECT_EQ(keys[0].key, 'N');
    EXPECT_EQ(keys[0].flags, res::kAccelVirtKey | res::kAccelControl);
    EXPECT_EQ(keys[1].key, 0x2E);
    EXPECT_EQ(keys[1].flags, res::kAccelVirtKey);
    EXPECT_EQ(keys[2].flags, res::kAccelVirtKey | res::kAccelControl | res::kAccelShift | res::kAccelAlt);
    // Menus and dialogs may share an id.
    EXPECT_TRUE(res::ParseScript("menu 9 {\nitem 1 \"a\"\n}\ndialog 9 0 0 10 10 {\n}\naccelerators 9 {\n}\n", script, error))
        << error;
}

TEST(ResourceScript, ErrorsNameTheirLine) {
    struct Row {
        const char* text;
        const char* error;
    };
    // Lines count from 1 and blank lines count too. An unclosed menu is reported at its opening
    // line, an empty one at its closing brace; empty dialogs and accelerator tables are accepted,
    // as the test above shows. Id 70000 is refused and would not fit 16 bits. \x00 is refused, and
    // would end a C string early.
    const Row rows[] = {
        {"string 1 \"a\"\nstring 1 \"b\"\n", "line 2: string 1 defined twice"},
        {"\nmenu 5 {\n", "line 2: menu 5 is not closed"},
        {"menu 5 {\n}\n", "line 2: menu 5 is empty"},
        {"menu 5 {\npopup \"A\" {\nitem 1 \"x\" bold\n}\n}\n", "line 3: unknown item option 'bold'"},
        {"menu 5 {\nitem 0 \"x\"\n}\n", "line 2: item needs"},
        {"accelerators 5 {\nkey \"ab\" 1\n}\n", "line 2: key needs"},
        {"accelerators 5 {\nkey VK_NOPE 1\n}\n", "line 2: key needs"},
        {"accelerators 5 {\nkey \"A\" 1 meta\n}\n", "line 2: unknown key modifier 'meta'"},
        {"sound 5 a.wav\n", "line 1: unknown statement 'sound'"},
        {"string 0 \"x\"\n", "line 1: string needs an id"},
        {"string 70000 \"x\"\n", "line 1: string needs an id"},
        {"string 5 unquoted\n", "line 1: string text must be quoted"},
        {"string 5 \"open\n", "line 1: unterminated quoted text"},
        {"string 5 \"\\q\"\n", "line 1: unknown escape"},
        {"string 5 \"\\x00\"\n", "line 1: bad \\x escape"},
        {"\"orphan\"\n", "line 1: quoted text outside a string statement"},
        {"cursor 5 c.png 1\n", "line 1: cursor needs"},
        {"bitmap 5 a.png b.png\n", "line 1: bitmap needs"},
    };
    for (const Row& r : rows) {
        res::Script script;
        std::string error;
        EXPECT_FALSE(res::ParseScript(r.text, script, error)) << r.text;
        // rfind with position 0 is a prefix test, so a message may go on after the expected text.
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.text << " gave: " << error;
    }
    res::Script script;
    std::string error;
    EXPECT_TRUE(res::ParseScript("string 1 \"a\"\nbitmap 1 a.png\ncursor 1 a.png 0 0\nicon 1 a.png\n", script, error))
        << "ids are namespaced by type: " << error;
}

}  // namespace
