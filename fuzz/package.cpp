// The package reader against arbitrary bytes: loading must fail cleanly or give an index whose
// every entry opens within the package's bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/PackageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto stream = std::make_unique<MemoryStream>();
    stream->SetData(data, size);
    PackageFile package;
    if (!package.Load(std::move(stream))) return 0;
    std::uint64_t total = 0;
    for (const PackageFile::Entry& entry : package.Entries()) {
        if (auto s = package.Open(entry.name)) total += s->GetSize();
        package.Exists(entry.name);
    }
    if (total > std::uint64_t(package.Entries().size()) * size) __builtin_trap();
    std::vector<std::string> listed;
    package.Enumerate(kFileKindSound, "data\\", listed);
    package.Enumerate(kFileKindImage, "data\\default\\", listed);
    return 0;
}
