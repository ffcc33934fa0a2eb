// The DDS decoder on anything (see ImageFuzz.h): a cube has six faces, every face its size.
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    img::Decoded out;
    if (img::DecodeDds(data, size, out)) {
        if (out.faces.empty() || (out.cube && out.faces.size() != 6)) std::abort();
        for (const img::Image& face : out.faces) CheckImage(face);
    }
    return 0;
}
