#include "platform/res/ResScript.h"

#include <set>
#include <utility>

namespace res {
namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits one line into tokens; false with a reason for a malformed quote or escape.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& why) {
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        Token t;
        if (c != '"') {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '"' && line[i] != '#') {
                t.text += line[i++];
            }
            tokens.push_back(std::move(t));
            continue;
        }
        t.quoted = true;
        ++i;
        for (;;) {
            if (i >= line.size()) {
                why = "unterminated quoted text";
                return false;
            }
            char q = line[i++];
            if (q == '"') break;
            if (q != '\\') {
                t.text += q;
                continue;
            }
            if (i >= line.size()) {
                why = "unterminated escape";
                return false;
            }
            char e = line[i++];
            switch (e) {
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                case 'x': {
                    int h = i < line.size() ? HexValue(line[i]) : -1;
                    int l = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
                    if (h < 0 || l < 0 || (h == 0 && l == 0)) {
                        why = "bad \\x escape (two hex digits, not 00)";
                        return false;
                    }
                    t.text += static_cast<char>(h * 16 + l);
                    i += 2;
                    break;
                }
                default: why = std::string("unknown escape \\") + e; return false;
            }
        }
        tokens.push_back(std::move(t));
    }
    return true;
}

bool ParseNumber(const Token& t, int low, int high, int& out) {
    if (t.quoted || t.text.empty() || t.text.size() > 6) return false;
    int v = 0;
    for (char c : t.text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

bool ParseScript(const std::string& text, Script& out, std::string& error) {
    out = Script{};
    std::set<std::pair<int, int>> seen;  // (type, id)
    std::vector<Token> tokens;
    int lineNo = 0;
    bool lastWasString = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;

        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        std::string why;
        if (!Tokenize(line, tokens, why)) return fail(why);
        if (tokens.empty()) continue;
        if (tokens[0].quoted) {
            // Quoted text at the start of a line continues the string statement above it.
            if (!lastWasString) return fail("quoted text outside a string statement");
            for (const Token& t : tokens) {
                if (!t.quoted) return fail("string text must be quoted");
                out.strings.back().text += t.text;
            }
            continue;
        }
        lastWasString = false;
        const std::string& keyword = tokens[0].text;

        int type = 0;
        if (keyword == "string") type = 0;
        else if (keyword == "bitmap") type = int(ScriptImage::Kind::Bitmap);
        else if (keyword == "cursor") type = int(ScriptImage::Kind::Cursor);
        else if (keyword == "icon") type = int(ScriptImage::Kind::Icon);
        else return fail("unknown statement '" + tokens[0].text + "'");

        int id = 0;
        if (tokens.size() < 3 || !ParseNumber(tokens[1], 1, 65535, id)) {
            return fail(keyword + " needs an id (1..65535) and a value");
        }
        if (!seen.insert({type, id}).second) return fail(keyword + " " + std::to_string(id) + " defined twice");

        if (keyword == "string") {
            ScriptString s{id, {}, lineNo};
            for (std::size_t i = 2; i < tokens.size(); ++i) {
                if (!tokens[i].quoted) return fail("string text must be quoted");
                s.text += tokens[i].text;
            }
            out.strings.push_back(std::move(s));
            lastWasString = true;
            continue;
        }

        ScriptImage img;
        img.kind = static_cast<ScriptImage::Kind>(type);
        img.id = id;
        img.line = lineNo;
        std::size_t fileCount = tokens.size() - 2;
        if (img.kind == ScriptImage::Kind::Cursor) {
            if (tokens.size() != 5 || !ParseNumber(tokens[3], 0, 255, img.hotX) ||
                !ParseNumber(tokens[4], 0, 255, img.hotY)) {
                return fail("cursor needs: cursor <id> <file> <hotX> <hotY>");
            }
            fileCount = 1;
        } else if (img.kind == ScriptImage::Kind::Bitmap && tokens.size() != 3) {
            return fail("bitmap needs: bitmap <id> <file>");
        }
        for (std::size_t i = 0; i < fileCount; ++i) {
            const std::string& f = tokens[2 + i].text;
            if (f.empty()) return fail("empty file name");
            img.files.push_back(f);
        }
        out.images.push_back(std::move(img));
    }
    return true;
}

}  // namespace res
