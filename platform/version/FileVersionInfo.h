#pragma once

// The version information of any file: the fixed version numbers and the version strings of
// our version block (VersionBlock.h), read from the file's ".tw_version" ELF section. Only
// reads. A file without a block (or with a damaged one) answers zero versions and empty
// texts. The crash report lists it for every loaded module; Faultpost carries the same reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class FileVersionInfo {
public:
    // Clears every field, keeps the path and loads.
    explicit FileVersionInfo(const std::string& path);
    // The same over an image already in memory (tests, the fuzzer).
    FileVersionInfo(const void* data, std::size_t size);

    // Reads the block again. False (and everything empty) when the file has none or it is
    // damaged.
    bool Load();

    // major, minor, build, revision; always true.
    bool GetFileVersion(std::uint16_t out[4]) const;
    bool GetProductVersion(std::uint16_t out[4]) const;

    // False for a null buffer or a zero size. Otherwise the buffer is zero-filled and receives
    // at most size - 2 characters of the text (so it always ends in a zero).
    bool GetCompanyName(char* buffer, std::size_t size) const;
    bool GetProductName(char* buffer, std::size_t size) const;
    bool GetFileDescription(char* buffer, std::size_t size) const;

    // The version string `name` of the first translation the file lists; false (and `out`
    // empty) when there is no block, no name or no such string.
    bool GetString(const char* name, std::string& out) const;

    const std::string& Path() const { return mPath; }
    bool HasBlock() const { return !mBlock.empty(); }
    const std::string& CompanyName() const { return mCompanyName; }
    const std::string& ProductName() const { return mProductName; }
    const std::string& FileDescription() const { return mFileDescription; }
    std::uint32_t FileFlagsMask() const { return mFlagsMask; }
    std::uint32_t FileFlags() const { return mFlags; }
    std::uint32_t FileOS() const { return mFileOs; }
    std::uint32_t FileType() const { return mFileType; }

    // The longest text kept for the three names (longer values are cut).
    static constexpr std::size_t kMaxTextLength = 519;
    // The largest block read; a real one is a few hundred bytes.
    static constexpr std::size_t kMaxBlockBytes = 64 * 1024;

private:
    void Clear();
    bool Parse(std::vector<std::uint8_t> section);

    std::string mPath;
    const void* mImage = nullptr;  // set when reading from memory
    std::size_t mImageSize = 0;

    std::vector<std::uint8_t> mBlock;  // the block, cut to its own size; empty when none
    std::size_t mStringsOffset = 0;     // where the string tables start in mBlock
    std::uint16_t mFileVersion[4] = {};
    std::uint16_t mProductVersion[4] = {};
    std::uint32_t mFlagsMask = 0, mFlags = 0, mFileOs = 0, mFileType = 0;
    std::string mCompanyName, mProductName, mFileDescription;
};

}  // namespace platform
