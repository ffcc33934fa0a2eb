#pragma once

// The crash report's files: which files are offered (Faultpost.ini names them; the crash log
// and the minidump are the default), how their sizes are shown, how the report archive is
// named, kept and built.
//
// Folders and paths are real (native) paths; every name resolves in the report folder, where
// the crash handler wrote its files and started this program.

#include <optional>
#include <string>
#include <vector>

#include "faultpost/ReportFile.h"

inline constexpr const char* kSettingsFileName = "Faultpost.ini";
inline constexpr const char* kFilesSection = "FilesToAdd";
inline constexpr int kMaxListedFiles = 999;

// The path after its last folder separator ('/' or '\').
std::string FileNameOf(const std::string& path);

// `folder` + "/" + `name`.
std::string JoinPath(const std::string& folder, const std::string& name);

// The separators of the user's locale for numbers: read once from the system (LC_NUMERIC of
// the environment); "." and "," when the locale cannot be read. Each at most 20 characters.
struct NumberSeparators {
    std::string decimal = ".";
    std::string thousands = ",";
};
const NumberSeparators& SystemNumberSeparators();
// Tests choose the separators (none: the system's again).
void SetNumberSeparatorsForTesting(std::optional<NumberSeparators> separators);

// A whole number given as its digits, grouped by three with the thousands separator; anything
// that is not a plain run of digits comes back as it is.
std::string FormatNumberWithLocale(const std::string& digits);

// The size as the contents list shows it: kilobytes rounded ((size + 512) / 1024, at least 1),
// grouped, followed by " KB ". False (and an empty text) for a file that does not exist,
// cannot be opened for reading or is empty.
bool GetFileSizeText(const std::string& path, std::string& sizeText);

// Reads Faultpost.ini in `folder`: keys "File001" to "File999" of section "FilesToAdd", each
// "path,description,type" (split at commas and line breaks; empty pieces skipped). Reading
// stops at the first missing or empty key and at a value of fewer than three pieces; a path
// without a folder part lies in `folder`. Files that do not exist or are empty are left out.
// When no entry comes of it, ERRORLOG.TXT ("Crash log", "Text Document") and CRASH.DMP ("Crash
// Dump", "DMP File") of `folder` are offered, each when it exists and is not empty.
std::vector<ReportFile> LoadFileList(const std::string& folder);

// The archive's path for the crashed program's file name: the name's last path component (so
// that no name leads out of `folder`), without its extension, plus ".zip", in `folder`.
std::string ZipPathFor(const std::string& folder, const std::string& programName);

// Keeps a copy of an existing file as the first free "<path>.0001" to "<path>.9999" (never
// over an existing one). True when there was nothing to keep or the copy was made.
bool BackupExistingFile(const std::string& path);

// Builds the archive afresh: the previous one is kept by BackupExistingFile, then every entry
// whose file exists and is to be sent goes in under its bare name. `failed` is set when the
// archive could not be created or finished (the count is then 0 and no archive of this build
// is at the path).
struct ZipOutcome {
    int count = 0;
    bool failed = false;
};
ZipOutcome BuildZip(const std::string& zipPath, const std::vector<ReportFile>& files);
