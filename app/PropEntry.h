#pragma once

// Property entries: every editable property of a scene object, and every default an Add tool
// uses for the next object it creates, travels as one PropEntry with its value held as text.
// A class's default table and an object's current values are both PropLists; the property
// panel turns them into widgets and sends edits back by entry id.

#include <climits>
#include <string>
#include <string_view>
#include <vector>

class Persist;

// Selects the widget of an entry. The numbers are stored nowhere but are compared by the
// panels, so they never change.
enum PropType : int {
    kPropTitle = 0,
    kPropGroup = 1,
    kPropStatic = 2,
    kPropString = 3,
    kPropNumber = 4,
    kPropTexture = 5,
    kPropModel = 6,
    kPropStyle = 7,
    kPropButton = 8,
    kPropToggle = 9,
    kPropCheckbox = 10,
    kPropList = 11,
    kPropColor = 12,
    kPropCamera = 13,
    kPropText = 14,
    kPropRadio = 15,
};

// Sentinels of the typed constructors. "No value" shows a blank widget (values that differ
// within one object); "nothing to show" means this object has no value for the entry (a
// per-point property while no point is selected) and is ignored when selections merge.
inline constexpr int kPropNoValueInt = INT_MAX;
inline constexpr int kPropNoSelectionInt = -2147483647;
inline constexpr float kPropNoValueFloat = 9999999.0f;
inline constexpr float kPropNoSelectionFloat = -9999999.0f;
inline constexpr const char* kPropNoSelectionText = "(NOSEL)";

// "%f" of the value: the text a panel shows and a property answers.
std::string FloatText(float value);
// The value text of a float property with its sentinels: "%f", the empty text for "no value",
// "(NOSEL)" for "nothing to show".
std::string PropFloatText(float value);
// A number typed into a panel or read from a file: false (and `out` untouched) when the text is
// not a finite number.
bool ParseFiniteFloat(const std::string& text, float& out);

// A multi-selection edit hands every object's values as numbers, besides the text.
using PropRawValues = std::vector<float>;

// The seven fields of a Number entry's parameters.
struct PropNumberParams {
    int kind = 0;  // ValueKind: selects the unit formatter and parser
    int precision = 0;
    float min = 0.0f;
    float max = 0.0f;
    float sliderMin = 0.0f;
    float sliderMax = 0.0f;
    std::string label;
};

struct PropEntry {
    int id = 0;
    std::string value;
    int type = kPropTitle;
    std::string params;
    std::string extra;

    PropEntry() = default;
    PropEntry(int id_, std::string value_, int type_, std::string params_ = {},
              std::string extra_ = {})
        : id(id_), value(std::move(value_)), type(type_), params(std::move(params_)),
          extra(std::move(extra_)) {}

    // Number entry of a float in a unit kind. The slider ends default to min and max.
    static PropEntry InitFloat(int id, int kind, float value, int precision, float min, float max,
                               std::string_view label, float sliderMin = kPropNoSelectionFloat,
                               float sliderMax = kPropNoValueFloat);
    // Number entry of a plain integer (kind 0, precision 0).
    static PropEntry InitInt(int id, int value, int min, int max, std::string_view label,
                             int sliderMin = kPropNoSelectionInt, int sliderMax = kPropNoValueInt);
    // An integer choice (check box) with the integer sentinels.
    static PropEntry InitChoice(int id, int value, std::string_view params, int type);
    // An integer shown as it is (list index), without sentinels.
    static PropEntry InitIntPlain(int id, int value, int type, std::string_view params);
    // An unsigned value (a colour 0xAARRGGBB).
    static PropEntry InitUnsigned(int id, unsigned value, int type, std::string_view params);

    // The seven number parameters. The label ends at the first character that is not a
    // letter, a digit, a blank or one of . = _ + # $ / and holds at most 299 characters.
    PropNumberParams ParseNumberParams() const;
    const std::string& GetParams() const { return params; }
    // A List entry's label and items: the params cut at every comma, leading blanks skipped;
    // empty items are dropped.
    void SplitList(std::string& label, std::vector<std::string>& items) const;
    // Reads "ID<id>" as multi-line text; a missing line gives the empty text.
    void LoadValue(Persist& persist);

    bool IsNoSelection() const;
};

class PropList {
public:
    void PushBack(PropEntry entry) { mEntries.push_back(std::move(entry)); }
    // Copies of `count` entries of `source` from `first` on (a subclass taking over its base's
    // rows); a run past the end is cut at the end.
    void Append(const PropList& source, int first, int count);
    // Nothing for a position outside the list.
    void Erase(int index);
    void Clear() { mEntries.clear(); }

    int Size() const { return static_cast<int>(mEntries.size()); }
    bool Empty() const { return mEntries.empty(); }
    PropEntry& operator[](int i) { return mEntries[static_cast<size_t>(i)]; }
    const PropEntry& operator[](int i) const { return mEntries[static_cast<size_t>(i)]; }
    std::vector<PropEntry>& Entries() { return mEntries; }
    const std::vector<PropEntry>& Entries() const { return mEntries; }

    // Lookups by id; the first entry with the id wins. `found` (when given) tells whether
    // the id was present; an absent id answers the default.
    int Find(int id) const;
    PropEntry* FindEntry(int id);
    int GetInt(int id, int def, bool* found = nullptr) const;
    bool GetBool(int id, bool def, bool* found = nullptr) const;
    float GetFloat(int id, float def, bool* found = nullptr) const;
    std::string GetString(int id, std::string_view def, bool* found = nullptr) const;

    // Reads "Count" and, when it equals the size, every entry's value. A wrong count logs
    // "Ignoring invalid property" and leaves the list untouched.
    bool LoadValues(Persist& persist);
    // The inverse: "Count", then "ID<id>" per entry (the scene writer's form).
    void SaveValues(Persist& persist) const;

private:
    std::vector<PropEntry> mEntries;
};

// Merges the property lists of a multi-selection into `merged` (which holds the first
// object's list): values equal without case survive in the first object's letters, differing
// values become empty, "(NOSEL)" never blanks another object's value and finally reads as
// empty. A list of another size or type is a programming error and ends the program.
void MergePropLists(PropList& merged, const std::vector<PropList>& others);
