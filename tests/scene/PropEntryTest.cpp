// Property entries: value and parameter texts, lookups, the persisted form and the merge.

#include <gtest/gtest.h>

#include <climits>

#include "app/DataStream.h"
#include "app/Persist.h"
#include "app/PropEntry.h"

namespace {

TEST(PropEntryTest, TypedConstructorsWriteTheirTextsAndSentinels) {
    // Floats of 9999999 and ints of INT_MAX become an empty text, and their negatives become
    // "(NOSEL)". InitIntPlain has no such rule for INT_MAX and writes the number out. When no
    // slider range is passed, the slider fields repeat min and max, as in 0 to 10 twice.
    struct Case {
        PropEntry entry;
        const char* value;
        const char* params;
    } cases[] = {
        {PropEntry::InitFloat(1, 1, 1.5f, 0, 0, 10, "Width:"), "1.500000", "1,0,0.000000,10.000000,0.000000,10.000000,Width:"},
        {PropEntry::InitFloat(1, 1, 9999999.0f, 0, 0, 10, "W"), "", nullptr},
        {PropEntry::InitFloat(1, 1, -9999999.0f, 0, 0, 10, "W"), "(NOSEL)", nullptr},
        {PropEntry::InitFloat(1, 2, 0, 0, -600, 600, "E", 0, 360), "0.000000",
         "2,0,-600.000000,600.000000,0.000000,360.000000,E"},
        {PropEntry::InitInt(9, 12, 1, 60, "# segments"), "12", "0,0,1,60,1,60,# segments"},
        {PropEntry::InitInt(9, INT_MAX, 1, 60, "n"), "", nullptr},
        {PropEntry::InitInt(9, -2147483647, 1, 60, "n"), "(NOSEL)", nullptr},
        {PropEntry::InitChoice(4, -2147483647, "Smooth", kPropCheckbox), "(NOSEL)", "Smooth"},
        {PropEntry::InitIntPlain(4, INT_MAX, kPropList, "Style,a,b"), "2147483647", "Style,a,b"},
        {PropEntry::InitUnsigned(5, 0xFFFFFF40u, kPropColor, "Color"), "4294967104", "Color"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.params);
        EXPECT_EQ(c.entry.value, c.value);
        // A null marks a case that checks the value only, and the test keeps the null pointer out
        // of the comparison.
        if (c.params) {
            EXPECT_EQ(c.entry.params, c.params);
        }
    }
}

TEST(PropEntryTest, NumberParametersReadBackWithTheLabelRule) {
    const PropEntry e = PropEntry::InitFloat(3, 1, 7, 2, 12, 360, "Height (ft)", 24, 120);
    const PropNumberParams p = e.ParseNumberParams();
    EXPECT_EQ(p.kind, 1);
    EXPECT_EQ(p.precision, 2);
    EXPECT_FLOAT_EQ(p.min, 12);
    EXPECT_FLOAT_EQ(p.max, 360);
    EXPECT_FLOAT_EQ(p.sliderMin, 24);
    EXPECT_FLOAT_EQ(p.sliderMax, 120);
    // The label ends before the opening bracket, and the space in front of the bracket is kept.
    EXPECT_EQ(p.label, "Height ");
    EXPECT_EQ(PropEntry::InitInt(1, 0, 0, 5, "").ParseNumberParams().label, "");
    // A long label is cut rather than refused: 400 characters come back as 299.
    EXPECT_EQ(PropEntry::InitInt(1, 0, 0, 5, std::string(400, 'a')).ParseNumberParams().label.size(), 299u);
    // A damaged text stops at the first field that does not read.
    const PropNumberParams bad = PropEntry(1, "", kPropNumber, "2,x,5").ParseNumberParams();
    // The 2 is read before the x stops the parsing, so kind is set while max keeps its zero.
    EXPECT_EQ(bad.kind, 2);
    EXPECT_FLOAT_EQ(bad.max, 0);
}

TEST(PropEntryTest, ListsSplitIntoLabelAndItems) {
    std::string label;
    std::vector<std::string> items;
    PropEntry(1, "0", kPropList, "Style, Square,, Round").SplitList(label, items);
    EXPECT_EQ(label, "Style");
    // The text before the first comma is the label. Leading blanks are trimmed from the items, and
    // the empty one between the two commas is dropped.
    EXPECT_EQ(items, (std::vector<std::string>{"Square", "Round"}));
}

TEST(PropEntryTest, LookupsAnswerDefaultsForAbsentIds) {
    PropList list;
    list.PushBack(PropEntry(1, "2", kPropNumber));
    list.PushBack(PropEntry(2, "", kPropCheckbox));
    list.PushBack(PropEntry(1, "9", kPropNumber));  // the first of an id wins
    bool found = true;
    EXPECT_EQ(list.GetInt(7, 42, &found), 42);
    EXPECT_FALSE(found);
    EXPECT_EQ(list.GetInt(1, 0, &found), 2);
    EXPECT_TRUE(found);
    EXPECT_TRUE(list.GetBool(1, false));
    // The default is for absent ids only: entry 2 exists with an empty text, which reads as false
    // although true was passed.
    EXPECT_FALSE(list.GetBool(2, true));
    EXPECT_EQ(list.GetString(3, "d"), "d");
    list.Erase(1);
    // An argument that matches nothing is ignored, so the two calls together take the list from
    // three entries to two.
    list.Erase(17);
    EXPECT_EQ(list.Size(), 2);
}

TEST(PropEntryTest, LoadValuesChecksTheCountFirst) {
    PropList list;
    for (int id : {3, 4, 5, 6}) list.PushBack(PropEntry(id, "old", kPropString));
    // Each call loads into the same list, so the second starts from whatever the refused first one
    // left.
    auto load = [&](const std::string& text) {
        MemoryStream stream;
        stream.SetData(text.data(), text.size());
        Persist persist(&stream);
        return list.LoadValues(persist);
    };
    // Three values are announced for four entries, so the load fails before any entry is written,
    // even those whose ids match.
    EXPECT_FALSE(load("Count=3\nID3=a\nID4=b\nID5=c\n"));
    for (const PropEntry& e : list.Entries()) EXPECT_EQ(e.value, "old");
    // A record holds one value per line, so a line break inside a value is stored as a backspace
    // character and turned back on reading. The gap at ID5 does not stop ID6 from being read.
    EXPECT_TRUE(load(std::string("Count=4\nID3=a\nID4=two\blines\nID6=d\n")));
    EXPECT_EQ(list[1].value, "two\nlines");
    EXPECT_EQ(list[2].value, "");  // its line is missing
    EXPECT_EQ(list[3].value, "d");
}

TEST(PropEntryTest, MergingKeepsCommonValuesAndIgnoresNoSelection) {
    auto make = [](std::initializer_list<const char*> values) {
        PropList list;
        int id = 1;
        for (const char* v : values) list.PushBack(PropEntry(id++, v, kPropNumber));
        return list;
    };
    PropList merged = make({"12.000000", "(NOSEL)", "Oak", "1", "(NOSEL)"});
    // "(NOSEL)" gives way to a real value, as in the second entry, which takes 5. Texts match
    // without regard to case, and the first spelling stays. In the fourth, 1 against 0 leaves an
    // empty text, which the 1 in the last list must not fill again.
    MergePropLists(merged, {make({"(NOSEL)", "5", "OAK", "0", "(nosel)"}), make({"12.000000", "5", "oak", "1", "(NOSEL)"})});
    EXPECT_EQ(merged[0].value, "12.000000");
    EXPECT_EQ(merged[1].value, "5");
    EXPECT_EQ(merged[2].value, "Oak");
    EXPECT_EQ(merged[3].value, "");
    EXPECT_EQ(merged[4].value, "");
    PropList single = make({"(NOSEL)"});
    MergePropLists(single, {});
    // The marker is cleared even when there is no other list to merge with.
    EXPECT_EQ(single[0].value, "");
}

}  // namespace
