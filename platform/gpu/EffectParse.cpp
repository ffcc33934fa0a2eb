// The effect file parser. Input comes from the data package, so every statement is checked
// and anything unexpected is an error with its line number, never a crash.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/gpu/Effect.h"

namespace gpu {

namespace {

// Turns the text of an effect file into an EffectSource without compiling anything. ParseEffect
// clears the result and runs one Parser over the text. Its loop takes the first word of a
// statement and hands the rest to the method for that word; block statements pull their own lines
// through the same reader, so the loop resumes after their "end". An included file goes through
// Parse again, one level deeper, into the same result. Names are looked up in what was read so
// far, so textures must precede their samplers and stages their techniques. The first error ends
// the parse.
constexpr int kMaxIncludeDepth = 8;
// Includes of one parse in all: a file that includes itself many times must not multiply the
// work at every level.
constexpr int kMaxIncludes = 64;
// Counted over the effect and its includes together, since they fill one EffectSource.
constexpr std::size_t kMaxSamplersPerEffect = kMaxSamplers;
// Per technique, not per effect.
constexpr std::size_t kMaxPasses = 16;
constexpr std::size_t kMaxTechniques = 32;

// One spelling of a state value. Lookup ignores case, so "SrcAlpha" in a file finds "srcalpha"
// here.
struct NamedValue {
    const char* name;
    std::uint32_t value;
};

constexpr NamedValue kBool[] = {{"true", 1}, {"false", 0}};
constexpr NamedValue kCull[] = {{"none", CULL_NONE}, {"cw", CULL_CW}, {"ccw", CULL_CCW}};
constexpr NamedValue kCmp[] = {{"never", CMP_NEVER},     {"less", CMP_LESS},         {"equal", CMP_EQUAL},
                               {"lessequal", CMP_LESSEQUAL}, {"greater", CMP_GREATER}, {"notequal", CMP_NOTEQUAL},
                               {"greaterequal", CMP_GREATEREQUAL}, {"always", CMP_ALWAYS}};
constexpr NamedValue kBlend[] = {{"zero", BLEND_ZERO},           {"one", BLEND_ONE},
                                 {"srccolor", BLEND_SRCCOLOR},   {"invsrccolor", BLEND_INVSRCCOLOR},
                                 {"srcalpha", BLEND_SRCALPHA},   {"invsrcalpha", BLEND_INVSRCALPHA},
                                 {"destalpha", BLEND_DESTALPHA}, {"invdestalpha", BLEND_INVDESTALPHA},
                                 {"destcolor", BLEND_DESTCOLOR}, {"invdestcolor", BLEND_INVDESTCOLOR}};
constexpr NamedValue kBlendOp[] = {{"add", BLENDOP_ADD}, {"subtract", BLENDOP_SUBTRACT}, {"revsubtract", BLENDOP_REVSUBTRACT},
                                   {"min", BLENDOP_MIN}, {"max", BLENDOP_MAX}};
constexpr NamedValue kFill[] = {{"point", FILL_POINT}, {"wireframe", FILL_WIREFRAME}, {"solid", FILL_SOLID}};
constexpr NamedValue kFilter[] = {{"none", TEXF_NONE}, {"point", TEXF_POINT}, {"linear", TEXF_LINEAR}, {"anisotropic", TEXF_ANISOTROPIC}};
constexpr NamedValue kAddress[] = {{"wrap", TADDRESS_WRAP}, {"mirror", TADDRESS_MIRROR}, {"clamp", TADDRESS_CLAMP}, {"border", TADDRESS_BORDER}};

// Selects the name table for a state's value. Int and Float have no table and take numbers only;
// the other kinds take a name from their table or a plain number.
enum class ValueKind { Bool, Int, Float, Cull, Cmp, Blend, BlendOp, Fill, Filter, Address };

// Links a state's name in the file to its number and to the kind of value it takes. One struct
// serves two enums: `state` holds a RenderState in kRenderStates and a SamplerState in
// kSamplerStates, and the code that searched the table casts it back.
struct StateName {
    const char* name;
    std::uint32_t state;
    ValueKind kind;
};

// A state missing from this table is an error in the file. The kind matters as much as the number:
// a Float state gets the bits of a float, so marking it Int would store 1 as 0x00000001 instead of
// 0x3F800000.
constexpr StateName kRenderStates[] = {
    {"zenable", RS_ZENABLE, ValueKind::Bool},
    {"zwriteenable", RS_ZWRITEENABLE, ValueKind::Bool},
    {"zfunc", RS_ZFUNC, ValueKind::Cmp},
    {"cullmode", RS_CULLMODE, ValueKind::Cull},
    {"alphablendenable", RS_ALPHABLENDENABLE, ValueKind::Bool},
    {"srcblend", RS_SRCBLEND, ValueKind::Blend},
    {"destblend", RS_DESTBLEND, ValueKind::Blend},
    {"blendop", RS_BLENDOP, ValueKind::BlendOp},
    {"alphatestenable", RS_ALPHATESTENABLE, ValueKind::Bool},
    {"alpharef", RS_ALPHAREF, ValueKind::Int},
    {"alphafunc", RS_ALPHAFUNC, ValueKind::Cmp},
    {"fillmode", RS_FILLMODE, ValueKind::Fill},
    {"colorwriteenable", RS_COLORWRITEENABLE, ValueKind::Int},
    {"stencilenable", RS_STENCILENABLE, ValueKind::Bool},
    {"lighting", RS_LIGHTING, ValueKind::Bool},
    {"specularenable", RS_SPECULARENABLE, ValueKind::Bool},
    {"clipping", RS_CLIPPING, ValueKind::Bool},
    {"multisampleantialias", RS_MULTISAMPLEANTIALIAS, ValueKind::Bool},
    {"depthbias", RS_DEPTHBIAS, ValueKind::Float},
    {"slopescaledepthbias", RS_SLOPESCALEDEPTHBIAS, ValueKind::Float},
};

constexpr StateName kSamplerStates[] = {
    {"addressu", SAMP_ADDRESSU, ValueKind::Address},   {"addressv", SAMP_ADDRESSV, ValueKind::Address},
    {"addressw", SAMP_ADDRESSW, ValueKind::Address},   {"bordercolor", SAMP_BORDERCOLOR, ValueKind::Int},
    {"magfilter", SAMP_MAGFILTER, ValueKind::Filter},  {"minfilter", SAMP_MINFILTER, ValueKind::Filter},
    {"mipfilter", SAMP_MIPFILTER, ValueKind::Filter},  {"mipmaplodbias", SAMP_MIPMAPLODBIAS, ValueKind::Float},
    {"maxmiplevel", SAMP_MAXMIPLEVEL, ValueKind::Int}, {"maxanisotropy", SAMP_MAXANISOTROPY, ValueKind::Int},
};

// `floats` is the largest number of default values a declaration may list.
struct TypeName {
    const char* name;
    ParamType type;
    int floats;
};

// Type names must match exactly, case included. ParamType::SamplerFlag is not listed, so a file
// cannot declare one. Texture has 0 values because Param refuses a default for it.
constexpr TypeName kTypes[] = {
    {"float", ParamType::Float, 1},   {"float2", ParamType::Float2, 2}, {"float3", ParamType::Float3, 3},
    {"float4", ParamType::Float4, 4}, {"float4x4", ParamType::Matrix, 16}, {"int", ParamType::Int, 1},
    {"bool", ParamType::Bool, 1},     {"texture", ParamType::Texture, 0},
};

// The lengths are compared first because std::equal reads as many characters of b as a has. The
// casts to unsigned char, here and in the helpers below, are needed because the cctype functions
// are undefined for negative values, which a char above 127 can be.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Returns a view into the same text, so it lives only as long as that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first word; the rest is trimmed.
std::string_view Word(std::string_view& s) {
    // The word also ends at '=', which stays in the rest: "MinFilter=Linear" and "MinFilter =
    // Linear" both give "MinFilter", with a rest that starts with '='. Callers test for that sign
    // themselves. A text that starts with '=' gives an empty word.
    s = Trim(s);
    std::size_t n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n])) && s[n] != '=') ++n;
    const std::string_view w = s.substr(0, n);
    s = Trim(s.substr(n));
    return w;
}

// Parameter and sampler names become GLSL uniforms, so they must be valid there; stage, technique
// and pass names follow the same rule.
bool IsIdentifier(std::string_view s) {
    if (s.empty() || s.size() > 64 || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    // GLSL reserves "gl_", and "tw_" is kept for the layer's own uniforms such as tw_bound_<name>.
    if (s.size() >= 3 && (s.substr(0, 3) == "gl_" || s.substr(0, 3) == "tw_")) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Uses double because it holds every 32-bit integer exactly, which float does not: a colour such
// as 0xFFFFFFFF must come through unchanged.
bool ParseNumber(std::string_view text, double& out) {
    const std::string s(Trim(text));
    if (s.empty()) return false;
    char* end = nullptr;
    // Hex digits are read after the prefix, so "0x1F" gives 31. A bare "0x" goes to strtod
    // instead, which stops at the 'x' and so fails the test below.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        out = static_cast<double>(std::strtoull(s.c_str() + 2, &end, 16));
    } else {
        out = std::strtod(s.c_str(), &end);
    }
    // The whole text must have been used, so "12abc" fails. `out == out` is false only for NaN,
    // and the limits reject infinity and keep the value within the range of a float, to which
    // callers may convert it.
    return end && *end == '\0' && out == out && out < 1e30 && out > -1e30;
}

// N is deduced from the array, so a table can grow without a count to update. `out` is left alone
// when the name is not found.
template <std::size_t N>
bool Lookup(const NamedValue (&table)[N], std::string_view name, std::uint32_t& out) {
    for (const NamedValue& v : table) {
        if (EqualNoCase(v.name, name)) {
            out = v.value;
            return true;
        }
    }
    return false;
}

// Tries the names of the kind first, then a number, so a file may write the number of a state
// value in place of its name. The result is the 32-bit word that the state takes.
bool ParseValue(ValueKind kind, std::string_view text, std::uint32_t& out) {
    text = Trim(text);
    switch (kind) {
        case ValueKind::Cull: if (Lookup(kCull, text, out)) return true; break;
        case ValueKind::Cmp: if (Lookup(kCmp, text, out)) return true; break;
        case ValueKind::Blend: if (Lookup(kBlend, text, out)) return true; break;
        case ValueKind::BlendOp: if (Lookup(kBlendOp, text, out)) return true; break;
        case ValueKind::Fill: if (Lookup(kFill, text, out)) return true; break;
        case ValueKind::Filter: if (Lookup(kFilter, text, out)) return true; break;
        case ValueKind::Address: if (Lookup(kAddress, text, out)) return true; break;
        case ValueKind::Bool: if (Lookup(kBool, text, out)) return true; break;
        default: break;
    }
    double number = 0;
    if (!ParseNumber(text, number)) return false;
    // Float states travel in the same 32-bit word as the others, so the bits are copied, not the
    // number converted: 0.5 becomes 0x3F000000.
    if (kind == ValueKind::Float) {
        const float f = static_cast<float>(number);
        std::memcpy(&out, &f, 4);
        return true;
    }
    // The range covers signed and unsigned 32-bit values, and must be tested before the casts,
    // since converting a double that does not fit is undefined.
    if (number < -2147483648.0 || number > 4294967295.0) return false;
    // Negative numbers go through int32 to keep their two's complement bits: -1 becomes
    // 0xFFFFFFFF. Fractions are cut off, so 2.7 becomes 2.
    out = number < 0 ? static_cast<std::uint32_t>(static_cast<std::int32_t>(number)) : static_cast<std::uint32_t>(number);
    return true;
}

// State of one parse, shared by the main text and its includes: the result, the include count and
// the current line for messages. The statement methods return false after setting `error`, and
// their callers pass that straight up.
class Parser {
public:
    Parser(EffectInclude* include, EffectSource& out) : mInclude(include), mOut(out) {}

    // `depth` is 0 for the main text and one more for each level of include. The position and line
    // count are local, so an included file counts its own lines from 1.
    bool Parse(std::string_view text, int depth) {
        std::size_t at = 0;
        int line = 0;
        // The single line reader of this text. The block methods get it by reference together with
        // `line`, so the lines they take are gone from the loop below.
        const auto nextLine = [&](std::string_view& out) {
            if (at >= text.size()) return false;
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            out = text.substr(at, end - at);
            if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
            // Steps over the newline. After a last line without one, `at` is one past the size,
            // which is why the test above uses >=.
            at = end + 1;
            ++line;
            return true;
        };
        std::string_view raw;
        while (nextLine(raw)) {
            mLine = line;
            std::string_view s = raw;
            // The comment goes before the statement is split, but only here and in NextStatement;
            // Code reads raw lines so that GLSL keeps its own comments.
            if (const std::size_t c = s.find("//"); c != std::string_view::npos) s = s.substr(0, c);
            s = Trim(s);
            if (s.empty()) continue;
            std::string_view rest = s;
            const std::string_view keyword = Word(rest);
            if (keyword == "include") {
                if (!Include(rest, depth)) return false;
            } else if (keyword == "param") {
                if (!Param(rest)) return false;
            } else if (keyword == "sampler2D" || keyword == "samplerCube") {
                if (!Sampler(keyword == "samplerCube", rest, nextLine, line)) return false;
            } else if (keyword == "code" || keyword == "vertex" || keyword == "fragment") {
                if (!Code(keyword, rest, nextLine, line)) return false;
            } else if (keyword == "technique") {
                if (!Technique(rest, nextLine, line)) return false;
            } else {
                return Error("unknown statement '" + std::string(keyword) + "'");
            }
        }
        return true;
    }

    std::string error;

private:
    // Returns false so that a caller can report and leave in one statement.
    bool Error(const std::string& text) {
        error = "line " + std::to_string(mLine) + ": " + text;
        return false;
    }

    // Files are not remembered: one included twice is parsed twice. Repeated parameters are
    // accepted then, but a repeated sampler or stage is an error.
    bool Include(std::string_view rest, int depth) {
        if (rest.size() < 2 || rest.front() != '"' || rest.back() != '"') return Error("include needs a quoted name");
        const std::string name(rest.substr(1, rest.size() - 2));
        if (name.empty()) return Error("include needs a quoted name");
        // The main text is at depth 0, so eight levels can be opened below it; a file at depth 8
        // is still read but may not include another.
        if (depth >= kMaxIncludeDepth) return Error("includes nest too deep");
        if (++mIncludes > kMaxIncludes) return Error("too many includes");
        if (!mInclude) return Error("cannot include '" + name + "'");
        const void* data = nullptr;
        std::uint32_t bytes = 0;
        // No data with a size of 0 is accepted as an empty file.
        if (Failed(mInclude->Open(name, nullptr, &data, &bytes)) || (!data && bytes)) {
            return Error("cannot include '" + name + "'");
        }
        const int savedLine = mLine;
        const bool ok = Parse(std::string_view(static_cast<const char*>(data), bytes), depth + 1);
        // Closed before the result is looked at, so a parse error inside the file does not skip
        // it. Whatever the parse keeps has been copied into strings by now, so no view into `data`
        // outlives this call.
        mInclude->Close(data);
        if (!ok) {
            error = "in '" + name + "', " + error;
            return false;
        }
        mLine = savedLine;
        return true;
    }

    bool Param(std::string_view rest) {
        const std::string_view typeName = Word(rest);
        const std::string_view name = Word(rest);
        const TypeName* type = nullptr;
        for (const TypeName& t : kTypes) {
            if (typeName == t.name) type = &t;
        }
        if (!type) return Error("unknown parameter type '" + std::string(typeName) + "'");
        if (!IsIdentifier(name)) return Error("bad parameter name '" + std::string(name) + "'");
        EffectSource::Param p;
        p.name = std::string(name);
        p.type = type->type;
        if (!rest.empty()) {
            if (rest.front() != '=' || type->type == ParamType::Texture) return Error("bad default of '" + p.name + "'");
            std::string_view values = rest.substr(1);
            while (!values.empty()) {
                const std::size_t comma = values.find(',');
                double v = 0;
                if (!ParseNumber(values.substr(0, comma), v)) return Error("bad default of '" + p.name + "'");
                p.defaults.push_back(static_cast<float>(v));
                if (comma == std::string_view::npos) break;
                values = values.substr(comma + 1);
            }
            // Fewer values than the type holds are accepted and kept as listed: "float4 C = 1, 2"
            // stores two. A lone "=" leaves the list empty and fails here.
            if (p.defaults.empty() || p.defaults.size() > static_cast<std::size_t>(type->floats)) {
                return Error("wrong number of values for '" + p.name + "'");
            }
            p.hasDefault = true;
        }
        // Lets several included files declare a parameter they share. The first declaration
        // stands: a default given only by a later one is checked, then dropped.
        for (const auto& existing : mOut.params) {
            if (existing.name == p.name) {
                if (existing.type != p.type) return Error("'" + p.name + "' declared again with another type");
                return true;
            }
        }
        mOut.params.push_back(std::move(p));
        return true;
    }

    // A template because the reader is a lambda, whose type has no name. `line` is the counter
    // that the lambda itself advances.
    template <typename NextLine>
    bool Sampler(bool cube, std::string_view rest, NextLine& nextLine, int& line) {
        EffectSource::Sampler sampler;
        sampler.cube = cube;
        const std::string_view name = Word(rest);
        if (!IsIdentifier(name)) return Error("bad sampler name");
        sampler.name = std::string(name);
        if (rest.empty() || rest.front() != '=') return Error("sampler '" + sampler.name + "' names no texture");
        rest = Trim(rest.substr(1));
        const std::string_view texture = Word(rest);
        const auto param = std::find_if(mOut.params.begin(), mOut.params.end(), [&](const auto& p) { return p.name == texture; });
        if (param == mOut.params.end() || param->type != ParamType::Texture) {
            return Error("sampler '" + sampler.name + "' names no texture parameter");
        }
        sampler.texture = std::string(texture);
        // Samplers and parameters share one set of names, because both become uniforms of the same
        // program. A sampler therefore cannot be called like its own texture.
        if (Declared(sampler.name)) return Error("'" + sampler.name + "' declared twice");
        if (mOut.samplers.size() >= kMaxSamplersPerEffect) return Error("too many samplers");
        std::string_view s;
        while (NextStatement(nextLine, line, s)) {
            if (s == "end") break;
            std::string_view value = s;
            const std::string_view key = Word(value);
            if (value.empty() || value.front() != '=') return Error("expected 'State = value'");
            const StateName* state = nullptr;
            for (const StateName& n : kSamplerStates) {
                if (EqualNoCase(n.name, key)) state = &n;
            }
            std::uint32_t v = 0;
            if (!state) return Error("unknown sampler state '" + std::string(key) + "'");
            if (!ParseValue(state->kind, value.substr(1), v)) return Error("bad value of '" + std::string(key) + "'");
            // States are kept in file order, and one given twice is stored twice.
            sampler.states.emplace_back(static_cast<SamplerState>(state->state), v);
        }
        // NextStatement empties `s` when the text runs out, so anything but "end" here means the
        // block was never closed.
        if (s != "end") return Error("sampler '" + sampler.name + "' has no end");
        mOut.samplers.push_back(std::move(sampler));
        return true;
    }

    // The next statement of a block (without its comment, trimmed, not empty); false at the
    // end of the text.
    template <typename NextLine>
    bool NextStatement(NextLine& nextLine, int& line, std::string_view& out) {
        std::string_view raw;
        while (nextLine(raw)) {
            // Keeps error messages on the statement being read rather than on the line that opened
            // the block.
            mLine = line;
            if (const std::size_t c = raw.find("//"); c != std::string_view::npos) raw = raw.substr(0, c);
            out = Trim(raw);
            if (!out.empty()) return true;
        }
        out = {};
        return false;
    }

    bool Declared(const std::string& name) const {
        return std::any_of(mOut.samplers.begin(), mOut.samplers.end(), [&](const auto& s) { return s.name == name; }) ||
               std::any_of(mOut.params.begin(), mOut.params.end(), [&](const auto& p) { return p.name == name; });
    }

    // Reads the three kinds of GLSL block. The text is stored as it stands; its syntax is not
    // checked here.
    template <typename NextLine>
    bool Code(std::string_view keyword, std::string_view rest, NextLine& nextLine, int& line) {
        const bool common = keyword == "code";
        std::string name;
        if (!common) {
            const std::string_view n = Word(rest);
            if (!IsIdentifier(n) || !rest.empty()) return Error("bad stage name");
            name = std::string(n);
            // Vertex and fragment stages share one set of names, as a technique refers to a stage
            // by name alone.
            for (const auto& s : mOut.stages) {
                if (s.name == name) return Error("stage '" + name + "' declared twice");
            }
        } else if (!rest.empty()) {
            return Error("'code' takes no name");
        }
        const int first = line + 1;
        std::string code;
        std::string_view raw;
        while (true) {
            // mLine is not moved while reading the block, so this error names the line that opened
            // it.
            if (!nextLine(raw)) return Error("code block has no end");
            // Only a line holding nothing but "end" closes the block. "end" followed by a comment
            // does not, unlike in samplers and techniques, where comments are removed first.
            if (Trim(raw) == "end") break;
            code.append(raw);
            code.push_back('\n');
            if (code.size() > (1u << 20)) return Error("code block too long");
        }
        if (common) {
            // The #line directive makes the GLSL compiler count from the block's place in its
            // file. A stage gets no directive here; its first line is kept in Stage::line instead.
            mOut.common.push_back("#line " + std::to_string(first) + "\n" + code);
        } else {
            EffectSource::Stage stage;
            stage.name = name;
            stage.vertex = keyword == "vertex";
            stage.code = std::move(code);
            stage.line = first;
            // Records how many shared blocks the stage may see. In the order code, vertex A, code,
            // fragment B, A gets 1 and B gets 2.
            stage.commonBlocks = mOut.common.size();
            mOut.stages.push_back(std::move(stage));
        }
        return true;
    }

    template <typename NextLine>
    bool Technique(std::string_view rest, NextLine& nextLine, int& line) {
        EffectSource::Technique technique;
        const std::string_view name = Word(rest);
        if (!IsIdentifier(name) || !rest.empty()) return Error("bad technique name");
        technique.name = std::string(name);
        if (mOut.techniques.size() >= kMaxTechniques) return Error("too many techniques");
        std::string_view s;
        while (NextStatement(nextLine, line, s)) {
            if (s == "end") break;
            std::string_view value = s;
            const std::string_view key = Word(value);
            // Applies to the whole technique wherever it stands, even after a pass. The rest of
            // the line is taken as one extension name, so several need a line each.
            if (key == "requires") {
                if (value.empty()) return Error("'requires' needs an extension name");
                technique.requires_.emplace_back(value);
                continue;
            }
            if (key == "pass") {
                const std::string_view passName = Word(value);
                if (!IsIdentifier(passName) || !value.empty()) return Error("bad pass name");
                if (technique.passes.size() >= kMaxPasses) return Error("too many passes");
                // A pass has no "end" of its own: it lasts until the next "pass" or the end of the
                // technique, and the states that follow go to the last pass in the list.
                technique.passes.push_back(EffectSource::Pass{std::string(passName), {}, {}, {}});
                continue;
            }
            if (technique.passes.empty()) return Error("state outside a pass");
            if (value.empty() || value.front() != '=') return Error("expected 'State = value'");
            value = Trim(value.substr(1));
            EffectSource::Pass& pass = technique.passes.back();
            // Stage assignments look like render states but name a stage, so they are handled
            // before the state table is searched. A second assignment in the same pass replaces
            // the first.
            if (EqualNoCase(key, "VertexShader") || EqualNoCase(key, "PixelShader")) {
                const bool vertex = EqualNoCase(key, "VertexShader");
                const auto stage = std::find_if(mOut.stages.begin(), mOut.stages.end(), [&](const auto& st) { return st.name == value; });
                // Stage names are unique, so a match of the wrong kind means no stage of the right
                // kind has that name.
                if (stage == mOut.stages.end() || stage->vertex != vertex) {
                    return Error("no " + std::string(vertex ? "vertex" : "fragment") + " stage '" + std::string(value) + "'");
                }
                (vertex ? pass.vertexStage : pass.fragmentStage) = std::string(value);
                continue;
            }
            const StateName* state = nullptr;
            for (const StateName& n : kRenderStates) {
                if (EqualNoCase(n.name, key)) state = &n;
            }
            std::uint32_t v = 0;
            if (!state) return Error("unknown render state '" + std::string(key) + "'");
            if (!ParseValue(state->kind, value, v)) return Error("bad value of '" + std::string(key) + "'");
            pass.states.emplace_back(static_cast<RenderState>(state->state), v);
        }
        if (s != "end") return Error("technique '" + technique.name + "' has no end");
        if (technique.passes.empty()) return Error("technique '" + technique.name + "' has no pass");
        // Can only be tested once the block is complete, because the stages may be assigned
        // anywhere among a pass's states.
        for (const auto& pass : technique.passes) {
            if (pass.vertexStage.empty() || pass.fragmentStage.empty()) {
                return Error("pass '" + pass.name + "' needs a vertex and a fragment stage");
            }
        }
        mOut.techniques.push_back(std::move(technique));
        return true;
    }

    EffectInclude* mInclude;
    // Filled as statements are read, so after an error it still holds what came before.
    EffectSource& mOut;
    int mLine = 0;
    // Counts include statements over the whole parse and never goes down, unlike the depth.
    int mIncludes = 0;
};

}  // namespace

bool ParseEffect(std::string_view text, EffectInclude* include, EffectSource& out, std::string* error) {
    // Drops earlier contents, since the parser only appends and would otherwise report old names
    // as declared twice.
    out = EffectSource{};
    Parser parser(include, out);
    if (!parser.Parse(text, 0)) {
        if (error) *error = parser.error;
        return false;
    }
    // Tested here and not in Parse, because an included file may well hold only parameters or
    // shared code. This message has no line number, as it concerns the effect as a whole.
    if (out.techniques.empty()) {
        if (error) *error = "no technique";
        return false;
    }
    return true;
}

}  // namespace gpu
