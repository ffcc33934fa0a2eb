#pragma once

// Shaders: the named resource that compiles one effect file of "data\shader\" into an effect,
// picks its first technique the hardware can run, and offers the technique and pass calls of
// the hardware device. Every effect shares one parameter pool, so a value set on one (the
// device sets them all on the main shader) is seen by all. A missing or broken file falls back
// to the main shader's file; no valid technique ends the program.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/DataStream.h"
#include "app/Resource.h"
#include "platform/gpu/Effect.h"

// Serves the includes of one compilation from "data\shader\" (directories in the asked name
// are dropped). Every file stays open until the handler goes, when the compilation is over:
// an include nested in another must not lose its parent's text.
class ShaderIncludeHandler final : public gpu::EffectInclude {
public:
    ShaderIncludeHandler() = default;
    ~ShaderIncludeHandler() override;

    gpu::HRESULT Open(const std::string& name, const void* parentData, const void** data, std::uint32_t* bytes) override;
    gpu::HRESULT Close(const void* data) override;

    std::size_t OpenFileCount() const { return mFiles.size(); }

private:
    struct File {
        std::string path;
        std::unique_ptr<DataStream> stream;
        std::vector<char> text;
    };
    std::vector<File> mFiles;
};

class Shader final : public Resource {
public:
    // Loads at once.
    explicit Shader(std::string_view name);
    ~Shader() override;

    void Load() override;
    void Unload() override;
    void OnLostDevice() override;
    void OnResetDevice() override;

    // Begins the chosen technique and answers its pass count.
    int Begin();
    void BeginPass(int pass);
    void CommitChanges();
    void EndPass();
    void End();
    int GetPassCount();

    gpu::Effect* GetEffect() const { return mEffect.Get(); }
    const std::string& TechniqueName() const { return mTechniqueName; }

private:
    // Compiles `path`; false when it is missing or does not compile. Ends the program when it
    // compiles without a valid technique.
    bool Compile(const std::string& path, bool logTechnique);

    gpu::Ref<gpu::Effect> mEffect;
    gpu::TechniqueHandle mTechnique = 0;
    std::string mTechniqueName;
    bool mLoaded = false;
};

namespace render {
// The effect pool every shader compiles into (made on first use).
gpu::EffectPool* GetEffectPool();
void ReleaseEffectPool();
}  // namespace render
