// Effect files come from the data package: the parser must answer valid or invalid for any
// text, never crash, and never follow includes without end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/gpu/Effect.h"

namespace {

// Every include is the fuzzed text itself: includes nest as deep as the parser allows.
class SelfInclude : public gpu::EffectInclude {
public:
    explicit SelfInclude(std::string_view text) : mText(text) {}
    gpu::HRESULT Open(const std::string& name, const void*, const void** data, std::uint32_t* bytes) override {
        if (name == "missing") return gpu::E_FAIL;
        *data = mText.data();
        *bytes = static_cast<std::uint32_t>(mText.size());
        ++mOpen;
        return gpu::S_OK;
    }
    gpu::HRESULT Close(const void*) override {
        --mOpen;
        return gpu::S_OK;
    }
    int Open() const { return mOpen; }

private:
    std::string_view mText;
    int mOpen = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SelfInclude include(text);
    gpu::EffectSource source;
    std::string error;
    const bool ok = gpu::ParseEffect(text, &include, source, &error);
    if (include.Open() != 0) std::abort();
    if (ok && source.techniques.empty()) std::abort();
    if (!ok && error.empty()) std::abort();
    return 0;
}
