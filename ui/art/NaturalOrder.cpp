#include "ui/art/NaturalOrder.h"

#include <algorithm>

#include "app/FileHelpers.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The name between the last separator and the last dot after it.
std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.find_last_of('.');
    return dot == std::string_view::npos ? path : path.substr(0, dot);
}

// Two runs of digits by value: leading zeros skipped, then the longer run is the larger
// number, then the first differing digit decides.
int CompareNumbers(std::string_view a, std::string_view b) {
    const std::size_t za = std::min(a.find_first_not_of('0'), a.size());
    const std::size_t zb = std::min(b.find_first_not_of('0'), b.size());
    a.remove_prefix(za);
    b.remove_prefix(zb);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareByPieces(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const std::size_t ei = std::find_if_not(a.begin() + static_cast<std::ptrdiff_t>(i), a.end(), IsDigit) - a.begin();
            const std::size_t ej = std::find_if_not(b.begin() + static_cast<std::ptrdiff_t>(j), b.end(), IsDigit) - b.begin();
            if (const int c = CompareNumbers(a.substr(i, ei - i), b.substr(j, ej - j)); c != 0) return c;
            i = ei;
            j = ej;
            continue;
        }
        // A number against a character: its first digit against the character, which can never
        // be equal; two characters without case.
        const char ca = Lower(a[i]), cb = Lower(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
    const std::string_view baseA = BaseName(a), baseB = BaseName(b);
    if (const int c = CompareByPieces(baseA, baseB); c != 0) return c;
    if (const int c = CompareNoCase(baseA, baseB); c != 0) return c < 0 ? -1 : 1;
    const int c = CompareNoCase(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void SortNatural(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
}
