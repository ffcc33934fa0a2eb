/*
 * Does set arithmetic on rectangle lists by cutting rectangles into bands. Subtraction and union
 * both go through AppendDifference, and Combine builds its operators from the member operations.
 * Results are gathered in a separate vector while the current list is being read, then moved or
 * appended into mRects.
 */
#include "platform/gdi/Region.h"

#include <algorithm>

namespace gdi {

using wnd::RECT;

namespace {

// Appends the parts of `r` that lie outside `hole` (at most four bands).
void AppendDifference(const RECT& r, const RECT& hole, std::vector<RECT>& out) {
    const RECT cut = wnd::IntersectRect(r, hole);
    if (wnd::IsRectEmpty(cut)) {
        out.push_back(r);
        return;
    }
    // The top and bottom bands take the full width and the side bands only the height of the cut,
    // so no corner is covered twice. {0,0,10,10} minus {2,3,5,6} gives {0,0,10,3}, {0,6,10,10},
    // {0,3,2,6} and {5,3,10,6}.
    if (r.top < cut.top) out.push_back({r.left, r.top, r.right, cut.top});
    if (cut.bottom < r.bottom) out.push_back({r.left, cut.bottom, r.right, r.bottom});
    if (r.left < cut.left) out.push_back({r.left, cut.top, cut.left, cut.bottom});
    if (cut.right < r.right) out.push_back({cut.right, cut.top, r.right, cut.bottom});
}

}  // namespace

Region::Region(const RECT& r) {
    if (!wnd::IsRectEmpty(r)) mRects.push_back(r);
}

RECT Region::Bounds() const {
    RECT b{};
    for (const RECT& r : mRects) b = wnd::UnionRect(b, r);
    return b;
}

bool Region::Contains(wnd::POINT p) const {
    return std::any_of(mRects.begin(), mRects.end(), [&](const RECT& r) { return wnd::PtInRect(r, p); });
}

long long Region::Area() const {
    long long a = 0;
    for (const RECT& r : mRects) a += static_cast<long long>(wnd::RectWidth(r)) * wnd::RectHeight(r);
    return a;
}

void Region::Subtract(const RECT& hole) {
    if (wnd::IsRectEmpty(hole)) return;
    std::vector<RECT> out;
    // A hole inside one rectangle turns it into four, which is three more.
    out.reserve(mRects.size() + 3);
    for (const RECT& r : mRects) AppendDifference(r, hole, out);
    mRects = std::move(out);
}

void Region::Union(const RECT& r) {
    if (wnd::IsRectEmpty(r)) return;
    // The new rectangle minus what is already covered keeps the pieces disjoint.
    std::vector<RECT> pieces{r};
    // Each existing rectangle trims the pieces further; if nothing is left, the region already
    // covered r and stays unchanged.
    for (const RECT& have : mRects) {
        std::vector<RECT> next;
        for (const RECT& p : pieces) AppendDifference(p, have, next);
        pieces = std::move(next);
        if (pieces.empty()) return;
    }
    mRects.insert(mRects.end(), pieces.begin(), pieces.end());
}

void Region::Intersect(const RECT& clip) {
    std::vector<RECT> out;
    for (const RECT& r : mRects) {
        const RECT c = wnd::IntersectRect(r, clip);
        if (!wnd::IsRectEmpty(c)) out.push_back(c);
    }
    mRects = std::move(out);
}

void Region::Union(const Region& other) {
    for (const RECT& r : other.mRects) Union(r);
}

void Region::Subtract(const Region& other) {
    for (const RECT& r : other.mRects) Subtract(r);
}

// Pairwise overlaps of two disjoint lists are themselves disjoint, so no further cutting is
// needed.
void Region::Intersect(const Region& other) {
    std::vector<RECT> out;
    for (const RECT& a : mRects) {
        for (const RECT& b : other.mRects) {
            const RECT c = wnd::IntersectRect(a, b);
            if (!wnd::IsRectEmpty(c)) out.push_back(c);
        }
    }
    mRects = std::move(out);
}

void Region::Combine(const Region& a, const Region& b, int op) {
    // The work is done on a copy, so a or b may be this very region.
    Region result = a;
    switch (op) {
        case RGN_AND: result.Intersect(b); break;
        case RGN_OR: result.Union(b); break;
        case RGN_DIFF: result.Subtract(b); break;
        case RGN_XOR: {
            // XOR is (a minus b) joined with (b minus a).
            Region other = b;
            other.Subtract(a);
            result.Subtract(b);
            result.Union(other);
            break;
        }
        default: break;  // RGN_COPY
    }
    *this = std::move(result);
}

void Region::Offset(int dx, int dy) {
    for (RECT& r : mRects) r = wnd::OffsetRect(r, dx, dy);
}

bool operator==(const Region& a, const Region& b) {
    // Equal areas with nothing of either outside the other.
    if (a.Area() != b.Area()) return false;
    // The same region can be cut into different rectangles, so the lists are not compared. With
    // equal areas, an empty a minus b leaves no room for extra pixels in b.
    Region rest = a;
    rest.Subtract(b);
    return rest.Empty();
}

}  // namespace gdi
