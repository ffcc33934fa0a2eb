#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/PackageFile.h"
#include "app/PackageWriter.h"
#include "platform/profile/Profile.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A system profile that holds one "Directory" value (or none) and counts how often it is read.
class DirectoryProfile final : public profile::Profile {
public:
    explicit DirectoryProfile(std::string directory, bool present = true)
        : mDirectory(std::move(directory)), mPresent(present) {}
    // Mutable, because reading a value is a const operation of the profile and still has to be
    // counted.
    mutable int reads = 0;

    int GetInt(std::string_view, std::string_view, int def) const override { return def; }
    std::string GetString(std::string_view section, std::string_view key, std::string_view def) const override {
        ++reads;
        // Answers only for the empty section, so a lookup under another section gets the default.
        // With mPresent false the default comes back as well, which makes a missing value
        // different from an empty one.
        return section.empty() && key == "Directory" && mPresent ? mDirectory : std::string(def);
    }
    bool GetBinary(std::string_view, std::string_view, std::vector<std::uint8_t>&) const override { return false; }
    bool HasValue(std::string_view, std::string_view key) const override { return mPresent && key == "Directory"; }
    bool WriteInt(std::string_view, std::string_view, int) override { return false; }
    bool WriteString(std::string_view, std::string_view, std::string_view) override { return false; }
    bool WriteBinary(std::string_view, std::string_view, const std::vector<std::uint8_t>&) override { return false; }
    bool DeleteValue(std::string_view, std::string_view) override { return false; }

private:
    std::string mDirectory;
    bool mPresent;
};

// A source that answers one name and counts the questions it gets.
class CountingSource final : public DataSource {
public:
    CountingSource(std::string name, std::string bytes) : mName(std::move(name)), mBytes(std::move(bytes)) {}
    int opens = 0;
    std::unique_ptr<DataStream> Open(std::string_view path, int) override {
        // Counted before the name is compared, so a source that is asked in vain counts too.
        ++opens;
        // The name must match exactly; this source does no conversion of case, slashes or
        // prefixes.
        return path == mName ? MemoryOf(mBytes) : nullptr;
    }
    bool Exists(std::string_view path) const override { return path == mName; }
    // Ignores the kind and the folder and appends its one name, so the resulting list shows the
    // order in which the sources were asked.
    void Enumerate(FileKind, std::string_view, std::vector<std::string>& out) const override { out.push_back(mName); }

private:
    std::string mName, mBytes;
};

TEST(DataStoreChoiceTest, ChoosesTheDataFolderInItsOrder) {
    // One folder with data/default as a folder, one with data/default.dat as a file, and one whose
    // data folder holds neither, so that the choice has to go on to the profile.
    testsupport::TempDir withFolder, withMarkerFile, bare;
    fs::create_directories(withFolder.File("data/default"));
    fs::create_directories(withMarkerFile.File("data"));
    testsupport::WriteWholeFile(withMarkerFile.File("data/default.dat"), "");
    fs::create_directories(bare.File("data/other"));

    struct Case {
        const char* name;
        std::string working;
        std::string directory;
        bool present;
        std::string expected;
        // Whether the choice may look into the profile at all: a working folder that has the data
        // wins without the profile being read.
        bool profileRead;
    };
    // The last resort, expected both when the profile has no value and when the value is empty.
    const std::string build = BuildBaseDir();
    const std::vector<Case> cases = {
        {"working folder with data\\default\\", ToDesignedPath(withFolder.Path()) + "\\", "\\opt\\x", true,
         ToDesignedPath(withFolder.Path()) + "\\", false},
        {"working folder with data\\default.dat", ToDesignedPath(withMarkerFile.Path()) + "\\", "\\opt\\x", true,
         ToDesignedPath(withMarkerFile.Path()) + "\\", false},
        {"installed folder without a backslash", ToDesignedPath(bare.Path()) + "\\", "/opt/tarnwick", true,
         "\\opt\\tarnwick\\", true},
        {"installed folder with a backslash", ToDesignedPath(bare.Path()) + "\\", "\\opt\\tarnwick\\", true,
         "\\opt\\tarnwick\\", true},
        {"empty value", ToDesignedPath(bare.Path()) + "\\", "", true, build, true},
        {"no value", ToDesignedPath(bare.Path()) + "\\", "", false, build, true},
    };
    for (const Case& c : cases) {
        DirectoryProfile system(c.directory, c.present);
        std::string how;
        EXPECT_EQ(DataStore::ChooseBaseDir(c.working, system, &how), c.expected) << c.name;
        EXPECT_EQ(system.reads > 0, c.profileRead) << c.name;
        EXPECT_FALSE(how.empty()) << c.name;
    }
    // A value longer than any fixed path buffer is held whole.
    const std::string longDir = "\\" + std::string(1000, 'd');
    // One backslash and 1000 letters, to which the choice adds the closing backslash: 1002
    // characters must come back. The call also leaves out the third argument, so the explanation
    // is optional.
    DirectoryProfile longProfile(longDir);
    EXPECT_EQ(DataStore::ChooseBaseDir(ToDesignedPath(bare.Path()) + "\\", longProfile), longDir + "\\");
}

TEST(DataStoreTest, CreateMakesTheChosenFolderCurrentAndOpensItsPackage) {
    testsupport::TempDir base;
    fs::create_directories(base.File("data/default"));
    testsupport::WriteWholeFile(base.File("tksaver.dat"),
                                crateforge::EncodePackage({{"data\\effect\\spray.txt", "Type=Particle\n"}}));
    // Create overwrites gBaseDir. The scope starts with the present value and puts it back at the
    // end, so later tests do not see this temporary folder.
    BaseDirScope keepBase(gBaseDir);
    WorkingDirScope keepWorking(base.Path());

    const auto store = DataStore::Create();
    // The working folder is reported with symbolic links resolved, so the expected path must be
    // canonical too.
    EXPECT_EQ(gBaseDir, ToDesignedPath(fs::canonical(base.Path()).string()) + "\\");
    EXPECT_TRUE(store->PackageLoaded());
    ASSERT_EQ(store->SourceCount(), 1u);
    // The package holds the name without the leading ".\", so the lookup has to bring both to one
    // form.
    auto stream = store->Open(".\\data\\effect\\spray.txt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReadAll(*stream), "Type=Particle\n");
    EXPECT_TRUE(store->Exists("data\\effect\\spray.txt"));
    std::vector<std::string> texts;
    store->Enumerate(kFileKindText, "data\\effect\\", texts);
    // Enumerate returns full names with the base folder in front, not the names as packed.
    EXPECT_EQ(texts, std::vector<std::string>{gBaseDir + "data\\effect\\spray.txt"});
}

TEST(DataStoreTest, AMissingPackageStillGivesAStoreThatOpensNothing) {
    testsupport::TempDir base;
    fs::create_directories(base.File("data/default"));
    BaseDirScope keepBase(gBaseDir);
    WorkingDirScope keepWorking(base.Path());

    const auto store = DataStore::Create();
    EXPECT_FALSE(store->PackageLoaded());
    // The source stays in the store although its package could not be loaded, and it simply finds
    // nothing.
    EXPECT_EQ(store->SourceCount(), 1u);
    EXPECT_EQ(store->Open("data\\default\\default.jpg"), nullptr);
}

TEST(DataStoreTest, SourcesAreAskedInOrderAndAnEmptyPathAsksNone) {
    DataStore store;
    auto first = std::make_unique<CountingSource>("data\\a.txt", "first");
    auto second = std::make_unique<CountingSource>("data\\b.txt", "second");
    // The store takes ownership below; these pointers stay usable for reading the counters as long
    // as the store lives.
    CountingSource* firstRaw = first.get();
    CountingSource* secondRaw = second.get();
    store.AddSource(std::move(first));
    store.AddSource(std::move(second));

    EXPECT_EQ(store.Open(""), nullptr);
    EXPECT_FALSE(store.Exists(""));
    EXPECT_EQ(firstRaw->opens + secondRaw->opens, 0);

    auto b = store.Open("data\\b.txt");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ReadAll(*b), "second");
    // The first source was asked once and had nothing, which is why the second got its turn.
    EXPECT_EQ(firstRaw->opens, 1);
    EXPECT_TRUE(store.Exists("data\\a.txt"));
    EXPECT_FALSE(store.Exists("data\\c.txt"));
    std::vector<std::string> all;
    store.Enumerate(kFileKindText, "data\\", all);
    EXPECT_EQ(all, (std::vector<std::string>{"data\\a.txt", "data\\b.txt"}));
}

TEST(DataStoreTest, MemorySourceServesNamesInAnyForm) {
    // Sets the folder that the full name below begins with; without it that name could not be
    // traced back to "data\effect\a.txt".
    BaseDirScope base("\\srv\\tw\\");
    MemorySource source;
    source.Add(".\\data\\effect\\a.txt", "A");
    source.Add("data\\effect\\deeper\\b.txt", "B");
    auto a = source.Open("\\SRV\\tw\\DATA\\effect\\A.TXT");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ReadAll(*a), "A");
    EXPECT_TRUE(source.Exists("data/effect/a.txt"));
    std::vector<std::string> texts;
    source.Enumerate(kFileKindText, "data\\effect", texts);
    // The folder is given without its closing backslash and still matches. The file in "deeper" is
    // missing from the list, because Enumerate does not go into subfolders.
    EXPECT_EQ(texts, std::vector<std::string>{"\\srv\\tw\\data\\effect\\a.txt"});
}

}  // namespace
