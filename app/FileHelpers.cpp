/*
 * Takes paths apart, compares text without case, scans numbers and does small folder jobs.
 * SplitPath and CompareNoCase carry the rest: file kinds, folder creation and pattern copying
 * split their paths with the first, while extension, prefix and search tests go through the
 * second. Functions that reach the disk keep the designed form while they work and convert with
 * ToNativePath for the platform calls.
 */
#include "app/FileHelpers.h"

#include <cctype>
#include <cstdlib>

#include "platform/gdi/Font.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"

namespace {

// Bytes outside A to Z pass unchanged and the locale plays no part, so accented letters in UTF-8
// match only in the same case.
inline unsigned char Lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

FileKind GetFileKind(std::string_view path) {
    static constexpr struct {
        const char* extension;
        FileKind kind;
    } kKinds[] = {
        {".tga", kFileKindImage},     {".bmp", kFileKindImage},     {".jpg", kFileKindImage},
        {".png", kFileKindImage},     {".dib", kFileKindImage},     {".dds", kFileKindDds},
        {".prv", kFileKindThumbnail}, {".ism", kFileKindModel},     {".tks", kFileKindScene},
        {".rtf", kFileKindRtf},       {".txt", kFileKindText},      {".wav", kFileKindSound},
        {".isa", kFileKindAnimation}, {".sty", kFileKindStyle},     {".fx", kFileKindEffect},
    };
    if (path.empty()) return kFileKindNone;
    // The last extension decides: "a.tks.bmp" is an image, not a scene.
    const std::string extension = SplitPath(path).extension;
    if (extension.empty()) return kFileKindNone;
    for (const auto& k : kKinds) {
        if (EqualsNoCase(extension, k.extension)) return k.kind;
    }
    return kFileKindNone;
}

PathParts SplitPath(std::string_view path) {
    PathParts parts;
    // A colon counts as a drive mark only after a letter. "c:data\x.tga" gives "c:", "data\", "x"
    // and ".tga".
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        parts.drive.assign(path.substr(0, 2));
        path.remove_prefix(2);
    }
    std::size_t lastSeparator = std::string_view::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsSeparator(path[i])) lastSeparator = i;
    }
    if (lastSeparator != std::string_view::npos) {
        parts.folder.assign(path.substr(0, lastSeparator + 1));
        path.remove_prefix(lastSeparator + 1);
    }
    // Searched after the folder is cut off, so a dot in a folder name is not taken for an
    // extension: "v1.2\readme" has none. A name such as ".tks" is all extension, with an empty
    // name part.
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        parts.extension.assign(path.substr(dot));
        path = path.substr(0, dot);
    }
    parts.name.assign(path);
    return parts;
}

// Letters are folded to lower case, which fixes where punctuation sorts: "a_" comes before "aB",
// since '_' is 95 and 'b' is 98. Folding to upper case would reverse that pair and break indexes
// sorted by this order. When one text is the start of the other, the shorter comes first.
int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = Lower(static_cast<unsigned char>(a[i]));
        const unsigned char cb = Lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

const char* SkipSpaces(const char* text) {
    if (!text) return nullptr;
    while (*text == ' ') ++text;
    return text;
}

std::size_t FindNoCase(std::string_view text, std::string_view pattern) {
    // An empty pattern in a text that is not empty matches at position 0.
    if (text.empty() || pattern.size() > text.size()) return std::string_view::npos;
    for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
        if (EqualsNoCase(text.substr(i, pattern.size()), pattern)) return i;
    }
    return std::string_view::npos;
}

void AppendBackslash(std::string& path) {
    // An empty path stays empty, since a lone backslash would name the root.
    if (!path.empty() && path.back() != '\\') path += '\\';
}

int ChangeFolder(std::string_view path) {
    return platform::SetWorkingDirectory(platform::ToNativePath(path));
}

void CreateDirectoryPath(std::string_view path) {
    if (path.empty()) return;
    // Without this, "a\b\" would split into the folder "a\b\" and no name, and the recursion would
    // be called with the same text forever.
    if (IsSeparator(path.back())) path.remove_suffix(1);
    const PathParts parts = SplitPath(path);
    // Every recursion works on a strictly shorter text, so this ends.
    if (!parts.folder.empty()) CreateDirectoryPath(parts.drive + parts.folder);
    // A bare drive, the root or a doubled separator leaves no name here, so there is nothing to
    // make at this level.
    if (parts.name.empty() && parts.extension.empty()) return;
    const std::string real = platform::ToNativePath(path);
    // The recursion has already dealt with the parents: for "a\b\c" the order is "a", "a\b",
    // "a\b\c". A folder that exists is left alone.
    if (platform::IsDirectory(real)) return;
    platform::MakeDirectory(real);
}

int CopyFolderFiles(std::string destination, std::string_view sourcePattern) {
    AppendBackslash(destination);
    CreateDirectoryPath(destination);
    const PathParts source = SplitPath(sourcePattern);
    const std::string sourceFolder = source.drive + source.folder;
    // A pattern without a folder, such as "*.sty", searches the working directory.
    const std::string folder = platform::ToNativePath(sourceFolder.empty() ? std::string(".") : sourceFolder);
    int copied = 0;
    for (const std::string& name : platform::ListFolderFiles(folder, source.name + source.extension)) {
        // The folder kept its trailing separator in SplitPath, so names can be joined directly. A
        // file that fails to copy is not counted, and the loop goes on with the next.
        if (platform::CopyFileReplacing(platform::ToNativePath(sourceFolder + name),
                                        platform::ToNativePath(destination + name))) {
            ++copied;
        }
    }
    return copied;
}

void ListTrueTypeFonts(std::vector<std::string>& fonts) {
    for (std::string& family : gdi::ListOutlineFontFamilies()) fonts.push_back(std::move(family));
}

int SplitLines(std::string_view text, std::vector<std::string>& out) {
    int added = 0;
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        // Without a further line feed the length is npos, which takes the whole rest. "a\n\nb\n"
        // gives "a", an empty line and "b"; a carriage return stays in its piece.
        out.emplace_back(text.substr(0, lineFeed));
        ++added;
        if (lineFeed == std::string_view::npos) break;
        text.remove_prefix(lineFeed + 1);
    }
    return added;
}

namespace {

// The shared loop of ScanFloats and ScanInts: `parse` reads one number at `text` and sets
// `end` past it (equal to `text` when nothing was read).
template <typename T, typename Parse>
int ScanNumbers(const char* text, T* out, int count, char separator, Parse parse) {
    if (!text) return 0;
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        const T value = parse(text, &end);
        if (end == text) break;
        out[read++] = value;
        text = end;
        // The separator is checked only while another number is wanted, so text after the last one
        // is not looked at. "1,2;3" read with a comma answers 2 for a count of 2 or 3.
        if (read < count) {
            if (*text != separator) break;
            ++text;
        }
    }
    return read;
}

}  // namespace

// strtof takes its decimal point from the current C locale, so "1.5" is read whole only while that
// is a dot.
int ScanFloats(const char* text, float* out, int count, char separator) {
    return ScanNumbers(text, out, count, separator,
                       [](const char* s, char** end) { return std::strtof(s, end); });
}

// 4294967297 is 2^32 + 1 and comes out as 1. Beyond 64 bits strtoll clamps first, so a huge
// positive number gives -1.
int ScanInts(const char* text, int* out, int count, char separator) {
    return ScanNumbers(text, out, count, separator, [](const char* s, char** end) {
        // Wraps to 32 bits like the C library's own atoi.
        return static_cast<int>(std::strtoll(s, end, 10));
    });
}
