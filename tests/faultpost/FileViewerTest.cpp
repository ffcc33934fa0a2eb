// The file viewer's text test and hex dump.

#include <string>
#include <vector>

#include "faultpost/FileViewer.h"
#include "tests/faultpost/FaultpostTestSupport.h"

namespace fptest {
namespace {

std::vector<unsigned char> Bytes(const std::string& s, std::size_t size = 0) {
    std::vector<unsigned char> out(s.begin(), s.end());
    if (out.size() < size) out.resize(size, 0);
    return out;
}

TEST(FileViewer, TheTextTestAllowsFourUnusualBytesAmongTheFirstHundred) {
    std::string text(100, 'x');
    text[10] = '\t';
    text[11] = '\r';
    text[12] = '\n';
    struct Case {
        std::vector<int> bad;  // positions given a byte outside 32..126
        unsigned char value;
        bool expected;
    };
    const Case cases[] = {
        {{}, 0, true},
        {{1, 2, 3, 99}, 0x01, true},
        {{1, 2, 3, 4, 99}, 0x01, false},
        // Bytes from 128 up are characters below 32 when taken as signed.
        {{5, 6, 7, 8}, 0xE9, true},
        {{5, 6, 7, 8, 9}, 0xE9, false},
        {{0, 1, 2, 3, 4}, 127, false},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> b = Bytes(text);
        for (int i : c.bad) b[static_cast<std::size_t>(i)] = c.value;
        EXPECT_EQ(IsMostlyText(b.data(), 100, 5, 32, 126), c.expected) << c.bad.size() << " bytes of " << int(c.value);
    }
    // A short file: the zeros after its end (the viewer's buffer is zero-filled) fail the test.
    const std::vector<unsigned char> shortFile = Bytes("0123456789", 132);
    EXPECT_FALSE(IsMostlyText(shortFile.data(), 100, 5, 32, 126));
    // Only the first 10,000 bytes are looked at.
    std::vector<unsigned char> big = Bytes(std::string(10000, 'a'), 20000);
    EXPECT_TRUE(IsMostlyText(big.data(), big.size(), 5, 32, 126));
    // No bytes, no length, no allowance, an empty range.
    EXPECT_FALSE(IsMostlyText(nullptr, 100, 5, 32, 126));
    EXPECT_FALSE(IsMostlyText(big.data(), 0, 5, 32, 126));
    EXPECT_FALSE(IsMostlyText(big.data(), 100, 0, 32, 126));
    EXPECT_FALSE(IsMostlyText(big.data(), 100, 5, 126, 32));
}

TEST(FileViewer, TheHexDumpShowsWholeLinesAndOneMoreAfterTheLastFullOne) {
    // Ten bytes: one line, the zeros after the data shown as such.
    const std::vector<unsigned char> ten = Bytes("0123456789", 132);
    EXPECT_EQ(FormatHexDump(ten.data(), 10),
              "0x00000000: 33323130 37363534 00003938 00000000 0123456789......\r\n"
              "\r\n");
    // Twenty bytes: the sixteen first, then four followed by twelve zeros.
    const std::vector<unsigned char> twenty = Bytes("ABCDEFGHIJKLMNOPQRST", 132);
    EXPECT_EQ(FormatHexDump(twenty.data(), 20),
              "0x00000000: 44434241 48474645 4c4b4a49 504f4e4d ABCDEFGHIJKLMNOP\r\n"
              "0x00000010: 54535251 00000000 00000000 00000000 QRST............\r\n"
              "\r\n");
    // Exactly sixteen: a second, empty line is started all the same.
    const std::vector<unsigned char> sixteen = Bytes("ABCDEFGHIJKLMNOP", 132);
    const std::string dump = FormatHexDump(sixteen.data(), 16);
    EXPECT_NE(dump.find("0x00000010: 00000000 00000000 00000000 00000000 ................\r\n"), std::string::npos);
    // Control characters, DEL and the bytes from 128 up show as dots.
    const std::vector<unsigned char> odd = {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0x80, 0xFF, 'z'};
    EXPECT_EQ(FormatHexDump(odd.data(), odd.size()).substr(48, 16), ".. ~...z........");
}

}  // namespace
}  // namespace fptest
