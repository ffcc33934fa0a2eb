#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "platform/system/FileSystem.h"

// gBaseDir set for one test and put back afterwards.
class BaseDirScope {
public:
    explicit BaseDirScope(std::string dir) : mSaved(gBaseDir) { gBaseDir = std::move(dir); }
    ~BaseDirScope() { gBaseDir = mSaved; }

private:
    std::string mSaved;
};

// The working directory changed for one test and put back afterwards.
class WorkingDirScope {
public:
    explicit WorkingDirScope(const std::string& nativeDir) : mSaved(platform::GetWorkingDirectory()) {
        platform::SetWorkingDirectory(nativeDir);
    }
    ~WorkingDirScope() { platform::SetWorkingDirectory(mSaved); }

private:
    std::string mSaved;
};

inline std::unique_ptr<MemoryStream> MemoryOf(std::string_view bytes) {
    auto stream = std::make_unique<MemoryStream>();
    stream->SetData(bytes.data(), bytes.size());
    return stream;
}

// The whole remaining contents of a stream.
inline std::string ReadAll(DataStream& stream) {
    std::string out;
    char chunk[4096];
    std::size_t got;
    while ((got = stream.Read(chunk, sizeof chunk)) > 0) out.append(chunk, got);
    return out;
}

// Bytes 0..255 repeated: contents in which every byte value occurs.
inline std::string PatternBytes(std::size_t count, unsigned seed = 0) {
    std::string out(count, '\0');
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return out;
}
