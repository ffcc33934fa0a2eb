#pragma once

// The scene's one ground object, as the document, the view and the tools see it: the world it
// spans, its default set-up, its dirty cells, its ground texture and the clipping of moves to
// it. Heights, hits, bounds and change state come through Object like any other object's.
// The terrain implements it; the scene keeps its ground through it, so that the document does
// not depend on how the ground is built or drawn.

#include "app/Object.h"
#include "app/math/Vec3.h"

class Resource;

// A half-open cell rectangle of the ground's grid: [left, right) x [top, bottom), x columns
// and z rows.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    void SetEmpty() { *this = CellRect(); }
    bool Intersects(const CellRect& o) const {
        return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // The smallest rectangle holding both; an empty one counts as nothing.
    void Unite(const CellRect& o);
    // The common part with `bounds` (empty when they do not meet).
    void ClampTo(const CellRect& bounds);
    bool operator==(const CellRect&) const = default;
};

class Ground : public Object {
public:
    using Object::Object;

    // The world the ground spans, in inches: {side x cell size, height, side x cell size};
    // the ground covers 0..x and 0..z.
    virtual const Vec3& Extent() const = 0;
    // Makes this the scene's ground on the standard lot and adds what it needs to the scene.
    virtual void InitDefault() = 0;
    // Marks the cells (null: the whole grid) for rebuilding at the next update.
    virtual void InvalidateRect(const CellRect* rect) = 0;
    // The ground texture, with the detail texture named after it.
    virtual void SetGroundTexture(Resource* texture) = 0;
    // Clips the segment to the lot; false when nothing is left. The end is written back and
    // `moved` set when it had to be pulled in.
    virtual bool ClipSegment(const Vec3& from, Vec3& to, bool* moved) const = 0;
};
