/*
 * Checks how file names are turned into relative and absolute paths, which names are accepted as
 * data names, how lines are picked out of multi-line texts, and how a numbered texture sequence
 * becomes a list of resources. The path tests set the base folder through a scope object, so the
 * expected strings do not depend on where the tests run. The sequence tests load through callbacks
 * backed by a fake cache: the fixture's map decides which names have a file of their own, and its
 * log shows which names were asked for and in what order.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/Resource.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(PathsTest, MakeRelativePathGivesOneFormForEveryWayOfWritingAName) {
    BaseDirScope base("\\home\\me\\Tarnwick\\");
    const std::string build = BuildBaseDir();
    // The base folder is matched without regard to case and with either slash, but what follows it
    // keeps its own case: \HOME\ME\tarnwick\Data\x.tga gives Data\x.tga. Names outside the base
    // keep their full path.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"data\\default\\default.jpg", "data\\default\\default.jpg"},
        {".\\data\\default\\default.jpg", "data\\default\\default.jpg"},
        {"\\home\\me\\Tarnwick\\data\\default\\default.jpg", "data\\default\\default.jpg"},
        {"\\HOME\\ME\\tarnwick\\Data\\x.tga", "Data\\x.tga"},
        {"/home/me/Tarnwick/data/x.tga", "data\\x.tga"},
        {"data/ui/CtrlPoint.tga", "data\\ui\\CtrlPoint.tga"},
        {build + "data\\x.tga", "data\\x.tga"},  // the build's own folder
        {"d:\\other\\x.tga", "d:\\other\\x.tga"},  // another drive stays as it is
        {"\\elsewhere\\x.tga", "\\elsewhere\\x.tga"},
        {"data\\x.ism|1", "data\\x.ism|1"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(MakeRelativePath(in), out) << in;
}

TEST(PathsTest, MakeAbsolutePathPutsTheBaseFolderBeforeRelativeNamesOnly) {
    BaseDirScope base("\\home\\me\\Tarnwick\\");
    EXPECT_EQ(MakeAbsolutePath("data\\x.tga"), "\\home\\me\\Tarnwick\\data\\x.tga");
    EXPECT_EQ(MakeAbsolutePath("x.tga"), "\\home\\me\\Tarnwick\\x.tga");
    EXPECT_EQ(MakeAbsolutePath("\\etc\\x.tga"), "\\etc\\x.tga");
    EXPECT_EQ(MakeAbsolutePath("/etc/x.tga"), "/etc/x.tga");
    EXPECT_EQ(MakeAbsolutePath("c:\\x.tga"), "c:\\x.tga");
}

TEST(PathsTest, NamesFromOutsideMayNotLeaveTheDataFolder) {
    // Only a whole ".." segment is refused, so "..x.tga" passes. The last name is built with an
    // explicit length of 8 to keep its embedded zero character; from the bare literal the string
    // would end at data\a and the case would no longer test the zero.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"data\\x.tga", true},          {"data\\sub\\..x.tga", true}, {"data\\.\\x.tga", true},
        {"data\\..\\..\\etc\\passwd", false}, {"..\\x", false},        {"data/../x", false},
        {"..", false},                  {"\\etc\\passwd", false},     {"/etc/passwd", false},
        {"c:\\x", false},               {"", false},                  {std::string("data\\a\0b", 8), false},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafeDataName(name), safe) << name;
}

TEST(PathsTest, CurrentDirectoryIsTheWorkingFolderWithABackslash) {
    testsupport::TempDir dir;
    WorkingDirScope in(dir.Path());
    // canonical resolves symbolic links, which the temporary folder's path may contain, so both
    // sides name the real folder.
    const std::string real = std::filesystem::canonical(dir.Path()).string();
    EXPECT_EQ(CurrentDirectory(), ToDesignedPath(real) + "\\");
}

TEST(PathsTest, TextLinesOfMultiLineStrings) {
    struct Case {
        std::string text;
        int index;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"Paste\nInsert Clipboard contents", 0, "Paste"},
        {"Paste\nInsert Clipboard contents", 1, "Insert Clipboard contents"},
        {"Add Rock\nAdds a rock\nPlace a rock", 2, "Place a rock"},
        {"Add Rock\nAdds a rock\nPlace a rock\n", 1, "Adds a rock"},
        {"Single", 1, "Single"},  // no line feed: the whole text
        {"One\nTwo", 2, "Two"},    // a missing line: the rest after the last line feed
        {"", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(TextLine(c.text, c.index), c.line) << c.text << " #" << c.index;

    EXPECT_EQ(ResourceStringFirstLine(3501), "The tarnwick has been modified.");
    EXPECT_EQ(ResourceStringSecondLine(3501), "Do you want to save your changes?");
    EXPECT_EQ(ResourceStringSecondLine(1103), "Error");
    EXPECT_EQ(ResourceStringFirstLine(-5), "");
    // Both arguments are string ids: the text of 1103, "Error", is inserted into the text of 1100.
    EXPECT_EQ(FormatResourceString(1100, 1103), "Error opening Error");
}

// Texture sequences over a fake texture cache: names listed in `files` load from their own
// file, any other name falls back to the default picture.
class FakeTexture final : public Resource {
public:
    FakeTexture(std::string_view name, bool own) : Resource(name), own(own) {}
    void Load() override { MarkLoaded(); }
    void Unload() override {}
    bool own;
};

class TextureSequenceTest : public ::testing::Test {
protected:
    // Logs the name before looking in the cache, so repeated requests show up in the log too. The
    // callbacks capture the fixture, so the source must not be used after it is gone.
    TextureSequenceSource Source() {
        return {[this](const std::string& name) -> Resource* {
                    requested.push_back(name);
                    if (Resource* r = cache.Find(name)) return r;
                    const bool own = files.count(name) > 0;
                    Resource* r = cache.Add(std::make_unique<FakeTexture>(name, own));
                    r->Load();
                    return r;
                },
                [](Resource& r) { return static_cast<FakeTexture&>(r).own; }};
    }
    // The same cache with the data store's answer to whether a file is there.
    TextureSequenceSource StoreSource() {
        TextureSequenceSource source = Source();
        source.exists = [this](const std::string& name) { return files.count(name) > 0; };
        return source;
    }
    // Declared before list so that it is destroyed after it: the references let go while the
    // resources still exist.
    ResourceCache cache;
    // Only the presence of a key counts; the number is not read.
    std::map<std::string, int> files;
    std::vector<std::string> requested;
    std::vector<ResourceRef> list;
};

TEST_F(TextureSequenceTest, FramesUpToTheFirstMissingOne) {
    for (const char* f : {"data\\effect\\spray00.tga", "data\\effect\\spray01.tga", "data\\effect\\spray02.tga",
                          "data\\effect\\spray03.tga", "data\\effect\\spray05.tga"})
        files[f] = 1;
    list.emplace_back(cache.Add(std::make_unique<FakeTexture>("data\\stale.tga", true)));  // emptied first
    LoadTextureSequence("data\\effect\\spray%02d.tga", list, Source());
    // Frames 00 to 03 load. Frame 04 comes back as a fallback and ends the sequence, so 05 is not
    // reached although it has a file.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3]->Name(), "data\\effect\\spray03.tga");
    EXPECT_EQ(list[0]->UseCount(), 2);  // the cache and the list
    EXPECT_EQ(requested.back(), "data\\effect\\spray04.tga");
}

TEST_F(TextureSequenceTest, NoFrameGivesTheDefaultAndOtherNamesAreOneTexture) {
    LoadTextureSequence("data\\effect\\splash%02d.tga", list, Source());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Name(), kDefaultTextureName);

    // A name from a file is never a format: only "%02d" is replaced, textually.
    files["data\\effect\\a%s%n00.tga"] = 1;
    LoadTextureSequence("data\\effect\\a%s%n%02d.tga", list, Source());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Name(), "data\\effect\\a%s%n00.tga");

    // A name without "%02d" is loaded as it is. This one has no entry in files either, yet it
    // keeps its own name in the list instead of being swapped for the default.
    LoadTextureSequence("data\\effect\\waterfallbump.jpg", list, Source());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Name(), "data\\effect\\waterfallbump.jpg");
}

// With the store asked first, the frame past the end is never requested (no fallback texture
// is made or cached for it), but a missing first frame still goes to the cache, which reports
// it, and the default stands in.
TEST_F(TextureSequenceTest, AStoreAskedFirstKeepsTheCacheToTheFramesThatExist) {
    for (const char* f : {"data\\effect\\spray00.tga", "data\\effect\\spray01.tga", "data\\effect\\spray02.tga"})
        files[f] = 1;
    LoadTextureSequence("data\\effect\\spray%02d.tga", list, StoreSource());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]->Name(), "data\\effect\\spray02.tga");
    EXPECT_EQ(requested, (std::vector<std::string>{"data\\effect\\spray00.tga", "data\\effect\\spray01.tga",
                                                   "data\\effect\\spray02.tga"}));
    EXPECT_EQ(cache.Find("data\\effect\\spray03.tga"), nullptr);

    requested.clear();
    LoadTextureSequence("data\\effect\\splash%02d.tga", list, StoreSource());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Name(), kDefaultTextureName);
    EXPECT_EQ(requested, (std::vector<std::string>{"data\\effect\\splash00.tga", kDefaultTextureName}));

    // A frame the store holds that still does not load ends the sequence as before.
    files["data\\effect\\drop00.tga"] = 1;
    files["data\\effect\\drop01.tga"] = 1;
    // Put in the cache beforehand with own set to false, so the lookup finds this entry although
    // files lists the name. The store says the frame exists, the loaded picture says it is not its
    // own, and the sequence stops after drop00.
    cache.Add(std::make_unique<FakeTexture>("data\\effect\\drop01.tga", false));
    LoadTextureSequence("data\\effect\\drop%02d.tga", list, StoreSource());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Name(), "data\\effect\\drop00.tga");
}

}  // namespace
