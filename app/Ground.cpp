/*
 * Joins and clips half-open cell rectangles, treating one without cells as nothing.
 */
#include "app/Ground.h"

#include <algorithm>

void CellRect::Unite(const CellRect& o) {
    if (o.IsEmpty()) return;
    if (IsEmpty()) {
        *this = o;
        return;
    }
    left = std::min(left, o.left);
    top = std::min(top, o.top);
    right = std::max(right, o.right);
    bottom = std::max(bottom, o.bottom);
}

void CellRect::ClampTo(const CellRect& b) {
    left = std::max(left, b.left);
    top = std::max(top, b.top);
    right = std::min(right, b.right);
    bottom = std::min(bottom, b.bottom);
    // Rectangles that do not meet leave crossed edges, such as left 8 and right 5; zeroing them
    // makes every empty result compare equal.
    if (IsEmpty()) SetEmpty();
}
