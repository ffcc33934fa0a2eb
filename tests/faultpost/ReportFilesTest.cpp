// The report's files: which files Faultpost.ini offers, their size texts, the archive's name,
// its numbered backups and the archive itself.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "faultpost/ProfileFile.h"
#include "faultpost/ReportFiles.h"
#include "tests/faultpost/FaultpostTestSupport.h"

namespace fptest {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::WriteWholeFile;

class ReportFilesTest : public ::testing::Test {
protected:
    void TearDown() override { SetNumberSeparatorsForTesting(std::nullopt); }
    std::string File(const std::string& name) const { return dir.File(name); }
    void Settings(const std::string& text) const { WriteWholeFile(File("Faultpost.ini"), text); }
    std::vector<std::string> Names(const std::vector<ReportFile>& files) const {
        std::vector<std::string> out;
        for (const ReportFile& f : files) out.push_back(FileNameOf(f.path));
        return out;
    }

    testsupport::TempDir dir;
};

TEST_F(ReportFilesTest, SizesAreRoundedKilobytesWithTheLocalesThousandsSeparator) {
    SetNumberSeparatorsForTesting(NumberSeparators{".", ","});
    struct Row {
        std::size_t bytes;
        const char* text;
    };
    const Row rows[] = {{1, "1 KB "},       {511, "1 KB "},   {512, "1 KB "}, {1535, "1 KB "},
                        {1536, "2 KB "},    {10240, "10 KB "}, {1048576, "1,024 KB "}};
    for (const Row& r : rows) {
        const std::string path = File("f" + std::to_string(r.bytes));
        WriteFileOfSize(path, r.bytes);
        std::string text = "stale";
        EXPECT_TRUE(GetFileSizeText(path, text)) << r.bytes;
        EXPECT_EQ(text, r.text) << r.bytes;
    }
    // Another locale's separator; none at all in the C locale.
    SetNumberSeparatorsForTesting(NumberSeparators{",", "."});
    EXPECT_EQ(FormatNumberWithLocale("1234567"), "1.234.567");
    SetNumberSeparatorsForTesting(NumberSeparators{".", ""});
    EXPECT_EQ(FormatNumberWithLocale("1024"), "1024");
    EXPECT_EQ(FormatNumberWithLocale("12a4"), "12a4");

    // Nothing to offer: empty, missing, a folder.
    WriteWholeFile(File("empty"), "");
    fs::create_directory(File("folder"));
    for (const char* name : {"empty", "missing", "folder"}) {
        std::string text = "stale";
        EXPECT_FALSE(GetFileSizeText(File(name), text)) << name;
        EXPECT_EQ(text, "") << name;
    }
}

TEST_F(ReportFilesTest, WithoutSettingsTheCrashLogAndDumpAreOfferedWhenTheyHoldSomething) {
    EXPECT_TRUE(LoadFileList(dir.Path()).empty());
    WriteWholeFile(File("ERRORLOG.TXT"), "");
    WriteFileOfSize(File("CRASH.DMP"), 3000);
    std::vector<ReportFile> files = LoadFileList(dir.Path());
    ASSERT_EQ(Names(files), (std::vector<std::string>{"CRASH.DMP"}));
    EXPECT_EQ(files[0].description, "Crash Dump");
    EXPECT_EQ(files[0].type, "DMP File");
    EXPECT_TRUE(files[0].send);

    WriteWholeFile(File("ERRORLOG.TXT"), "log\r\n");
    files = LoadFileList(dir.Path());
    ASSERT_EQ(Names(files), (std::vector<std::string>{"ERRORLOG.TXT", "CRASH.DMP"}));
    EXPECT_EQ(files[0].description, "Crash log");
    EXPECT_EQ(files[0].type, "Text Document");
    EXPECT_EQ(files[0].path, File("ERRORLOG.TXT"));
}

TEST_F(ReportFilesTest, SettingsNameTheFilesAndTheReadingStopsAtAGap) {
    for (const char* name : {"ERRORLOG.TXT", "CRASH.DMP", "a.log", "b.log", "c.log"}) WriteFileOfSize(File(name), 100);
    fs::create_directory(File("logs"));
    WriteFileOfSize(File("logs/d.log"), 100);

    struct Case {
        const char* settings;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        // One existing file: only it, the defaults are not added.
        {"[FilesToAdd]\nFile001=a.log,First,Log File\n", {"a.log"}},
        // A missing File002 stops the reading even though File003 exists.
        {"[FilesToAdd]\nFile001=a.log,A,T\nFile003=c.log,C,T\n", {"a.log"}},
        // A value of two pieces stops the reading at that key.
        {"[FilesToAdd]\nFile001=a.log,A,T\nFile002=b.log,only a description\nFile003=c.log,C,T\n", {"a.log"}},
        // A file that is not there is skipped, and the reading goes on.
        {"[FilesToAdd]\nFile001=gone.log,A,T\nFile002=b.log,B,T\n", {"b.log"}},
        // A path with a folder part in the original's form.
        {"[FilesToAdd]\nFile001=logs\\d.log,D,T\n", {"d.log"}},
        // Nothing usable: the defaults.
        {"[FilesToAdd]\nFile001=gone.log,A,T\n", {"ERRORLOG.TXT", "CRASH.DMP"}},
        {"[Other]\nFile001=a.log,A,T\n", {"ERRORLOG.TXT", "CRASH.DMP"}},
        // Names of sections and keys without regard to case; empty pieces are skipped.
        {"[filestoadd]\r\nfile001=a.log,,A,,T\r\n", {"a.log"}},
    };
    for (const Case& c : cases) {
        Settings(c.settings);
        EXPECT_EQ(Names(LoadFileList(dir.Path())), c.names) << c.settings;
    }
    Settings("[FilesToAdd]\nFile001=a.log,The description,The type\n");
    const std::vector<ReportFile> files = LoadFileList(dir.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].description, "The description");
    EXPECT_EQ(files[0].type, "The type");
    EXPECT_EQ(files[0].sizeText, "1 KB ");
}

TEST_F(ReportFilesTest, ProfileValuesAreReadAsThePrivateProfileCallsReadThem) {
    const ProfileFile ini(
        "; a comment\r\n[Mail]\r\nTo = \"x@example.org\" \r\nTo=second@example.org\r\n[FilesToAdd]\r\nFile001='quoted'\r\n");
    EXPECT_EQ(ini.GetString("mail", "TO", "def"), "x@example.org");
    EXPECT_EQ(ini.GetString("FilesToAdd", "File001"), "quoted");
    EXPECT_EQ(ini.GetString("Mail", "Cc", "def"), "def");
    EXPECT_EQ(ini.GetString("None", "To", "def"), "def");
    const ProfileFile longValue("[S]\nK=" + std::string(3000, 'v') + "\n");
    EXPECT_EQ(longValue.GetString("S", "K").size(), ProfileFile::kValueChars);
}

TEST_F(ReportFilesTest, TheArchiveIsNamedAfterTheProgramsFileNameInTheFolder) {
    struct Row {
        const char* program;
        const char* zip;
    };
    const Row rows[] = {
        {"tarnwick", "tarnwick.zip"},
        {"saver.scr", "saver.zip"},
        {"my.saver.bin", "my.saver.zip"},
        // The dot of a folder is no extension, and no folder part leads out of the folder.
        {"build.d/tarnwick", "tarnwick.zip"},
        {"../x", "x.zip"},
        {"..\\..\\x.exe", "x.zip"},
        {"/etc/passwd", "passwd.zip"},
        {".hidden", ".hidden.zip"},
    };
    for (const Row& r : rows) EXPECT_EQ(ZipPathFor("/reports", r.program), std::string("/reports/") + r.zip) << r.program;
}

TEST_F(ReportFilesTest, AnExistingArchiveIsKeptUnderTheFirstFreeNumber) {
    const std::string zip = File("x.zip");
    EXPECT_TRUE(BackupExistingFile(zip));  // nothing to keep
    EXPECT_FALSE(fs::exists(zip + ".0001"));

    WriteWholeFile(zip, "newest");
    WriteWholeFile(zip + ".0001", "oldest");
    EXPECT_TRUE(BackupExistingFile(zip));
    EXPECT_EQ(ReadWholeFile(zip + ".0002"), "newest");
    EXPECT_EQ(ReadWholeFile(zip + ".0001"), "oldest");
    EXPECT_EQ(ReadWholeFile(zip), "newest");
    EXPECT_FALSE(fs::exists(zip + ".0003"));
}

TEST_F(ReportFilesTest, TheArchiveHoldsTheTickedFilesThatStillExistUnderTheirBareNames) {
    WriteWholeFile(File("ERRORLOG.TXT"), "the log\r\n");
    WriteFileOfSize(File("CRASH.DMP"), 70000, true);
    fs::create_directory(File("logs"));
    WriteWholeFile(File("logs/extra.log"), "extra");
    std::vector<ReportFile> files = {
        {File("ERRORLOG.TXT"), "", "", "", true},
        {File("CRASH.DMP"), "", "", "", true},
        {File("logs/extra.log"), "", "", "", false},
        {File("vanished.txt"), "", "", "", true},
    };
    const std::string zip = File("tarnwick.zip");
    ZipOutcome outcome = BuildZip(zip, files);
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.count, 2);
    const auto entries = ZipEntries(zip);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, (std::vector<std::string>{"ERRORLOG.TXT", "CRASH.DMP"}));
    EXPECT_EQ(ZipEntryBytes(zip, "CRASH.DMP"), ReadWholeFile(File("CRASH.DMP")));

    // Built again: the first archive is kept as a numbered copy.
    files[0].send = false;
    files[2].send = true;
    outcome = BuildZip(zip, files);
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(ZipEntries(zip).value_or(std::vector<std::string>{}), (std::vector<std::string>{"CRASH.DMP", "extra.log"}));
    EXPECT_EQ(ZipEntries(zip + ".0001").value_or(std::vector<std::string>{}),
              (std::vector<std::string>{"ERRORLOG.TXT", "CRASH.DMP"}));

    // Nothing ticked: no archive is made (the one before is still kept).
    for (ReportFile& f : files) f.send = false;
    outcome = BuildZip(zip, files);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_FALSE(outcome.failed);
    EXPECT_TRUE(fs::exists(zip + ".0002"));
}

TEST_F(ReportFilesTest, AnArchiveThatCannotBeFinishedIsAFailureAndLeavesNoDamagedFile) {
    WriteFileOfSize(File("CRASH.DMP"), 2 * 1024 * 1024, true);
    const std::vector<ReportFile> files = {{File("CRASH.DMP"), "", "", "", true}};
    const std::string zip = File("tarnwick.zip");
    WriteWholeFile(zip, "the archive of an earlier crash");

    // A disk that fills up under the writer: a child limited to 64 KB per file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const ZipOutcome outcome = BuildZip(zip, files);
        _exit(outcome.failed && outcome.count == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a failed write must not count as an archive";
    // The earlier archive is where it was, its copy beside it, and nothing half written.
    EXPECT_EQ(ReadWholeFile(zip), "the archive of an earlier crash");
    EXPECT_EQ(ReadWholeFile(zip + ".0001"), "the archive of an earlier crash");
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "CRASH.DMP" || name == "tarnwick.zip" || name == "tarnwick.zip.0001") << name;
    }

    // A folder in the archive's place: the finished archive cannot be put there.
    fs::remove(zip);
    fs::create_directory(zip);
    const ZipOutcome outcome = BuildZip(zip, files);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_TRUE(fs::is_directory(zip));
}

}  // namespace
}  // namespace fptest
