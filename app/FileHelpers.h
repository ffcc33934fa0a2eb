#pragma once

// Small stateless helpers shared by the data layer and its users: the data kind of a file
// name, folder creation, path splitting and case-insensitive text scanning.
//
// Paths here are in the program's designed form: backslash-separated, compared without case.
// Forward slashes are accepted as separators wherever a path is taken apart.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The data kind of a file by its extension (compared without case). Values are stored in
// listings and compared by callers; they never change.
enum FileKind : int {
    kFileKindNone = -1,
    kFileKindImage = 0,      // .tga .bmp .jpg .png .dib
    kFileKindDds = 1,        // .dds
    kFileKindThumbnail = 2,  // .prv
    kFileKindModel = 3,      // .ism
    kFileKindScene = 4,      // .tks
    kFileKindRtf = 5,        // .rtf
    kFileKindText = 6,       // .txt
    kFileKindSound = 7,      // .wav
    kFileKindAnimation = 8,  // .isa
    kFileKindStyle = 9,      // .sty
    kFileKindEffect = 10,    // .fx
};

FileKind GetFileKind(std::string_view path);

// A path taken apart the way the program's design splits one: drive ("c:"), folder (with
// its trailing separator), file name, and extension (with its dot; from the last dot of the
// file name). Joining the four parts gives the path back.
struct PathParts {
    std::string drive;
    std::string folder;
    std::string name;
    std::string extension;
};
PathParts SplitPath(std::string_view path);

// Case-insensitive comparison (ASCII), the one order of every name index.
int CompareNoCase(std::string_view a, std::string_view b);
inline bool EqualsNoCase(std::string_view a, std::string_view b) { return CompareNoCase(a, b) == 0; }
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return CompareNoCase(a, b) < 0; }
};

// Pointer past leading space characters (code 32 only); null stays null.
const char* SkipSpaces(const char* text);
// First position in `text` where `pattern` matches without case, or npos. An empty text
// answers npos.
std::size_t FindNoCase(std::string_view text, std::string_view pattern);

// Appends a backslash when the text is not empty and does not already end with one.
void AppendBackslash(std::string& path);

// Changes the working directory; 0 on success, -1 on failure (the C library's answer).
int ChangeFolder(std::string_view path);
// Creates a folder and every missing parent. Failures are not reported; callers find out
// when they use the folder.
void CreateDirectoryPath(std::string_view path);
// Copies every file that `sourcePattern` finds (a folder and a name pattern such as "*.sty";
// folders are skipped) into `destination` (made with its missing parents, with or without a
// trailing backslash), replacing existing copies. The copies are writable even where the sources are read-only.
// Answers how many files were copied.
int CopyFolderFiles(std::string destination, std::string_view sourcePattern);

// Appends the families of the installed TrueType and OpenType fonts, sorted, each once.
void ListTrueTypeFonts(std::vector<std::string>& fonts);

// Cuts `text` at each line feed and appends the pieces (without line feeds); a final line
// feed adds no empty line. Returns the number of lines added.
int SplitLines(std::string_view text, std::vector<std::string>& out);

// Number scanning in the C library's manner ("%f,%f,%f" and "%d,%d"): each number may be
// preceded by white space, and numbers are separated by exactly `separator`. Returns how many
// numbers were read into `out` (the rest of `out` is untouched). Unlike sscanf, an integer
// out of range wraps instead of being undefined.
int ScanFloats(const char* text, float* out, int count, char separator = ',');
int ScanInts(const char* text, int* out, int count, char separator = ',');
