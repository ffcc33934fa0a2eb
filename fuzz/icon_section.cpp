// Fuzzes the reader of the icon section (the icons a program file carries for others to show):
// the record walk must stop at anything damaged without reading outside the section, and what
// it answers must lie inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/res/IconSection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> section(data, data + size);
    for (int index : {0, 1, 5}) {
        for (int preferred : {0, 16, 32}) {
            const res::ResData found = res::FindIconInSection(section, index, preferred);
            if (found.empty()) continue;
            if (found.data < section.data() || found.data + found.size > section.data() + section.size()) std::abort();
            res::Image image;
            res::DecodeImage(found, image);
        }
    }
    return 0;
}
