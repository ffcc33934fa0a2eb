/*
 * Does the plane geometry under the roof solver: angles, distances, ray crossings and the vertices
 * of the shrinking outline. Angles are wrapped to one range before they are compared, and both
 * public crossing functions go through one shared routine that differs in whether points behind an
 * origin count. An outline vertex gets its axis from the slopes of its two edges, while a vertex
 * born from an event takes over one edge from each parent and aims its axis at or away from where
 * those edges cross. Nothing here keeps state; the results depend on the arguments and the links
 * between vertices.
 */
#include "structures/skeleton/SkelGeometry.h"

#include <cmath>

bool SkelEqual(double a, double b) { return a - b < kSkelTolerance && b - a < kSkelTolerance; }
bool SkelLess(double a, double b) { return a < b && !SkelEqual(a, b); }
bool SkelGreater(double a, double b) { return a > b && !SkelEqual(a, b); }
bool SkelLessEqual(double a, double b) { return a < b || SkelEqual(a, b); }
bool SkelGreaterEqual(double a, double b) { return a > b || SkelEqual(a, b); }

// The upper bound is excluded, so pi itself comes back as -pi, and 3pi/2 comes back as -pi/2.
double NormalizeAngle(double a) {
    while (a >= kSkelPi) a -= 2.0 * kSkelPi;
    while (a < -kSkelPi) a += 2.0 * kSkelPi;
    return a;
}

bool SkelAnglesEqual(double a, double b) { return SkelEqual(NormalizeAngle(a - b), 0.0); }

bool SkelPointsEqual(const SkelPoint& a, const SkelPoint& b) {
    return SkelEqual(a.x, b.x) && SkelEqual(a.z, b.z);
}

double HorizontalDistance(const SkelPoint& a, const SkelPoint& b) {
    const double dx = b.x - a.x;
    const double dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

double AngleTowards(const SkelPoint& a, const SkelPoint& b) {
    return NormalizeAngle(std::atan2(b.z - a.z, b.x - a.x));
}

SkelRay SkelRay::Towards(const SkelPoint& a, const SkelPoint& b, double slope, bool bisector) {
    SkelRay r;
    r.origin = a;
    r.angle = AngleTowards(a, b);
    r.slope = slope;
    r.bisector = bisector;
    return r;
}

// The origin is tested first because a point lying on it has no direction to compare.
bool RayContains(const SkelRay& ray, const SkelPoint& q) {
    if (SkelPointsEqual(q, ray.origin)) return true;
    return SkelAnglesEqual(AngleTowards(ray.origin, q), ray.angle);
}

bool RaysParallel(const SkelRay& a, const SkelRay& b) {
    return SkelAnglesEqual(b.angle, a.angle) || SkelAnglesEqual(b.angle, NormalizeAngle(a.angle + kSkelPi));
}

// The sine turns the distance from the origin into the perpendicular offset from the line. By the
// last step an offset of -3 is returned as 3, so both sides of the line measure alike; only an
// offset less than the tolerance below zero keeps its sign.
double DistanceToLine(const SkelRay& ray, const SkelPoint& q) {
    if (q.IsNone()) return HUGE_VAL;
    const double d = HorizontalDistance(ray.origin, q) * std::sin(AngleTowards(ray.origin, q) - ray.angle);
    return d <= -kSkelTolerance ? -d : d;
}

double HeightOverEdge(const SkelRay& edge, const SkelPoint& q) {
    return std::tan(edge.slope) * DistanceToLine(edge, q);
}

namespace {

// Two bisectors on one line facing each other meet where their heights agree: the lower origin
// first climbs along its own ray to the other's height, then the gap between them is shared in
// the ratio of their rises.
SkelPoint MeetFacingBisectors(const SkelRay& a, const SkelRay& b) {
    // The tangents are the rises per unit of ground distance. With tA = 1 and tB = 3, k is 4/3, so
    // the meeting point lies 3/4 of the gap from a: a climbs 0.75 per unit of gap, and b climbs
    // 0.25 x 3, the same.
    const double tA = std::tan(a.slope);
    const double tB = std::tan(b.slope);
    if (tB == 0.0 || tA / tB + 1.0 == 0.0) return SkelPoint::None();
    const double k = tA / tB + 1.0;
    SkelPoint from = a.origin;
    SkelPoint to = b.origin;
    if (!SkelEqual(a.origin.height, b.origin.height)) {
        const bool aLower = a.origin.height < b.origin.height;
        const SkelRay& low = aLower ? a : b;
        const double rise = aLower ? tA : tB;
        // A level ray never reaches the other's height.
        if (rise == 0.0) return SkelPoint::None();
        // With a height difference of 6 and a rise of 0.5, the lower origin moves 12 along its ray
        // before the gap is shared.
        const double advance = std::fabs(b.origin.height - a.origin.height) / rise;
        SkelPoint moved = low.origin;
        moved.x += std::cos(low.angle) * advance;
        moved.z += std::sin(low.angle) * advance;
        (aLower ? from : to) = moved;
    }
    return {from.x + (to.x - from.x) / k, 0.0, from.z + (to.z - from.z) / k};
}

SkelPoint Intersect(const SkelRay& a, const SkelRay& b, bool forward) {
    // The special positions come before the general solution, since rays on one line would give a
    // zero determinant there. A result that is one of the origins carries that origin's height; a
    // computed crossing has height 0, which the caller fills in if it needs it.
    if (SkelPointsEqual(a.origin, b.origin)) return a.origin;
    const bool aHoldsB = RayContains(a, b.origin);
    const bool bHoldsA = RayContains(b, a.origin);
    if (aHoldsB && bHoldsA) {
        if (!a.bisector || !b.bisector)
            return {(a.origin.x + b.origin.x) * 0.5, 0.0, (a.origin.z + b.origin.z) * 0.5};
        return MeetFacingBisectors(a, b);
    }
    if (aHoldsB) return b.origin;
    if (bHoldsA) return a.origin;
    if (RaysParallel(a, b)) return SkelPoint::None();
    const double cA = std::cos(a.angle), sA = std::sin(a.angle);
    const double cB = std::cos(b.angle), sB = std::sin(b.angle);
    // This is the sine of the angle from a to b, which is zero when the lines are parallel.
    const double det = cA * sB - cB * sA;
    if (SkelEqual(det, 0.0)) return SkelPoint::None();
    const double dx = a.origin.x - b.origin.x;
    const double dz = a.origin.z - b.origin.z;
    // t is the distance along a and u the distance along b; both are signed, so a negative value
    // lies behind the origin.
    const double t = (dz * cB - dx * sB) / det;
    const double u = (dz * cA - dx * sA) / det;
    // The bound on t is tolerant and the one on u is plain, so swapping the two rays can change
    // the answer for a crossing right at an origin.
    if (forward && !(SkelGreaterEqual(t, 0.0) && u >= 0.0)) return SkelPoint::None();
    return {a.origin.x + cA * t, 0.0, a.origin.z + sA * t};
}

}  // namespace

SkelPoint IntersectRays(const SkelRay& a, const SkelRay& b) { return Intersect(a, b, true); }

SkelPoint IntersectLines(const SkelRay& a, const SkelRay& b) { return Intersect(a, b, false); }

SkelRay WeightedBisector(const SkelPoint& p, const SkelPoint& a, double sA, const SkelPoint& b,
                         double sB) {
    const double thetaA = AngleTowards(p, a);
    const double thetaB = AngleTowards(p, b);
    const double delta = thetaB - thetaA;
    // The axis is where both roof planes are equally high: tan(sA) x sin(phi) = tan(sB) x
    // sin(delta - phi), solved for phi. Equal slopes at a right angle give atan(1 / (1 + 0)), 45
    // degrees.
    const double phi = std::atan(std::sin(delta) / (std::tan(sA) / std::tan(sB) + std::cos(delta)));
    SkelRay axis;
    axis.origin = p;
    axis.bisector = true;
    // The height grows along the axis whichever side of the left edge phi falls: at a reflex
    // corner phi is negative, and a falling axis would put every split beyond its edge.
    axis.slope = std::atan(std::tan(sA) * std::fabs(std::sin(phi)));
    double angle = NormalizeAngle(thetaA + phi);
    // The arctangent leaves the direction open by half a turn, so the angle is brought into the
    // sweep from edge a up to edge b. With a at 0 and b at -90 degrees, phi is -45; the sweep
    // becomes -360 to -90 and the angle -405, which lies outside, so half a turn makes it -225,
    // that is 135, the middle of the reflex corner. The sweep is the inside only if the outline
    // runs clockwise with x to the right and z up.
    const double thetaA2 = thetaA > thetaB ? thetaA - 2.0 * kSkelPi : thetaA;
    if (SkelGreater(angle, thetaB)) angle -= 2.0 * kSkelPi;
    if (SkelLess(thetaB - thetaA2, thetaB - angle)) angle += kSkelPi;
    axis.angle = NormalizeAngle(angle);
    return axis;
}

SkelVertex::SkelVertex(const SkelInputPoint& before, const SkelInputPoint& self,
                       const SkelInputPoint& after, int id_)
    : id(id_) {
    const SkelPoint a{before.x, before.height, before.z};
    const SkelPoint p{self.x, self.height, self.z};
    const SkelPoint b{after.x, after.height, after.z};
    position = p;
    // Both edge rays start at this vertex, so the left one runs against the outline's order and
    // the right one along it.
    leftEdge = SkelRay::Towards(p, a, before.slope, false);
    rightEdge = SkelRay::Towards(p, b, self.slope, false);
    axis = WeightedBisector(p, a, before.slope, b, self.slope);
    // The vertex points at itself here, so it has to stay at the address where it was built; a
    // copy would still name the first one.
    leftVertex = this;
    rightVertex = this;
}

SkelVertex::SkelVertex(const SkelPoint& q, SkelVertex* l, SkelVertex* r, int id_)
    : position(q), leftEdge(l->leftEdge), rightEdge(r->rightEdge), leftVertex(l), rightVertex(r),
      id(id_) {
    const double h = HeightOverEdge(leftEdge, q);
    axis.origin = q;
    axis.bisector = true;
    // Both roof planes reach the ground where the edges cross, so the line they share passes
    // through that crossing. Its slope follows from the height at q over the ground distance:
    // height 3 at distance 4 gives a tangent of 0.75.
    const SkelPoint x = IntersectRays(leftEdge, rightEdge);
    if (!x.IsNone()) {
        axis.angle = AngleTowards(q, x);
        axis.slope = std::atan(h / HorizontalDistance(q, x));
        return;
    }
    const SkelPoint y = IntersectLines(leftEdge, rightEdge);
    if (!y.IsNone()) {
        // The edges spread apart ahead and their lines cross behind, so the axis points away from
        // that crossing.
        axis.angle = NormalizeAngle(AngleTowards(q, y) + kSkelPi);
        axis.slope = std::atan(h / HorizontalDistance(q, y));
        return;
    }
    SkelRay reverse = leftEdge;
    reverse.angle = NormalizeAngle(leftEdge.angle + kSkelPi);
    // Edges without a crossing are parallel. If they lie on one line, they act as one straight
    // edge and the vertex moves square to it at the edge's own slope; otherwise the planes meet in
    // a level ridge that runs along the edges, as on a rectangle's roof.
    if (RayContains(leftEdge, rightEdge.origin) || RayContains(reverse, rightEdge.origin)) {
        axis.angle = NormalizeAngle(leftEdge.angle + kSkelPi / 2.0);
        axis.slope = leftEdge.slope;
    } else {
        axis.angle = NormalizeAngle(leftEdge.angle);
        axis.slope = 0.0;
    }
}

SkelVertex* SkelVertex::Highest(SkelVertex* v) {
    while (v->higher) v = v->higher;
    return v;
}
