/*
 * Tests the reader that finds a version block in a section of an ELF file, both on the built
 * programs and on images made in memory. MakeBlock produces the block, MakeElf wraps it in an
 * image, and FileVersionInfo reads it from a pointer and size or from a path. The damage tests
 * change single bytes of a good image or block, so their offsets depend on the layout these
 * helpers produce. Unreadable input has one common answer, zeros and empty texts, which
 * ExpectEmpty spells out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/version/FileVersionInfo.h"
#include "platform/version/VersionBlock.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::FileVersionInfo;

// A minimal ELF image: the null section, the given named sections and the section-name table.
// Enough for the reader, which looks at nothing else.
std::vector<std::uint8_t> MakeElf(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& sections,
                                  bool is64 = true, bool bigEndian = false) {
    std::vector<std::uint8_t> out(is64 ? 64 : 52, 0);
    // Stores an integer in the chosen byte order and grows the image if needed. For 0x1234 in two
    // bytes, little endian gives 34 12 and big endian 12 34.
    auto put = [&](std::size_t at, std::uint64_t v, int size) {
        if (out.size() < at + size) out.resize(at + size);
        for (int i = 0; i < size; ++i) {
            int shift = bigEndian ? (size - 1 - i) * 8 : i * 8;
            out[at + i] = static_cast<std::uint8_t>(v >> shift);
        }
    };
    out[0] = 0x7F, out[1] = 'E', out[2] = 'L', out[3] = 'F';
    out[4] = is64 ? 2 : 1;
    out[5] = bigEndian ? 2 : 1;

    // ELF names are offsets into one table whose first byte is NUL, so offset 0 means no name.
    // With ".text" and ".tw_version", the names start at 1 and 7, and ".shstrtab" at 19.
    std::string names(1, '\0');
    std::vector<std::pair<std::uint64_t, std::uint64_t>> placed;  // offset, size
    std::vector<std::uint32_t> nameOffsets;
    for (auto& [name, bytes] : sections) {
        nameOffsets.push_back(static_cast<std::uint32_t>(names.size()));
        names += name + '\0';
        placed.emplace_back(out.size(), bytes.size());
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    std::uint32_t shstrName = static_cast<std::uint32_t>(names.size());
    names += std::string(".shstrtab") + '\0';
    std::uint64_t namesAt = out.size();
    out.insert(out.end(), names.begin(), names.end());

    std::size_t shentsize = is64 ? 64 : 40;
    std::size_t shoff = out.size();
    std::size_t count = sections.size() + 2;
    // The two extra entries are the null section and the name table. Filling with zeros already
    // makes entry 0 a valid null section, so headers are written from index 1.
    out.resize(shoff + count * shentsize, 0);
    auto header = [&](std::size_t index, std::uint32_t name, std::uint64_t offset, std::uint64_t size) {
        std::size_t at = shoff + index * shentsize;
        put(at, name, 4);
        put(at + 4, 1, 4);  // PROGBITS
        put(at + (is64 ? 24 : 16), offset, is64 ? 8 : 4);
        put(at + (is64 ? 32 : 20), size, is64 ? 8 : 4);
    };
    for (std::size_t i = 0; i < sections.size(); ++i) header(i + 1, nameOffsets[i], placed[i].first, placed[i].second);
    header(count - 1, shstrName, namesAt, names.size());

    // These header fields come last because the position and size of the section table are known
    // only now. They hold its offset, entry size, entry count and the index of the name table,
    // which is the last entry.
    put(is64 ? 0x28 : 0x20, shoff, is64 ? 8 : 4);
    std::size_t tail = is64 ? 0x3A : 0x2E;
    put(tail, shentsize, 2);
    put(tail + 2, count, 2);
    put(tail + 4, count - 1, 2);
    return out;
}

std::vector<std::uint8_t> MakeBlock(std::string_view company, std::string_view product = "Tarnwick Screen Saver") {
    platform::VersionInput in;
    // Four different numbers, so parts that are swapped or repeated by the reader are noticed.
    const std::uint16_t v[4] = {1, 3, 7, 9};
    std::memcpy(in.fileVersion, v, sizeof v);
    const std::uint16_t pv[4] = {2, 0, 0, 1};
    std::memcpy(in.productVersion, pv, sizeof pv);
    in.keys = {"CompanyName", "ProductName", "FileDescription"};
    in.values = {company, product, "Test file"};
    // WriteVersionBlock gets a bare pointer, so the buffer must have its full size before the
    // call.
    std::vector<std::uint8_t> block(platform::VersionBlockSize(in));
    platform::WriteVersionBlock(in, block.data());
    return block;
}

void ExpectVersion(const FileVersionInfo& info, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    std::uint16_t v[4];
    // GetFileVersion returns true and fills the array even without a block; ExpectEmpty relies on
    // this to see zeros.
    EXPECT_TRUE(info.GetFileVersion(v));
    EXPECT_EQ(v[0], a);
    EXPECT_EQ(v[1], b);
    EXPECT_EQ(v[2], c);
    EXPECT_EQ(v[3], d);
}

void ExpectEmpty(const FileVersionInfo& info, const std::string& what) {
    SCOPED_TRACE(what);
    ExpectVersion(info, 0, 0, 0, 0);
    // Starts with ones so that an array left untouched fails the check.
    std::uint16_t pv[4] = {1, 1, 1, 1};
    info.GetProductVersion(pv);
    EXPECT_EQ(pv[0] | pv[1] | pv[2] | pv[3], 0);
    EXPECT_EQ(info.CompanyName(), "");
    EXPECT_EQ(info.ProductName(), "");
    EXPECT_EQ(info.FileDescription(), "");
    EXPECT_EQ(info.FileType(), 0u);
}

TEST(FileVersionInfo, OurProgramsCarryTheirVersionBlocks) {
    struct Program {
        const char* file;
        const char* description;
    };
    for (const Program& p : {Program{"tarnwick", "Tarnwick Screen Saver"},
                             Program{"faultpost", "Faultpost crash report sender"}}) {
        SCOPED_TRACE(p.file);
        FileVersionInfo info(testsupport::BinDir() + "/" + p.file);
        ASSERT_TRUE(info.HasBlock());
        ExpectVersion(info, 1, 3, 0, 0);
        EXPECT_EQ(info.CompanyName(), "Korvane");
        EXPECT_EQ(info.ProductName(), "Tarnwick Screen Saver");
        EXPECT_EQ(info.FileDescription(), p.description);
        EXPECT_EQ(info.FileType(), platform::kFileTypeApp);
        std::string text;
        EXPECT_TRUE(info.GetString("FileVersion", text));
        EXPECT_EQ(text, "1.3.0.0");
        EXPECT_TRUE(info.GetString("BuildText", text));
        EXPECT_EQ(text, "Wed Apr 13 07:24:27 2005");
        // A failed lookup also clears the output, which still holds the build text from the call
        // before.
        EXPECT_FALSE(info.GetString("LegalCopyright", text));
        EXPECT_EQ(text, "");
    }
}

TEST(FileVersionInfo, FilesWithoutABlockAnswerZerosAndEmptyTexts) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("text.txt"), "not a program");
    testsupport::WriteWholeFile(dir.File("empty"), "");
    ExpectEmpty(FileVersionInfo(dir.File("missing")), "missing path");
    ExpectEmpty(FileVersionInfo("/proc/self/exe"), "this test program (no block)");
    ExpectEmpty(FileVersionInfo(dir.File("text.txt")), "text file");
    ExpectEmpty(FileVersionInfo(dir.File("empty")), "empty file");
    ExpectEmpty(FileVersionInfo(dir.Path()), "folder");
    ExpectEmpty(FileVersionInfo("/dev/null"), "device");
    std::string s = "x";
    FileVersionInfo none(dir.File("text.txt"));
    EXPECT_FALSE(none.Load());
    EXPECT_FALSE(none.GetString("CompanyName", s));
    EXPECT_EQ(s, "");
}

TEST(FileVersionInfo, EveryElfClassAndByteOrderIsRead) {
    auto block = MakeBlock("Korvane");
    for (bool is64 : {true, false}) {
        for (bool big : {false, true}) {
            // ".text" comes first, so the reader has to find its section by name. The same block
            // bytes go into all four images, so the byte order of the block does not follow that
            // of the ELF file around it.
            auto elf = MakeElf({{".text", {1, 2, 3}}, {".tw_version", block}}, is64, big);
            FileVersionInfo info(elf.data(), elf.size());
            SCOPED_TRACE(std::to_string(is64) + std::to_string(big));
            ExpectVersion(info, 1, 3, 7, 9);
            std::uint16_t pv[4];
            info.GetProductVersion(pv);
            EXPECT_EQ(pv[0], 2);
            EXPECT_EQ(pv[3], 1);
            EXPECT_EQ(info.CompanyName(), "Korvane");
            EXPECT_EQ(info.FileDescription(), "Test file");
        }
    }
}

TEST(FileVersionInfo, TextsAreCutToTheirLimitsAndToTheCallersBuffer) {
    std::string longName(300, 'c');
    auto elf = MakeElf({{".tw_version", MakeBlock(longName, std::string(600, 'p'))}});
    FileVersionInfo info(elf.data(), elf.size());
    char buffer[199];
    ASSERT_TRUE(info.GetCompanyName(buffer, sizeof buffer));
    // Of 300 characters, 197 arrive in the 199-byte buffer, followed by the terminator.
    EXPECT_EQ(std::string(buffer), std::string(197, 'c'));  // the crash report's buffer
    EXPECT_EQ(info.ProductName().size(), FileVersionInfo::kMaxTextLength);
    char tiny[1] = {'x'};
    // A buffer of one byte has room for the terminator alone and still counts as success; a null
    // buffer or size 0 does not.
    EXPECT_TRUE(info.GetProductName(tiny, 1));
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_FALSE(info.GetFileDescription(nullptr, 10));
    EXPECT_FALSE(info.GetCompanyName(buffer, 0));
}

TEST(FileVersionInfo, OnlyTheFirstTranslationsStringsAreRead) {
    auto block = MakeBlock("Korvane");
    // Make the listed translation German; the one string table stays US English.
    std::size_t translation = platform::kVersionHeaderSize + platform::kFixedInfoSize + 4;
    // Changes the low byte of the language id, 0x0409 to 0x0407. The listed translation then
    // matches no string table, so the texts are gone while the numeric versions remain.
    block[translation] = 0x07;
    auto elf = MakeElf({{".tw_version", block}});
    FileVersionInfo info(elf.data(), elf.size());
    ExpectVersion(info, 1, 3, 7, 9);
    EXPECT_EQ(info.CompanyName(), "");
    std::string s;
    EXPECT_FALSE(info.GetString("CompanyName", s));
}

// Damaged inputs never crash the reader and never yield half a block.
TEST(FileVersionInfo, DamagedFilesAreReadAsHavingNoBlock) {
    auto block = MakeBlock("Korvane");
    auto good = MakeElf({{".tw_version", block}});
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The cuts leave nothing, the magic alone, part of the ELF header, the header without
    // sections, half the image, and all but one byte. The section table lies at the end of the
    // image, so even the last cut damages its final entry.
    for (std::size_t cut : {std::size_t(0), std::size_t(4), std::size_t(20), std::size_t(64), good.size() / 2,
                            good.size() - 1}) {
        cases.push_back({"cut", std::vector<std::uint8_t>(good.begin(), good.begin() + cut)});
    }
    // Applies one change to a copy of the block, so the cases do not add up.
    auto withBlock = [&](auto change) {
        auto b = block;
        change(b);
        return MakeElf({{".tw_version", b}});
    };
    cases.push_back({"bad magic", withBlock([](auto& b) { b[0] = 'X'; })});
    // Bytes 8 and 9 belong to the block's own size field: 0xFFFF claims more than the section
    // holds, and 20 is too little for a block.
    cases.push_back({"size past section", withBlock([](auto& b) { b[8] = 0xFF; b[9] = 0xFF; })});
    cases.push_back({"size too small", withBlock([](auto& b) { b[8] = 20; b[9] = 0; })});
    cases.push_back({"bad signature", withBlock([](auto& b) { b[16] ^= 0xFF; })});
    cases.push_back({"block cut", MakeElf({{".tw_version", std::vector<std::uint8_t>(block.begin(), block.begin() + 40)}})});
    auto shoffPastEnd = good;
    // Top byte of the 8-byte table offset at 0x28, which moves the table far beyond the end of the
    // file.
    shoffPastEnd[0x2F] = 0x7F;
    cases.push_back({"section table past end", shoffPastEnd});
    auto badStrndx = good;
    // Makes the name table index 64, although the image has three section entries.
    badStrndx[0x3E] = 0x40;
    cases.push_back({"name table index out of range", badStrndx});
    auto badClass = good;
    badClass[4] = 3;
    cases.push_back({"unknown class", badClass});

    for (const Case& c : cases) {
        FileVersionInfo info(c.bytes.data(), c.bytes.size());
        ExpectEmpty(info, c.name);
    }

    // The last string claims more bytes than the block has: the versions stay, the broken
    // string is missing. (Its value length sits before "FileDescription" and "Test file".)
    auto cutStrings = withBlock([](auto& b) {
        // Counts back from the end of the block: 9 bytes of "Test file", 15 of "FileDescription",
        // then the 2-byte length. The texts have no terminators. The new length of 65535 runs past
        // the end.
        std::size_t valueLength = b.size() - 9 - 15 - 2;
        b[valueLength] = 0xFF;
        b[valueLength + 1] = 0xFF;
    });
    FileVersionInfo info(cutStrings.data(), cutStrings.size());
    ExpectVersion(info, 1, 3, 7, 9);
    EXPECT_EQ(info.FileDescription(), "");
}

}  // namespace
