#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DataStream.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// A destination that records the size of every write and can refuse to take a chunk whole.
class RecordingStream final : public DataStream {
public:
    std::vector<std::size_t> writes;
    std::size_t takeAtMost = SIZE_MAX;

    void Close() override {}
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void*, std::size_t count) override {
        writes.push_back(count);
        return std::min(count, takeAtMost);
    }
    std::size_t ReadLine(char* b, std::size_t) override { return b[0] = 0; }
    std::size_t WriteLine(std::string_view) override { return 0; }
    void Seek(std::uint64_t) override {}
    void SeekEnd() override {}
    std::uint64_t Tell() override { return 0; }
    bool IsOpen() const override { return true; }
    std::uint64_t GetSize() override { return 0; }
};

TEST(MemoryStreamTest, ReadsWritesAndSeeksStayInsideTheBuffer) {
    auto s = MemoryOf("abcdef");
    char buf[16] = {};
    s->Seek(4);
    EXPECT_EQ(s->Read(buf, 10), 2u);  // only what remains
    EXPECT_EQ(std::string(buf, 2), "ef");
    s->Seek(100);
    EXPECT_EQ(s->Tell(), 6u);
    s->Seek(5);
    EXPECT_EQ(s->Write("XYZ", 3), 1u);  // writing never grows the buffer
    EXPECT_EQ(s->GetSize(), 6u);
    s->Seek(0);
    EXPECT_EQ(ReadAll(*s), "abcdeX");
    EXPECT_EQ(s->WriteLine("too long"), 0u);  // a line that does not fit whole says so

    s->Close();
    EXPECT_FALSE(s->IsOpen());
    EXPECT_EQ(s->Read(buf, 4), 0u);
    EXPECT_EQ(s->Write("a", 1), 0u);
    EXPECT_EQ(s->ReadLine(buf, sizeof buf), 0u);
    EXPECT_EQ(s->GetSize(), 0u);

    MemoryStream empty;
    empty.Allocate(0);  // an empty file is still an open stream
    EXPECT_TRUE(empty.IsOpen());
    EXPECT_EQ(empty.Read(buf, 4), 0u);
}

// ReadLine over memory: each row is a buffer, a line buffer size, and the expected results of
// successive reads as {returned length, text}.
struct LineCase {
    const char* name;
    std::string input;
    std::size_t size;
    std::vector<std::pair<std::size_t, std::string>> reads;
};

class MemoryReadLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(MemoryReadLine, ReadsLinesAsDesigned) {
    const LineCase& c = GetParam();
    auto s = MemoryOf(c.input);
    std::vector<char> buffer(c.size);
    for (const auto& [length, text] : c.reads) {
        EXPECT_EQ(s->ReadLine(buffer.data(), buffer.size()), length) << c.name;
        EXPECT_EQ(std::string(buffer.data()), text) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryReadLine,
    ::testing::Values(
        LineCase{"lf", "one\ntwo\n", 64, {{3, "one"}, {3, "two"}, {0, ""}}},
        // The carriage return leaves the text but still counts in the length.
        LineCase{"crlf", "one\r\ntwo\r\n", 64, {{4, "one"}, {4, "two"}, {0, ""}}},
        // An empty line is not consumed: every later read sees it again.
        LineCase{"empty line stops", "a\n\nb\n", 64, {{1, "a"}, {0, ""}, {0, ""}}},
        LineCase{"crlf empty line is not empty", "a\r\n\r\nb\r\n", 64, {{2, "a"}, {1, ""}, {2, "b"}}},
        LineCase{"last line without lf", "a\nlast", 64, {{1, "a"}, {4, "last"}, {0, ""}}},
        // A long line is cut to the buffer and its rest skipped, never read as a line.
        LineCase{"long line", "abcdefgh=1\nnext\n", 5, {{4, "abcd"}, {4, "next"}}},
        LineCase{"long crlf line", "abcd\r\nx\n", 5, {{4, "abcd"}, {1, "x"}}}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(DataStreamTest, CopyGoesInChunksAndFailsWhenAChunkIsNotTakenWhole) {
    auto source = MemoryOf(PatternBytes(5000));
    RecordingStream sink;
    EXPECT_EQ(source->CopyTo(sink, 5000), 5000u);
    EXPECT_EQ(sink.writes, (std::vector<std::size_t>{2048, 2048, 904}));

    // Stops after the count, and after a short chunk when the source runs dry.
    source->Seek(0);
    sink.writes.clear();
    EXPECT_EQ(source->CopyTo(sink, 3000), 3000u);
    EXPECT_EQ(sink.writes, (std::vector<std::size_t>{2048, 952}));
    sink.writes.clear();
    EXPECT_EQ(source->CopyTo(sink, 9000), 2000u);
    EXPECT_EQ(sink.writes, (std::vector<std::size_t>{2000}));

    source->Seek(0);
    sink.takeAtMost = 100;
    EXPECT_EQ(source->CopyTo(sink, 5000), 0u);

    // The other direction, into memory.
    MemoryStream target;
    target.Allocate(5000);
    source->Seek(0);
    EXPECT_EQ(target.CopyFrom(*source, 5000), 5000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(target.Data()), 5000), PatternBytes(5000));

    MemoryStream closed;
    source->Seek(0);
    EXPECT_EQ(source->CopyTo(closed, 10), 0u);
}

TEST(DataStreamTest, CountedStringsRoundTripAndOversizedOnesAreSkipped) {
    MemoryStream s;
    s.Allocate(64);
    EXPECT_EQ(s.WriteString("hello"), 10u);  // length word + text + zero
    s.Seek(0);
    std::string out;
    EXPECT_EQ(s.ReadString(out), 6u);
    EXPECT_EQ(out, "hello");

    // A stored length beyond the limit is refused and stepped over, so the next field is
    // still read from the right place; nothing is read into a fixed buffer.
    std::string bytes;
    const std::uint32_t big = 5000;
    bytes.append(reinterpret_cast<const char*>(&big), 4);
    bytes += std::string(5000, 'x');
    bytes += std::string("\x03\x00\x00\x00ok\x00", 7);
    auto oversized = MemoryOf(bytes);
    out = "stale";
    EXPECT_EQ(oversized->ReadString(out), 0u);
    EXPECT_EQ(out, "");
    EXPECT_EQ(oversized->ReadString(out), 3u);
    EXPECT_EQ(out, "ok");

    // A short stream yields what is there, up to its first zero.
    auto shortText = MemoryOf(std::string("\x09\x00\x00\x00" "ab\x00zz", 9));
    EXPECT_EQ(shortText->ReadString(out), 5u);
    EXPECT_EQ(out, "ab");
    auto noLength = MemoryOf("\x01\x00");
    EXPECT_EQ(noLength->ReadString(out), 0u);
}

TEST(FileStreamTest, ReadsWritesLinesAndSizes) {
    testsupport::TempDir dir;
    const std::string path = dir.File("lines.txt");
    FileStream out;
    ASSERT_TRUE(out.Open(ToDesignedPath(path), "wb"));
    EXPECT_EQ(out.WriteLine("first"), 6u);
    const std::string big = PatternBytes(10000);
    EXPECT_EQ(out.Write(big.data(), big.size()), big.size());  // more than one 4096 chunk
    out.Close();
    EXPECT_EQ(out.Write("x", 1), 0u);

    FileStream in;
    ASSERT_TRUE(in.Open(ToDesignedPath(path), "rb"));
    EXPECT_EQ(in.GetSize(), 6u + big.size());
    char line[64];
    EXPECT_EQ(in.ReadLine(line, sizeof line), 5u);
    EXPECT_EQ(std::string(line), "first");
    EXPECT_EQ(in.Tell(), 6u);  // GetSize did not move the position
    std::string rest(big.size(), '\0');
    EXPECT_EQ(in.Read(rest.data(), rest.size() + 10), big.size());
    EXPECT_EQ(rest, big);

    EXPECT_FALSE(in.Open(ToDesignedPath(dir.File("missing")), "rb"));
    EXPECT_FALSE(in.IsOpen());
}

TEST(FileStreamTest, TextModeDropsTheCarriageReturnAndLongLinesAreCut) {
    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("crlf.txt"), "Name=1\r\n\r\n" + std::string(300, 'a') + "\nnext\n");
    char line[128];
    FileStream text;
    ASSERT_TRUE(text.Open(ToDesignedPath(dir.File("crlf.txt")), "rt"));
    EXPECT_EQ(text.ReadLine(line, sizeof line), 6u);
    EXPECT_EQ(std::string(line), "Name=1");
    EXPECT_EQ(text.ReadLine(line, sizeof line), 0u);  // the CR LF empty line is empty here
    EXPECT_EQ(text.ReadLine(line, sizeof line), 127u);
    EXPECT_EQ(text.ReadLine(line, sizeof line), 4u);  // the rest of the long line was skipped
    EXPECT_EQ(std::string(line), "next");
    EXPECT_EQ(text.ReadLine(line, sizeof line), 0u);

    FileStream binary;
    ASSERT_TRUE(binary.Open(ToDesignedPath(dir.File("crlf.txt")), "rb"));
    EXPECT_EQ(binary.ReadLine(line, sizeof line), 7u);
    EXPECT_EQ(std::string(line), "Name=1\r");
}

}  // namespace
