#pragma once

// Where an object hangs on an edge of another object's closed outline: doors, windows and
// building lights on a house wall, stairs on a deck edge. The edge is named by the stable id of
// the outline point it starts at (ids survive inserting and deleting other points), so an
// attachment outlives edits of the outline as long as that point exists.
//
// Persisted as "Index" and "Magic" of the host handle, "ID" and "Dist". A read maps the stored
// host handle onto the object the same read created for it; a handle that names no object of
// the read becomes the empty handle.

#include <cstdint>
#include <vector>

#include "app/ObjectHandle.h"
#include "app/math/Vec3.h"

class Persist;

struct EdgeAttachment {
    ObjectHandle host;  // empty: not attached
    std::int32_t pointId = 0;
    // 0 at the edge's start point, 1 at its end; outside 0..1 on the edge's line beyond its ends.
    float fraction = 0.0f;

    void Clear() { *this = EdgeAttachment(); }
    void Write(Persist& persist) const;
    void Read(Persist& persist);
};

// How far the nearest edge itself of the closed outline lies from the point in plan (x and z):
// hosts are ranked by it, since an edge's endless line can pass close by a far host. `none`
// for an outline of fewer than two points.
float PlanDistanceToOutline(const std::vector<Vec3>& outline, const Vec3& point, float none);
