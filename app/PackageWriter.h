#pragma once

// The writer of the data package, the other half of app/PackageFile (format in
// app/PackageFormat.h). The crateforge program (program/crateforge) packs a folder tree with
// it; tests use the in-memory form to make packages of any shape.

#include <cstdint>
#include <string>
#include <vector>

namespace crateforge {

// One file to pack: its entry name ("data\..." with backslashes) and where its bytes are.
struct SourceFile {
    std::string name;
    std::string path;
    std::uint64_t size = 0;
};

// Lists the regular files below `folder` (recursively; symbolic links to files count) as
// entries "data\<path below folder>", sorted by name without case. `skip` (a real path, may
// be empty) is left out: the package itself when it is written inside the folder.
// False with `error` set for a missing folder, a name the format cannot carry, or two names
// that differ only in case (the reader could not tell them apart).
bool CollectFolder(const std::string& folder, const std::string& skip, std::vector<SourceFile>& out,
                   std::string& error);

// Writes the package to a temporary file beside `packagePath`, flushes it and renames it into
// place: an existing package is replaced whole or left untouched. False with `error` set on
// any failure (a file that cannot be read or changed size meanwhile, a full disk, sizes beyond
// the format's 4 GiB).
bool WritePackage(const std::vector<SourceFile>& files, const std::string& packagePath,
                  std::string& error);

// A package image built in memory from names and contents, in the given order.
struct MemoryEntry {
    std::string name;
    std::string bytes;
};
std::string EncodePackage(const std::vector<MemoryEntry>& entries);

}  // namespace crateforge
