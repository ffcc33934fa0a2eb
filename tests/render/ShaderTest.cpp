// Shaders: the fallback to the main shader, the fatal cases, nested includes, and parameters
// shared through the pool.

#include <cstring>

#include "tests/render/HwTestSupport.h"

namespace {

using namespace hwtest;

// Adds small effect files to the test's data store, requests them with render::GetShader and
// checks the technique chosen, the log, shared parameter values and one drawn pixel. The effect
// below is the valid sample: it takes its inputs and DiffuseColor from common.fxh and paints that
// colour unchanged. Files must be added before the first request for their name. Two death tests
// cover effects that cannot be used at all, where the process exits with code 1 and a message.
constexpr const char* kSolid = R"(
include "common.fxh"
vertex V
void main() { gl_Position = PixelToClip(inPositionT); }
end
fragment F
void main() { FragColor = DiffuseColor; }
end
technique Plain
    pass P0
        VertexShader = V
        PixelShader = F
end
)";

// Each test gets a new device, data store and log from HwFixture, and TearDown empties the shader
// caches, so a name used in one test is loaded afresh in the next.
class ShaderTest : public HwFixture {};

// A missing or broken effect draws with the main shader's effect; a valid one with its own.
TEST_F(ShaderTest, MissingOrBrokenFilesFallBackToTheMainShader) {
    data.files->Add("data\\shader\\broken.fx", "technique Oops\nnot an effect\nend\n");
    // This one parses as an effect, but its vertex shader uses an undeclared name, so the failure
    // comes when the GLSL is compiled. broken.fx already fails in the effect parser.
    data.files->Add("data\\shader\\badglsl.fx",
                    "include \"common.fxh\"\nvertex V\nvoid main() { gl_Position = nonsense; }\nend\n"
                    "fragment F\nvoid main() { FragColor = vec4(1.0); }\nend\n"
                    "technique T\n    pass P\n        VertexShader = V\n        PixelShader = F\nend\n");
    data.files->Add("data\\shader\\solid.fx", kSolid);
    for (const char* name : {"data\\shader\\absent.fx", "data\\shader\\broken.fx", "data\\shader\\badglsl.fx"}) {
        Shader* shader = render::GetShader(name);
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->TechniqueName(), "Lit") << name;
        EXPECT_TRUE(log.Has(std::string("Shader ") + name + " not found, loading default")) << name;
    }
    // The single line comes from the main shader's own load during device setup, so three
    // fallbacks add nothing to the count.
    EXPECT_EQ(log.Count("    ... using technique Lit"), 1);  // the fallback logs no technique
    EXPECT_TRUE(log.Has("Shader data\\shader\\broken.fx: line 2: state outside a pass"));
    Shader* solid = render::GetShader("data\\shader\\solid.fx");
    EXPECT_EQ(solid->TechniqueName(), "Plain");
    EXPECT_EQ(solid->GetPassCount(), 1);
    EXPECT_TRUE(log.Has("    ... using technique Plain"));
    EXPECT_EQ(render::GetShader(kMainShader), device->MainShader());
}

// Parameters are shared: a value the device sets on the main effect reaches another effect.
TEST_F(ShaderTest, ParametersAreSharedThroughThePool) {
    data.files->Add("data\\shader\\solid.fx", kSolid);
    Shader* solid = render::GetShader("data\\shader\\solid.fx");
    // solid was loaded before this call, so finding green 0.5 in its DiffuseColor shows that the
    // value lives in the shared pool and was not copied at load time.
    device->SetMaterial(nullptr, ColorValue(1.0f, 0.5f, 0.0f, 1.0f), true);
    float value[4] = {};
    solid->GetEffect()->GetValue(solid->GetEffect()->GetParameterByName(0, "DiffuseColor"), value, 16);
    EXPECT_FLOAT_EQ(value[1], 0.5f);
    // And it draws with it.
    ASSERT_TRUE(device->BeginFrame());
    // The layout must match the stride of 28 passed to the draw: 16 bytes of position, 4 of
    // colour, 8 of texture coordinates. Corners at -0.5 and 7.5 cover pixels 0 to 7 exactly. The
    // vertex colour is 0, so an orange pixel can come only from DiffuseColor.
    struct T {
        float x, y, z, rhw;
        std::uint32_t c;
        float u, v;
    } quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0}, {7.5f, -0.5f, 0, 1, 0, 0, 0}, {7.5f, 7.5f, 0, 1, 0, 0, 0}, {-0.5f, 7.5f, 0, 1, 0, 0, 0}};
    device->SetShader(shaderid::kSprite2D);  // sets the pre-transformed declaration
    solid->Begin();
    solid->BeginPass(0);
    device->GetGpuDevice()->DrawPrimitiveUP(gpu::PT_TRIANGLEFAN, 2, quad, 28);
    solid->EndPass();
    solid->End();
    device->EndFrame(AnyContext());
    gpu::Ref<gpu::Surface> back, copy;
    device->GetGpuDevice()->GetBackBuffer(0, 0, back);
    // The back buffer is copied into a system-memory surface, which can be locked for reading.
    device->GetGpuDevice()->CreateOffscreenPlainSurface(kWidth, kHeight, gpu::FMT_X8R8G8B8, gpu::POOL_SYSTEMMEM, copy);
    device->GetGpuDevice()->GetRenderTargetData(back.Get(), copy.Get());
    gpu::LockedRect lock;
    copy->LockRect(lock, nullptr, gpu::LOCK_READONLY);
    // Texel 2 of the top row lies inside the quad. Green 0.5 * 255 = 127.5 arrives as 0x80, and
    // the mask drops the unused high byte.
    EXPECT_EQ(static_cast<const std::uint32_t*>(lock.bits)[2] & 0xFFFFFF, 0xFF8000u);
    copy->UnlockRect();
}

// Includes nest: an include inside an include is read while its parent is still being read,
// and the same base name under other folders is one file of data\shader\.
TEST_F(ShaderTest, NestedIncludes) {
    data.files->Add("data\\shader\\outer.fxh", "include \"inner.fxh\"\nparam float OuterValue = 2\n");
    data.files->Add("data\\shader\\inner.fxh", "param float InnerValue = 3\n");
    // Both include lines end in outer.fxh under different folders. They resolve to the same file,
    // and naming it twice must not spoil the effect.
    data.files->Add("data\\shader\\nested.fx", std::string("include \"some/dir/outer.fxh\"\ninclude \"other\\\\outer.fxh\"\n") + kSolid);
    Shader* shader = render::GetShader("data\\shader\\nested.fx");
    EXPECT_EQ(shader->TechniqueName(), "Plain");
    gpu::Effect* effect = shader->GetEffect();
    float v = 0;
    effect->GetValue(effect->GetParameterByName(0, "OuterValue"), &v, 4);
    EXPECT_FLOAT_EQ(v, 2.0f);
    effect->GetValue(effect->GetParameterByName(0, "InnerValue"), &v, 4);
    EXPECT_FLOAT_EQ(v, 3.0f);

    ShaderIncludeHandler handler;
    const void* a = nullptr;
    const void* b = nullptr;
    std::uint32_t na = 0, nb = 0;
    EXPECT_EQ(handler.Open("x/y/outer.fxh", nullptr, &a, &na), gpu::S_OK);
    EXPECT_EQ(handler.Close(a), gpu::S_OK);
    EXPECT_EQ(handler.Open("OUTER.FXH", nullptr, &b, &nb), gpu::S_OK);
    EXPECT_EQ(a, b);  // still open after Close: files go with the handler
    EXPECT_EQ(handler.OpenFileCount(), 1u);
    // a still holds the pointer from the earlier Open, so the null and the zero size below show
    // that a failed Open resets both outputs.
    EXPECT_EQ(handler.Open("missing.fxh", nullptr, &a, &na), gpu::E_FAIL);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(na, 0u);
}

TEST_F(ShaderTest, NoValidTechniqueEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string text = kSolid;
    // The 16 characters replaced are "technique Plain" and its newline. The added requirement
    // cannot be met, and with no second technique to choose the load is fatal.
    text.replace(text.find("technique Plain\n"), 16, "technique Plain\n    requires GL_TW_no_such_extension\n");
    data.files->Add("data\\shader\\fancy.fx", text);
    EXPECT_EXIT(render::GetShader("data\\shader\\fancy.fx"), ::testing::ExitedWithCode(1),
                "Shader data.shader.fancy.fx does not contain any valid techniques for the current hardware.");
}

TEST_F(ShaderTest, UnusableDefaultEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The device loaded the good main shader during setup. Replacing the file now still makes the
    // fallback fail, because the fallback reads the file again instead of reusing the loaded
    // shader.
    data.files->Add("data\\shader\\model.fx", "this is not an effect\n");
    EXPECT_EXIT(render::GetShader("data\\shader\\missing.fx"), ::testing::ExitedWithCode(1), "Unable to load shader data.shader.model.fx");
}

}  // namespace
