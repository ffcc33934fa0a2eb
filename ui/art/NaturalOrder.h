#pragma once

// The order the art browser lists file names in: by base name (no folder, no extension), with
// every run of digits compared by its value and everything else compared without case, so
// that "rock2" comes before "rock10" and a name without digits sorts among the others by its
// letters. Names equal so far are ordered by their base names without case ("rock01" before
// "rock1"), then by their whole names without case.
//
// It is a strict weak order (what std::sort needs): the comparison reads each name as a list
// of pieces (a number, or one character made lower case) and compares the lists piece by
// piece, a number and a character by the number's first digit against the character.

#include <string>
#include <string_view>
#include <vector>

// Negative, 0 or positive as `a` comes before, with or after `b`.
int NaturalCompare(std::string_view a, std::string_view b);
inline bool NaturalLess(std::string_view a, std::string_view b) { return NaturalCompare(a, b) < 0; }
void SortNatural(std::vector<std::string>& names);
