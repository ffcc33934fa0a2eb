/*
 * Reads a version block from an ELF section and keeps its numbers and strings for later queries.
 * The constructors run Load, which fetches the section from memory or from a file, has Parse check
 * it and decode the fixed numbers, and then caches three texts through GetString. Parse must come
 * first, since GetString searches the block and string offset it stores. A failed load clears
 * everything, so the object then answers with zeros and empty texts.
 */
#include "platform/version/FileVersionInfo.h"

#include <cstring>

#include "platform/version/ElfSection.h"
#include "platform/version/VersionBlock.h"

namespace platform {
namespace {

// Bounds-checked little-endian reads over the block.
struct Cursor {
    // Holds a reference, so a resize of the vector changes the limit of later reads. `at` must not
    // exceed its size, or the subtraction in the checks would wrap.
    const std::vector<std::uint8_t>& data;
    std::size_t at = 0;
    // Stays false after the first failed read. Callers can therefore make several reads and test
    // once; the failed ones give 0 or empty text.
    bool ok = true;

    std::uint32_t Take(std::size_t size) {
        if (!ok || size > data.size() - at) {
            ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < size; ++i) v |= std::uint32_t(data[at + i]) << (8 * i);
        at += size;
        return v;
    }
    std::uint32_t U16() { return Take(2); }
    std::uint32_t U32() { return Take(4); }
    // The view points into the block and is valid only while the vector keeps its storage.
    std::string_view Text(std::size_t size) {
        if (!ok || size > data.size() - at) {
            ok = false;
            return {};
        }
        std::string_view s(reinterpret_cast<const char*>(data.data() + at), size);
        at += size;
        return s;
    }
};

bool CopyOut(const std::string& text, char* buffer, std::size_t size) {
    if (!buffer || size == 0) return false;
    std::memset(buffer, 0, size);
    // Keeps two zero bytes at the end: a buffer of 8 receives at most 6 bytes of text. A buffer of
    // 1 holds just a terminator.
    std::size_t n = size >= 2 ? std::min(text.size(), size - 2) : 0;
    std::memcpy(buffer, text.data(), n);
    return true;
}

}  // namespace

FileVersionInfo::FileVersionInfo(const std::string& path) : mPath(path) { Load(); }

FileVersionInfo::FileVersionInfo(const void* data, std::size_t size) : mImage(data), mImageSize(size) {
    Load();
}

void FileVersionInfo::Clear() {
    mBlock.clear();
    mStringsOffset = 0;
    std::memset(mFileVersion, 0, sizeof mFileVersion);
    std::memset(mProductVersion, 0, sizeof mProductVersion);
    mFlagsMask = mFlags = mFileOs = mFileType = 0;
    mCompanyName.clear();
    mProductName.clear();
    mFileDescription.clear();
}

bool FileVersionInfo::Load() {
    Clear();
    std::vector<std::uint8_t> section;
    bool found = false;
    if (mImage) {
        found = ReadElfSection(MemoryByteSource(mImage, mImageSize), kVersionSectionName, section, kMaxBlockBytes);
    } else {
        FileByteSource file(mPath);
        found = file.IsOpen() && ReadElfSection(file, kVersionSectionName, section, kMaxBlockBytes);
    }
    if (!found || !Parse(std::move(section))) {
        Clear();
        return false;
    }
    // A missing string is no error and leaves the field empty; a longer one is cut to
    // kMaxTextLength bytes.
    auto keep = [this](const char* name, std::string& field) {
        GetString(name, field);
        if (field.size() > kMaxTextLength) field.resize(kMaxTextLength);
    };
    keep("CompanyName", mCompanyName);
    keep("FileDescription", mFileDescription);
    keep("ProductName", mProductName);
    return true;
}

bool FileVersionInfo::Parse(std::vector<std::uint8_t> section) {
    Cursor c{section};
    std::string_view magic = c.Text(8);
    std::uint32_t total = c.U32();
    std::uint32_t layout = c.U32();
    if (!c.ok || magic != std::string_view(kVersionBlockMagic, 8) || layout != kVersionLayout) return false;
    // The section may be padded past the block; never beyond it.
    if (total < kVersionHeaderSize + kFixedInfoSize + 4 || total > section.size()) return false;
    // The cursor reads this same vector, so from here on padding behind the block is out of its
    // reach.
    section.resize(total);

    std::uint32_t fixed[13];
    // All 13 words are read although some are not kept, because the strings begin right after
    // them.
    for (std::uint32_t& w : fixed) w = c.U32();
    if (!c.ok || fixed[0] != kFixedInfoSignature) return false;
    // Each word packs two numbers, the higher half first: 0x00020005 gives 2 and 5.
    mFileVersion[0] = std::uint16_t(fixed[2] >> 16);
    mFileVersion[1] = std::uint16_t(fixed[2]);
    mFileVersion[2] = std::uint16_t(fixed[3] >> 16);
    mFileVersion[3] = std::uint16_t(fixed[3]);
    mProductVersion[0] = std::uint16_t(fixed[4] >> 16);
    mProductVersion[1] = std::uint16_t(fixed[4]);
    mProductVersion[2] = std::uint16_t(fixed[5] >> 16);
    mProductVersion[3] = std::uint16_t(fixed[5]);
    mFlagsMask = fixed[6];
    mFlags = fixed[7];
    mFileOs = fixed[8];
    mFileType = fixed[9];
    // An offset rather than a pointer, taken before the move below empties `section`.
    mStringsOffset = c.at;
    mBlock = std::move(section);
    return true;
}

// Copies four numbers, so `out` needs room for them. The result is true even when no block was
// loaded; the numbers are then zero.
bool FileVersionInfo::GetFileVersion(std::uint16_t out[4]) const {
    std::memcpy(out, mFileVersion, sizeof mFileVersion);
    return true;
}

bool FileVersionInfo::GetProductVersion(std::uint16_t out[4]) const {
    std::memcpy(out, mProductVersion, sizeof mProductVersion);
    return true;
}

bool FileVersionInfo::GetCompanyName(char* buffer, std::size_t size) const {
    return CopyOut(mCompanyName, buffer, size);
}

bool FileVersionInfo::GetProductName(char* buffer, std::size_t size) const {
    return CopyOut(mProductName, buffer, size);
}

bool FileVersionInfo::GetFileDescription(char* buffer, std::size_t size) const {
    return CopyOut(mFileDescription, buffer, size);
}

// Walks the string tables from their start on every call and takes the first exact, case-sensitive
// match. An empty value still counts as found.
bool FileVersionInfo::GetString(const char* name, std::string& out) const {
    out.clear();
    if (mBlock.empty() || !name) return false;
    Cursor c{mBlock, mStringsOffset};
    // The first translation names the table to read.
    std::uint32_t translations = c.U32();
    if (!c.ok || translations == 0) return false;
    std::uint32_t language = c.U16();
    std::uint32_t codePage = c.U16();
    // The first pair is already consumed, so three translations leave 2 * 4 = 8 bytes to skip.
    // Dividing the remaining size avoids an overflow from a huge count.
    if (!c.ok || (translations - 1) > (mBlock.size() - c.at) / 4) return false;
    c.at += (translations - 1) * 4;

    std::uint32_t tables = c.U32();
    for (std::uint32_t t = 0; c.ok && t < tables; ++t) {
        std::uint32_t tableLanguage = c.U16();
        std::uint32_t tableCodePage = c.U16();
        std::uint32_t count = c.U32();
        bool wanted = tableLanguage == language && tableCodePage == codePage;
        // Tables of other languages are walked as well, since only their entries' lengths tell
        // where the next table starts. A false count ends at the first read past the block.
        for (std::uint32_t i = 0; c.ok && i < count; ++i) {
            std::uint32_t keyLength = c.U16();
            std::uint32_t valueLength = c.U16();
            std::string_view key = c.Text(keyLength);
            std::string_view value = c.Text(valueLength);
            if (c.ok && wanted && key == name) {
                out.assign(value);
                return true;
            }
        }
    }
    return false;
}

}  // namespace platform
