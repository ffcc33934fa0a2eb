/*
 * Moves file names between their relative and full forms, tests names that come from outside,
 * picks lines out of string-table texts and expands numbered texture names into frames.
 * MakeRelativePath strips gBaseDir and MakeAbsolutePath puts it back by plain joining, so both
 * need its trailing backslash. LoadTextureSequence reaches textures through the callbacks it is
 * given.
 */
#include "app/FilePaths.h"

#include <cstdio>

#include "app/FileHelpers.h"
#include "app/Resource.h"
#include "platform/res/Resources.h"
#include "platform/system/FileSystem.h"

// The build passes the folder where it stages the data tree and packs the package.
#ifndef TW_BUILD_BASE_DIR
#error "TW_BUILD_BASE_DIR must name the build's base folder (set by app/CMakeLists.txt)"
#endif

// While this is empty, MakeRelativePath tries just the build folder and MakeAbsolutePath returns
// relative names as they are.
std::string gBaseDir;

namespace {

constexpr std::string_view kFramePattern = "%02d";
// A sequence longer than this is a damaged name, not an animation.
constexpr int kMaxSequenceFrames = 1000;

}  // namespace

// Worked out on the first call and kept, so it can be used while other static objects are still
// being initialised.
const std::string& BuildBaseDir() {
    static const std::string dir = [] {
        std::string d = ToDesignedPath(TW_BUILD_BASE_DIR);
        AppendBackslash(d);
        return d;
    }();
    return dir;
}

std::string ToDesignedPath(std::string_view nativePath) {
    std::string out(nativePath);
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    return out;
}

std::string CurrentDirectory() {
    std::string dir = ToDesignedPath(platform::GetWorkingDirectory());
    AppendBackslash(dir);
    return dir;
}

std::string MakeRelativePath(std::string_view path) {
    std::string name = ToDesignedPath(path);
    while (name.size() >= 2 && name[0] == '.' && name[1] == '\\') name.erase(0, 2);
    // An empty prefix matches every name, so without the first test an unset base folder would
    // keep the build folder from being tried. The trailing backslash makes the match end at a
    // folder: with "\base\", "\base\data\x.tga" becomes "data\x.tga" but "\base2\x.tga" stays
    // whole.
    if (!gBaseDir.empty() && StartsWithNoCase(name, gBaseDir)) {
        name.erase(0, gBaseDir.size());
    } else if (StartsWithNoCase(name, BuildBaseDir())) {
        name.erase(0, BuildBaseDir().size());
    }
    return name;
}

std::string MakeAbsolutePath(std::string_view path) {
    const PathParts parts = SplitPath(path);
    // A drive alone also counts as full, so "c:x.tga" comes back unchanged.
    const bool rooted = !parts.folder.empty() && (parts.folder[0] == '\\' || parts.folder[0] == '/');
    if (parts.drive.empty() && !rooted) return gBaseDir + std::string(path);
    return std::string(path);
}

bool IsSafeDataName(std::string_view name) {
    // C file calls stop at a zero byte, so a name containing one would be tested as one text and
    // opened as another.
    if (name.empty() || name.find('\0') != std::string_view::npos) return false;
    if (name[0] == '\\' || name[0] == '/') return false;
    if (!SplitPath(name).drive.empty()) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = name.size();
        // The whole part must be "..": "data\..\x" is refused, while "a..b" passes.
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// String resources

std::string FormatResourceString(int formatId, int argumentId) {
    const char* argument = res::LoadResString(argumentId);
    return res::FormatResString(formatId, argument ? argument : "");
}

// For "Name\nStatus\nHint", index 1 gives "Status" and index 5 gives "Hint", because the search
// stops with start still at the last line found.
std::string TextLine(std::string_view text, int index) {
    std::size_t start = 0;
    for (int line = 0; line < index; ++line) {
        const std::size_t lineFeed = text.find('\n', start);
        if (lineFeed == std::string_view::npos) break;
        start = lineFeed + 1;
    }
    const std::size_t end = text.find('\n', start);
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

namespace {

// An id without a string gives an empty line.
std::string ResourceLine(int id, int index) {
    const char* text = res::LoadResString(id);
    return text ? TextLine(text, index) : std::string();
}

}  // namespace

std::string ResourceStringFirstLine(int id) { return ResourceLine(id, 0); }
std::string ResourceStringSecondLine(int id) { return ResourceLine(id, 1); }
std::string ResourceStringThirdLine(int id) { return ResourceLine(id, 2); }

// ---------------------------------------------------------------------------------------------
// Texture sequences

void LoadTextureSequence(std::string_view name, std::vector<ResourceRef>& list,
                         const TextureSequenceSource& source) {
    list.clear();
    const std::size_t at = name.find(kFramePattern);
    if (at == std::string_view::npos) {
        // A plain name is added without asking loadedOwnFile, so a default picture standing in for
        // it is accepted here.
        list.emplace_back(source.get(std::string(name)));
        return;
    }
    for (int frame = 0; frame < kMaxSequenceFrames; ++frame) {
        char number[16];
        std::snprintf(number, sizeof number, "%02d", frame);
        std::string frameName(name.substr(0, at));
        frameName += number;
        // Just the first pattern is replaced: "fire%02d.tga" becomes "fire07.tga" for frame 7, and
        // from frame 100 on the number has three digits.
        frameName += name.substr(at + kFramePattern.size());
        // Leaves the frames gathered so far as the finished sequence.
        if (frame > 0 && source.exists && !source.exists(frameName)) return;
        Resource* texture = source.get(frameName);
        if (texture) texture->Use();
        // A fallback picture ends the sequence instead of joining it: if frames 0 to 2 load and
        // frame 3 falls back, the list holds three. At frame 0 the default is added, so that the
        // list is not left empty.
        if (!texture || !source.loadedOwnFile(*texture)) {
            if (frame == 0) list.emplace_back(source.get(kDefaultTextureName));
            return;
        }
        list.emplace_back(texture);
    }
}
