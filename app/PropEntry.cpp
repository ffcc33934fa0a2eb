/*
 * Converts property values to and from text and keeps them in ordered lists that can be looked up,
 * saved, loaded and merged. The Init functions write a value and a comma-separated parameter text;
 * ParseNumberParams and SplitList take that text apart again, so field order must agree on both
 * sides. Special numbers for "no value" and "nothing to show" turn into the empty text and
 * "(NOSEL)" on the way in. MergePropLists depends on that difference, and on all lists having the
 * same entries in the same order.
 */
#include "app/PropEntry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "app/FileHelpers.h"
#include "app/Log.h"
#include "app/Persist.h"

std::string FloatText(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

namespace {

std::string IntText(int value) { return std::to_string(value); }

// INT_MAX gives the empty text, -2147483647 gives "(NOSEL)", and 7 gives "7".
std::string IntValueText(int value) {
    if (value == kPropNoValueInt) return std::string();
    if (value == kPropNoSelectionInt) return kPropNoSelectionText;
    return IntText(value);
}

bool IsLabelChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '=' || c == '_' || c == '+' || c == '#' || c == '$' || c == '/' ||
           c == ' ';
}

// One number field of the params text as the C library's "%d," / "%f," scan reads it: false
// when the field does not start with a number (the scan stops there).
template <typename T>
bool ScanField(const char*& p, T& out) {
    // The strto functions skip leading blanks and leave `end` at `p` when no number was read,
    // which is how a failed field is told from a real 0.
    char* end = nullptr;
    if constexpr (std::is_same_v<T, int>) {
        const long long v = std::strtoll(p, &end, 10);
        // For example, 4294967297 is 2^32 + 1 and comes out as 1.
        out = static_cast<int>(static_cast<unsigned long long>(v));  // wraps like %d
    } else {
        out = std::strtof(p, &end);
    }
    if (end == p) return false;
    p = end;
    return true;
}

bool SkipComma(const char*& p) {
    if (*p != ',') return false;
    ++p;
    return true;
}

}  // namespace

bool ParseFiniteFloat(const std::string& text, float& out) {
    const float value = static_cast<float>(std::atof(text.c_str()));
    // A value too large for a float, such as 1e39, becomes infinite in the cast and is refused
    // here.
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

std::string PropFloatText(float value) {
    // Exact comparison works because 9999999 is a whole number below 2^24, which a float holds
    // without rounding.
    if (value == kPropNoValueFloat) return std::string();
    if (value == kPropNoSelectionFloat) return kPropNoSelectionText;
    return FloatText(value);
}

// Kind 1, precision 2, range 0 to 10 and label "Width" give
// "1,2,0.000000,10.000000,0.000000,10.000000,Width". The label goes last because it is the one
// field read as free text.
PropEntry PropEntry::InitFloat(int id, int kind, float value, int precision, float min, float max,
                               std::string_view label, float sliderMin, float sliderMax) {
    if (sliderMin == kPropNoSelectionFloat) sliderMin = min;
    if (sliderMax == kPropNoValueFloat) sliderMax = max;
    std::string params = IntText(kind) + "," + IntText(precision) + "," + FloatText(min) + "," +
                         FloatText(max) + "," + FloatText(sliderMin) + "," + FloatText(sliderMax) +
                         "," + std::string(label);
    return PropEntry(id, PropFloatText(value), kPropNumber, std::move(params));
}

PropEntry PropEntry::InitInt(int id, int value, int min, int max, std::string_view label,
                             int sliderMin, int sliderMax) {
    // Each slider end has its own sentinel for "not given", so these two numbers cannot be asked
    // for as real slider ends.
    if (sliderMin == kPropNoSelectionInt) sliderMin = min;
    if (sliderMax == kPropNoValueInt) sliderMax = max;
    std::string params = "0,0," + IntText(min) + "," + IntText(max) + "," + IntText(sliderMin) +
                         "," + IntText(sliderMax) + "," + std::string(label);
    return PropEntry(id, IntValueText(value), kPropNumber, std::move(params));
}

PropEntry PropEntry::InitChoice(int id, int value, std::string_view params, int type) {
    return PropEntry(id, IntValueText(value), type, std::string(params));
}

// Here INT_MAX and -2147483647 are written as digits, unlike in InitChoice.
PropEntry PropEntry::InitIntPlain(int id, int value, int type, std::string_view params) {
    return PropEntry(id, IntText(value), type, std::string(params));
}

// Formatted as unsigned so that a high top byte does not turn negative: 0xFF000000 becomes
// "4278190080".
PropEntry PropEntry::InitUnsigned(int id, unsigned value, int type, std::string_view params) {
    return PropEntry(id, std::to_string(value), type, std::string(params));
}

// Reads the fields in the order InitFloat and InitInt write them. "0,2,x" gives kind 0 and
// precision 2, then stops at the x with zeros and an empty label for the rest.
PropNumberParams PropEntry::ParseNumberParams() const {
    PropNumberParams out;
    const char* p = params.c_str();
    // The scan stops at the first field that does not read; the fields after it keep 0.
    if (!ScanField(p, out.kind) || !SkipComma(p)) return out;
    if (!ScanField(p, out.precision) || !SkipComma(p)) return out;
    if (!ScanField(p, out.min) || !SkipComma(p)) return out;
    if (!ScanField(p, out.max) || !SkipComma(p)) return out;
    if (!ScanField(p, out.sliderMin) || !SkipComma(p)) return out;
    if (!ScanField(p, out.sliderMax) || !SkipComma(p)) return out;
    while (*p && IsLabelChar(*p) && out.label.size() < 299) out.label += *p++;
    return out;
}

// "Mode, Off,,On" gives the label "Mode" and the items "Off" and "On". Item positions count only
// the kept items, so "On" is item 1, not 2.
void PropEntry::SplitList(std::string& label, std::vector<std::string>& items) const {
    label.clear();
    items.clear();
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        const std::size_t comma = params.find(',', start);
        const std::string field = params.substr(start, comma == std::string::npos ? std::string::npos
                                                                                 : comma - start);
        const std::string trimmed = SkipSpaces(field.c_str());
        // The first field is the label even when it is empty, so an empty label does not promote
        // the first item.
        if (first) {
            label = trimmed;
            first = false;
        } else if (!trimmed.empty()) {
            items.push_back(trimmed);
        }
        // The check follows the handling of the field, so the text after the last comma is still
        // taken.
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void PropEntry::LoadValue(Persist& persist) {
    persist.ReadText("ID" + std::to_string(id), value, "");
}

bool PropEntry::IsNoSelection() const { return EqualsNoCase(value, kPropNoSelectionText); }

// ---------------------------------------------------------------------------------------------

void PropList::Append(const PropList& source, int first, int count) {
    if (first < 0) first = 0;
    for (int i = first; i < source.Size() && i < first + count; ++i) mEntries.push_back(source[i]);
}

void PropList::Erase(int index) {
    if (index < 0 || index >= Size()) return;
    mEntries.erase(mEntries.begin() + index);
}

int PropList::Find(int id) const {
    for (int i = 0; i < Size(); ++i) {
        if (mEntries[static_cast<size_t>(i)].id == id) return i;
    }
    return -1;
}

// The pointer leads into the vector, so adding or erasing entries can make it invalid.
PropEntry* PropList::FindEntry(int id) {
    const int i = Find(id);
    return i < 0 ? nullptr : &mEntries[static_cast<size_t>(i)];
}

// The default is for an absent id only. An entry that is present but blank or "(NOSEL)" answers 0,
// since atoi finds no digits.
int PropList::GetInt(int id, int def, bool* found) const {
    const int i = Find(id);
    if (found) *found = i >= 0;
    return i < 0 ? def : std::atoi((*this)[i].value.c_str());
}

// Only numbers above 0 are true: "2" is true, while "0", "-1" and a blank value are false.
bool PropList::GetBool(int id, bool def, bool* found) const {
    const int i = Find(id);
    if (found) *found = i >= 0;
    return i < 0 ? def : std::atoi((*this)[i].value.c_str()) > 0;
}

float PropList::GetFloat(int id, float def, bool* found) const {
    const int i = Find(id);
    if (found) *found = i >= 0;
    return i < 0 ? def : static_cast<float>(std::atof((*this)[i].value.c_str()));
}

// The text is answered as stored, so "(NOSEL)" can come back as it is.
std::string PropList::GetString(int id, std::string_view def, bool* found) const {
    const int i = Find(id);
    if (found) *found = i >= 0;
    return i < 0 ? std::string(def) : (*this)[i].value;
}

bool PropList::LoadValues(Persist& persist) {
    int count = 0;
    // A missing "Count" reads as 0 and is refused unless the list is empty too. The check comes
    // before any value is read, because a missing line would blank its entry.
    persist.ReadInt("Count", count, 0);
    if (count != Size()) {
        Log("Ignoring invalid property");
        return false;
    }
    for (PropEntry& entry : mEntries) entry.LoadValue(persist);
    return true;
}

// Writes the same keys LoadValues reads, so the two must change together.
void PropList::SaveValues(Persist& persist) const {
    persist.WriteInt("Count", Size());
    for (const PropEntry& entry : mEntries) persist.WriteText("ID" + std::to_string(entry.id), entry.value);
}

// Entries are paired by position, not by id. The values "5", "(NOSEL)", "5" merge to "5", and
// "(NOSEL)", "3", "4" merge to the empty text.
void MergePropLists(PropList& merged, const std::vector<PropList>& others) {
    for (const PropList& other : others) {
        if (other.Size() != merged.Size()) {
            Fatal("Class %s: GetProps() returned %d, expected %d", "Object", other.Size(),
                       merged.Size());
            return;
        }
        for (int i = 0; i < merged.Size(); ++i) {
            PropEntry& m = merged[i];
            const PropEntry& o = other[i];
            // An entry with nothing to show so far takes over the other object's value, which
            // later lists are then compared with.
            if (m.IsNoSelection()) m.value = o.value;
            if (o.IsNoSelection()) continue;
            if (m.type != o.type) {
                Fatal("Class %s: Inconsistent property types", "Object");
                return;
            }
            // Once blank, a value stays blank: a later "5" differs from the empty text and clears
            // it again.
            if (!EqualsNoCase(m.value, o.value)) m.value.clear();
        }
    }
    // This has to wait until all lists are merged. Blanked earlier, "(NOSEL)" would look like a
    // differing value and wipe out the next object's.
    for (PropEntry& m : merged.Entries()) {
        if (m.IsNoSelection()) m.value.clear();
    }
}
