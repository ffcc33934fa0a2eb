/*
 * Checks that a profile, a store of named values in ini-style sections, returns what was written
 * and has a defined answer for bad names, damaged files and refused writes. File tests write
 * through one profile object, then read through a second one on the same path or compare the bytes
 * on disk, so a value held in memory alone cannot pass. Rules that need no file run on memory
 * profiles. The process-wide profiles are shared state fed by environment variables, so their
 * fixture restores the variables and resets the profiles around each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/profile/IniFormat.h"
#include "platform/profile/Profile.h"
#include "tests/support/TestSupport.h"

namespace {

using profile::CreateFileProfile;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

// Texts that a naive ini writer would break: every one must read back byte for byte.
const std::string kAwkwardStrings[] = {
    "",
    "plain",
    "two\nlines",
    "windows\r\nline end",
    "tab\there",
    "\"quoted\"",
    "back\\slash\\",
    "  leading and trailing blanks  ",
    "key=value; [Section] # not a comment",
    "hex:00ff",
    "12345",
    std::string("zero\0byte", 9),
    "\x01\x1f\x7f control",
    "caf\xc3\xa9 \xe2\x9c\x93 utf-8",
    "\\x41 looks like an escape",
};

TEST(ProfileFile, ValuesOfEveryTypeReadBackFromANewProfile) {
    TempDir dir;
    std::string path = dir.File("Korvane/Tarnwick Screen Saver.ini");  // folder made on write
    {
        // The inner scope destroys the writing profile before the second one opens the file.
        auto p = CreateFileProfile(path);
        for (std::size_t i = 0; i < std::size(kAwkwardStrings); ++i) {
            ASSERT_TRUE(p->WriteString("Strings", "s" + std::to_string(i), kAwkwardStrings[i])) << i;
        }
        for (int v : {0, 1, -1, 800, INT_MAX, INT_MIN}) {
            ASSERT_TRUE(p->WriteInt("Ints", "i" + std::to_string(v), v));
        }
        ASSERT_TRUE(p->WriteBinary("Bin", "empty", {}));
        // 0x0a is a line feed and 0x3d is '=', so bytes stored raw would break the line structure
        // of the file.
        ASSERT_TRUE(p->WriteBinary("Bin", "bytes", {0x00, 0x2c, 0xff, 0x0a, 0x3d}));
    }
    auto p = CreateFileProfile(path);
    for (std::size_t i = 0; i < std::size(kAwkwardStrings); ++i) {
        EXPECT_EQ(p->GetString("Strings", "s" + std::to_string(i), "<missing>"), kAwkwardStrings[i]) << i;
    }
    for (int v : {0, 1, -1, 800, INT_MAX, INT_MIN}) {
        EXPECT_EQ(p->GetInt("Ints", "i" + std::to_string(v), 42), v);
    }
    // Starts non-empty so that the checks below show GetBinary replacing old content. An empty
    // value counts as present, not as missing.
    std::vector<std::uint8_t> bytes = {1};
    EXPECT_TRUE(p->GetBinary("Bin", "empty", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(p->GetBinary("Bin", "bytes", bytes));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0x2c, 0xff, 0x0a, 0x3d}));
}

// Conversion is all or nothing: " 640 " reads as 640 because blanks around it are ignored, while
// "640x480" gives the default -5 and not a leading 640.
TEST(ProfileFile, TypesConvertOnlyWhereTheValueReadsAsTheAskedType) {
    auto p = profile::CreateMemoryProfile();
    p->WriteString("S", "number", " 640 ");
    p->WriteString("S", "text", "640x480");
    p->WriteInt("S", "int", 7);
    p->WriteBinary("S", "bin", {1, 2});
    EXPECT_EQ(p->GetInt("S", "number", -5), 640);  // a string holding a number reads as int
    EXPECT_EQ(p->GetInt("S", "text", -5), -5);
    EXPECT_EQ(p->GetInt("S", "bin", -5), -5);
    EXPECT_EQ(p->GetString("S", "int", "d"), "7");
    EXPECT_EQ(p->GetString("S", "bin", "d"), "d");
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(p->GetBinary("S", "int", out));
    EXPECT_EQ(p->GetInt("Missing", "int", 3), 3);
    EXPECT_EQ(p->GetInt("s", "INT", 3), 7);  // names compare without case, like registry keys
    EXPECT_TRUE(p->HasValue("S", "text"));
    EXPECT_TRUE(p->DeleteValue("S", "text"));
    EXPECT_FALSE(p->HasValue("S", "text"));
    EXPECT_FALSE(p->DeleteValue("S", "text"));
}

TEST(ProfileFile, NamesThatCannotReadBackAreRefused) {
    auto p = profile::CreateMemoryProfile();
    // Each bad name is tried as a key and as a section, since both stand unquoted in the file. A
    // padded name would lose its blanks when read, '=' would end a key early, and a line feed
    // would split the line.
    for (const char* bad : {"", "a=b", "new\nline", "[x]", " padded", "padded ", ";comment", "#hash"}) {
        EXPECT_FALSE(p->WriteInt("Settings", bad, 1)) << bad;
        EXPECT_FALSE(p->WriteInt(bad, "key", 1)) << bad;
    }
    EXPECT_TRUE(p->WriteInt("Recent File List", "File1 (old)", 1));
}

TEST(ProfileFile, AWriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.File("user.ini");
    WriteWholeFile(path, "[Settings]\nVolume=50\n");
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    auto p = CreateFileProfile(path);
    ASSERT_TRUE(p->WriteInt("Settings", "Wind", 2));
    ASSERT_TRUE(p->WriteString("Settings", "Scene", "Noon Cottage"));
    // New keys follow the last line of their section and the old line stays. Numbers are written
    // bare and strings in quotes, which keeps the two types apart.
    EXPECT_EQ(ReadWholeFile(path), "[Settings]\nVolume=50\nWind=2\nScene=\"Noon Cottage\"\n");
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(ProfileFile, AFailedWriteKeepsTheOldValueAndReportsFalse) {
    TempDir dir;
    // A plain file in place of the parent folder makes the write fail even for root, which missing
    // permissions would not do.
    WriteWholeFile(dir.File("blocker"), "a file where the folder should be");
    auto p = CreateFileProfile(dir.File("blocker/user.ini"));
    EXPECT_FALSE(p->WriteInt("Settings", "Volume", 10));
    // After a failed write the profile must not answer with a value that the file does not hold.
    EXPECT_FALSE(p->HasValue("Settings", "Volume"));
}

TEST(ProfileFile, ALinkedFileIsWrittenThroughTheLink) {
    TempDir dir;
    WriteWholeFile(dir.File("real.ini"), "");
    std::filesystem::create_symlink(dir.File("real.ini"), dir.File("link.ini"));
    ASSERT_TRUE(CreateFileProfile(dir.File("link.ini"))->WriteInt("S", "k", 1));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
    EXPECT_EQ(ReadWholeFile(dir.File("real.ini")), "[S]\nk=1\n");
}

TEST(ProfileFile, ReadOnlyProfilesRefuseWrites) {
    TempDir dir;
    WriteWholeFile(dir.File("system.ini"), "[Settings]\nDirectory=/usr/share/tarnwick\n");
    auto p = CreateFileProfile(dir.File("system.ini"), true);
    EXPECT_EQ(p->GetString("Settings", "Directory", ""), "/usr/share/tarnwick");  // bare text
    EXPECT_FALSE(p->WriteString("Settings", "Directory", "/tmp"));
    EXPECT_FALSE(p->DeleteValue("Settings", "Directory"));
    EXPECT_EQ(ReadWholeFile(dir.File("system.ini")), "[Settings]\nDirectory=/usr/share/tarnwick\n");
}

// Damaged or hand-edited files: whatever can be read is read, the rest is skipped.
TEST(ProfileFile, DamagedFilesLoadWhatTheyCan) {
    struct Case {
        const char* name;
        std::string text;
        int volume;  // Settings/Volume, -1 when it must be missing
    };
    // -1 is also the default passed to GetInt, so it stands for a missing or unreadable number.
    // 4294967294 is 2^32 - 2: it fits 32 unsigned bits and reads as -2 in an int, while
    // 99999999999 does not fit and yields the default. The garbage text needs its explicit length
    // of 12 because it begins with a zero byte.
    const Case cases[] = {
        {"crlf", "[Settings]\r\nVolume=80\r\n", 80},
        {"no final newline", "[Settings]\nVolume=80", 80},
        {"blanks around", "  [ Settings ]  \n  Volume =  80  \n", 80},
        {"later line wins", "[Settings]\nVolume=1\nvolume=80\n", 80},
        {"section repeated", "[Settings]\nA=1\n[Other]\nB=2\n[settings]\nVolume=80\n", 80},
        {"value before any section", "Volume=80\n[Settings]\n", -1},
        {"unterminated quote", "[Settings]\nScene=\"abc\nVolume=80\n", 80},
        {"bad escape", "[Settings]\nScene=\"a\\qb\"\nVolume=80\n", 80},
        {"odd hex", "[Settings]\nBin=hex:abc\nVolume=80\n", 80},
        {"number out of range", "[Settings]\nVolume=99999999999\n", -1},
        {"dword above INT_MAX", "[Settings]\nVolume=4294967294\n", -2},
        {"broken section header", "[Settings\nVolume=80\n", -1},
        {"binary garbage", std::string("\x00\xff[\x01]\n=\n\x80=\x81\n", 12), -1},
        {"only separators", "=\n==\n[]\n[=]\n", -1},
        {"very long line", "[Settings]\nJunk=" + std::string(100000, 'x') + "\nVolume=80\n", 80},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteWholeFile(dir.File("p.ini"), c.text);
        auto p = CreateFileProfile(dir.File("p.ini"));
        EXPECT_EQ(p->GetInt("Settings", "Volume", -1), c.volume) << c.name;
        // And the profile still writes a well-formed file that reads back.
        ASSERT_TRUE(p->WriteInt("Settings", "Check", 5)) << c.name;
        EXPECT_EQ(CreateFileProfile(dir.File("p.ini"))->GetInt("Settings", "Check", 0), 5) << c.name;
    }
}

TEST(ProfileFile, AMissingOrUnreadablePathIsAnEmptyProfile) {
    TempDir dir;
    EXPECT_FALSE(CreateFileProfile(dir.File("none.ini"))->HasValue("Settings", "Volume"));
    EXPECT_FALSE(CreateFileProfile(dir.Path())->HasValue("Settings", "Volume"));  // a folder
}

// Compares two serialized texts: a value that Parse loses or alters makes the second differ from
// the first.
TEST(IniFormat, SerializeThenParseGivesTheSameDocument) {
    profile::IniDocument doc;
    for (std::size_t i = 0; i < std::size(kAwkwardStrings); ++i) {
        profile::IniValue v;
        v.text = kAwkwardStrings[i];
        ASSERT_TRUE(doc.Set("S", "k" + std::to_string(i), v));
    }
    std::string once = doc.Serialize();
    profile::IniDocument again;
    again.Parse(once);
    EXPECT_EQ(again.Serialize(), once);
}

// The process-wide profiles: where the files are and which may be written.
class ProfileGlobals : public ::testing::Test {
protected:
    void SetUp() override {
        Save("XDG_CONFIG_HOME");
        Save("TW_SYSTEM_PROFILE");
        profile::ResetProfiles();
    }
    // The variables go back before the reset, so a profile created afterwards is built from the
    // restored environment.
    void TearDown() override {
        for (auto& [name, value] : mSaved) {
            // No stored value means the variable was not set. It is removed again, because set but
            // empty is a different state.
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        profile::ResetProfiles();
    }
    void Save(const std::string& name) {
        // A later setenv may invalidate the pointer that getenv returns, so the text is copied at
        // once.
        const char* v = std::getenv(name.c_str());
        mSaved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    TempDir mDir;
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

TEST_F(ProfileGlobals, UserProfileLivesInTheConfigFolderAndSystemProfileIsReadOnly) {
    setenv("XDG_CONFIG_HOME", mDir.Path().c_str(), 1);
    WriteWholeFile(mDir.File("system.ini"), "[Settings]\nDirectory=/opt/tarnwick\n");
    setenv("TW_SYSTEM_PROFILE", mDir.File("system.ini").c_str(), 1);
    // The two names become folder and file below the config folder: <config>/<first>/<second>.ini.
    profile::SetRegistryKey("Korvane", "Tarnwick Screen Saver");

    std::string userPath = mDir.Path() + "/Korvane/Tarnwick Screen Saver.ini";
    EXPECT_EQ(profile::UserProfilePath(), userPath);
    ASSERT_TRUE(profile::UserProfile().WriteInt("Settings", "Volume", 70));
    EXPECT_EQ(ReadWholeFile(userPath), "[Settings]\nVolume=70\n");

    EXPECT_EQ(profile::SystemProfile().GetString("Settings", "Directory", ""), "/opt/tarnwick");
    EXPECT_FALSE(profile::SystemProfile().WriteInt("Settings", "Volume", 1));
}

TEST_F(ProfileGlobals, ARelativeConfigHomeIsIgnored) {
    // The XDG rules accept absolute paths only, so the path falls back to .config in the home
    // folder. Only parts of it are compared, as home folders differ between machines.
    setenv("XDG_CONFIG_HOME", "relative/dir", 1);
    profile::SetRegistryKey("Korvane", "Tarnwick Screen Saver");
    std::string path = profile::UserProfilePath();
    EXPECT_EQ(path.find("relative/dir"), std::string::npos) << path;
    EXPECT_NE(path.find("/.config/Korvane/Tarnwick Screen Saver.ini"), std::string::npos) << path;
}

TEST_F(ProfileGlobals, ProfilesInstalledByTestsSurviveTheRegistryKeyStep) {
    auto memory = profile::CreateMemoryProfile();
    memory->WriteInt("Settings", "HWAccelAllowed", 0);
    // Ownership moves away here, so memory must not be used afterwards. The key is set after the
    // install and must not swap in a file profile; the stored 0 differs from the default 1, so a
    // swap would show.
    profile::SetProfilesForTesting(std::move(memory), nullptr);
    profile::SetRegistryKey("Korvane", "Tarnwick Screen Saver");
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "HWAccelAllowed", 1), 0);
}

}  // namespace
