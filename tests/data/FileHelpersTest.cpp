/*
 * Checks the helpers for path strings, text and number scanning, folders, file copies and the font
 * list against literal results. The string tests are mostly tables run through one loop, with no
 * state between rows. The folder tests work in a TempDir: its native path goes through
 * ToDesignedPath before a helper sees it, and the outcome is then read back from disk by native
 * path. Two tests start with a "kept" entry in the output list to show that the helper appends to
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The kind comes from the last extension, compared without case: "archive.tar.wav" is 7 and
// "a.BMP" is 0. An extension outside the table gives -1, as does a dot that belongs to a folder,
// as in "data.d\noext".
TEST(FileHelpersTest, FileKindsByExtension) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"a.tga", 0}, {"a.BMP", 0}, {"a.jpg", 0}, {"a.png", 0}, {"a.dib", 0}, {"a.dds", 1},
        {"a.prv", 2}, {"data\\x.ISM", 3}, {"a.tks", 4}, {"a.rtf", 5}, {"a.txt", 6}, {"a.wav", 7},
        {"a.isa", 8}, {"a.sty", 9}, {"a.fx", 10}, {"a.jpeg", -1}, {"noextension", -1}, {"", -1},
        {"data.d\\noext", -1}, {"archive.tar.wav", 7}, {".wav", 7}, {"a.fxh", -1},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(GetFileKind(path), kind) << path;
}

TEST(FileHelpersTest, SplitPathTakesDriveFolderNameAndExtension) {
    struct Case {
        std::string path, drive, folder, name, extension;
    };
    // The folder keeps its closing separator, of either slash form, and the extension starts at
    // the last dot after it. So "data/a.b/c" has no extension, while "name.tar.gz" splits into
    // "name.tar" and ".gz".
    const std::vector<Case> cases = {
        {"c:\\qp\\data\\x.tga", "c:", "\\qp\\data\\", "x", ".tga"},
        {"data\\ui\\", "", "data\\ui\\", "", ""},
        {"data/a.b/c", "", "data/a.b/", "c", ""},
        {"name.tar.gz", "", "", "name.tar", ".gz"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const PathParts p = SplitPath(c.path);
        EXPECT_EQ(p.drive, c.drive) << c.path;
        EXPECT_EQ(p.folder, c.folder) << c.path;
        EXPECT_EQ(p.name, c.name) << c.path;
        EXPECT_EQ(p.extension, c.extension) << c.path;
        // Nothing may be lost or normalized: the four parts joined must give the input back,
        // whatever its slashes.
        EXPECT_EQ(p.drive + p.folder + p.name + p.extension, c.path);
    }
}

TEST(FileHelpersTest, TextScanning) {
    EXPECT_EQ(FindNoCase("Sample Scene", "scene"), 7u);
    EXPECT_EQ(FindNoCase("", "scene"), std::string_view::npos);
    EXPECT_EQ(FindNoCase("Sample", "x"), std::string_view::npos);
    // A search text longer than the searched text is simply not found, even though "ab" begins it.
    EXPECT_EQ(FindNoCase("ab", "abc"), std::string_view::npos);
    EXPECT_STREQ(SkipSpaces("  \tx"), "\tx");  // only code 32
    EXPECT_EQ(SkipSpaces(nullptr), nullptr);

    std::string path = "C:\\data";
    AppendBackslash(path);
    EXPECT_EQ(path, "C:\\data\\");
    // A second call must leave the path alone, so callers need not check for the backslash first.
    AppendBackslash(path);
    EXPECT_EQ(path, "C:\\data\\");
    std::string empty;
    // An empty path stays empty; a lone backslash would turn "no folder" into the root.
    AppendBackslash(empty);
    EXPECT_EQ(empty, "");

    // A line feed ends a line and does not open another: "one\ntwo\n" gives two lines, "\n" gives
    // one empty line, and empty text gives none.
    const std::vector<std::pair<std::string, std::vector<std::string>>> lines = {
        {"one\ntwo\n", {"one", "two"}}, {"one\ntwo", {"one", "two"}}, {"", {}},
        {"a\n\nb", {"a", "", "b"}},     {"\n", {""}},
    };
    for (const auto& [text, expected] : lines) {
        std::vector<std::string> out = {"kept"};
        // The result counts the lines added by this call, not the size of the list, so "kept" is
        // taken out before the comparison.
        EXPECT_EQ(SplitLines(text, out), static_cast<int>(expected.size())) << text;
        out.erase(out.begin());
        EXPECT_EQ(out, expected) << text;
    }
}

TEST(FileHelpersTest, NumberScanningFollowsTheCLibrary) {
    float f[3] = {9, 9, 9};
    // A space after the comma is skipped, and the exponent form is read: "3e1" becomes 30.
    EXPECT_EQ(ScanFloats("1.5, -2,3e1", f, 3), 3);
    EXPECT_EQ(f[0], 1.5f);
    EXPECT_EQ(f[1], -2.0f);
    EXPECT_EQ(f[2], 30.0f);
    float g[3] = {9, 9, 9};
    EXPECT_EQ(ScanFloats("1 ,2,3", g, 3), 1);  // the separator must follow the number at once
    // Scanning stopped after the first number, so the slots beyond the returned count keep what
    // the caller had in them.
    EXPECT_EQ(g[1], 9.0f);
    EXPECT_EQ(ScanFloats("", g, 3), 0);
    EXPECT_EQ(ScanFloats(nullptr, g, 3), 0);
    int i[2] = {0, 0};
    // The second number is too large even for 64 bits but still counts as read; its stored value
    // is left unchecked.
    EXPECT_EQ(ScanInts("4294967295,99999999999999999999", i, 2), 2);
    EXPECT_EQ(i[0], -1);  // wraps to 32 bits as the C library's atoi does
    EXPECT_EQ(ScanInts("x,1", i, 2), 0);
}

TEST(FileHelpersTest, CreateDirectoryPathMakesEveryMissingParent) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const std::string root = ToDesignedPath(dir.Path());
    // With or without a closing backslash, the last part is made as a folder too, not taken for a
    // file name.
    CreateDirectoryPath(root + "\\a\\b\\c\\");
    EXPECT_TRUE(fs::is_directory(dir.File("a/b/c")));
    CreateDirectoryPath(root + "\\a\\b\\c");  // all there: nothing happens
    EXPECT_TRUE(fs::is_directory(dir.File("a/b/c")));
    CreateDirectoryPath("");
    // A plain file now stands where a parent folder would be needed.
    testsupport::WriteWholeFile(dir.File("file"), "x");
    CreateDirectoryPath(root + "\\file\\sub");  // fails quietly under a file
    EXPECT_FALSE(fs::exists(dir.File("file/sub")));

    // Declared after `dir` and so destroyed before it: the process leaves the temporary folder
    // before TempDir's destructor runs.
    WorkingDirScope in(dir.Path());
    CreateDirectoryPath("rel\\tive");
    EXPECT_TRUE(fs::is_directory(dir.File("rel/tive")));
    EXPECT_EQ(ChangeFolder("rel\\tive"), 0);
    EXPECT_EQ(ChangeFolder("no\\such"), -1);
}

TEST(FileHelpersTest, CopyFolderFilesCopiesTheMatchingFilesWritably) {
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const std::string root = ToDesignedPath(dir.Path());
    fs::create_directories(dir.File("src/folder.sty"));  // a folder that matches: skipped
    testsupport::WriteWholeFile(dir.File("src/a.sty"), "new a");
    // The upper-case extension must still match "*.sty", and the copy keeps the name's case.
    testsupport::WriteWholeFile(dir.File("src/B.STY"), "b");
    testsupport::WriteWholeFile(dir.File("src/c.txt"), "c");
    // The source is made read-only so that a copy which took over its permissions would fail the
    // owner_write check below.
    fs::permissions(dir.File("src/a.sty"), fs::perms::owner_read, fs::perm_options::replace);
    // An older copy already there, read-only itself.
    fs::create_directories(dir.File("dest/deeper"));
    testsupport::WriteWholeFile(dir.File("dest/deeper/a.sty"), "old a");
    // The old copy is read-only as well, so replacing it takes more than opening it for writing.
    fs::permissions(dir.File("dest/deeper/a.sty"), fs::perms::owner_read, fs::perm_options::replace);

    // Without a trailing backslash the copies still go inside the folder, which is made.
    EXPECT_EQ(CopyFolderFiles(root + "\\dest\\deeper", root + "\\src\\*.sty"), 2);
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("dest/deeper/a.sty")), "new a");
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("dest/deeper/B.STY")), "b");
    EXPECT_FALSE(fs::exists(dir.File("dest/deeper/c.txt")));
    EXPECT_FALSE(fs::exists(dir.File("dest/deeperc.txt")));
    EXPECT_FALSE(fs::exists(dir.File("dest/deeper/folder.sty")));
    const fs::perms copied = fs::status(dir.File("dest/deeper/a.sty")).permissions();
    // Masking with owner_write tests that one bit and leaves the other permissions open.
    EXPECT_NE(copied & fs::perms::owner_write, fs::perms::none);

    // The destination folder is made even when no file matches and the count is 0.
    EXPECT_EQ(CopyFolderFiles(root + "\\new\\place\\", root + "\\src\\*.none"), 0);
    EXPECT_TRUE(fs::is_directory(dir.File("new/place")));
    EXPECT_EQ(CopyFolderFiles(root + "\\x", root + "\\missing\\*.*"), 0);
}

TEST(FileHelpersTest, TheTrueTypeFontListIsSortedOnceEachAndHasTheInterfaceFace) {
    std::vector<std::string> fonts{"kept"};
    ListTrueTypeFonts(fonts);
    // Stops here when only "kept" is present, since the checks below need at least one listed
    // font.
    ASSERT_GT(fonts.size(), 1u) << "fontconfig found no outline font";
    EXPECT_EQ(fonts.front(), "kept");
    const std::vector<std::string> listed(fonts.begin() + 1, fonts.end());
    // Requiring each neighbour to be strictly less, without case, proves both the order and that
    // no name occurs twice, not even in another case.
    for (std::size_t i = 1; i < listed.size(); ++i) {
        EXPECT_LT(CompareNoCase(listed[i - 1], listed[i]), 0) << listed[i - 1] << " / " << listed[i];
    }
    // The interface's own face is a TrueType font (fonts-dejavu-core).
    EXPECT_NE(std::find(listed.begin(), listed.end(), "DejaVu Sans"), listed.end());
}

}  // namespace
