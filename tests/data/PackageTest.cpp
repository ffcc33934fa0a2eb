/*
 * Checks that packages read back exactly what was packed, and that damaged ones are refused with a
 * reason. Images come from EncodePackage in memory, from hand-built index bytes, or from the
 * crateforge program run as a separate process; PackageFile reads them all. The byte-level tests
 * rely on the layout: a file header, then 16-byte entry headers each followed by its name. The
 * entry's size is stored plain and yields the key that the offset, name length, name and contents
 * are XORed with. The last test compares the build's own package with the staged asset files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/PackageFile.h"
#include "app/PackageFormat.h"
#include "app/PackageWriter.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using crateforge::MemoryEntry;

// The ambient folder mixes an upper-case extension, a file of another kind and a deeper folder,
// which is what the listing test has to tell apart. Each call builds a new list, so a test can
// compare against it freely.
std::vector<MemoryEntry> SampleEntries() {
    return {
        {"data\\default\\default.jpg", PatternBytes(700, 1)},
        {"data\\sound\\ambient\\frogs.wav", PatternBytes(300, 2)},
        {"data\\sound\\ambient\\Country.WAV", PatternBytes(10, 3)},
        {"data\\sound\\ambient\\notes.txt", "hello"},
        {"data\\sound\\ambient\\deeper\\inner.wav", PatternBytes(20, 4)},
        {"data\\exact256.bin", PatternBytes(256, 5)},  // key byte 0: the substitute is used
        {"data\\empty.txt", ""},
    };
}

// Each test gets a freshly encoded and loaded package. A failed ASSERT in SetUp makes gtest skip
// the test body, so the tests can rely on a loaded package.
class PackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        image = crateforge::EncodePackage(SampleEntries());
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(package.Load(MemoryOf(image))) << package.LastError();
    }
    // The "<missing>" text keeps an entry that was not found apart from an empty one, which reads
    // as "".
    std::string Contents(std::string_view name) {
        auto stream = package.Open(name);
        return stream ? ReadAll(*stream) : std::string("<missing>");
    }

    // Set before SetUp loads the package, and declared first so that it is put back only after
    // `package` is destroyed. Full names are matched against this folder.
    BaseDirScope base{"\\home\\user\\Tarnwick\\"};
    // Kept beside the loaded package so that a test can look at the raw stored bytes.
    std::string image;
    PackageFile package;
};

TEST_F(PackageTest, EveryEntryReadsBackByteForByte) {
    // Equal counts rule out extra entries, which the loop below would not notice.
    EXPECT_EQ(package.Entries().size(), SampleEntries().size());
    for (const MemoryEntry& e : SampleEntries()) EXPECT_EQ(Contents(e.name), e.bytes) << e.name;
    // The index is sorted without case.
    EXPECT_TRUE(std::is_sorted(package.Entries().begin(), package.Entries().end(),
                               [](const auto& a, const auto& b) { return CompareNoCase(a.name, b.name) < 0; }));
}

TEST_F(PackageTest, AnEntryOfAMultipleOf256BytesIsScrambledWithTheSubstituteKey) {
    const auto it = std::find_if(package.Entries().begin(), package.Entries().end(),
                                 [](const auto& e) { return e.name == "data\\exact256.bin"; });
    ASSERT_NE(it, package.Entries().end());
    const std::string plain = PatternBytes(256, 5);
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Contents are XORed with one key byte throughout. A size of 256 has a low byte of 0, and
        // XOR with 0 would store the contents in the clear, hence the substitute.
        ASSERT_EQ(static_cast<std::uint8_t>(image[it->offset + i]),
                  static_cast<std::uint8_t>(plain[i] ^ package::kSubstituteKey));
    }
    // Its name is stored scrambled too, never in the clear.
    EXPECT_EQ(image.find("data\\exact256.bin"), std::string::npos);
}

TEST_F(PackageTest, NamesInEveryFormFindTheSameEntryButExistsTakesOnlyTheStoredName) {
    const std::string expected = PatternBytes(700, 1);
    // Open brings a name to its stored form first: it drops a leading ".\" or the base folder,
    // takes either slash and ignores case.
    for (const char* name : {"data\\default\\default.jpg", ".\\data\\default\\default.jpg",
                             "\\home\\user\\Tarnwick\\data\\default\\default.jpg",
                             "\\HOME\\user\\tarnwick\\DATA\\Default\\DEFAULT.JPG", "data/default/default.jpg",
                             "/home/user/Tarnwick/data/default/default.jpg"}) {
        EXPECT_EQ(Contents(name), expected) << name;
    }
    // Exists ignores case but does not strip prefixes, so a name that Open accepts can still be
    // reported as absent here.
    EXPECT_TRUE(package.Exists("data\\default\\default.jpg"));
    EXPECT_TRUE(package.Exists("DATA\\DEFAULT\\DEFAULT.JPG"));
    EXPECT_FALSE(package.Exists(".\\data\\default\\default.jpg"));
    EXPECT_FALSE(package.Exists("\\home\\user\\Tarnwick\\data\\default\\default.jpg"));

    // A name with ".." in it is refused even when it would lead back to an existing entry, as the
    // third one does.
    for (const char* name : {"data\\missing.jpg", "", "data\\..\\data\\default\\default.jpg", "..\\tksaver.dat"})
        EXPECT_EQ(package.Open(name), nullptr) << name;
    EXPECT_EQ(Contents("data\\empty.txt"), "");
}

TEST_F(PackageTest, EnumerateListsOneFolderOfOneKindAsFullNames) {
    std::vector<std::string> sounds;
    package.Enumerate(kFileKindSound, "data\\sound\\ambient\\", sounds);
    // Sorted here so that the test does not depend on the order of listing. This sort goes by
    // character code, which puts "Country" before "frogs".
    std::sort(sounds.begin(), sounds.end());
    // notes.txt is of another kind and inner.wav lies one folder deeper, so neither is listed. The
    // names come back with the base folder in front.
    EXPECT_EQ(sounds, (std::vector<std::string>{"\\home\\user\\Tarnwick\\data\\sound\\ambient\\Country.WAV",
                                                "\\home\\user\\Tarnwick\\data\\sound\\ambient\\frogs.wav"}));
    // The folder may come as a full name or without its trailing backslash.
    std::vector<std::string> again;
    package.Enumerate(kFileKindSound, "\\home\\user\\Tarnwick\\data\\sound\\ambient", again);
    EXPECT_EQ(again.size(), 2u);
    std::vector<std::string> none;
    package.Enumerate(kFileKindSound, "data\\sound\\", none);
    // This folder holds sounds only in folders below it, and those are not searched.
    EXPECT_TRUE(none.empty());
}

// Damaged packages: each row damages a good image one way; none may load, each says why,
// and a package that did not load answers nothing.
struct Damage {
    const char* name;
    const char* reason;  // a word of LastError
    // Changes a copy of the good image in place, or replaces it with a hand-made one.
    std::function<void(std::string&)> apply;
};

// Overwrites four bytes and does not grow the string, so `at + 4` must not pass its end.
void PutU32At(std::string& s, std::size_t at, std::uint32_t v) {
    package::PutU32(reinterpret_cast<std::uint8_t*>(&s[at]), v);
}

// One entry of a hand-made index: header and scrambled name, contents wherever `offset` says.
std::string RawEntry(const std::string& name, std::uint32_t size, std::uint32_t offset, std::uint16_t nameLength) {
    package::EntryHeader h;
    // The size also chooses the key for the name below, so the two must agree for the entry to
    // decode.
    h.size = size;
    h.offset = offset;
    // Taken from the caller and not from `name`, so that an index can claim more name than it
    // holds: the "short name" row claims 50 for a name of 10.
    h.nameLength = nameLength;
    std::uint8_t raw[package::kEntryHeaderSize];
    package::EncodeEntryHeader(h, raw);
    std::string out(reinterpret_cast<const char*>(raw), sizeof raw);
    // Scramble works in place, so it gets a copy of the caller's name.
    std::string scrambled = name;
    package::Scramble(reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size(), package::KeyForSize(size));
    return out + scrambled;
}

// A file header with the right magic and version but any `count`, which need not match the entries
// put after it. The bytes not set here stay zero.
std::string RawHeader(std::uint32_t count) {
    std::string out(package::kHeaderSize, '\0');
    PutU32At(out, 0, package::kMagic);
    PutU32At(out, 4, package::kVersion);
    PutU32At(out, 8, count);
    return out;
}

// Offset of the first entry's header.
constexpr std::size_t kFirst = package::kHeaderSize;

TEST(PackageDamageTest, DamagedPackagesFailCleanly) {
    // The first entry is the one damaged below. Its contents are 5 bytes and its name 10
    // characters, and the offsets, key and loop limits in the rows depend on both.
    const std::vector<MemoryEntry> entries = {{"data\\a.txt", "alpha"}, {"data\\b.txt", "bravo!"}};
    const std::string good = crateforge::EncodePackage(entries);
    // The key of the first entry. A scrambled field can be set to v by storing v ^ keyA, without
    // decoding the rest.
    constexpr std::uint8_t keyA = package::KeyForSize(5);
    // 5 + 30 = 35 characters, the name length passed with it below.
    const std::string longName = "data\\" + std::string(30, 'n');
    const std::vector<Damage> damages = {
        {"empty file", "short header", [](std::string& s) { s.clear(); }},
        {"short header", "short header", [](std::string& s) { s.resize(8); }},
        {"bad magic", "not a package", [](std::string& s) { s[0] = 'X'; }},
        {"version 99", "version 99", [](std::string& s) { PutU32At(s, 4, 99); }},
        {"count beyond the file", "entry count", [](std::string& s) { PutU32At(s, 8, 0x10000000u); }},
        {"bad marker", "bad marker", [](std::string& s) { s[kFirst] = 0; }},
        // Hand-made indexes whose first entry is empty, so that only the index is short.
        {"short entry header", "short header", [&](std::string& s) {
             // The count promises two entries, but only 10 bytes follow the first. With the long
             // name, 16 + 35 + 10 = 61 bytes follow the file header, room enough for two 16-byte
             // headers, so the expected reason is the cut header and not the count.
             s = RawHeader(2) + RawEntry(longName, 0, 0, 35) + std::string(10, 'x');
         }},
        {"short name", "short name", [](std::string& s) { s = RawHeader(1) + RawEntry("data\\a.txt", 0, 0, 50); }},
        {"empty name", "empty name", [](std::string& s) {
             // The two bytes of the name length: keyA ^ keyA is 0, so the length decodes as zero.
             s[kFirst + 14] = char(keyA);
             s[kFirst + 15] = char(keyA);
         }},
        {"short contents", "beyond", [](std::string& s) { s.resize(s.size() - 1); }},
        {"offset beyond the file", "beyond", [](std::string& s) {
             // Written plain first, then scrambled byte by byte, because the reader will XOR the
             // stored offset with the key.
             PutU32At(s, kFirst + 9, 0x7FFFFFF0u);
             for (int i = 0; i < 4; ++i) s[kFirst + 9 + i] ^= char(keyA);
         }},
        {"size beyond the file", "beyond", [](std::string& s) {
             // The size is plain, but it also keys the scrambled fields: re-key them.
             const std::uint8_t oldKey = package::KeyForSize(5), newKey = package::KeyForSize(0x40000005u);
             PutU32At(s, kFirst + 5, 0x40000005u);
             // XOR with both keys at once takes the old one off and puts the new one on: x ^ old ^
             // old ^ new is x ^ new. The range runs from the offset field to the end of the
             // 10-character name.
             for (std::size_t i = kFirst + 9; i < kFirst + 16 + 10; ++i) s[i] ^= char(oldKey ^ newKey);
         }},
        {"name climbing out", "leaves the data folder", [](std::string& s) {
             const char* evil = "..\\abc.txt";  // as long as "data\a.txt"
             // Having the same length as the old name, it leaves the length field valid and moves
             // no other byte, so only the name itself can be the reason for refusal.
             for (int i = 0; i < 10; ++i) s[kFirst + 16 + i] = char(evil[i] ^ keyA);
         }},
        {"absolute name", "leaves the data folder", [](std::string& s) { s[kFirst + 16] = char('\\' ^ keyA); }},
    };
    for (const Damage& d : damages) {
        // A fresh copy for each row, so that damages do not add up.
        std::string bad = good;
        d.apply(bad);
        PackageFile p;
        EXPECT_FALSE(p.Load(MemoryOf(bad))) << d.name;
        // Checking the reason as well shows that the load failed at the intended check and not at
        // an earlier one.
        EXPECT_NE(p.LastError().find(d.reason), std::string::npos) << d.name << ": " << p.LastError();
        EXPECT_TRUE(p.Entries().empty()) << d.name;
        EXPECT_EQ(p.Open("data\\a.txt"), nullptr) << d.name;
        EXPECT_FALSE(p.Exists("data\\a.txt")) << d.name;
    }
    // The undamaged image loads, so every failure above comes from its damage.
    PackageFile p;
    EXPECT_TRUE(p.Load(MemoryOf(good)));
    PackageFile missing;
    EXPECT_FALSE(missing.Load("no\\such\\tksaver.dat"));
}

// The built packer: beside the other programs, which are in the build's base folder.
std::string CrateforgePath() {
    // The environment variable, when set, names the folder directly; otherwise it is "bin" under
    // the build's base folder. That folder's name must end in a separator, as "bin" is joined
    // straight on.
    const char* dir = std::getenv("TW_TEST_BIN_DIR");
    return (dir ? std::string(dir) : platform::ToNativePath(BuildBaseDir()) + "bin") + "/crateforge";
}

// crateforge itself, as the build and the saver package writer run it.
class CrateforgeTest : public ::testing::Test {
protected:
    // Runs crateforge to its end and returns its exit code. It uses EXPECT because gtest's ASSERT
    // macros work only in functions returning void.
    int Run(const std::vector<std::string>& args) {
        std::string error;
        const int pid = platform::SpawnProcess(CrateforgePath(), args, &error);
        EXPECT_GT(pid, 0) << error;
        // Stays -1 if the wait brings no code, which matches none of the codes the tests expect:
        // 0, 1 and 2.
        int code = -1;
        EXPECT_TRUE(platform::WaitForProcess(pid, &code, 30000));
        return code;
    }
    testsupport::TempDir dir;
};

TEST_F(CrateforgeTest, PacksATreeThatTheReaderOpensByteForByte) {
    namespace fs = std::filesystem;
    // 4097 bytes is one more than the chunk ReadAll reads at a time, and 70000 does not fit in 16
    // bits.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"default/default.jpg", PatternBytes(4097, 1)}, {"ui/CtrlPoint.tga", PatternBytes(512, 2)},
        {"sound/ambient/frogs.wav", PatternBytes(70000, 3)}, {"empty.txt", ""},
        {"Mixed Case Folder/Name With Spaces.txt", "spaces"},
    };
    for (const auto& [rel, bytes] : files) {
        fs::create_directories(fs::path(dir.File("tree/" + rel)).parent_path());
        testsupport::WriteWholeFile(dir.File("tree/" + rel), bytes);
    }
    // An empty folder must leave no entry, which the count of entries below confirms.
    fs::create_directories(dir.File("tree/an/empty/folder"));
    const std::string out = dir.File("pack.dat");
    ASSERT_EQ(Run({dir.File("tree"), out}), 0);

    PackageFile p;
    ASSERT_TRUE(p.Load(ToDesignedPath(out))) << p.LastError();
    EXPECT_EQ(p.Entries().size(), files.size());
    for (const auto& [rel, bytes] : files) {
        // The packer names an entry by its path inside the tree, with "data\" in front and
        // backslashes between the parts.
        std::string name = "data\\" + rel;
        std::replace(name.begin(), name.end(), '/', '\\');
        EXPECT_TRUE(p.Exists(name)) << name;
        auto stream = p.Open(name);
        // Fatal, because the next line dereferences the stream.
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_EQ(ReadAll(*stream), bytes) << name;
    }
    // No temporary file is left beside the package.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

TEST_F(CrateforgeTest, FailuresExitNonZeroAndLeaveTheOldPackageAlone) {
    namespace fs = std::filesystem;
    const std::string out = dir.File("pack.dat");
    // Recognizable contents, compared after all the failed runs to show that none of them touched
    // the file.
    testsupport::WriteWholeFile(out, "old package");

    // Too few arguments exit with 2; a run that starts and then fails exits with 1.
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({dir.File("tree")}), 2);
    EXPECT_EQ(Run({dir.File("no-such-folder"), out}), 1);

    fs::create_directories(dir.File("tree"));
    // The two names differ only in case, so this needs a file system that keeps such names apart.
    testsupport::WriteWholeFile(dir.File("tree/Same.txt"), "1");
    testsupport::WriteWholeFile(dir.File("tree/same.TXT"), "2");  // the reader could not tell them apart
    EXPECT_EQ(Run({dir.File("tree"), out}), 1);

    // With the clash gone the tree can be packed, so the next failure must come from the output
    // folder that does not exist.
    fs::remove(dir.File("tree/same.TXT"));
    EXPECT_EQ(Run({dir.File("tree"), dir.File("no-such-folder/pack.dat")}), 1);

    EXPECT_EQ(testsupport::ReadWholeFile(out), "old package");
    // Just "tree" and "pack.dat": the failed runs left no partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// The package this build made from assets/ carries the defaults that start-up loads.
TEST(BuiltPackageTest, HoldsTheDefaultAssets) {
    PackageFile p;
    ASSERT_TRUE(p.Load(BuildBaseDir() + "tksaver.dat")) << p.LastError();
    for (const char* name :
         {"data\\default\\default.jpg", "data\\default\\default_white.jpg", "data\\default\\default_lmap.jpg",
          "data\\default\\default_near_detail.jpg", "data\\default\\default_far_detail.jpg",
          "data\\default\\default_cube.dds", "data\\default\\default.ism", "data\\default\\default.isa",
          "data\\default\\default.wav", "data\\ui\\CtrlPoint.tga", "data\\ui\\SelCtrlPoint.tga",
          "data\\ui\\FirstCtrlPoint.tga"}) {
        auto stream = p.Open(name);
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_GT(stream->GetSize(), 0u) << name;
        // The same asset as a plain file under the base folder. Comparing with it catches a
        // package that no longer matches the staged assets.
        const std::string staged =
            testsupport::ReadWholeFile(platform::ToNativePath(BuildBaseDir() + name));
        EXPECT_EQ(ReadAll(*stream), staged) << name;
    }
}

}  // namespace
