/*
 * Checks how name=value text becomes a list of entries, how the typed lookups convert the values,
 * and how a file is loaded by name. The parsing and lookup tests feed text straight from a memory
 * stream. The last test instead points the global gDataStore at a local store, because loading by
 * name goes through that global.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/DataStore.h"
#include "app/KeyValueFile.h"
#include "app/math/Vec3.h"
#include "tests/data/DataTestSupport.h"

namespace {

// One text and what loading it must give. `entries` is compared for failing rows too, because the
// entries read before the bad line stay in the file object. `name` becomes part of the test name,
// where gtest takes only letters, digits and underscores.
struct LoadCase {
    const char* name;
    std::string text;
    bool loads;
    std::vector<std::pair<std::string, std::string>> entries;
};

class KeyValueLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(KeyValueLoad, ReadsTheLinesAsDesigned) {
    const LoadCase& c = GetParam();
    KeyValueFile file;
    auto stream = MemoryOf(c.text);
    EXPECT_EQ(file.Load(*stream), c.loads);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : file.Entries()) got.emplace_back(e.name, e.value);
    EXPECT_EQ(got, c.entries);
}

// ReadLine returns 0 for an LF empty line just as it does at the end of the stream. So
// "A=1\nB=2\n\nC=3\n" loads successfully with two entries and C is not reached. A line of two
// spaces has a length, holds no "=" and fails the load.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyValueLoad,
    ::testing::Values(
        LoadCase{"comments_and_leading_spaces", "// a comment\n   // indented comment\n  Name=5\n", true, {{"Name", "5"}}},
        LoadCase{"space_before_equals_stays_in_the_name", "Name =5\n", true, {{"Name ", "5"}}},
        LoadCase{"value_kept_whole", "Path=.\\data\\a=b.wav  \nEmpty=\n", true,
                 {{"Path", ".\\data\\a=b.wav  "}, {"Empty", ""}}},
        LoadCase{"lf_empty_line_ends_the_file", "A=1\nB=2\n\nC=3\n", true, {{"A", "1"}, {"B", "2"}}},
        // The CR LF empty line still holds its carriage return: a line without "=".
        LoadCase{"crlf_empty_line_fails", "A=1\r\nB=2\r\n\r\nC=3\r\n", false, {{"A", "1"}, {"B", "2"}}},
        LoadCase{"crlf_values_lose_the_cr", "A=1\r\n", true, {{"A", "1"}}},
        LoadCase{"line_of_spaces_fails", "A=1\n  \nB=2\n", false, {{"A", "1"}}},
        LoadCase{"line_without_equals_fails", "A=1\nnonsense\nB=2\n", false, {{"A", "1"}}},
        LoadCase{"empty_file", "", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueFileTest, TypedLookupsParseOrTakeTheDefault) {
    KeyValueFile file;
    auto stream = MemoryOf(
        "Type=Light\nMaxIntensity=0.75\nOuterAngle=180\nMaxParticles=12\nColor=1,2,3\nPartial=4,x,6\n"
        "Loop=1\nOff=-1\nname=second\n");
    ASSERT_TRUE(file.Load(*stream));

    float f = 0;
    // Names are found without regard to case. The result says whether the name was there; when it
    // is not, the variable receives the default.
    EXPECT_TRUE(file.GetFloat("maxintensity", f, 9));
    EXPECT_FLOAT_EQ(f, 0.75f);
    EXPECT_FALSE(file.GetFloat("Missing", f, 9));
    EXPECT_FLOAT_EQ(f, 9);
    // The file holds degrees and the caller gets radians, so 180 comes back as pi.
    EXPECT_TRUE(file.GetAngle("OuterAngle", f, 0));
    EXPECT_FLOAT_EQ(f, 3.1415927f);
    int i = 0;
    EXPECT_TRUE(file.GetInt("MaxParticles", i, 0));
    EXPECT_EQ(i, 12);
    Vec3 v(7, 8, 9);
    EXPECT_TRUE(file.GetVec3("Color", v, Vec3()));
    EXPECT_EQ(v, Vec3(1, 2, 3));
    v = Vec3(7, 8, 9);
    EXPECT_TRUE(file.GetVec3("Partial", v, Vec3()));
    // Scanning "4,x,6" stops at the x, so the 6 is not reached either and z stays 9. The lookup
    // still returns true because the name exists.
    EXPECT_EQ(v, Vec3(4, 8, 9));  // what does not parse keeps the variable's value
    EXPECT_FALSE(file.GetVec3("Missing", v, Vec3(1, 1, 1)));
    EXPECT_EQ(v, Vec3(1, 1, 1));
    bool b = false;
    EXPECT_TRUE(file.GetBool("Loop", b, false));
    EXPECT_TRUE(b);
    // -1 reads as false, unlike a C truth test. The default is true here, so the false must come
    // from the file.
    EXPECT_TRUE(file.GetBool("Off", b, true));
    EXPECT_FALSE(b);
    std::string s;
    EXPECT_TRUE(file.GetString("TYPE", s, ""));
    EXPECT_EQ(s, "Light");
    EXPECT_FALSE(file.GetString("Texture", s, "default"));
    EXPECT_EQ(s, "default");
}

TEST(KeyValueFileTest, LoadsThroughTheDataStore) {
    DataStore* saved = gDataStore;
    DataStore store;
    auto source = std::make_unique<MemorySource>();
    // The file is added before the move, since `source` no longer owns anything once the store has
    // it.
    source->Add("data\\effect\\light_garden_point.txt", "Type=Light\nLightType=Point\n");
    store.AddSource(std::move(source));
    gDataStore = &store;

    KeyValueFile file;
    EXPECT_TRUE(file.Load("data\\effect\\light_garden_point.txt"));
    ASSERT_NE(file.Find("LightType"), nullptr);
    EXPECT_EQ(file.Find("LightType")->value, "Point");
    KeyValueFile missing;
    EXPECT_FALSE(missing.Load("data\\effect\\none.txt"));

    // With no store set, loading by name must return false, even for the name that loaded a moment
    // ago.
    gDataStore = nullptr;
    EXPECT_FALSE(missing.Load("data\\effect\\light_garden_point.txt"));
    gDataStore = saved;
}

}  // namespace
