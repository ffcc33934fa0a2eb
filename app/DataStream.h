#pragma once

// Byte streams: every byte the program reads or writes through its own file layer goes
// through a DataStream. Loaders take streams, never paths, so that tests feed them memory.
//
// Every operation tests IsOpen first and answers 0 (or an empty line) on a closed stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class DataStream {
public:
    // Counted strings longer than this are refused by ReadString.
    static constexpr std::size_t kMaxStringLength = 4096;
    // CopyTo and CopyFrom move data in chunks of this size.
    static constexpr std::size_t kCopyChunk = 2048;

    DataStream() = default;
    virtual ~DataStream() = default;
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    virtual void Close() = 0;
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;

    // The next line without its line feed, terminated, in `buffer` of `size` bytes; returns
    // its length. A line longer than the buffer is cut to size - 1 bytes and the rest of it,
    // up to and including its line feed, is skipped, so that a long line never turns into a
    // second line.
    virtual std::size_t ReadLine(char* buffer, std::size_t size) = 0;
    // The text and a line feed. Returns 0 when the line did not go out whole.
    virtual std::size_t WriteLine(std::string_view text) = 0;

    virtual void Seek(std::uint64_t position) = 0;
    virtual void SeekEnd() = 0;
    virtual std::uint64_t Tell() = 0;
    virtual bool IsOpen() const = 0;
    virtual std::uint64_t GetSize() = 0;

    // Copies up to `count` bytes in kCopyChunk chunks and stops after a short chunk. The
    // answer is the bytes copied, or 0 when the other side did not take a chunk whole.
    std::size_t CopyTo(DataStream& destination, std::size_t count);
    std::size_t CopyFrom(DataStream& source, std::size_t count);

    // Counted string: a 4-byte little-endian length that counts the text and its terminating
    // zero, then those bytes. WriteString returns the bytes written.
    std::size_t WriteString(std::string_view text);
    // Reads a counted string into `out` (up to its first zero); returns the bytes of text
    // read. A length above kMaxStringLength is skipped over and answers 0 with `out` empty.
    std::size_t ReadString(std::string& out);
};

// A stream over a heap buffer of fixed size: writes never grow it. Open while it holds a
// buffer (Allocate(0) makes an open, empty stream).
class MemoryStream final : public DataStream {
public:
    MemoryStream() = default;
    ~MemoryStream() override = default;

    // Close, then a zero-filled buffer of `size` bytes; position 0.
    void Allocate(std::size_t size);
    // Allocate(count) and copy the bytes in; position 0.
    void SetData(const void* bytes, std::size_t count);

    const std::uint8_t* Data() const { return mBuffer.data(); }
    std::uint8_t* Data() { return mBuffer.data(); }

    void Close() override;
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::size_t ReadLine(char* buffer, std::size_t size) override;
    std::size_t WriteLine(std::string_view text) override;
    void Seek(std::uint64_t position) override;
    void SeekEnd() override;
    std::uint64_t Tell() override;
    bool IsOpen() const override { return mOpen; }
    std::uint64_t GetSize() override { return mOpen ? mBuffer.size() : 0; }

private:
    std::vector<std::uint8_t> mBuffer;
    std::size_t mPosition = 0;
    bool mOpen = false;
};

// A stream over a buffered C file. Paths are in the program's designed form (backslashes);
// the stream turns them into real paths.
class FileStream final : public DataStream {
public:
    FileStream() = default;
    ~FileStream() override;

    // Closes a file that is open, then opens `path` with an fopen mode ("rb", "wb", "rt",
    // "wt"). In a text mode ("t"), ReadLine also drops the carriage return of a CR LF line end,
    // as the text files of the program's design are read.
    bool Open(std::string_view path, const char* mode);
    const std::string& Path() const { return mPath; }

    void Close() override;
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::size_t ReadLine(char* buffer, std::size_t size) override;
    std::size_t WriteLine(std::string_view text) override;
    void Seek(std::uint64_t position) override;
    void SeekEnd() override;
    std::uint64_t Tell() override;
    bool IsOpen() const override { return mFile != nullptr; }
    std::uint64_t GetSize() override;

    // Whether every write so far reached the file and the final flush succeeded.
    bool Flush();

private:
    std::FILE* mFile = nullptr;
    std::string mPath;
    bool mTextMode = false;
};
