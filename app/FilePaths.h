#pragma once

// The data folder and the names relative to it.
//
// Every stored and cached file name is relative to the base folder `gBaseDir` (the folder that
// holds "data\"), backslash-separated and compared without case: "data\default\default.jpg".
// MakeRelativePath produces that form from whatever a caller has; MakeAbsolutePath turns it
// back into a full name. Full names are in the same designed form: the real folder with
// backslashes ("\home\me\tarnwick\data\x.tga"); only the file layer turns them into real paths.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Resource;
class ResourceRef;

// The base folder with a trailing backslash, in designed form; set by the DataStore.
extern std::string gBaseDir;

// The base folder of this build (where the build stages "data\" and packs tksaver.dat), with
// a trailing backslash: the last choice of the data folder, fixed when the build is configured.
const std::string& BuildBaseDir();

// A real path in designed form: slashes become backslashes.
std::string ToDesignedPath(std::string_view nativePath);

// The working directory in designed form, with a trailing backslash.
std::string CurrentDirectory();

// A name relative to the base folder: separators become backslashes, a leading ".\" goes, and
// a leading base folder, or else a leading build base folder, is removed (without case).
// Anything else comes back unchanged.
std::string MakeRelativePath(std::string_view path);
// `gBaseDir` in front of a name without a drive whose folder does not start at the root;
// other names unchanged.
std::string MakeAbsolutePath(std::string_view path);

// Whether a relative name stays inside the base folder: not empty, no drive, not starting at
// the root, and no ".." part. Names from outside (packages, scene files, settings) are tested
// with it before they are used.
bool IsSafeDataName(std::string_view relativeName);

// The string-table helpers for the program's multi-line strings (name, menu status text,
// hint, separated by line feeds).
std::string FormatResourceString(int formatId, int argumentId);
std::string ResourceStringFirstLine(int id);
std::string ResourceStringSecondLine(int id);
std::string ResourceStringThirdLine(int id);
// Line `index` (0-based) of a text: the whole text when it has no line feed at all; when the
// wanted line is missing, the rest after the last line feed found.
std::string TextLine(std::string_view text, int index);

// What LoadTextureSequence needs from the texture cache: `get` answers the cached texture of a
// name (loading it on a miss, falling back to the default picture when the file does not
// load); `loadedOwnFile` tells whether a texture came from its own file. `exists` tells whether
// a frame's file is there at all: every frame after the first is asked about before it is
// requested, so that looking one frame past the end loads nothing and logs no fallback line.
// Without it every frame is requested.
struct TextureSequenceSource {
    std::function<Resource*(const std::string& name)> get;
    std::function<bool(Resource& texture)> loadedOwnFile;
    std::function<bool(const std::string& name)> exists = {};
};

// Fills `list` with the frames of an animated texture. A name containing "%02d" stands for
// frames 00, 01, ... (the number is put in textually; the name is never a format); the first
// frame that is missing or does not load from its own file ends the sequence, and when that is
// frame 0 the default texture stands in (frame 0 is always requested, so a sequence with no
// frame at all is reported by the cache's fallback line). Any other name is one texture.
void LoadTextureSequence(std::string_view name, std::vector<ResourceRef>& list,
                         const TextureSequenceSource& source);

// The name of the default texture (the stand-in of a missing sequence).
inline constexpr const char* kDefaultTextureName = "data\\default\\default.jpg";
