#pragma once

// The geometric layer of the roof solver: tolerant comparisons, rays in the ground plane with a
// rise angle, their crossings, the weighted bisector and the wavefront vertex.
//
// Everything is double precision in the plane (x, z) with the height as third coordinate.
// Every comparison is tolerant (kSkelTolerance, both bounds strict) unless a function says
// "plain". Build without fast-math: a "none" point is x = kSkelInfinity, and distances computed
// from it must overflow to +inf so that they lose every comparison.

inline constexpr double kSkelTolerance = 0.00005;
inline constexpr double kSkelInfinity = 1.797693e308;
inline constexpr double kSkelPi = 3.141592653589793;

// a and b within the tolerance of each other.
bool SkelEqual(double a, double b);
// Below / above and not equal.
bool SkelLess(double a, double b);
bool SkelGreater(double a, double b);
// Below / above or equal.
bool SkelLessEqual(double a, double b);
bool SkelGreaterEqual(double a, double b);

// Wraps into [-pi, pi) with plain comparisons.
double NormalizeAngle(double a);
// The two angles name the same direction: their wrapped difference is within the tolerance, so
// that noise either side of the -x axis (pi versus -pi) does not split one direction in two.
bool SkelAnglesEqual(double a, double b);

struct SkelPoint {
    double x = 0.0;
    double height = 0.0;
    double z = 0.0;

    static constexpr SkelPoint None() { return {kSkelInfinity, 0.0, 0.0}; }
    bool IsNone() const { return x == kSkelInfinity; }
};

// x and z equal within the tolerance; heights are not compared.
bool SkelPointsEqual(const SkelPoint& a, const SkelPoint& b);
// sqrt(dx^2 + dz^2); +inf when either point is none.
double HorizontalDistance(const SkelPoint& a, const SkelPoint& b);
// Normalised atan2 of the direction from a to b.
double AngleTowards(const SkelPoint& a, const SkelPoint& b);

// One outline vertex of the solver's input, in outline order. `slope` (radians) belongs to the
// edge from this vertex to the next one.
struct SkelInputPoint {
    double x = 0.0;
    double height = 0.0;
    double z = 0.0;
    double slope = 0.0;
};

// A ray in the plane. For an edge ray `slope` is the rise of that edge's roof plane; for a
// bisector it is the rate at which the height grows along the ray, as an angle.
struct SkelRay {
    SkelPoint origin;
    double angle = 0.0;
    double slope = 0.0;
    bool bisector = false;

    // The ray from a towards b.
    static SkelRay Towards(const SkelPoint& a, const SkelPoint& b, double slope, bool bisector);
};

// q is the origin, or lies ahead on the ray's direction.
bool RayContains(const SkelRay& ray, const SkelPoint& q);
// Same or opposite directions.
bool RaysParallel(const SkelRay& a, const SkelRay& b);
// Signed distance of q from the ray's line (positive on the left of the direction); values
// negative by less than the tolerance count as their magnitude.
double DistanceToLine(const SkelRay& ray, const SkelPoint& q);
// tan(edge.slope) x DistanceToLine(edge, q): the height of edge's roof plane above q.
double HeightOverEdge(const SkelRay& edge, const SkelPoint& q);
// The forward crossing of two rays (two facing bisectors on one line meet where their heights
// are equal), or none.
SkelPoint IntersectRays(const SkelRay& a, const SkelRay& b);
// The crossing of the two rays' lines, or none for parallel lines.
SkelPoint IntersectLines(const SkelRay& a, const SkelRay& b);
// The axis of outline vertex p between its previous vertex a (edge slope sA) and its next
// vertex b (edge slope sB), turned so that it points between the two edges.
SkelRay WeightedBisector(const SkelPoint& p, const SkelPoint& a, double sA, const SkelPoint& b,
                         double sB);

// A wavefront vertex. All vertices live in the solver's pool, which owns them; the links name
// other vertices of the same pool and live as long as it does.
struct SkelVertex {
    SkelPoint position;
    SkelRay axis;
    SkelRay leftEdge;
    SkelRay rightEdge;
    SkelVertex* leftVertex = nullptr;
    SkelVertex* rightVertex = nullptr;
    SkelVertex* next = nullptr;
    SkelVertex* prev = nullptr;
    SkelVertex* higher = nullptr;
    bool done = false;
    int id = 0;

    // Outline vertex `self` between outline points `before` and `after`: the left edge takes
    // before.slope (edge before -> self), the right edge self.slope (edge self -> after).
    SkelVertex(const SkelInputPoint& before, const SkelInputPoint& self,
               const SkelInputPoint& after, int id_);
    // Event vertex at q continuing l's left edge and r's right edge.
    SkelVertex(const SkelPoint& q, SkelVertex* l, SkelVertex* r, int id_);

    // Follows the higher links to the newest replacement.
    static SkelVertex* Highest(SkelVertex* v);
};
