/*
 * Checks the line-based text format that Persist writes to and reads from a stream: one name=value
 * line per field, read back in the order written. The writing tests go through PersistWriter and
 * compare its text or feed that text to a second Persist; the reading tests start from literal
 * text. A field that is not on the current line gives the default and leaves the position alone,
 * which lets optional fields be skipped. The rest covers handle mapping, truncated copies and the
 * exit on an overlong line.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/App.h"
#include "app/DataStream.h"
#include "app/Persist.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "platform/window/MessageBox.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes through a Persist into memory and hands back the text written.
class PersistWriter {
public:
    PersistWriter() {
        stream.Allocate(1 << 16);
    }
    std::string Text() { return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell()); }
    // Must stay before persist, whose initializer takes this member's address. The buffer is
    // allocated in the constructor body, before any write.
    MemoryStream stream;
    Persist persist{&stream};
};

TEST(PersistTest, TypedFieldsRoundTripInOrder) {
    PersistWriter w;
    Matrix m;
    // Every cell differs, 0.5 up to 15.5, so swapped rows and columns would show. Halves are exact
    // in binary and in six decimals, so the byte comparison after reading can succeed.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = float(r * 4 + c) + 0.5f;
    EXPECT_TRUE(w.persist.WriteFileVersion(102));
    EXPECT_TRUE(w.persist.WriteFloat("Height", 1.25f));
    EXPECT_TRUE(w.persist.WriteInt("Count", -7));
    EXPECT_TRUE(w.persist.WriteUInt("Color", 0xFF808080u));
    EXPECT_TRUE(w.persist.WriteBool("Visible", true));
    EXPECT_TRUE(w.persist.WriteVec3("Pos", Vec3(1, -2, 3.5f)));
    EXPECT_TRUE(w.persist.WriteMatrix("Xform", m));
    EXPECT_TRUE(w.persist.WriteString("Name", "Rock 1"));
    ObjectHandle(5, 17).Write(w.persist);
    EXPECT_FALSE(w.persist.WriteFailed());
    // rfind with position 0 can match only at the start, so this tests a prefix. The colour
    // 0xFF808080 is written as unsigned decimal, 4286611584, not as a negative number.
    EXPECT_EQ(w.Text().rfind("FileVersion=102\nHeight=1.250000\nCount=-7\nColor=4286611584\nVisible=1\n", 0), 0u);
    EXPECT_NE(w.Text().find("Pos=1.000000,-2.000000,3.500000\n"), std::string::npos);
    EXPECT_NE(w.Text().find("Index=5\nMagic=17\n"), std::string::npos);

    auto in = MemoryOf(w.Text());
    Persist r(in.get());
    EXPECT_TRUE(r.CheckFileVersion(102));
    float f;
    int i;
    std::uint32_t u;
    bool b;
    Vec3 v;
    Matrix read;
    std::string s;
    ObjectHandle h(1, 1);
    EXPECT_TRUE(r.ReadFloat("Height", f, 0));
    EXPECT_FLOAT_EQ(f, 1.25f);
    EXPECT_TRUE(r.ReadInt("Count", i, 0));
    EXPECT_EQ(i, -7);
    EXPECT_TRUE(r.ReadUInt("Color", u, 0));
    EXPECT_EQ(u, 0xFF808080u);
    EXPECT_TRUE(r.ReadBool("Visible", b, false));
    EXPECT_TRUE(b);
    EXPECT_TRUE(r.ReadVec3("Pos", v, Vec3()));
    EXPECT_EQ(v, Vec3(1, -2, 3.5f));
    EXPECT_TRUE(r.ReadMatrix("Xform", read, Matrix()));
    EXPECT_EQ(std::memcmp(&read, &m, sizeof m), 0);
    EXPECT_TRUE(r.ReadString("Name", s, ""));
    EXPECT_EQ(s, "Rock 1");
    h.Read(r);
    EXPECT_EQ(h, ObjectHandle(5, 17));
    // At the end every field is absent, and a handle with nothing stored reads as {0, 0}.
    h.Read(r);
    EXPECT_EQ(h, ObjectHandle(0, 0));
}

// Reading rules over small files: each row reads one field from a text.
struct ReadCase {
    const char* name;
    std::string text;
    std::string field;
    bool present;
    int value;  // ReadInt's result, default 42
};

class PersistReadInt : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PersistReadInt, MatchesWholeNamesOnly) {
    const ReadCase& c = GetParam();
    auto in = MemoryOf(c.text);
    Persist p(in.get());
    int value = -1;
    EXPECT_EQ(p.ReadInt(c.field, value, 42), c.present);
    EXPECT_EQ(value, c.value);
    if (!c.present) {
        EXPECT_EQ(in->Tell(), 0u);  // the line is left for the next read
    }
}

// The name must be followed directly by "=", and its case is ignored. A field that is present but
// holds no number gives 0, not the default 42; here the default is for absent fields only.
INSTANTIATE_TEST_SUITE_P(
    Cases, PersistReadInt,
    ::testing::Values(ReadCase{"longer_name", "IndexCount=3\n", "Index", false, 42},
                      ReadCase{"other_case", "index=3\n", "Index", true, 3},
                      ReadCase{"space_before_equals", "Index =3\n", "Index", false, 42},
                      ReadCase{"empty_value", "Index=\n", "Index", true, 0},
                      ReadCase{"not_a_number", "Index=abc\n", "Index", true, 0},
                      ReadCase{"crlf", "Index=9\r\n", "Index", true, 9},
                      ReadCase{"empty_line", "\nIndex=9\n", "Index", false, 42},
                      ReadCase{"end", "", "Index", false, 42}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PersistTest, AMissedFieldLeavesItsLineForTheNextRead) {
    auto in = MemoryOf("Magic=7\nPath=data\\a=b.tga\n");
    Persist p(in.get());
    int index;
    std::uint32_t magic;
    std::string path;
    EXPECT_FALSE(p.ReadInt("Index", index, -1));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(p.ReadUInt("Magic", magic, 0));
    EXPECT_EQ(magic, 7u);
    EXPECT_TRUE(p.ReadString("Path", path, ""));
    EXPECT_EQ(path, "data\\a=b.tga");  // a value holding "=" is read whole
}

TEST(PersistTest, BoolsAndPartialValues) {
    auto in = MemoryOf("A=1\nB=-1\nC=2\nV=1,abc\nP=3\nM=1,2\n");
    Persist p(in.get());
    bool a, b, c;
    EXPECT_TRUE(p.ReadBool("A", a, false));
    // The default is true, so the false result comes from the stored -1; together with C=2 this
    // fits a test for greater than zero, not for nonzero.
    EXPECT_TRUE(p.ReadBool("B", b, true));
    EXPECT_TRUE(p.ReadBool("C", c, false));
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
    // What does not parse takes the default, never what the variable held before.
    Vec3 v(9, 9, 9);
    // Parsing stops at abc: x becomes 1 while y and z come from the default 5 and 6, not from the
    // earlier 9.
    EXPECT_TRUE(p.ReadVec3("V", v, Vec3(0, 5, 6)));
    EXPECT_EQ(v, Vec3(1, 5, 6));
    int x = 99, y = 99;
    EXPECT_TRUE(p.ReadInt2("P", x, y, 0, 0));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
    Matrix m;
    m.m[3][3] = 77;
    EXPECT_TRUE(p.ReadMatrix("M", m, Matrix()));
    EXPECT_EQ(m.m[0][0], 1);
    EXPECT_EQ(m.m[0][1], 2);
    EXPECT_EQ(m.m[3][3], 1);  // the default identity, not 77
    float f1 = 5, f2 = 5;
    EXPECT_FALSE(p.ReadFloat2("F", f1, f2, 1, 2));
    EXPECT_EQ(f1, 1);
    EXPECT_EQ(f2, 2);
}

TEST(PersistTest, TextsAndStringsStayOneLineAndComeBackWhole) {
    PersistWriter w;
    EXPECT_TRUE(w.persist.WriteText("Text", "line one\nline two\r\nend"));
    // A string that tries to start a new object reads back as the same single value.
    EXPECT_TRUE(w.persist.WriteString("Name", "Rock\n[Class]=Terrain"));
    // The value is cut without an error: "Long=" takes 5 characters, 3994 are kept and the line
    // feed makes 4000.
    EXPECT_TRUE(w.persist.WriteString("Long", std::string(5000, 'x')));
    EXPECT_TRUE(w.persist.WriteInt("After", 1));
    const std::string text = w.Text();
    // Line feeds are stored as the character \x08 and turned back on reading; the carriage return
    // stays. The literal is split before "end" because the e would otherwise be read as another
    // hex digit of the escape.
    EXPECT_EQ(text.rfind("Text=line one\x08line two\r\x08" "end\nName=Rock\x08[Class]=Terrain\n", 0), 0u);
    EXPECT_EQ(text.find("\n[Class]"), std::string::npos);
    EXPECT_NE(text.find("Long=" + std::string(3994, 'x') + "\n"), std::string::npos);

    auto in = MemoryOf(text);
    Persist r(in.get());
    std::string s;
    EXPECT_TRUE(r.ReadText("Text", s, ""));
    EXPECT_EQ(s, "line one\nline two\r\nend");
    EXPECT_TRUE(r.ReadString("Name", s, ""));
    EXPECT_EQ(s, "Rock\n[Class]=Terrain");
    const std::uint64_t at = in->Tell();
    EXPECT_FALSE(r.SeekKey("[Class]"));
    // The failed search may have moved past the remaining lines, so the position is put back
    // before Long is read.
    in->Seek(at);
    EXPECT_TRUE(r.ReadString("Long", s, ""));
    EXPECT_EQ(s.size(), 3994u);
    int after = 0;
    EXPECT_TRUE(r.ReadInt("After", after, 0));
    EXPECT_EQ(after, 1);
}

TEST(PersistTest, SeekKeyFindsTheLineOrStopsAtAnEmptyLine) {
    auto in = MemoryOf("[SceneObjects]=0\n[Class]=Rock\nIndex=1\n[Class]=Tree\nIndex=2\n\n[Class]=Hidden\n");
    Persist p(in.get());
    EXPECT_TRUE(p.SeekKey("[class]"));
    std::string cls;
    EXPECT_TRUE(p.ReadString("[Class]", cls, ""));
    EXPECT_EQ(cls, "Rock");
    // Skips Index=1 to reach the next object. The key's line itself stays unread, so ReadString
    // can take its value.
    EXPECT_TRUE(p.SeekKey("[Class]"));
    EXPECT_TRUE(p.ReadString("[Class]", cls, ""));
    EXPECT_EQ(cls, "Tree");
    EXPECT_FALSE(p.SeekKey("[Class]"));  // stops at the empty line
    int index;
    EXPECT_FALSE(p.ReadInt("Index", index, 0));
}

TEST(PersistTest, WriteFailuresAreReported) {
    MemoryStream small;
    // "A=1" and its line feed use 4 of the 12 bytes. The remaining 8 cannot hold the Name line,
    // which needs 27.
    small.Allocate(12);
    Persist p(&small);
    EXPECT_TRUE(p.WriteInt("A", 1));
    EXPECT_FALSE(p.WriteString("Name", "too long for the rest"));
    EXPECT_TRUE(p.WriteFailed());

    Persist none(nullptr);
    EXPECT_FALSE(none.WriteInt("A", 1));
    int value = 3;
    EXPECT_FALSE(none.ReadInt("A", value, 5));
    EXPECT_EQ(value, 5);

    // A raw value never carries a line break into the file.
    PersistWriter w;
    // WriteString replaces line feeds, but WriteRaw refuses the whole value and writes nothing.
    EXPECT_FALSE(w.persist.WriteRaw("Name", "a\nb=c"));
    EXPECT_EQ(w.Text(), "");
}

TEST(PersistTest, HandleMapFindsOnlyRecordedHandles) {
    Persist p(nullptr);
    int a = 0, b = 0;
    // The integers only supply two distinct addresses; the pointers are compared and must not be
    // dereferenced.
    Control* objectA = reinterpret_cast<Control*>(&a);
    Control* objectB = reinterpret_cast<Control*>(&b);
    p.RecordMapping(ObjectHandle(5, 17), objectA);
    EXPECT_EQ(p.MapHandle(ObjectHandle(5, 17)), objectA);
    EXPECT_EQ(p.MapHandle(ObjectHandle(5, 18)), nullptr);
    EXPECT_EQ(p.MapHandle(ObjectHandle(-1, 17)), nullptr);
    p.RecordMapping(ObjectHandle(5, 17), objectB);
    EXPECT_EQ(p.MapHandle(ObjectHandle(5, 17)), objectB);
}

TEST(PersistTest, CopyTruncatedCutsAndTerminates) {
    char out[8];
    CopyTruncated(out, "abcdefghij", sizeof out);
    EXPECT_STREQ(out, "abcdefg");
    CopyTruncated(out, "abc", 1);
    EXPECT_STREQ(out, "");
    CopyTruncated(out, nullptr, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST(PersistDeathTest, ALineBeyondTheLimitEndsTheProgram) {
    // The statement runs in a child process, so its exit does not end the test run and the hook
    // stays there too. The hook answers the message box, so nobody has to close one by hand. The
    // line would need 100 + 1 + 4000 = 4101 characters before its line feed.
    EXPECT_EXIT(
        {
            wnd::SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return 1; });
            PersistWriter w;
            w.persist.WriteRaw(std::string(100, 'n'), std::string(4000, 'v'));
        },
        ::testing::ExitedWithCode(1), "");
}

}  // namespace
