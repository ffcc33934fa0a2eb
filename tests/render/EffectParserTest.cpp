// The effect file format: what a valid file gives, and the errors of invalid ones.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/gpu/Effect.h"

namespace {

// Serves includes from a map, recording opens and closes.
class MapInclude : public gpu::EffectInclude {
public:
    // Hands out a pointer into the map's own string instead of a copy, so an entry has to stay
    // unchanged from Open until its Close. A name that isn't in the map fails before the counter
    // moves, which keeps a failed open from needing a matching close.
    gpu::HRESULT Open(const std::string& name, const void*, const void** data, std::uint32_t* bytes) override {
        auto it = files.find(name);
        if (it == files.end()) return gpu::E_FAIL;
        ++opens;
        *data = it->second.data();
        *bytes = static_cast<std::uint32_t>(it->second.size());
        return gpu::S_OK;
    }
    // Nothing to free, since the map still owns the bytes; the count is all a test needs.
    gpu::HRESULT Close(const void*) override {
        ++closes;
        return gpu::S_OK;
    }
    std::map<std::string, std::string> files;
    int opens = 0;
    int closes = 0;
};

constexpr const char* kValid = R"(// comment line
include "shared.fxh"
param float4 Tint = 1, 0.5, 0.25    // three of four values
param texture tex0
sampler2D Map = tex0
    MinFilter = Linear
    AddressU = Clamp
    BorderColor = 0xFF00FF00
end
code
float Half(float x) { return x * 0.5; }
end
vertex VS
void main() { gl_Position = WorldViewProj * inPosition; }
end
fragment PS
void main() { FragColor = Tint; }
end
technique Best
    requires GL_ARB_something
    pass First
        VertexShader = VS
        PixelShader = PS
        CullMode = None
        SrcBlend = InvSrcAlpha
        AlphaRef = 128
        ZWriteEnable = false
        DepthBias = -0.5
    pass Second
        VertexShader = VS
        PixelShader = PS
end
technique Fallback
    pass Only
        VertexShader = VS
        PixelShader = PS
end
)";

TEST(EffectParserTest, ValidFile) {
    MapInclude include;
    include.files["shared.fxh"] = "param float4x4 WorldViewProj\n";
    gpu::EffectSource src;
    std::string error;
    ASSERT_TRUE(gpu::ParseEffect(kValid, &include, src, &error)) << error;
    EXPECT_EQ(include.opens, 1);
    EXPECT_EQ(include.closes, 1);
    // WorldViewProj from the include, then Tint and tex0. The included parameter comes first
    // because parameters keep the order in which their statements are met.
    ASSERT_EQ(src.params.size(), 3u);
    EXPECT_EQ(src.params[0].name, "WorldViewProj");
    EXPECT_EQ(src.params[0].type, gpu::ParamType::Matrix);
    // A float4 given three values keeps just those three; the list isn't padded to four.
    EXPECT_EQ(src.params[1].defaults, (std::vector<float>{1.0f, 0.5f, 0.25f}));
    ASSERT_EQ(src.samplers.size(), 1u);
    EXPECT_EQ(src.samplers[0].texture, "tex0");
    EXPECT_FALSE(src.samplers[0].cube);
    // Vector comparison depends on order, so this also checks that states are kept in file order.
    const std::vector<std::pair<gpu::SamplerState, std::uint32_t>> samplerStates = {
        {gpu::SAMP_MINFILTER, gpu::TEXF_LINEAR}, {gpu::SAMP_ADDRESSU, gpu::TADDRESS_CLAMP}, {gpu::SAMP_BORDERCOLOR, 0xFF00FF00u}};
    EXPECT_EQ(src.samplers[0].states, samplerStates);
    EXPECT_EQ(src.common.size(), 1u);
    ASSERT_EQ(src.stages.size(), 2u);
    EXPECT_TRUE(src.stages[0].vertex);
    EXPECT_EQ(src.stages[0].commonBlocks, 1u);
    EXPECT_EQ(src.stages[0].line, 14);
    ASSERT_EQ(src.techniques.size(), 2u);
    const auto& best = src.techniques[0];
    EXPECT_EQ(best.requires_, std::vector<std::string>{"GL_ARB_something"});
    ASSERT_EQ(best.passes.size(), 2u);
    EXPECT_EQ(best.passes[0].vertexStage, "VS");
    // Render state values are 32-bit words, so a float state such as DepthBias is stored as its
    // bit pattern and not converted to an integer: -0.5f becomes 0xBF000000. AlphaRef, by
    // contrast, is the plain integer 128.
    float bias = -0.5f;
    std::uint32_t biasBits;
    std::memcpy(&biasBits, &bias, 4);
    const std::vector<std::pair<gpu::RenderState, std::uint32_t>> states = {
        {gpu::RS_CULLMODE, gpu::CULL_NONE}, {gpu::RS_SRCBLEND, gpu::BLEND_INVSRCALPHA}, {gpu::RS_ALPHAREF, 128},
        {gpu::RS_ZWRITEENABLE, 0},          {gpu::RS_DEPTHBIAS, biasBits}};
    EXPECT_EQ(best.passes[0].states, states);
    // Second sets no states of its own, and those of First don't carry over into it.
    EXPECT_TRUE(best.passes[1].states.empty());
}

TEST(EffectParserTest, Errors) {
    const std::string stages = "param texture t\nvertex V\nx\nend\nfragment F\ny\nend\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"bogus line\n", "line 1: unknown statement 'bogus'"},
        {"param float3x3 M\n", "line 1: unknown parameter type 'float3x3'"},
        {"param float 2bad\n", "line 1: bad parameter name '2bad'"},
        {"param float gl_Thing\n", "line 1: bad parameter name 'gl_Thing'"},
        {"param float2 S = 1, 2, 3\n", "line 1: wrong number of values for 'S'"},
        {"param float S = x\n", "line 1: bad default of 'S'"},
        {"param float S\nparam int S\n", "line 2: 'S' declared again with another type"},
        {"sampler2D S = nothing\nend\n", "line 1: sampler 'S' names no texture parameter"},
        {"param texture t\nsampler2D S = t\n", "line 2: sampler 'S' has no end"},
        {"param texture t\nsampler2D S = t\nMinFilter = Fuzzy\nend\n", "line 3: bad value of 'MinFilter'"},
        {"param texture t\nsampler2D S = t\nWobble = 1\nend\n", "line 3: unknown sampler state 'Wobble'"},
        {"vertex V\nvoid main() {}\n", "line 1: code block has no end"},
        {"vertex V\nend\nvertex V\nend\n", "line 3: stage 'V' declared twice"},
        {stages + "technique T\nCullMode = None\nend\n", "line 9: state outside a pass"},
        {stages + "technique T\npass P\nVertexShader = F\nend\n", "line 10: no vertex stage 'F'"},
        {stages + "technique T\npass P\nVertexShader = V\nend\n", "line 11: pass 'P' needs a vertex and a fragment stage"},
        {stages + "technique T\npass P\nZFunc = Sometimes\nend\n", "line 10: bad value of 'ZFunc'"},
        {stages + "technique T\npass P\nFrobnicate = 1\nend\n", "line 10: unknown render state 'Frobnicate'"},
        {stages + "technique T\npass P\n", "line 9: technique 'T' has no end"},
        {stages + "technique T\nend\n", "line 9: technique 'T' has no pass"},
        {stages, "no technique"},
        {"include \"missing.fxh\"\n", "line 1: cannot include 'missing.fxh'"},
        {"include missing.fxh\n", "line 1: include needs a quoted name"},
        {"include \"self.fxh\"\n", "includes nest too deep"},
        {[] {
             std::string many;
             // The first 64 includes are accepted and the 65th fails. The included file is empty,
             // so the count alone causes the error, not nesting or content.
             for (int i = 0; i < 65; ++i) many += "include \"empty.fxh\"\n";
             return many;
         }(),
         "line 65: too many includes"},
    };
    // One include handler serves all the cases, so its counters add up over the whole table.
    MapInclude include;
    // Includes itself, which would recurse without end if the parser had no depth limit.
    include.files["self.fxh"] = "include \"self.fxh\"\n";
    include.files["empty.fxh"] = "";
    for (const Case& c : cases) {
        gpu::EffectSource src;
        std::string error;
        EXPECT_FALSE(gpu::ParseEffect(c.text, &include, src, &error)) << c.text;
        // A substring match, so a case may leave out the line prefix, as "no technique" does.
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error << "\nwanted: " << c.error;
    }
    // Every include that was opened was closed again, errors included.
    EXPECT_EQ(include.opens, include.closes);
}

}  // namespace
