// The icons a program file carries: the records the resource compiler writes, and the reading
// of "the first icon" of any file (ExtractIcon).

#include <cstring>

#include "faultpost/ReportDlg.h"
#include "platform/res/IconSection.h"
#include "tests/faultpost/FaultpostTestSupport.h"

namespace fptest {
namespace {

// One record with a payload of `size` bytes of `fill`.
void AddRecord(std::vector<std::uint8_t>& section, std::uint32_t id, std::uint32_t width, std::uint32_t size,
               std::uint8_t fill) {
    res::IconRecordHeader h{{'T', 'W', 'I', 'C'}, id, width, width, size, 0};
    const auto* p = reinterpret_cast<const std::uint8_t*>(&h);
    section.insert(section.end(), p, p + sizeof h);
    section.insert(section.end(), size, fill);
    section.insert(section.end(), (8 - size % 8) % 8, 0);
}

std::uint8_t FillOf(const res::ResData& d) { return d.empty() ? 0 : d.data[0]; }

TEST(IconSection, IconsCountByIdAndTheSizeNearestTheWishIsChosen) {
    std::vector<std::uint8_t> section;
    AddRecord(section, 206, 32, 40, 0xA2);
    AddRecord(section, 206, 16, 12, 0xA1);
    section.insert(section.end(), 16, 0);  // the gap between two tables
    AddRecord(section, 128, 16, 9, 0xB1);
    AddRecord(section, 128, 48, 30, 0xB3);

    EXPECT_EQ(FillOf(res::FindIconInSection(section, 0, 16)), 0xB1) << "the lowest id is the first icon";
    EXPECT_EQ(FillOf(res::FindIconInSection(section, 0, 40)), 0xB3);
    EXPECT_EQ(FillOf(res::FindIconInSection(section, 0, 0)), 0xB3) << "no wish: the largest";
    EXPECT_EQ(res::FindIconInSection(section, 0, 16).size, 9u);
    EXPECT_EQ(FillOf(res::FindIconInSection(section, 1, 32)), 0xA2);
    EXPECT_EQ(FillOf(res::FindIconInSection(section, 1, 24)), 0xA2) << "equally near: the larger";
    EXPECT_TRUE(res::FindIconInSection(section, 2, 32).empty());
    EXPECT_TRUE(res::FindIconInSection(section, -1, 32).empty());

    // A record that claims more than the section holds ends the walk before it.
    std::vector<std::uint8_t> damaged;
    AddRecord(damaged, 300, 32, 8, 0xC1);
    AddRecord(damaged, 100, 32, 8, 0xC2);
    std::uint32_t huge = 0x7FFFFFFF;
    std::memcpy(damaged.data() + 32 + 16, &huge, 4);
    EXPECT_EQ(FillOf(res::FindIconInSection(damaged, 0, 32)), 0xC1);
    EXPECT_TRUE(res::FindIconInSection({}, 0, 32).empty());
}

TEST(IconSection, ExtractIconReadsTheFirstIconOfAProgramFile) {
    // This program carries the icons of both resource tables; Faultpost's 128 comes first.
    const std::unique_ptr<gdi::Bitmap> icon = ExtractIcon(ThisProgramPath(), 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Width(), 32);
    EXPECT_EQ(icon->Height(), 32);
    EXPECT_NE(ExtractIcon(ThisProgramPath(), 1), nullptr) << "the saver's 206";

    testsupport::TempDir dir;
    testsupport::WriteWholeFile(dir.File("text"), "no program");
    EXPECT_EQ(ExtractIcon(dir.File("text"), 0), nullptr);
    EXPECT_EQ(ExtractIcon(dir.File("missing"), 0), nullptr);
}

}  // namespace
}  // namespace fptest
