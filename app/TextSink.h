#pragma once

// A write-only stream that collects what is written into a string: the writers of whole text
// files (scenes, fence styles) fill one and hand its text to an atomic file write.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/DataStream.h"

class TextSink final : public DataStream {
public:
    std::string text;

    void Close() override {}
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        text.append(static_cast<const char*>(buffer), count);
        return count;
    }
    std::size_t ReadLine(char* buffer, std::size_t size) override {
        if (size) buffer[0] = 0;
        return 0;
    }
    std::size_t WriteLine(std::string_view line) override {
        text.append(line).append(1, '\n');
        return line.size() + 1;
    }
    void Seek(std::uint64_t) override {}
    void SeekEnd() override {}
    std::uint64_t Tell() override { return text.size(); }
    bool IsOpen() const override { return true; }
    std::uint64_t GetSize() override { return text.size(); }
};
