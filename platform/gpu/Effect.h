#pragma once

// Effects: the program's shader files (".fx" in data\shader\), in a small text format of our
// own, compiled to OpenGL programs.
//
// File format (one statement per line; "//" starts a comment outside code blocks):
//
//   include "common.fxh"              text of another file, served by the EffectInclude
//   param float4x4 WorldViewProj      parameters: float, float2, float3, float4, float4x4,
//   param float WaterAlpha = 1        int, bool, texture; a value list sets the default
//   sampler2D DiffuseMap = tex0       a sampler of a texture parameter (samplerCube for cube
//       MinFilter = Linear            maps), with sampler states, up to "end"
//   end
//   code                              GLSL shared by every stage compiled after it, up to a
//   ...                               line that is only "end"
//   end
//   vertex ModelVS                    a named GLSL vertex stage with its own main(), up to "end"
//   fragment ModelPS                  a named GLSL fragment stage, writing FragColor
//   technique Lit                     techniques of passes, up to "end"
//       requires GL_ARB_something     the technique is valid only with that extension
//       pass P0
//           VertexShader = ModelVS
//           PixelShader = ModelPS
//           CullMode = None           render states by name, values as numbers, true/false
//   end                               or names (CCW, SrcAlpha, LessEqual, ...)
//
// Every stage sees uniforms for all parameters and samplers of its effect (by their names;
// a sampler's "tw_bound_<name>" says whether a texture of its kind is set), the vertex inputs
// inPosition (vec4), inNormal, inColor (vec4, 0..1), inTexCoord0, inTexCoord1 and
// inPositionT (pre-transformed x, y in pixels, z, rhw), and the helper PixelToClip(vec4) for
// pre-transformed positions. Vertex stages write gl_Position in the program's own clip space
// (row-vector matrices: write `M * v` in GLSL for the design's v x M); the layer turns it into
// OpenGL's. Alpha test states act on FragColor.a.
//
// Parameters live in an EffectPool: every effect created with the same pool shares one value
// per parameter name, so a value set through one effect is seen by all of them. A technique
// is valid when its extensions are present and all its passes compile and link.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/Gpu.h"

namespace gpu {

enum class ParamType { Float, Float2, Float3, Float4, Matrix, Int, Bool, Texture, SamplerFlag };

using ParamHandle = std::uint32_t;      // 0: none
using TechniqueHandle = std::uint32_t;  // 0: none

struct TechniqueDesc {
    std::string name;
    std::uint32_t passes = 0;
};

// The state manager an effect reports its pass states to. Counted like every device object;
// an effect holds a reference to its manager.
class EffectStateManager {
public:
    virtual HRESULT QueryInterface(const char* interfaceId, void** out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
    virtual HRESULT SetTransform(TransformState state, const float* matrix16) = 0;
    virtual HRESULT SetMaterial(const void* material) = 0;
    virtual HRESULT SetLight(std::uint32_t index, const void* light) = 0;
    virtual HRESULT LightEnable(std::uint32_t index, bool enable) = 0;
    virtual HRESULT SetRenderState(RenderState state, std::uint32_t value) = 0;
    virtual HRESULT SetTexture(std::uint32_t stage, BaseTexture* texture) = 0;
    virtual HRESULT SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) = 0;
    virtual HRESULT SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) = 0;
    virtual HRESULT SetNPatchMode(float segments) = 0;
    virtual HRESULT SetFVF(std::uint32_t fvf) = 0;
    virtual HRESULT SetVertexShader(Program* program) = 0;
    virtual HRESULT SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count4) = 0;
    virtual HRESULT SetVertexShaderConstantI(std::uint32_t start, const int* data, std::uint32_t count4) = 0;
    virtual HRESULT SetVertexShaderConstantB(std::uint32_t start, const int* data, std::uint32_t count) = 0;
    virtual HRESULT SetPixelShader(Program* program) = 0;
    virtual HRESULT SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count4) = 0;
    virtual HRESULT SetPixelShaderConstantI(std::uint32_t start, const int* data, std::uint32_t count4) = 0;
    virtual HRESULT SetPixelShaderConstantB(std::uint32_t start, const int* data, std::uint32_t count) = 0;

protected:
    virtual ~EffectStateManager() = default;
};
// The identifier a state manager answers QueryInterface for.
constexpr const char* kStateManagerInterfaceId = "79AAB587-6DBC-4FA7-82DE-37FA1781C5CE";

// Serves the files an effect includes. Open answers S_OK with the file's bytes (which stay
// valid until Close of the same data, or longer) or a failure; Close is called once per
// successful Open, after the included text has been read.
class EffectInclude {
public:
    virtual ~EffectInclude() = default;
    virtual HRESULT Open(const std::string& name, const void* parentData, const void** data, std::uint32_t* bytes) = 0;
    virtual HRESULT Close(const void* data) = 0;
};

class EffectPool final : public Object {
public:
    static Ref<EffectPool> Create();

    struct Slot {
        std::string name;
        ParamType type = ParamType::Float;
        std::array<float, 16> value{};
        int intValue = 0;
        Ref<BaseTexture> texture;
        std::uint64_t version = 1;
    };
    // The slot of a name, made when first declared; null when the name is declared again
    // with another type.
    Slot* Declare(const std::string& name, ParamType type, const std::vector<float>& defaults, bool hasDefault);
    Slot* Find(std::string_view name);
    Slot& At(std::uint32_t index) { return *mSlots[index]; }
    // The slot of a parameter handle (index + 1), or null.
    Slot* SlotOf(std::uint32_t handle) { return handle != 0 && handle <= mSlots.size() ? mSlots[handle - 1].get() : nullptr; }
    std::uint32_t IndexOf(const Slot* slot) const;
    std::uint64_t NextVersion() { return ++mVersion; }

private:
    EffectPool() = default;
    std::vector<std::unique_ptr<Slot>> mSlots;
    std::uint64_t mVersion = 1;
};

// The parsed form of an effect file, before anything is compiled. Public for the parser's
// tests and fuzzing.
struct EffectSource {
    struct Param {
        std::string name;
        ParamType type = ParamType::Float;
        std::vector<float> defaults;
        bool hasDefault = false;
    };
    struct Sampler {
        std::string name;
        std::string texture;
        bool cube = false;
        std::vector<std::pair<SamplerState, std::uint32_t>> states;
    };
    struct Stage {
        std::string name;
        bool vertex = true;
        std::string code;
        int line = 0;              // first line of the code in its file
        std::size_t commonBlocks;  // how many "code" blocks precede it
    };
    struct Pass {
        std::string name;
        std::string vertexStage;
        std::string fragmentStage;
        std::vector<std::pair<RenderState, std::uint32_t>> states;
    };
    struct Technique {
        std::string name;
        std::vector<std::string> requires_;
        std::vector<Pass> passes;
    };
    std::vector<Param> params;
    std::vector<Sampler> samplers;
    std::vector<std::string> common;
    std::vector<Stage> stages;
    std::vector<Technique> techniques;
};

// Parses an effect file. Includes nest at most 8 deep, 64 in all. False with a message
// ("line 12: unknown render state 'Foo'") when the text is not a valid effect.
bool ParseEffect(std::string_view text, EffectInclude* include, EffectSource& out, std::string* error);

class Effect final : public Object {
public:
    // Technique and pass calls.
    HRESULT FindNextValidTechnique(TechniqueHandle after, TechniqueHandle* next);
    HRESULT ValidateTechnique(TechniqueHandle technique);
    HRESULT GetTechniqueDesc(TechniqueHandle technique, TechniqueDesc& out) const;
    TechniqueHandle GetTechniqueByName(std::string_view name) const;
    HRESULT SetTechnique(TechniqueHandle technique);
    TechniqueHandle GetCurrentTechnique() const { return mTechnique; }
    // Begins the current technique; `flags` is accepted and ignored (states are never saved).
    HRESULT Begin(std::uint32_t* passes, std::uint32_t flags);
    HRESULT BeginPass(std::uint32_t pass);
    HRESULT CommitChanges();
    HRESULT EndPass();
    HRESULT End();
    void SetStateManager(EffectStateManager* manager);
    EffectStateManager* GetStateManager() const { return mManager; }
    void OnLostDevice() {}
    void OnResetDevice() {}

    // Parameters (shared through the pool).
    ParamHandle GetParameterByName(ParamHandle parent, std::string_view name) const;
    HRESULT SetMatrix(ParamHandle param, const float* matrix16);
    HRESULT SetVector(ParamHandle param, const float* vector4);
    HRESULT SetFloat(ParamHandle param, float value);
    HRESULT SetInt(ParamHandle param, int value);
    HRESULT SetBool(ParamHandle param, bool value);
    // Raw floats: as many as the parameter holds, at most bytes / 4.
    HRESULT SetValue(ParamHandle param, const void* data, std::uint32_t bytes);
    HRESULT SetTexture(ParamHandle param, BaseTexture* texture);
    HRESULT GetValue(ParamHandle param, void* data, std::uint32_t bytes) const;
    BaseTexture* GetTexture(ParamHandle param) const;

    EffectPool& Pool() const { return *mPool; }
    Device* GetDevice() const { return mDevice.Get(); }

    struct PassProgram;

private:
    friend HRESULT CreateEffect(Device*, const void*, std::size_t, EffectInclude*, EffectPool*, Ref<Effect>&, std::string*);
    Effect() = default;
    ~Effect() override;
    HRESULT Link(std::size_t technique, std::string* error);
    HRESULT ApplyPass(bool everything);
    void SetSlot(ParamHandle param, const float* values, int count, int intValue);

    Ref<Device> mDevice;
    Ref<EffectPool> mPool;
    EffectSource mSource;
    std::vector<std::uint32_t> mSamplerSlots;  // pool slot of each sampler's texture
    std::vector<std::uint32_t> mShaders;                           // compiled stages, by stage index
    std::vector<std::vector<std::unique_ptr<PassProgram>>> mPrograms;  // per technique, per pass
    std::vector<int> mValidity;                       // per technique: -1 unknown, 0 invalid, 1 valid
    TechniqueHandle mTechnique = 0;
    bool mInBegin = false;
    int mPass = -1;
    std::vector<std::uint64_t> mSentTextures;  // pool version of each sampler's texture as set
    EffectStateManager* mManager = nullptr;
};

// Parses and compiles an effect: every GLSL stage must compile (linking is checked per
// technique). `errors` receives the parser's or compiler's messages. Without a pool the
// effect gets one of its own.
HRESULT CreateEffect(Device* device, const void* data, std::size_t bytes, EffectInclude* include, EffectPool* pool,
                     Ref<Effect>& out, std::string* errors);

}  // namespace gpu
