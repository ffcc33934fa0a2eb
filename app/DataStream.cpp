/*
 * Moves bytes to and from either a fixed memory buffer or a C file behind one interface. The
 * shared copies and counted strings are built on the virtual operations, so one body serves both
 * kinds of stream. A memory stream tracks its own position and shortens reads and writes at the
 * end of its buffer; a file stream leaves the position to the C library. Both line readers consume
 * the rest of a line they had to cut.
 */
#include "app/DataStream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/system/Paths.h"

namespace {

// File reads and writes go in chunks of this size.
constexpr std::size_t kFileChunk = 4096;

// The shared copy loop of CopyTo and CopyFrom.
std::size_t CopyChunks(DataStream& from, DataStream& to, std::size_t count) {
    if (!from.IsOpen() || !to.IsOpen()) return 0;
    std::uint8_t chunk[DataStream::kCopyChunk];
    std::size_t copied = 0;
    while (copied < count) {
        // With 5000 bytes asked for and available, the chunks are 2048, 2048 and 904, and the
        // short one ends the loop.
        const std::size_t want = std::min(count - copied, sizeof chunk);
        const std::size_t got = from.Read(chunk, want);
        if (got == 0) break;
        // The answer is 0 even when earlier chunks went through, so 0 does not mean that the
        // destination is unchanged.
        if (to.Write(chunk, got) != got) return 0;
        copied += got;
        if (got < sizeof chunk) break;
    }
    return copied;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared operations

std::size_t DataStream::CopyTo(DataStream& destination, std::size_t count) {
    return CopyChunks(*this, destination, count);
}

std::size_t DataStream::CopyFrom(DataStream& source, std::size_t count) {
    return CopyChunks(source, *this, count);
}

std::size_t DataStream::WriteString(std::string_view text) {
    if (!IsOpen()) return 0;
    // The stored length includes the zero: "abc" gives length 4 and 8 bytes in all, an empty text
    // length 1 and 5 bytes.
    const auto length = static_cast<std::uint32_t>(text.size() + 1);
    const std::uint8_t prefix[4] = {
        static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
        static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    std::size_t written = Write(prefix, sizeof prefix);
    written += Write(text.data(), text.size());
    const char zero = 0;
    written += Write(&zero, 1);
    return written;
}

std::size_t DataStream::ReadString(std::string& out) {
    out.clear();
    if (!IsOpen()) return 0;
    std::uint8_t prefix[4];
    if (Read(prefix, sizeof prefix) != sizeof prefix) return 0;
    const std::uint32_t length = std::uint32_t(prefix[0]) | std::uint32_t(prefix[1]) << 8 |
                                 std::uint32_t(prefix[2]) << 16 | std::uint32_t(prefix[3]) << 24;
    if (length > kMaxStringLength) {
        // Step over the refused text so that a caller who goes on stays in step.
        Seek(Tell() + length);
        return 0;
    }
    // A length of exactly kMaxStringLength is accepted and fills this buffer to its last byte,
    // with no room for an added zero.
    char text[kMaxStringLength];
    const std::size_t got = Read(text, length);
    // The bound matters when the stream ends early or the text holds no zero. For a stored "abc",
    // out gets 3 characters while the answer is 4.
    out.assign(text, strnlen(text, got));
    return got;
}

// ---------------------------------------------------------------------------------------------
// MemoryStream

void MemoryStream::Allocate(std::size_t size) {
    Close();
    mBuffer.assign(size, 0);
    mOpen = true;
}

void MemoryStream::SetData(const void* bytes, std::size_t count) {
    // The old buffer is released before the copy, so bytes must not point into this stream's own
    // data.
    Allocate(count);
    if (count) std::memcpy(mBuffer.data(), bytes, count);
}

void MemoryStream::Close() {
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    std::vector<std::uint8_t>().swap(mBuffer);
    mPosition = 0;
    mOpen = false;
}

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
    if (!mOpen) return 0;
    // The subtraction cannot wrap: Seek clamps mPosition to the buffer size, and reads and writes
    // advance it by at most what is left.
    const std::size_t n = std::min(count, mBuffer.size() - mPosition);
    if (n) std::memcpy(buffer, mBuffer.data() + mPosition, n);
    mPosition += n;
    return n;
}

std::size_t MemoryStream::Write(const void* buffer, std::size_t count) {
    if (!mOpen) return 0;
    const std::size_t n = std::min(count, mBuffer.size() - mPosition);
    if (n) std::memcpy(mBuffer.data() + mPosition, buffer, n);
    mPosition += n;
    return n;
}

std::size_t MemoryStream::ReadLine(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (!mOpen || mPosition >= mBuffer.size()) return 0;

    const std::uint8_t* start = mBuffer.data() + mPosition;
    const std::size_t available = mBuffer.size() - mPosition;
    const auto* lineFeed = static_cast<const std::uint8_t*>(std::memchr(start, '\n', available));
    const std::size_t lineLength = lineFeed ? std::size_t(lineFeed - start) : available;
    // An empty line is left where it is: every reader stops at it.
    if (lineFeed && lineLength == 0) return 0;

    // With size 5 and a line of 10 bytes, 4 are copied, yet the position moves 11, past the line
    // feed.
    const std::size_t n = std::min(lineLength, size - 1);
    std::memcpy(buffer, start, n);
    buffer[n] = 0;
    // The returned length still counts a removed carriage return.
    if (lineFeed && n == lineLength && n > 0 && buffer[n - 1] == '\r') buffer[n - 1] = 0;
    mPosition += lineLength + (lineFeed ? 1 : 0);
    // For "ab" ended by CR LF the answer is 3, though the buffer then holds a text of 2
    // characters.
    return n;
}

std::size_t MemoryStream::WriteLine(std::string_view text) {
    if (!mOpen) return 0;
    const std::size_t written = Write(text.data(), text.size());
    const char lineFeed = '\n';
    if (written != text.size() || Write(&lineFeed, 1) != 1) return 0;
    return text.size();
}

void MemoryStream::Seek(std::uint64_t position) {
    if (!mOpen) return;
    // The comparison is made in 64 bits before narrowing, so a position too large for size_t lands
    // at the end of the buffer.
    mPosition = static_cast<std::size_t>(std::min<std::uint64_t>(position, mBuffer.size()));
}

void MemoryStream::SeekEnd() {
    if (mOpen) mPosition = mBuffer.size();
}

std::uint64_t MemoryStream::Tell() { return mOpen ? mPosition : 0; }

// ---------------------------------------------------------------------------------------------
// FileStream

FileStream::~FileStream() { Close(); }

bool FileStream::Open(std::string_view path, const char* mode) {
    mPath.assign(path);
    Close();
    // The C library has no text mode here; the 't' only changes how lines are read.
    std::string realMode;
    mTextMode = false;
    // A null mode means "rb". The mode "rt" reaches fopen as "r" with mTextMode set.
    for (const char* m = mode ? mode : "rb"; *m; ++m) {
        if (*m == 't')
            mTextMode = true;
        else
            realMode += *m;
    }
    const std::string real = platform::ToNativePath(path);
    mFile = std::fopen(real.c_str(), realMode.c_str());
    return mFile != nullptr;
}

void FileStream::Close() {
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
}

// A write can succeed while its bytes still sit in the C library's buffer, so the flush is needed
// to learn their fate. The error flag also brings up a failure from an earlier call.
bool FileStream::Flush() { return mFile && std::fflush(mFile) == 0 && !std::ferror(mFile); }

namespace {

// Moves `count` bytes in file-sized chunks through `transfer(offset, chunk)`, which answers
// the bytes it moved; stops at the first chunk that moves nothing.
template <typename Transfer>
std::size_t InFileChunks(std::size_t count, Transfer transfer) {
    // 10000 bytes go as 4096, 4096 and 1808. A short chunk does not end the loop; the next one
    // starts right after the bytes that did move.
    std::size_t total = 0;
    while (total < count) {
        const std::size_t moved = transfer(total, std::min(count - total, kFileChunk));
        if (moved == 0) break;
        total += moved;
    }
    return total;
}

}  // namespace

std::size_t FileStream::Read(void* buffer, std::size_t count) {
    if (!mFile) return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    return InFileChunks(count, [&](std::size_t at, std::size_t n) { return std::fread(out + at, 1, n, mFile); });
}

std::size_t FileStream::Write(const void* buffer, std::size_t count) {
    if (!mFile) return 0;
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    return InFileChunks(count, [&](std::size_t at, std::size_t n) { return std::fwrite(in + at, 1, n, mFile); });
}

std::size_t FileStream::ReadLine(char* buffer, std::size_t size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    if (!mFile) return 0;
    const int limit = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    if (!std::fgets(buffer, limit, mFile)) {
        buffer[0] = 0;
        return 0;
    }
    std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') {
        buffer[--length] = 0;
        if (mTextMode && length > 0 && buffer[length - 1] == '\r') buffer[--length] = 0;
    } else if (length + 1 == size) {
        // Cut line: skip the rest of it.
        int c;
        // A line that fits exactly also comes here: with size 5, "abcd" fills the buffer and this
        // loop takes just its line feed, which would otherwise be read as an empty line next time.
        while ((c = std::fgetc(mFile)) != EOF && c != '\n') {
        }
    }
    return length;
}

std::size_t FileStream::WriteLine(std::string_view text) {
    if (!mFile) return 0;
    if (Write(text.data(), text.size()) != text.size() || std::fputc('\n', mFile) == EOF) return 0;
    // The line feed is counted, so "ab" answers 3.
    return text.size() + 1;
}

void FileStream::Seek(std::uint64_t position) {
    if (mFile) fseeko(mFile, static_cast<off_t>(position), SEEK_SET);
}

void FileStream::SeekEnd() {
    if (mFile) fseeko(mFile, 0, SEEK_END);
}

std::uint64_t FileStream::Tell() {
    if (!mFile) return 0;
    const off_t at = ftello(mFile);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::uint64_t FileStream::GetSize() {
    if (!mFile) return 0;
    // The size is found by moving to the end, so the current position is saved first and restored
    // before answering.
    const off_t at = ftello(mFile);
    fseeko(mFile, 0, SEEK_END);
    const off_t end = ftello(mFile);
    fseeko(mFile, at, SEEK_SET);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}
