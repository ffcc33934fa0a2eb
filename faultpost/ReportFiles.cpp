/*
 * Turns a folder of crash files into a list of sendable entries and packs the chosen ones into an
 * archive. LoadFileList reads the settings file, resolves each listed path against the folder and
 * keeps the entries whose size can be read, formatting that size on the way. BuildZip later takes
 * such a list, sets aside a copy of what lies at the archive path and adds the entries still
 * marked to send. The number separators are the only state kept between calls.
 */
#include "faultpost/ReportFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "faultpost/ProfileFile.h"
#include "platform/archive/FileCopy.h"
#include "platform/archive/ZipWriter.h"
#include "platform/desktop/Locale.h"
#include "platform/system/FileSystem.h"

namespace {

std::optional<NumberSeparators>& TestSeparators() {
    static std::optional<NumberSeparators> separators;
    return separators;
}

// Splits at commas and line breaks, dropping empty pieces.
std::vector<std::string> Pieces(const std::string& value) {
    std::vector<std::string> out;
    std::string piece;
    for (char c : value) {
        if (c == ',' || c == '\r' || c == '\n') {
            if (!piece.empty()) out.push_back(std::move(piece));
            // A moved-from string has no guaranteed content, so it is cleared before the next
            // piece is gathered.
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) out.push_back(std::move(piece));
    return out;
}

// A listed path: backslashes of the original's form become slashes; a path without a folder
// part, or a relative one, lies in the folder.
std::string ResolveListed(const std::string& folder, std::string path) {
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    if (!path.empty() && path.front() == '/') return path;
    return JoinPath(folder, path);
}

// The size check doubles as the filter: a file that is missing, unreadable or empty adds no entry.
void AddIfSendable(std::vector<ReportFile>& files, std::string path, std::string description, std::string type) {
    ReportFile f;
    if (!GetFileSizeText(path, f.sizeText)) return;
    f.path = std::move(path);
    f.description = std::move(description);
    f.type = std::move(type);
    files.push_back(std::move(f));
}

}  // namespace

std::string FileNameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

const NumberSeparators& SystemNumberSeparators() {
    // Looked up on every call, ahead of the cached value, so a test's choice takes effect even
    // after the system's separators were read.
    if (TestSeparators()) return *TestSeparators();
    static const NumberSeparators separators = [] {
        NumberSeparators s;
        std::string decimal, thousands;
        if (platform::ReadNumberSeparators(decimal, thousands)) {
            s.decimal = decimal.substr(0, 20);
            s.thousands = thousands.substr(0, 20);
        }
        return s;
    }();
    return separators;
}

void SetNumberSeparatorsForTesting(std::optional<NumberSeparators> separators) {
    TestSeparators() = std::move(separators);
}

std::string FormatNumberWithLocale(const std::string& digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return digits;
    const std::string& sep = SystemNumberSeparators().thousands;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains: "1234567" gets one at i
        // = 1 and i = 4, giving "1,234,567" with a comma. The i > 0 test keeps "123" from starting
        // with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += sep;
        out += digits[i];
    }
    return out;
}

bool GetFileSizeText(const std::string& path, std::string& sizeText) {
    sizeText.clear();
    std::uint64_t size = 0;
    if (!platform::ReadableFileSize(path, size) || size == 0) return false;
    // 1535 bytes give 1 and 1536 give 2; 100 bytes would round to 0 and are raised to 1.
    const std::uint64_t kb = std::max<std::uint64_t>(1, (size + 512) / 1024);
    sizeText = FormatNumberWithLocale(std::to_string(kb)) + " KB ";
    return true;
}

std::vector<ReportFile> LoadFileList(const std::string& folder) {
    const ProfileFile settings = ProfileFile::Load(JoinPath(folder, kSettingsFileName));
    std::vector<ReportFile> files;
    for (int n = 1; n <= kMaxListedFiles; ++n) {
        char key[16];
        std::snprintf(key, sizeof key, "File%03d", n);
        const std::vector<std::string> pieces = Pieces(settings.GetString(kFilesSection, key));
        // Empty pieces are dropped before the count, so "a.txt,,Text" has two pieces and ends the
        // list. A listed file that is merely absent does not end it.
        if (pieces.size() < 3) break;
        AddIfSendable(files, ResolveListed(folder, pieces[0]), pieces[1], pieces[2]);
    }
    // Also reached when entries were listed but none of their files could be offered.
    if (files.empty()) {
        AddIfSendable(files, JoinPath(folder, "ERRORLOG.TXT"), "Crash log", "Text Document");
        AddIfSendable(files, JoinPath(folder, "CRASH.DMP"), "Crash Dump", "DMP File");
    }
    return files;
}

std::string ZipPathFor(const std::string& folder, const std::string& programName) {
    std::string name = FileNameOf(programName);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes: "a.b.exe" becomes "a.b". A leading dot is kept, so ".tool"
    // stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    // Checked after the cut, because ".." has by then become "." and a name ending in a separator
    // is empty.
    if (name.empty() || name == "." || name == "..") name = "report";
    return JoinPath(folder, name + ".zip");
}

bool BackupExistingFile(const std::string& path) {
    if (!platform::PathExists(path)) return true;
    for (int k = 1; k <= 9999; ++k) {
        char suffix[16];  // ".9999" fits; room for what the compiler cannot rule out
        std::snprintf(suffix, sizeof suffix, ".%04d", k);
        const std::string target = path + suffix;
        if (platform::PathExists(target)) continue;
        // The first free number decides: if this copy fails, no later number is tried.
        return platform::CopyFileExclusive(path, target);
    }
    return false;
}

ZipOutcome BuildZip(const std::string& zipPath, const std::vector<ReportFile>& files) {
    BackupExistingFile(zipPath);
    platform::ZipWriter zip;
    ZipOutcome outcome;
    for (const ReportFile& f : files) {
        if (!f.send || !platform::IsRegularFile(f.path)) continue;
        // Created at the first entry that qualifies, so with nothing to send no archive is opened
        // and the outcome is 0 without failure.
        if (!zip.IsOpen() && !zip.Create(zipPath)) return {0, true};
        // A file that cannot be added is just not counted, and the rest still go in.
        if (zip.AddFile(f.path, FileNameOf(f.path)) == 0) ++outcome.count;
    }
    if (zip.IsOpen() && !zip.Close()) return {0, true};
    return outcome;
}
