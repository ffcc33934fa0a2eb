/*
 * Rebuilds an axis-aligned box around its transformed corners, so rotation can enlarge it: a 2 by
 * 2 face turned 45 degrees becomes about 2.83 wide.
 */
#include "app/math/BoundingBox.h"

void BoundingBox::Transform(const Matrix& m, float* corners) {
    const Vec3 lo = min, hi = max;
    const Vec3 points[8] = {
        {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z},
        {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z},
    };
    // The old bounds must go first, since Extend only ever grows the box.
    SetEmpty();
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = points[i].Transform(m);
        if (corners) {
            corners[i * 3 + 0] = p.x;
            corners[i * 3 + 1] = p.y;
            corners[i * 3 + 2] = p.z;
        }
        Extend(p);
    }
}
