// crateforge: packs a folder tree into a data package.
//
//   crateforge <folder> <package>
//
// Every regular file below <folder> becomes the entry "data\<path below folder>" (backslashes,
// found by the reader without case). The package is written beside its final name and renamed
// into place, so an existing package is replaced whole or not at all. Exit status: 0 packed,
// 1 failed (the reason on standard error), 2 wrong command line.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/PackageWriter.h"

namespace {

void PrintUsage(std::FILE* to) {
    std::fputs("usage: crateforge <folder> <package>\n"
               "Packs every file below <folder> into <package> as \"data\\<path>\".\n",
               to);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc != 3 || argv[1][0] == 0 || argv[2][0] == 0) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const std::string packagePath = argv[2];

    std::vector<crateforge::SourceFile> files;
    std::string error;
    if (!crateforge::CollectFolder(folder, packagePath, files, error) ||
        !crateforge::WritePackage(files, packagePath, error)) {
        std::fprintf(stderr, "crateforge: %s\n", error.c_str());
        return 1;
    }
    unsigned long long bytes = 0;
    for (const auto& f : files) bytes += f.size;
    std::printf("crateforge: packed %zu files (%llu bytes) into %s\n", files.size(), bytes,
                packagePath.c_str());
    return 0;
}
