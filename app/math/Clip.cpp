/*
 * Cuts chains, polygons and segments down to the part in front of one or more planes, and builds
 * the four edge planes of a rectangle. The multi-plane array and vector forms share
 * ClipThroughPlanes, which runs a one-plane clipper back and forth between two buffers; they
 * differ in how a buffer is obtained, from fixed arrays with a capacity or from growing vectors.
 * Segments need no buffers: their ends are moved in place, plane after plane.
 */
#include "app/math/Clip.h"

#include <algorithm>

namespace {

// p + (q - p)·dp/(dp - dq): where the segment from p (distance dp) to q (distance dq) meets
// the plane.
Vec3 Crossing(const Vec3& p, const Vec3& q, float dp, float dq) {
    // With distances of strictly opposite sign, as the callers test for, the divisor is not zero.
    // For dp = 3 and dq = -1 the factor is 3/4; for dp = -1 and dq = 3 it is 1/4.
    return p + (q - p) * (dp / (dp - dq));
}

// Runs each plane over two buffers in turn. `reserve(index, needed)` makes buffer `index`
// hold `needed` points and answers its data, or null when it cannot. The result ends in
// buffer 1; answers its count, 0 when too few points remain, kClipOverflow when a buffer
// could not be reserved.
template <class ClipOne, class Reserve>
int ClipThroughPlanes(Vec3* buffers[2], int count, const Plane* planes, int planeCount,
                      int minCount, ClipOne clipOne, Reserve reserve) {
    if (count < minCount) return 0;
    int src = 0;
    for (int i = 0; i < planeCount; ++i) {
        const int dst = 1 - src;
        // Room is claimed before clipping because the clipper writes without checking. For 4
        // points the bound is 4 + 2 + 1 = 7, so a capacity of 6 fails here even if the clip would
        // have produced fewer points.
        buffers[dst] = reserve(dst, ClipOutputBound(count));
        if (!buffers[dst]) return kClipOverflow;
        count = clipOne(buffers[src], count, buffers[dst], planes[i]);
        if (count < minCount) return 0;
        src = dst;
    }
    // After an even number of planes, zero included, the result sits in buffer 0 and has to be
    // copied across.
    if (src == 0) {
        buffers[1] = reserve(1, count);
        if (!buffers[1]) return kClipOverflow;
        std::copy(buffers[0], buffers[0] + count, buffers[1]);
    }
    return count;
}

// Reorders the arguments so that the polygon clipper can be passed as clipOne, like
// ClipPolylineByPlane.
int ClipPolygonOne(const Vec3* in, int count, Vec3* out, const Plane& plane) {
    return ClipPolygonByPlane(out, plane, in, count);
}

template <class ClipOne>
int ClipArrays(Vec3* points, int count, Vec3* other, int capacity, const Plane* planes,
               int planeCount, int minCount, ClipOne clipOne) {
    Vec3* buffers[2] = {points, other};
    Vec3* const fixed[2] = {points, other};
    return ClipThroughPlanes(buffers, count, planes, planeCount, minCount, clipOne,
                             [&](int index, int needed) -> Vec3* {
                                 return needed <= capacity ? fixed[index] : nullptr;
                             });
}

// Works on a copy in work[0], so `points` keeps its input until the result is swapped in or the
// vector is cleared.
template <class ClipOne>
bool ClipVector(std::vector<Vec3>& points, const Plane* planes, int planeCount, int minCount,
                ClipOne clipOne) {
    std::vector<Vec3> work[2] = {points, {}};
    Vec3* buffers[2] = {work[0].data(), nullptr};
    const int count = ClipThroughPlanes(buffers, static_cast<int>(points.size()), planes,
                                        planeCount, minCount, clipOne,
                                        [&](int index, int needed) -> Vec3* {
                                            // Resizes the destination alone, so the pointer to the
                                            // source buffer stays valid while it is read.
                                            if (work[index].size() < static_cast<std::size_t>(needed)) {
                                                work[index].resize(needed);
                                            }
                                            return work[index].data();
                                        });
    if (count < minCount) {
        points.clear();
        return false;
    }
    // The buffer was sized by the bound, so it is trimmed to the real count before it replaces the
    // input.
    work[1].resize(count);
    points.swap(work[1]);
    return true;
}

}  // namespace

int ClipPolylineByPlane(const Vec3* in, int count, Vec3* out, const Plane& plane) {
    if (count <= 0) return 0;
    int n = 0;
    float di = plane.Distance(in[0]);
    // Each pass emits the start of edge i and its crossing, then hands the end's distance on.
    // Distances 1, -1, 1 give the first point, the exit crossing, the re-entry crossing and the
    // last point: four points from three.
    for (int i = 0; i + 1 < count; ++i) {
        const float dj = plane.Distance(in[i + 1]);
        if (di >= 0.0f) {
            out[n++] = in[i];
            // From a point on the plane the crossing is that point again: emit it once.
            if (di > 0.0f && dj < 0.0f) out[n++] = Crossing(in[i], in[i + 1], di, dj);
        } else if (dj > 0.0f) {
            // Interpolates from the kept end here too, so an edge gives the same point whichever
            // way it is walked.
            out[n++] = Crossing(in[i + 1], in[i], dj, di);
        }
        di = dj;
    }
    // The loop emits edge starts, so the last point, or a lone one, is still owed.
    if (di >= 0.0f) out[n++] = in[count - 1];
    return n;
}

int ClipPolygonByPlane(Vec3* out, const Plane& plane, const Vec3* in, int count) {
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // The last point pairs with the first, which clips the closing edge as well.
        const int j = i + 1 < count ? i + 1 : 0;
        const float di = plane.Distance(in[i]);
        const float dj = plane.Distance(in[j]);
        if (di >= 0.0f) {
            out[n++] = in[i];
            if (di > 0.0f && dj < 0.0f) out[n++] = Crossing(in[i], in[j], di, dj);
        } else if (dj > 0.0f) {
            out[n++] = Crossing(in[j], in[i], dj, di);
        }
    }
    return n;
}

int ClipPolylineByPlanes(Vec3* points, int count, Vec3* other, int capacity, const Plane* planes,
                         int planeCount) {
    return ClipArrays(points, count, other, capacity, planes, planeCount, 2, ClipPolylineByPlane);
}

int ClipPolygonByPlanes(Vec3* points, int count, Vec3* other, int capacity, const Plane* planes,
                        int planeCount) {
    return ClipArrays(points, count, other, capacity, planes, planeCount, 3, ClipPolygonOne);
}

bool ClipPolyline(std::vector<Vec3>& points, const Plane* planes, int planeCount) {
    return ClipVector(points, planes, planeCount, 2, ClipPolylineByPlane);
}

bool ClipPolygon(std::vector<Vec3>& points, const Plane* planes, int planeCount) {
    return ClipVector(points, planes, planeCount, 3, ClipPolygonOne);
}

bool ClipSegmentByPlane(Vec3& a, Vec3& b, const Plane& plane, bool& cut) {
    cut = false;
    const float da = plane.Distance(a);
    const float db = plane.Distance(b);
    const int sa = SignEps(da);
    const int sb = SignEps(db);
    if (sa >= 0 && sb >= 0) return true;
    if (sa > 0 && sb < 0) {
        b = Crossing(a, b, da, db);
        cut = true;
        return true;
    }
    if (sa < 0 && sb > 0) {
        a = Crossing(a, b, da, db);
        cut = true;
        return true;
    }
    return false;
}

bool ClipSegmentByPlanes(Vec3& a, Vec3& b, const Plane* planes, int planeCount, bool& cut) {
    cut = false;
    for (int i = 0; i < planeCount; ++i) {
        // ClipSegmentByPlane resets its flag on entry, so each plane reports into a local that is
        // then merged. When a later plane rejects the segment, a and b keep the cuts already made.
        bool planeCut = false;
        if (!ClipSegmentByPlane(a, b, planes[i], planeCut)) return false;
        cut = cut || planeCut;
    }
    return true;
}

void RectClipPlanes(int left, int top, int right, int bottom, float margin, Plane out[4]) {
    // Widened before subtracting, so extreme corners cannot overflow int. With left 10, right 110
    // and margin 5, w is 100 and the x planes become x - 5 >= 0 and 95 - x >= 0.
    const float w = static_cast<float>(static_cast<long long>(right) - left);
    const float h = static_cast<float>(static_cast<long long>(bottom) - top);
    out[0] = Plane(0.0f, 0.0f, -1.0f, h - margin);
    out[1] = Plane(0.0f, 0.0f, 1.0f, -margin);
    out[2] = Plane(1.0f, 0.0f, 0.0f, -margin);
    out[3] = Plane(-1.0f, 0.0f, 0.0f, w - margin);
}
