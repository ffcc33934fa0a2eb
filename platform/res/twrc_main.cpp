// twrc: the build-time resource compiler. Turns a resource script (ResScript.h) into a C++
// source holding the program's string table, the bytes of its images, its dialog templates,
// menus and accelerator tables, and defines the function `<table>` that answers them as one res::ResourceTable
// (the program installs it, see Resources.h). Icon images go into the ELF section that
// IconSection.h describes, so that other programs can read them from the file.
//
//   twrc <script> <out.cpp> --table <function> [--root <folder>]... [--depfile <file>]
//
// Image files are looked up under each root in turn (the build folder first, where generated
// images land, then the source folder). The depfile names every file read, so the build
// compiles again when an image changes.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <cstdint>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "platform/res/ResScript.h"

namespace {

struct LoadedImage {
    const res::ScriptImage* source;
    std::string path;
    std::vector<unsigned char> bytes;
    int width = 0;
    int height = 0;
};

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::uint32_t Be32(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

std::int32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 |
                                     std::uint32_t(b[at + 2]) << 16 | std::uint32_t(b[at + 3]) << 24);
}

// Size of a PNG or BMP file from its header; false for anything else.
bool ImageSize(const std::vector<unsigned char>& b, int& w, int& h) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 24 && std::equal(kPng, kPng + 8, b.begin()) && b[12] == 'I' && b[13] == 'H' &&
        b[14] == 'D' && b[15] == 'R') {
        w = static_cast<int>(Be32(b, 16));
        h = static_cast<int>(Be32(b, 20));
    } else if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
        w = Le32(b, 18);
        h = std::abs(Le32(b, 22));
    } else {
        return false;
    }
    return w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// A C++ string literal; octal escapes cannot run into a following digit as hex ones would.
std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '?') {
            out += "\\?";  // no trigraphs
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string DepfileEscape(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

bool IsIdentifier(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

void WriteBytes(std::ostringstream& o, const std::vector<unsigned char>& bytes) {
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        if (b % 20 == 0) o << "\n   ";
        o << ' ' << int(bytes[b]) << ',';
    }
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "twrc: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> roots;
    std::string scriptPath, outPath, depfile, tableName;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--table" && i + 1 < argc) {
            tableName = argv[++i];
        } else if (a == "--root" && i + 1 < argc) {
            roots.push_back(argv[++i]);
        } else if (a == "--depfile" && i + 1 < argc) {
            depfile = argv[++i];
        } else if (scriptPath.empty()) {
            scriptPath = a;
        } else if (outPath.empty()) {
            outPath = a;
        } else {
            return Fail("unexpected argument " + a);
        }
    }
    if (scriptPath.empty() || outPath.empty() || !IsIdentifier(tableName)) {
        return Fail("usage: twrc <script> <out.cpp> --table <function> [--root <folder>]... [--depfile <file>]");
    }
    if (roots.empty()) roots.push_back(".");

    std::string text, error;
    if (!ReadFile(scriptPath, text)) return Fail("cannot read " + scriptPath);
    res::Script script;
    if (!res::ParseScript(text, script, error)) return Fail(scriptPath + ": " + error);

    std::vector<std::string> inputs = {scriptPath};
    std::vector<LoadedImage> images;
    for (const res::ScriptImage& img : script.images) {
        for (const std::string& file : img.files) {
            LoadedImage li{&img, {}, {}, 0, 0};
            std::string data;
            for (const std::string& root : roots) {
                if (ReadFile(root + "/" + file, data)) {
                    li.path = root + "/" + file;
                    break;
                }
            }
            std::string where = scriptPath + ": line " + std::to_string(img.line) + ": ";
            if (li.path.empty()) return Fail(where + "cannot find " + file);
            li.bytes.assign(data.begin(), data.end());
            if (!ImageSize(li.bytes, li.width, li.height)) return Fail(where + file + " is not a PNG or BMP image");
            if (img.kind == res::ScriptImage::Kind::Cursor && (img.hotX >= li.width || img.hotY >= li.height)) {
                return Fail(where + "hot spot outside the cursor image");
            }
            for (const LoadedImage& other : images) {
                if (other.source == &img && other.width == li.width) {
                    return Fail(where + "two files of the same width for one icon");
                }
            }
            inputs.push_back(li.path);
            images.push_back(std::move(li));
        }
    }

    std::sort(script.strings.begin(), script.strings.end(),
              [](const res::ScriptString& a, const res::ScriptString& b) { return a.id < b.id; });
    std::vector<std::size_t> order(images.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        auto key = [&](std::size_t i) {
            return std::make_tuple(int(images[i].source->kind), images[i].source->id, images[i].width);
        };
        return key(a) < key(b);
    });

    std::ostringstream o;
    o << "// Generated by twrc from " << scriptPath << "; do not edit.\n"
      << "#include \"platform/res/IconSection.h\"\n#include \"platform/res/ResTable.h\"\n\nnamespace {\n\n";
    // The image bytes of entry i; icons live inside their section record.
    std::vector<std::string> dataOf(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const LoadedImage& li = images[i];
        o << "// " << li.path << "\n";
        if (li.source->kind != res::ScriptImage::Kind::Icon) {
            o << "const unsigned char kImage" << i << "[] = {";
            WriteBytes(o, li.bytes);
            o << "\n};\n\n";
            dataOf[i] = "kImage" + std::to_string(i);
            continue;
        }
        // Kept by "used" and "retain" (also through --gc-sections): readers of the file look
        // for them even where the program itself never shows the icon.
        const std::size_t padded = (li.bytes.size() + 7) / 8 * 8;
        o << "[[gnu::used, gnu::retain, gnu::section(\".tw_icons\"), gnu::aligned(8)]]\n"
          << "const res::IconRecord<" << padded << "> kIcon" << i << " = {{{'T', 'W', 'I', 'C'}, " << li.source->id
          << "u, " << li.width << "u, " << li.height << "u, " << li.bytes.size() << "u, 0u}, {";
        WriteBytes(o, li.bytes);
        o << "\n}};\n\n";
        dataOf[i] = "kIcon" + std::to_string(i) + ".bytes";
    }
    o << "const res::detail::StringEntry kStrings[] = {\n";
    for (const res::ScriptString& s : script.strings) o << "    {" << s.id << ", " << Literal(s.text) << "},\n";
    o << "    {0, nullptr},  // keeps the array non-empty\n};\n\n";
    o << "const res::detail::ImageEntry kImages[] = {\n";
    for (std::size_t i : order) {
        const LoadedImage& li = images[i];
        o << "    {" << int(li.source->kind) << ", " << li.source->id << ", " << dataOf[i] << ", " << li.bytes.size()
          << "u, " << li.width << ", " << li.height << ", " << li.source->hotX << ", " << li.source->hotY << "},\n";
    }
    o << "    {0, 0, nullptr, 0, 0, 0, 0, 0},  // keeps the array non-empty\n};\n\n";

    std::sort(script.dialogs.begin(), script.dialogs.end(),
              [](const res::ScriptDialog& a, const res::ScriptDialog& b) { return a.id < b.id; });
    for (const res::ScriptDialog& d : script.dialogs) {
        o << "const res::DialogItem kDialog" << d.id << "Items[] = {\n";
        for (const res::ScriptDialogItem& item : d.items) {
            o << "    {" << Literal(item.className) << ", " << Literal(item.text) << ", " << item.id << ", " << item.x
              << ", " << item.y << ", " << item.cx << ", " << item.cy << ", " << item.style << "u, " << item.exStyle
              << "u},\n";
        }
        o << "    {nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0},  // keeps the array non-empty\n};\n\n";
    }
    o << "const res::DialogResource kDialogs[] = {\n";
    for (const res::ScriptDialog& d : script.dialogs) {
        o << "    {" << d.id << ", " << Literal(d.caption) << ", " << d.style << "u, " << d.exStyle << "u, " << d.x << ", "
          << d.y << ", " << d.cx << ", " << d.cy << ", " << d.pointSize << ", " << Literal(d.face) << ", " << d.helpId
          << ", kDialog" << d.id << "Items, " << d.items.size() << "},\n";
    }
    o << "    {0, nullptr, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, 0},  // keeps the array non-empty\n};\n\n";

    std::sort(script.menus.begin(), script.menus.end(),
              [](const res::ScriptMenu& a, const res::ScriptMenu& b) { return a.id < b.id; });
    for (const res::ScriptMenu& m : script.menus) {
        o << "const res::MenuItemResource kMenu" << m.id << "Items[] = {\n";
        for (const res::ScriptMenuItem& item : m.items) {
            o << "    {" << item.depth << ", " << item.id << ", " << Literal(item.text) << ", " << item.flags << "u},\n";
        }
        o << "};\n\n";
    }
    o << "const res::MenuResource kMenus[] = {\n";
    for (const res::ScriptMenu& m : script.menus) {
        o << "    {" << m.id << ", kMenu" << m.id << "Items, " << m.items.size() << "},\n";
    }
    o << "    {0, nullptr, 0},  // keeps the array non-empty\n};\n\n";

    std::sort(script.accelerators.begin(), script.accelerators.end(),
              [](const res::ScriptAccelerators& a, const res::ScriptAccelerators& b) { return a.id < b.id; });
    for (const res::ScriptAccelerators& a : script.accelerators) {
        o << "const res::AcceleratorEntry kAccel" << a.id << "Entries[] = {\n";
        for (const res::ScriptAccelerator& e : a.entries) {
            o << "    {" << e.flags << "u, " << e.key << ", " << e.id << "},\n";
        }
        o << "    {0u, 0, 0},  // keeps the array non-empty\n};\n\n";
    }
    o << "const res::AcceleratorResource kAccelerators[] = {\n";
    for (const res::ScriptAccelerators& a : script.accelerators) {
        o << "    {" << a.id << ", kAccel" << a.id << "Entries, " << a.entries.size() << "},\n";
    }
    o << "    {0, nullptr, 0},  // keeps the array non-empty\n};\n\n";

    o << "const res::detail::Table kTable = {kStrings, " << script.strings.size() << ", kImages, " << images.size()
      << ", kDialogs, " << script.dialogs.size() << ", kMenus, " << script.menus.size() << ", kAccelerators, "
      << script.accelerators.size() << "};\n\n}  // namespace\n\n"
      << "const res::ResourceTable& " << tableName << "() { return kTable; }\n";

    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << o.str();
    if (!out.flush()) return Fail("cannot write " + outPath);
    if (!depfile.empty()) {
        std::ofstream dep(depfile, std::ios::trunc);
        dep << DepfileEscape(outPath) << ":";
        for (const std::string& in : inputs) dep << " \\\n  " << DepfileEscape(in);
        dep << "\n";
        if (!dep.flush()) return Fail("cannot write " + depfile);
    }
    return 0;
}
