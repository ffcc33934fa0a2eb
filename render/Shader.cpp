// Shaders: compiling effect files with their includes, technique choice and fallback.

#include "render/Shader.h"

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "render/Device.h"
#include "render/ShaderTable.h"

namespace {

gpu::Ref<gpu::EffectPool> gPool;

}  // namespace

namespace render {

gpu::EffectPool* GetEffectPool() {
    if (!gPool) gPool = gpu::EffectPool::Create();
    return gPool.Get();
}

// The next GetEffectPool call makes a new pool, and effects compiled into that one share no values
// with effects compiled into the old one.
void ReleaseEffectPool() { gPool.Reset(); }

}  // namespace render

// ---------------------------------------------------------------------------------------------
// Includes

ShaderIncludeHandler::~ShaderIncludeHandler() {
    // The streams are closed here because Close leaves them open.
    for (File& f : mFiles) {
        if (f.stream) f.stream->Close();
    }
}

gpu::HRESULT ShaderIncludeHandler::Open(const std::string& name, const void*, const void** data, std::uint32_t* bytes) {
    *data = nullptr;
    *bytes = 0;
    // Only the file name and extension count: "common\light.fxh" is looked up as
    // "data\shader\light.fxh", so two includes that differ only in their directory are the same
    // file.
    const PathParts parts = SplitPath(name);
    const std::string path = "data\\shader\\" + parts.name + parts.extension;
    // A file asked for again, in any letter case, is answered from the text already read, so
    // several includes of it share one buffer.
    for (const File& f : mFiles) {
        if (EqualsNoCase(f.path, path)) {
            *data = f.text.data();
            *bytes = static_cast<std::uint32_t>(f.text.size());
            return gpu::S_OK;
        }
    }
    if (!gDataStore || parts.name.empty()) return gpu::E_FAIL;
    File file;
    file.path = path;
    file.stream = gDataStore->Open(path);
    if (!file.stream) return gpu::E_FAIL;
    const std::uint64_t size = file.stream->GetSize();
    if (size > (4u << 20)) return gpu::E_FAIL;
    file.text.resize(static_cast<std::size_t>(size));
    file.stream->Seek(0);
    // Cut to the bytes really read, so a short read leaves no run of zeros at the end of the
    // source.
    file.text.resize(file.stream->Read(file.text.data(), file.text.size()));
    // When mFiles grows, its entries are moved rather than copied and each text keeps its heap
    // buffer. Pointers handed out for earlier includes therefore stay valid; storing the
    // characters inside the entry itself would break that.
    mFiles.push_back(std::move(file));
    *data = mFiles.back().text.data();
    *bytes = static_cast<std::uint32_t>(mFiles.back().text.size());
    return gpu::S_OK;
}

// Does nothing on purpose: the text may still be needed by a nested or repeated include, and the
// destructor frees it.
gpu::HRESULT ShaderIncludeHandler::Close(const void*) { return gpu::S_OK; }

// ---------------------------------------------------------------------------------------------
// Shader

Shader::Shader(std::string_view name) : Resource(name) { Load(); }

Shader::~Shader() = default;

bool Shader::Compile(const std::string& path, bool logTechnique) {
    // The old effect goes first, so every failure below leaves the shader without an effect;
    // mTechniqueName is not cleared and keeps its last value.
    mEffect.Reset();
    mTechnique = 0;
    if (!gDataStore || !gDevice || !gDevice->GetGpuDevice()) return false;
    std::unique_ptr<DataStream> stream = gDataStore->Open(path);
    if (!stream) return false;
    std::vector<char> text(static_cast<std::size_t>(std::min<std::uint64_t>(stream->GetSize(), 4u << 20)));
    stream->Seek(0);
    text.resize(stream->Read(text.data(), text.size()));
    stream->Close();
    // The handler lives until this compilation is over: its files stay valid for every nested
    // include.
    ShaderIncludeHandler includes;
    std::string errors;
    gpu::Ref<gpu::Effect> effect;
    if (gpu::Failed(gpu::CreateEffect(gDevice->GetGpuDevice(), text.data(), text.size(), &includes, render::GetEffectPool(),
                                      effect, &errors))) {
        App::Log("Shader %s: %s", path.c_str(), errors.c_str());
        return false;
    }
    gpu::TechniqueHandle technique = 0;
    // Searching from 0 starts at the effect's first technique. The handle stays 0 when none is
    // valid, which is what the test below relies on.
    effect->FindNextValidTechnique(0, &technique);
    if (!technique) {
        App::Fatal("Shader %s does not contain any valid techniques for the current hardware.", path.c_str());
        return false;
    }
    gpu::TechniqueDesc desc;
    CheckDxResult(effect->GetTechniqueDesc(technique, desc));
    if (logTechnique) App::Log("    ... using technique %s", desc.name.c_str());
    effect->SetStateManager(gDevice->GetStateManager());
    CheckDxResult(effect->SetTechnique(technique));
    // The members are filled in only here, so a compilation that returned early never leaves a
    // half-prepared effect behind.
    mEffect = effect;
    mTechnique = technique;
    mTechniqueName = desc.name;
    return true;
}

void Shader::Load() {
    App::Log("Compiling %s", Name().c_str());
    // mLoaded also becomes true when the main shader's file stands in. Name() still gives the file
    // asked for, so the next Load tries that one first.
    mLoaded = Compile(Name(), true);
    if (!mLoaded) {
        App::Log("Shader %s not found, loading default", Name().c_str());
        mLoaded = Compile(kMainShader, false);
        if (!mLoaded) App::Fatal("Unable to load shader %s", kMainShader);
    }
    MarkLoaded();
}

void Shader::Unload() {
    mEffect.Reset();
    mTechnique = 0;
    mLoaded = false;
    MarkUnloaded();
}

void Shader::OnLostDevice() {
    if (mEffect) mEffect->OnLostDevice();
}

void Shader::OnResetDevice() {
    if (!mLoaded) {
        Use();
    } else if (mEffect) {
        mEffect->OnResetDevice();
    }
}

// Starts the order the calls below need: Begin, then BeginPass and EndPass for each pass, then
// End. Without an effect it reports the error and returns 0, so a loop over the passes does not
// run.
int Shader::Begin() {
    Use();
    std::uint32_t passes = 0;
    if (!mEffect) {
        ReportDirectXError(gpu::ERR_INVALIDCALL);
        return 0;
    }
    CheckDxResult(mEffect->Begin(&passes, 1));
    return static_cast<int>(passes);
}

void Shader::BeginPass(int pass) {
    if (mEffect) CheckDxResult(mEffect->BeginPass(static_cast<std::uint32_t>(pass)));
}

// Needed when a parameter is changed between BeginPass and EndPass; without it the change does not
// reach the device before the draw.
void Shader::CommitChanges() {
    if (mEffect) CheckDxResult(mEffect->CommitChanges());
}

void Shader::EndPass() {
    if (mEffect) CheckDxResult(mEffect->EndPass());
}

void Shader::End() {
    if (mEffect) CheckDxResult(mEffect->End());
}

// Reads the count from the technique's description, so it can be asked without beginning the
// technique; 0 when there is no effect.
int Shader::GetPassCount() {
    Use();
    gpu::TechniqueDesc desc;
    if (!mEffect || gpu::Failed(mEffect->GetTechniqueDesc(mTechnique, desc))) return 0;
    return static_cast<int>(desc.passes);
}
