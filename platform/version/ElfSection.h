#pragma once

// Finding one named section in an ELF file (32- or 64-bit, either byte order). The input is
// outside data (any module of a crashed process, any file a user names): every offset and
// size is checked against the input before it is used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Random access to the bytes of an input.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // False when [offset, offset + size) is not wholly inside the input.
    virtual bool Read(std::uint64_t offset, void* out, std::size_t size) const = 0;
};

class MemoryByteSource final : public ByteSource {
public:
    MemoryByteSource(const void* data, std::size_t size)
        : mData(static_cast<const std::uint8_t*>(data)), mSize(size) {}
    std::uint64_t Size() const override { return mSize; }
    bool Read(std::uint64_t offset, void* out, std::size_t size) const override;

private:
    const std::uint8_t* mData;
    std::size_t mSize;
};

// A regular file opened for reading; anything else (a folder, a pipe, a device) reads as empty.
class FileByteSource final : public ByteSource {
public:
    explicit FileByteSource(const std::string& path);
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;
    bool IsOpen() const { return mFd >= 0; }
    std::uint64_t Size() const override { return mSize; }
    bool Read(std::uint64_t offset, void* out, std::size_t size) const override;

private:
    int mFd = -1;
    std::uint64_t mSize = 0;
};

// The file contents of section `name`. False when the input is not ELF, is damaged, has no
// such section (or one without file contents) or the section is larger than `maxBytes`.
bool ReadElfSection(const ByteSource& input, std::string_view name, std::vector<std::uint8_t>& out,
                    std::size_t maxBytes);

}  // namespace platform
