// Effects: the shared parameter pool, compiling an effect's stages, linking the passes of a
// technique, and applying a pass through the state manager.

#include <algorithm>
#include <cstring>

#include "platform/gpu/Gpu_local.h"

namespace gpu {

// ---------------------------------------------------------------------------------------------
// Pool

namespace {

// Turns effect text into linked GLSL programs and feeds them states, textures and parameter
// values. CreateEffect parses the text, declares its parameters in a pool and compiles the stages;
// Link joins them into programs when a technique is first validated or begun, and remembers the
// outcome. Values live in pool slots, which effects with the same pool share, and a changed value
// gets a new version number. ApplyPass compares versions to copy only what a program hasn't
// received yet. Drawing calls Begin, BeginPass, CommitChanges after changes within the pass,
// EndPass and End, in that order.
int FloatCount(ParamType type) {
    switch (type) {
        case ParamType::Float: return 1;
        case ParamType::Float2: return 2;
        case ParamType::Float3: return 3;
        case ParamType::Float4: return 4;
        case ParamType::Matrix: return 16;
        default: return 0;
    }
}

// Null means that the type has no plain uniform. Prelude and Link both skip such parameters, so
// the declarations and the lookups stay in step.
const char* GlslType(ParamType type) {
    switch (type) {
        case ParamType::Float: return "float";
        case ParamType::Float2: return "vec2";
        case ParamType::Float3: return "vec3";
        case ParamType::Float4: return "vec4";
        case ParamType::Matrix: return "mat4";
        case ParamType::Int: return "int";
        case ParamType::Bool: return "bool";
        default: return nullptr;
    }
}

}  // namespace

Ref<EffectPool> EffectPool::Create() { return Ref<EffectPool>::Adopt(new EffectPool); }

EffectPool::Slot* EffectPool::Declare(const std::string& name, ParamType type, const std::vector<float>& defaults, bool hasDefault) {
    // The first declaration of a name wins: a later one of the same type shares the slot and its
    // current value, and its own defaults are ignored. Another type gives null, which CreateEffect
    // reports as an error.
    if (Slot* existing = Find(name)) return existing->type == type ? existing : nullptr;
    auto slot = std::make_unique<Slot>();
    slot->name = name;
    slot->type = type;
    if (hasDefault) {
        if (type == ParamType::Int || type == ParamType::Bool) {
            slot->intValue = defaults.empty() ? 0 : static_cast<int>(defaults[0]);
        } else {
            // Defaults past the sixteenth are dropped, as a slot holds one matrix at most. A
            // shorter list leaves the remaining values as they were.
            std::copy(defaults.begin(), defaults.begin() + std::min<std::ptrdiff_t>(16, static_cast<std::ptrdiff_t>(defaults.size())),
                      slot->value.begin());
        }
    }
    if (type == ParamType::Matrix && !hasDefault) {
        // A matrix without a default starts as identity: i * 5 gives elements 0, 5, 10 and 15, the
        // diagonal.
        for (int i = 0; i < 4; ++i) slot->value[static_cast<std::size_t>(i * 5)] = 1.0f;
    }
    slot->version = NextVersion();
    mSlots.push_back(std::move(slot));
    // Slots are allocated one by one, so this pointer stays good when the list grows.
    return mSlots.back().get();
}

EffectPool::Slot* EffectPool::Find(std::string_view name) {
    for (auto& s : mSlots) {
        if (s->name == name) return s.get();
    }
    return nullptr;
}

std::uint32_t EffectPool::IndexOf(const Slot* slot) const {
    for (std::size_t i = 0; i < mSlots.size(); ++i) {
        if (mSlots[i].get() == slot) return static_cast<std::uint32_t>(i);
    }
    // GetParameterByName adds 1 to the index, so this value would wrap to 0, the handle for no
    // parameter.
    return 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------------------------
// Compiling

struct Effect::PassProgram {
    // The two lists run parallel to program->uniforms: entry k of each belongs to uniform k. Link
    // must append to all three together.
    Ref<Program> program;
    std::vector<std::uint32_t> source;   // per uniform: pool slot, or sampler index for flags
    std::vector<std::uint64_t> sent;     // per uniform: pool version last copied
};

namespace {

std::string Prelude(const EffectSource& src, bool vertex) {
    // GLSL wants the version directive ahead of all other code, so it opens the text.
    std::string s = "#version 330 core\n";
    for (const auto& p : src.params) {
        // Each stage declares all parameters, used or not. The linker may drop the unused ones,
        // and Link then finds no location for them.
        if (const char* t = GlslType(p.type)) s += std::string("uniform ") + t + " " + p.name + ";\n";
    }
    for (const auto& sm : src.samplers) {
        s += std::string("uniform ") + (sm.cube ? "samplerCube " : "sampler2D ") + sm.name + ";\n";
        // The flag tells the shader whether a texture of the right kind is bound to this sampler.
        s += "uniform bool tw_bound_" + sm.name + ";\n";
    }
    if (vertex) {
        // For an 800x600 viewport at the origin, pixel (0, 0) with w = 1 becomes clip (-1, 1).
        // tw_ToGlClip then moves it by 1/800 and 1/600, half a pixel each way, and flips y, so it
        // lands on OpenGL's first pixel centre at (0.5, 0.5). Row 0 of the picture is thus
        // OpenGL's lowest row. Without clip control, depth 0, 0.5 and 1 become -1, 0 and 1.
        s += "layout(location = 0) in vec4 inPosition;\n"
             "layout(location = 1) in vec3 inNormal;\n"
             "layout(location = 2) in vec4 inColor;\n"
             "layout(location = 3) in vec2 inTexCoord0;\n"
             "layout(location = 4) in vec2 inTexCoord1;\n"
             "layout(location = 5) in vec4 inPositionT;\n"
             "uniform vec4 tw_Viewport;\n"
             "uniform float tw_DepthZeroToOne;\n"
             // Pre-transformed: pixels (centres on whole numbers), depth 0..1 and 1 / w.
             "vec4 PixelToClip(vec4 t) {\n"
             "    float w = t.w > 0.0 ? 1.0 / t.w : 1.0;\n"
             "    return vec4(((t.x - tw_Viewport.x) / tw_Viewport.z * 2.0 - 1.0) * w,\n"
             "                (1.0 - (t.y - tw_Viewport.y) / tw_Viewport.w * 2.0) * w, t.z * w, w);\n"
             "}\n"
             // The design's clip space to OpenGL's: pixel centres on whole numbers, rows from
             // the top, depth 0..1 (kept by clip control where the driver has it).
             "vec4 tw_ToGlClip(vec4 p) {\n"
             "    p.x += p.w / tw_Viewport.z;\n"
             "    p.y -= p.w / tw_Viewport.w;\n"
             "    p.y = -p.y;\n"
             "    if (tw_DepthZeroToOne == 0.0) p.z = 2.0 * p.z - p.w;\n"
             "    return p;\n"
             "}\n";
    } else {
        // Alpha is rounded to a whole number from 0 to 255 before the comparison, so that the
        // equality tests work: 0.5 gives 127.5 + 0.5 = 128. Function 1 rejects every fragment, and
        // values without a line of their own pass.
        s += "layout(location = 0) out vec4 FragColor;\n"
             "uniform int tw_AlphaFunc;\n"
             "uniform float tw_AlphaRef;\n"
             "bool tw_AlphaPasses(float alpha) {\n"
             "    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n"
             "    if (tw_AlphaFunc == 1) return false;\n"
             "    if (tw_AlphaFunc == 2) return a < tw_AlphaRef;\n"
             "    if (tw_AlphaFunc == 3) return a == tw_AlphaRef;\n"
             "    if (tw_AlphaFunc == 4) return a <= tw_AlphaRef;\n"
             "    if (tw_AlphaFunc == 5) return a > tw_AlphaRef;\n"
             "    if (tw_AlphaFunc == 6) return a != tw_AlphaRef;\n"
             "    if (tw_AlphaFunc == 7) return a >= tw_AlphaRef;\n"
             "    return true;\n"
             "}\n";
    }
    return s;
}

std::string StageSource(const EffectSource& src, const EffectSource::Stage& stage) {
    std::string s = Prelude(src, stage.vertex);
    // A stage sees just the first commonBlocks blocks, not the whole list.
    for (std::size_t i = 0; i < stage.commonBlocks && i < src.common.size(); ++i) s += src.common[i];
    // Renaming the stage's main lets the wrapper below run it and then do its own work. The line
    // directive makes compiler messages count from stage.line instead of from the top of the
    // assembled text. The stage's code has to end with a line break, or the #undef isn't read as a
    // directive.
    s += "#define main tw_UserMain\n#line " + std::to_string(stage.line) + "\n" + stage.code + "#undef main\n";
    if (stage.vertex) {
        // The conversion comes last, so the effect's code writes gl_Position in the design's clip
        // space.
        s += "void main() { tw_UserMain(); gl_Position = tw_ToGlClip(gl_Position); }\n";
    } else {
        // The test needs the final FragColor, so it follows the stage's own code. Function 0 turns
        // it off.
        s += "void main() { tw_UserMain(); if (tw_AlphaFunc != 0 && !tw_AlphaPasses(FragColor.a)) discard; }\n";
    }
    return s;
}

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length is 0 when there is no log, and the buffer still gets one character. The
    // terminator that OpenGL counts in is trimmed below, along with trailing line breaks.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data()) : glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

}  // namespace

HRESULT CreateEffect(Device* device, const void* data, std::size_t bytes, EffectInclude* include, EffectPool* pool,
                     Ref<Effect>& out, std::string* errors) {
    // Emptied first, so the caller holds no old effect after a failure.
    out.Reset();
    // The source text may have at most 4194304 bytes.
    if (!device || !data || bytes > (4u << 20)) return ERR_INVALIDCALL;
    if (!device->GlState()) return ERR_NOTAVAILABLE;
    Ref<Effect> effect = Ref<Effect>::Adopt(new Effect);
    if (!ParseEffect(std::string_view(static_cast<const char*>(data), bytes), include, effect->mSource, errors)) {
        return ERR_INVALIDDATA;
    }
    effect->mDevice = device;
    // Without a shared pool the effect gets one of its own, and its parameters are then seen by no
    // other effect.
    effect->mPool = pool ? Ref<EffectPool>(pool) : EffectPool::Create();
    for (const auto& p : effect->mSource.params) {
        // Parameters declared before a clash stay in the shared pool even though this effect
        // fails.
        if (!effect->mPool->Declare(p.name, p.type, p.defaults, p.hasDefault)) {
            if (errors) *errors = "parameter '" + p.name + "' has another type in the shared pool";
            return ERR_INVALIDDATA;
        }
    }
    for (const auto& s : effect->mSource.samplers) {
        // The slot's index is looked up once here, which spares ApplyPass a search by name.
        effect->mSamplerSlots.push_back(effect->mPool->IndexOf(effect->mPool->Find(s.texture)));
    }
    effect->mSentTextures.assign(effect->mSource.samplers.size(), 0);
    Device::Gl& gl = *device->GlState();
    gl.context->MakeCurrent();
    for (const auto& stage : effect->mSource.stages) {
        const std::string text = StageSource(effect->mSource, stage);
        const GLuint shader = glCreateShader(stage.vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        const char* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        // Stored before the status check, so the destructor also deletes a shader that failed. The
        // order matches mSource.stages, and Link uses the same index for both.
        effect->mShaders.push_back(shader);
        if (!ok) {
            if (errors) *errors = "stage '" + stage.name + "': " + InfoLog(shader, false);
            return ERR_INVALIDDATA;
        }
    }
    effect->mPrograms.resize(effect->mSource.techniques.size());
    // For each technique, -1 means not linked yet, 0 unusable and 1 linked.
    effect->mValidity.assign(effect->mSource.techniques.size(), -1);
    out = effect;
    return S_OK;
}

Effect::~Effect() {
    if (mDevice && mDevice->GlState()) {
        // Shader names belong to a context, so it has to be current for the deletion.
        mDevice->GlState()->context->MakeCurrent();
        for (GLuint s : mShaders) glDeleteShader(s);
    }
    if (mManager) mManager->Release();
}

HRESULT Effect::Link(std::size_t technique, std::string* error) {
    // Takes an index from 0, not a handle, and the index must be in range. Success and failure are
    // both remembered, so a technique is tried once, and a repeated call fails without filling in
    // the error text.
    if (mValidity[technique] >= 0) return mValidity[technique] ? S_OK : ERR_NOTAVAILABLE;
    const auto& t = mSource.techniques[technique];
    Device::Gl& gl = *mDevice->GlState();
    gl.context->MakeCurrent();
    // A missing extension rules out this technique only, so FindNextValidTechnique can go on to a
    // simpler one.
    for (const std::string& ext : t.requires_) {
        if (!epoxy_has_gl_extension(ext.c_str())) {
            if (error) *error = "needs " + ext;
            mValidity[technique] = 0;
            return ERR_NOTAVAILABLE;
        }
    }
    const auto stageIndex = [&](const std::string& name) {
        for (std::size_t i = 0; i < mSource.stages.size(); ++i) {
            if (mSource.stages[i].name == name) return i;
        }
        return std::size_t{0};
    };
    // Collected locally and moved into mPrograms once all passes have linked. A failure halfway
    // leaves the technique without programs.
    std::vector<std::unique_ptr<PassProgram>> programs;
    for (const auto& pass : t.passes) {
        auto pp = std::make_unique<PassProgram>();
        pp->program = Ref<Program>::Adopt(new Program);
        Program& prog = *pp->program;
        prog.context = gl.context;
        prog.name = glCreateProgram();
        glAttachShader(prog.name, mShaders[stageIndex(pass.vertexStage)]);
        glAttachShader(prog.name, mShaders[stageIndex(pass.fragmentStage)]);
        glLinkProgram(prog.name);
        GLint ok = GL_FALSE;
        glGetProgramiv(prog.name, GL_LINK_STATUS, &ok);
        if (!ok) {
            if (error) *error = "pass '" + pass.name + "': " + InfoLog(prog.name, true);
            mValidity[technique] = 0;
            return ERR_NOTAVAILABLE;
        }
        // glUniform1i below writes to the program in use. The tracked name is updated with it so
        // that the two agree.
        glUseProgram(prog.name);
        gl.boundProgram = prog.name;
        for (const auto& p : mSource.params) {
            if (!GlslType(p.type)) continue;
            const GLint location = glGetUniformLocation(prog.name, p.name.c_str());
            // The linked program doesn't use this parameter, so there is nothing to keep up to
            // date.
            if (location < 0) continue;
            Program::Uniform u;
            u.name = p.name;
            u.type = p.type;
            u.location = location;
            prog.uniforms.push_back(u);
            pp->source.push_back(mPool->IndexOf(mPool->Find(p.name)));
            pp->sent.push_back(0);
        }
        for (std::size_t i = 0; i < mSource.samplers.size(); ++i) {
            const auto& sm = mSource.samplers[i];
            const GLint unit = glGetUniformLocation(prog.name, sm.name.c_str());
            // Sampler i reads from texture unit i for the program's whole life, the same number
            // ApplyPass uses to set its texture.
            if (unit >= 0) glUniform1i(unit, static_cast<GLint>(i));
            Program::Uniform flag;
            flag.name = "tw_bound_" + sm.name;
            flag.type = ParamType::SamplerFlag;
            flag.location = glGetUniformLocation(prog.name, flag.name.c_str());
            // Neither 0 nor 1, so the first ApplyPass sees a change and marks the flag for
            // sending. Flags are listed even when the location is -1, which OpenGL's uniform calls
            // ignore.
            flag.intValue = -1;
            prog.uniforms.push_back(flag);
            pp->source.push_back(static_cast<std::uint32_t>(i));
            pp->sent.push_back(0);
        }
        prog.viewportLocation = glGetUniformLocation(prog.name, "tw_Viewport");
        prog.depthModeLocation = glGetUniformLocation(prog.name, "tw_DepthZeroToOne");
        prog.alphaFuncLocation = glGetUniformLocation(prog.name, "tw_AlphaFunc");
        prog.alphaRefLocation = glGetUniformLocation(prog.name, "tw_AlphaRef");
        programs.push_back(std::move(pp));
    }
    mPrograms[technique] = std::move(programs);
    mValidity[technique] = 1;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Techniques and passes

HRESULT Effect::ValidateTechnique(TechniqueHandle technique) {
    // Technique handles count from 1, and 0 stands for none.
    if (technique == 0 || technique > mSource.techniques.size()) return ERR_INVALIDCALL;
    return Link(technique - 1, nullptr);
}

HRESULT Effect::FindNextValidTechnique(TechniqueHandle after, TechniqueHandle* next) {
    if (!next) return ERR_INVALIDCALL;
    *next = 0;
    // A handle is also the index of the technique after it: 0 starts at the first, and 2 starts at
    // index 2, whose handle is 3. The search links each candidate to find out whether it works.
    for (std::size_t t = after; t < mSource.techniques.size(); ++t) {
        if (Succeeded(Link(t, nullptr))) {
            *next = static_cast<TechniqueHandle>(t + 1);
            return S_OK;
        }
    }
    // Finding none is a success too; the caller must look for 0 in *next.
    return S_OK;
}

HRESULT Effect::GetTechniqueDesc(TechniqueHandle technique, TechniqueDesc& out) const {
    if (technique == 0 || technique > mSource.techniques.size()) return ERR_INVALIDCALL;
    out.name = mSource.techniques[technique - 1].name;
    out.passes = static_cast<std::uint32_t>(mSource.techniques[technique - 1].passes.size());
    return S_OK;
}

TechniqueHandle Effect::GetTechniqueByName(std::string_view name) const {
    for (std::size_t t = 0; t < mSource.techniques.size(); ++t) {
        if (mSource.techniques[t].name == name) return static_cast<TechniqueHandle>(t + 1);
    }
    return 0;
}

HRESULT Effect::SetTechnique(TechniqueHandle technique) {
    // No change between Begin and End, because the open pass looks up its program through
    // mTechnique.
    if (technique == 0 || technique > mSource.techniques.size() || mInBegin) return ERR_INVALIDCALL;
    mTechnique = technique;
    return S_OK;
}

void Effect::SetStateManager(EffectStateManager* manager) {
    // The new manager is retained before the old one is released, so setting the same one again
    // can't drop its last reference.
    if (manager) manager->AddRef();
    if (mManager) mManager->Release();
    mManager = manager;
}

HRESULT Effect::Begin(std::uint32_t* passes, std::uint32_t) {
    if (mInBegin) return ERR_INVALIDCALL;
    // Without a SetTechnique call, the first technique is used.
    if (mTechnique == 0) mTechnique = 1;
    // Quick if the technique was linked before. Otherwise its programs are built here, at the
    // first use.
    if (Failed(Link(mTechnique - 1, nullptr))) return ERR_INVALIDCALL;
    mInBegin = true;
    mPass = -1;
    if (passes) *passes = static_cast<std::uint32_t>(mSource.techniques[mTechnique - 1].passes.size());
    return S_OK;
}

HRESULT Effect::BeginPass(std::uint32_t pass) {
    // Passes don't nest: the previous one must have ended, which mPass = -1 records.
    if (!mInBegin || mPass >= 0 || pass >= mPrograms[mTechnique - 1].size()) return ERR_INVALIDCALL;
    mPass = static_cast<int>(pass);
    return ApplyPass(true);
}

HRESULT Effect::CommitChanges() {
    // Outside a pass this does nothing and still succeeds. Values set meanwhile keep their new
    // versions and are picked up by the next BeginPass.
    if (!mInBegin || mPass < 0) return S_OK;
    return ApplyPass(false);
}

HRESULT Effect::EndPass() {
    if (mPass < 0) return ERR_INVALIDCALL;
    // Only the bookkeeping is closed; the states and textures the pass set remain on the device.
    mPass = -1;
    return S_OK;
}

HRESULT Effect::End() {
    if (!mInBegin) return ERR_INVALIDCALL;
    // A pass still open is closed along with the technique.
    mInBegin = false;
    mPass = -1;
    return S_OK;
}

// With everything set, states, textures, sampler states and shaders are all sent again, since
// other drawing may have changed them. Otherwise only changed textures and values go out. Calls go
// to the state manager if there is one, else to the device.
HRESULT Effect::ApplyPass(bool everything) {
    const std::size_t t = mTechnique - 1;
    PassProgram& pp = *mPrograms[t][static_cast<std::size_t>(mPass)];
    Device& device = *mDevice;
    EffectStateManager* m = mManager;
    const auto setRenderState = [&](RenderState s, std::uint32_t v) { return m ? m->SetRenderState(s, v) : device.SetRenderState(s, v); };
    const auto setTexture = [&](std::uint32_t i, BaseTexture* tex) { return m ? m->SetTexture(i, tex) : device.SetTexture(i, tex); };
    const auto setSampler = [&](std::uint32_t i, SamplerState s, std::uint32_t v) {
        return m ? m->SetSamplerState(i, s, v) : device.SetSamplerState(i, s, v);
    };
    HRESULT hr = S_OK;
    // Keeps the first failure while the remaining calls still run, so one refused state doesn't
    // leave the pass half applied.
    const auto keep = [&](HRESULT r) {
        if (Failed(r) && Succeeded(hr)) hr = r;
    };
    if (everything) {
        for (const auto& [state, value] : mSource.techniques[t].passes[static_cast<std::size_t>(mPass)].states) keep(setRenderState(state, value));
    }
    std::vector<int> bound(mSource.samplers.size(), 0);
    for (std::size_t i = 0; i < mSource.samplers.size(); ++i) {
        const EffectPool::Slot& slot = mPool->At(mSamplerSlots[i]);
        BaseTexture* tex = slot.texture.Get();
        // A cube texture on a 2D sampler, or the reverse, is treated like no texture: null is set
        // and the flag becomes 0.
        const bool fits = tex && (tex->GetKind() == BaseTexture::Kind::Cube) == mSource.samplers[i].cube;
        bound[i] = fits ? 1 : 0;
        if (everything || mSentTextures[i] != slot.version) {
            keep(setTexture(static_cast<std::uint32_t>(i), fits ? tex : nullptr));
            mSentTextures[i] = slot.version;
        }
        if (everything) {
            for (const auto& [state, value] : mSource.samplers[i].states) keep(setSampler(static_cast<std::uint32_t>(i), state, value));
        }
    }
    if (everything) {
        // Both calls get the same object, because a pass is one linked program holding its vertex
        // and fragment stage.
        keep(m ? m->SetVertexShader(pp.program.Get()) : device.SetVertexShader(pp.program.Get()));
        keep(m ? m->SetPixelShader(pp.program.Get()) : device.SetPixelShader(pp.program.Get()));
    }
    for (std::size_t k = 0; k < pp.program->uniforms.size(); ++k) {
        Program::Uniform& u = pp.program->uniforms[k];
        if (u.type == ParamType::SamplerFlag) {
            // For a flag, source holds the sampler's number, which is the index into bound.
            const int value = bound[pp.source[k]];
            if (u.intValue != value) {
                u.intValue = value;
                u.dirty = true;
            }
            continue;
        }
        const EffectPool::Slot& slot = mPool->At(pp.source[k]);
        // Uniform values are kept by each program, so each pass has its own record of what it was
        // sent. A value changed during one pass still reaches another when that one is applied.
        // Here it is just copied and marked dirty.
        if (pp.sent[k] == slot.version) continue;
        pp.sent[k] = slot.version;
        u.value = slot.value;
        u.intValue = slot.intValue;
        u.dirty = true;
    }
    return hr;
}

// ---------------------------------------------------------------------------------------------
// Parameters

ParamHandle Effect::GetParameterByName(ParamHandle, std::string_view name) const {
    for (const auto& p : mSource.params) {
        // Only this effect's own parameters are found, even if the shared pool has more. The
        // handle is the pool index plus 1, so effects with the same pool get the same handle for a
        // name.
        if (p.name == name) return mPool->IndexOf(mPool->Find(name)) + 1;
    }
    return 0;
}

void Effect::SetSlot(ParamHandle param, const float* values, int count, int intValue) {
    EffectPool::Slot& slot = *mPool->SlotOf(param);
    bool changed = slot.intValue != intValue;
    // Setting an equal value keeps the version, which saves sending it again. Only the first count
    // values are compared and written; the rest of the slot stays. Callers have already checked
    // the handle and the type.
    for (int i = 0; i < count && !changed; ++i) changed = slot.value[static_cast<std::size_t>(i)] != values[i];
    if (!changed) return;
    std::copy(values, values + count, slot.value.begin());
    slot.intValue = intValue;
    // The slot belongs to the pool, so every effect that uses it sees the new version.
    slot.version = mPool->NextVersion();
}

HRESULT Effect::SetMatrix(ParamHandle param, const float* matrix16) {
    const EffectPool::Slot* slot = mPool->SlotOf(param);
    if (!matrix16 || !slot || slot->type != ParamType::Matrix) return ERR_INVALIDCALL;
    // Passing the slot's own intValue back leaves the floats alone to decide whether anything
    // changed.
    SetSlot(param, matrix16, 16, slot->intValue);
    return S_OK;
}

HRESULT Effect::SetVector(ParamHandle param, const float* vector4) {
    const EffectPool::Slot* slot = mPool->SlotOf(param);
    if (!vector4 || !slot) return ERR_INVALIDCALL;
    const int n = FloatCount(slot->type);
    // Textures, ints and bools count 0 and matrices 16, so all of them are refused. A Float3 reads
    // three of the four values given.
    if (n == 0 || n > 4) return ERR_INVALIDCALL;
    SetSlot(param, vector4, n, slot->intValue);
    return S_OK;
}

HRESULT Effect::SetFloat(ParamHandle param, float value) {
    const EffectPool::Slot* slot = mPool->SlotOf(param);
    if (!slot || FloatCount(slot->type) == 0) return ERR_INVALIDCALL;
    // For vectors and matrices this sets the first component and leaves the others.
    SetSlot(param, &value, 1, slot->intValue);
    return S_OK;
}

HRESULT Effect::SetInt(ParamHandle param, int value) {
    const EffectPool::Slot* slot = mPool->SlotOf(param);
    if (!slot) return ERR_INVALIDCALL;
    if (slot->type == ParamType::Int || slot->type == ParamType::Bool) {
        // No floats take part, so the null pointer is never read.
        SetSlot(param, nullptr, 0, value);
        return S_OK;
    }
    if (FloatCount(slot->type) == 0) return ERR_INVALIDCALL;
    // A float parameter accepts an int by conversion: 3 is stored as 3.0 in the first component.
    const float f = static_cast<float>(value);
    SetSlot(param, &f, 1, slot->intValue);
    return S_OK;
}

HRESULT Effect::SetBool(ParamHandle param, bool value) { return SetInt(param, value ? 1 : 0); }

HRESULT Effect::SetValue(ParamHandle param, const void* data, std::uint32_t bytes) {
    const EffectPool::Slot* slot = mPool->SlotOf(param);
    if (!slot || !data) return ERR_INVALIDCALL;
    if (slot->type == ParamType::Int || slot->type == ParamType::Bool) {
        if (bytes < 4) return ERR_INVALIDCALL;
        int v;
        // Copied by bytes, as the caller's data needn't be aligned for an int.
        std::memcpy(&v, data, 4);
        return SetInt(param, v);
    }
    // Whole floats only, and no more than the type holds: 10 bytes for a Float3 set the first two
    // components. The count is at most 16, which fits the array below.
    const int n = std::min<int>(FloatCount(slot->type), static_cast<int>(bytes / 4));
    if (n == 0) return ERR_INVALIDCALL;
    float values[16];
    std::memcpy(values, data, static_cast<std::size_t>(n) * 4);
    SetSlot(param, values, n, slot->intValue);
    return S_OK;
}

HRESULT Effect::SetTexture(ParamHandle param, BaseTexture* texture) {
    EffectPool::Slot* slot = mPool->SlotOf(param);
    if (!slot || slot->type != ParamType::Texture) return ERR_INVALIDCALL;
    // The same texture again needs no new version, since the binding doesn't change.
    if (slot->texture.Get() == texture) return S_OK;
    // Null is accepted and clears the parameter; ApplyPass then sets no texture and turns the flag
    // off.
    slot->texture = texture;
    slot->version = mPool->NextVersion();
    return S_OK;
}

HRESULT Effect::GetValue(ParamHandle param, void* data, std::uint32_t bytes) const {
    const EffectPool::Slot* slot = mPool->SlotOf(param);
    if (!slot || !data) return ERR_INVALIDCALL;
    if (slot->type == ParamType::Int || slot->type == ParamType::Bool) {
        if (bytes < 4) return ERR_INVALIDCALL;
        std::memcpy(data, &slot->intValue, 4);
        return S_OK;
    }
    // A buffer that is too small gets as much as fits. For a texture parameter the size is 0, so
    // nothing is written and the call still succeeds.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(FloatCount(slot->type)) * 4, bytes);
    std::memcpy(data, slot->value.data(), n);
    return S_OK;
}

BaseTexture* Effect::GetTexture(ParamHandle param) const {
    const EffectPool::Slot* slot = mPool->SlotOf(param);
    // Null stands alike for an unknown handle, a parameter of another type and an empty texture
    // slot.
    return slot && slot->type == ParamType::Texture ? slot->texture.Get() : nullptr;
}

}  // namespace gpu
