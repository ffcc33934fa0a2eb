// Every string id the programs' sources hand to a string look-up exists in that program's
// compiled string table: a missing one shows as an empty prompt, an empty undo text or an
// empty log line only when a user happens on it, so the sources are searched for them here.
//
// The search knows the calls that take a string id and which argument holds it; an argument
// counts when it is a number or a named constant ("k..." = number) defined in the same file or
// in a header. Anything else (a variable passed through) is the caller's id and is found at
// the caller.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "program/resources/TarnwickResources.h"
#include "faultpost/FaultpostResources.h"
#include "platform/res/ResTable.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct SourceFile {
    std::string path;
    std::string text;
};

struct StringUse {
    std::string path;
    int line = 0;
    int id = 0;
    std::string call;
};

// The calls that take a string id; `argument` counts from 0, -1 is the last argument.
struct StringCall {
    const char* name;
    int argument;
};
constexpr StringCall kStringCalls[] = {
    {"LoadResString", 0},   {"ResString", 0},          {"FormatResString", 0},
    {"FormatResText", 0},   {"ResourceStringFirstLine", 0}, {"ResourceStringSecondLine", 0},
    {"FatalId", 0},         {"Error", 0},              {"Prompt", 0},
    {"Command", 0},         {"SceneObjectsCommand", 0}, {"DeleteCommand", -1},
    {"AddObjectCommand", -1}, {"TitleText", 0},        {"PromptDlg", 0},
};

// Comments and the insides of literals blanked out (a "//" or a call inside a literal is
// neither), line breaks kept so that positions still give line numbers.
std::string WithoutComments(const std::string& text) {
    std::string out = text;
    size_t i = 0;
    while (i < out.size()) {
        if (out[i] == '"' || out[i] == '\'') {
            const char quote = out[i++];
            while (i < out.size() && out[i] != quote && out[i] != '\n') {
                const size_t step = out[i] == '\\' ? 2 : 1;
                for (size_t k = 0; k < step && i < out.size(); ++k) out[i++] = ' ';
            }
            ++i;
        } else if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            const size_t end = out.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? out.size() : end + 2;
            for (; i < stop; ++i) {
                if (out[i] != '\n') out[i] = ' ';
            }
        } else {
            ++i;
        }
    }
    return out;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// "k<Name> = <number>" in enums and constant definitions.
void CollectConstants(const std::string& text, std::map<std::string, int>& out) {
    static const std::regex definition(R"(\b(k\w+)\s*=\s*(\d+)\s*[,;}])");
    for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
        out[(*it)[1].str()] = std::stoi((*it)[2].str());
    }
}

// The top-level arguments of the call whose '(' is at `open`; empty when it never closes.
std::vector<std::string> Arguments(const std::string& text, size_t open) {
    std::vector<std::string> args;
    std::string current;
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '{' || c == '[') {
            if (depth++ > 0) current += c;
        } else if (c == ')' || c == '}' || c == ']') {
            if (--depth == 0) {
                args.push_back(current);
                return args;
            }
            current += c;
        } else if (c == ',' && depth == 1) {
            args.push_back(current);
            current.clear();
        } else if (c == '"') {
            // Literal text never holds an id; skip it so its commas and brackets do not count.
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
            current += "\"\"";
        } else {
            current += c;
        }
    }
    return {};
}

// The id an argument names: a number or a known constant (qualifiers dropped); false for
// anything else.
bool ResolveId(std::string arg, const std::map<std::string, int>& local, const std::map<std::string, int>& shared,
               int& id) {
    static const std::regex number(R"(\s*(\d+)\s*)");
    static const std::regex constant(R"(\s*(?:\w+::)*(k\w+)\s*)");
    std::smatch m;
    if (std::regex_match(arg, m, number)) {
        id = std::stoi(m[1].str());
        return true;
    }
    if (!std::regex_match(arg, m, constant)) return false;
    for (const auto* table : {&local, &shared}) {
        const auto found = table->find(m[1].str());
        if (found != table->end()) {
            id = found->second;
            return true;
        }
    }
    return false;
}

// Every string id the sources hand to a look-up, with where.
std::vector<StringUse> FindStringUses(const std::vector<SourceFile>& files) {
    std::vector<std::string> cleaned;
    std::map<std::string, int> shared;  // constants of the headers, seen by every file
    for (const SourceFile& f : files) {
        cleaned.push_back(WithoutComments(f.text));
        if (f.path.ends_with(".h")) CollectConstants(cleaned.back(), shared);
    }
    std::vector<StringUse> uses;
    for (size_t n = 0; n < files.size(); ++n) {
        const std::string& text = cleaned[n];
        std::map<std::string, int> local;
        CollectConstants(text, local);
        auto lineAt = [&](size_t pos) { return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n')); };
        for (const StringCall& call : kStringCalls) {
            const std::string name = call.name;
            for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
                // The whole name, then its opening parenthesis.
                if (at > 0 && IsWordChar(text[at - 1])) continue;
                size_t open = at + name.size();
                while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
                if (open >= text.size() || text[open] != '(') continue;
                const std::vector<std::string> args = Arguments(text, open);
                if (args.empty()) continue;
                const int index = call.argument < 0 ? static_cast<int>(args.size()) - 1 : call.argument;
                if (index >= static_cast<int>(args.size())) continue;
                int id = 0;
                if (ResolveId(args[static_cast<size_t>(index)], local, shared, id)) {
                    uses.push_back({files[n].path, lineAt(open), id, call.name});
                }
            }
        }
        // A tool's command id is also the id of its name, status text and hint.
        const auto tool = local.find("kCommandId");
        if (tool != local.end()) uses.push_back({files[n].path, 0, tool->second, "kCommandId"});
    }
    return uses;
}

std::vector<StringUse> MissingFrom(const res::ResourceTable& table, const std::vector<StringUse>& uses) {
    std::vector<StringUse> missing;
    for (const StringUse& use : uses) {
        if (!res::detail::FindString(table, use.id)) missing.push_back(use);
    }
    return missing;
}

std::vector<SourceFile> ReadSources(const std::vector<std::string>& folders) {
    std::vector<SourceFile> files;
    for (const std::string& folder : folders) {
        const fs::path root = fs::path(TW_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            files.push_back({fs::relative(e.path(), TW_SOURCE_DIR).string(), testsupport::ReadWholeFile(e.path().string())});
        }
    }
    return files;
}

std::string Describe(const std::vector<StringUse>& uses) {
    std::string text;
    for (const StringUse& u : uses) {
        text += "  string " + std::to_string(u.id) + " (" + u.call + ") at " + u.path + ":" + std::to_string(u.line) + "\n";
    }
    return text;
}

bool Found(const std::vector<StringUse>& uses, int id, const std::string& pathPart) {
    return std::any_of(uses.begin(), uses.end(),
                       [&](const StringUse& u) { return u.id == id && u.path.find(pathPart) != std::string::npos; });
}

TEST(StringIdsTest, EverySaverStringTheCodeUsesIsInItsTable) {
    const std::vector<StringUse> uses =
        FindStringUses(ReadSources({"app", "render", "tools", "terrain", "structures", "objects", "ui", "program"}));
    // The search sees literal ids, constants of the same file and constants of a header.
    ASSERT_TRUE(Found(uses, 3515, "render/SwDevice.cpp")) << Describe(uses);
    ASSERT_TRUE(Found(uses, 3522, "program/SaverSettings.cpp")) << Describe(uses);
    ASSERT_TRUE(Found(uses, 5014, "app/SceneCommands.cpp")) << Describe(uses);
    ASSERT_TRUE(Found(uses, 1310, "tools/RealtimeTool.h")) << Describe(uses);
    const std::vector<StringUse> missing = MissingFrom(TarnwickResources(), uses);
    EXPECT_TRUE(missing.empty()) << "missing from program/resources/tarnwick.twrc:\n" << Describe(missing);
}

TEST(StringIdsTest, EveryFaultpostStringTheCodeUsesIsInItsTable) {
    const std::vector<StringUse> uses = FindStringUses(ReadSources({"faultpost"}));
    ASSERT_TRUE(Found(uses, 200, "faultpost/ReportDlg.cpp")) << Describe(uses);
    ASSERT_TRUE(Found(uses, 204, "faultpost/ReportContentsDlg.cpp")) << Describe(uses);
    const std::vector<StringUse> missing = MissingFrom(FaultpostResources(), uses);
    EXPECT_TRUE(missing.empty()) << "missing from faultpost/faultpost.twrc:\n" << Describe(missing);
}

// The search over a few lines of its own: what it must find, what it must leave alone, and a
// table that lacks one id.
TEST(StringIdsTest, TheSearchReportsAnIdTheTableLacks) {
    const std::vector<SourceFile> files = {
        {"lib/Ids.h", "enum : int { kStringShared = 7002, kOther = 7003 };\n"},
        {"lib/A.cpp",
         "constexpr int kNote = 7001;\n"
         "void F(int promptId) {\n"
         "    App::Prompt(kNote, \"a, b)\", 0);\n"
         "    App::Prompt(promptId, \"\", 0);  // a variable: the caller's\n"
         "    // App::Prompt(7999, \"\", 0); commented out\n"
         "    Log(\"Error(7998)\");\n"
         "    new DeleteCommand(selection,\n"
         "                      Scene::kStringShared);\n"
         "    App::FatalId(7004, \"\");\n"
         "}\n"},
    };
    const std::vector<StringUse> uses = FindStringUses(files);
    std::set<int> ids;
    for (const StringUse& u : uses) ids.insert(u.id);
    EXPECT_EQ(ids, (std::set<int>{7001, 7002, 7004})) << Describe(uses);

    static const res::detail::StringEntry strings[] = {{7001, "Note"}, {7002, "Shared"}};
    const res::detail::Table table{strings, 2, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
    const std::vector<StringUse> missing = MissingFrom(table, uses);
    ASSERT_EQ(missing.size(), 1u) << Describe(missing);
    EXPECT_EQ(missing[0].id, 7004);
    EXPECT_EQ(missing[0].path, "lib/A.cpp");
    EXPECT_EQ(missing[0].line, 9);
}

}  // namespace
