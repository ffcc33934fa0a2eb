// The BMP decoder on anything (see ImageFuzz.h).
#include "fuzz/ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzImageDecoder(img::DecodeBmp, data, size);
}
