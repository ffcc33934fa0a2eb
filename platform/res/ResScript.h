#pragma once

// The resource script: a plain text format of our own, one statement per line.
//
//   # a comment (from '#' outside quotes to the end of the line)
//   string <id> "<text>" ["<more text>" ...]      adjacent quoted parts are joined; a line
//          "<more text>"                          that starts with quoted text continues it
//   bitmap <id> <file>
//   cursor <id> <file> <hotX> <hotY>
//   icon   <id> <file> [<file> ...]               one file per size of the same icon
//
// Ids are 1..65535 and namespaced by type (string 2070 and bitmap 2070 are different
// things). Quoted text takes the escapes \\ \" \n \r \t and \xHH; a file name may be quoted
// when it holds blanks. File names are relative to the compiler's search roots.
// The format grows by statement keyword: menus, accelerators and dialog templates will be
// new keywords whose statements open a block with '{' at the end of the line and close it
// with a line holding '}'.

#include <string>
#include <vector>

namespace res {

struct ScriptString {
    int id = 0;
    std::string text;
    int line = 0;
};

struct ScriptImage {
    enum class Kind { Bitmap = 1, Cursor = 2, Icon = 3 };
    Kind kind = Kind::Bitmap;
    int id = 0;
    std::vector<std::string> files;  // one, except for icons
    int hotX = 0;
    int hotY = 0;
    int line = 0;
};

struct Script {
    std::vector<ScriptString> strings;
    std::vector<ScriptImage> images;
};

// Parses `text`. On the first error returns false with "line N: ..." in `error`.
bool ParseScript(const std::string& text, Script& out, std::string& error);

}  // namespace res
