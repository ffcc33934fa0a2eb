// Roof outlines made from the bytes (star-shaped, rectilinear, with collinear runs, repeated
// points and tiny edges, each edge with its own pitch or a gable) go through the skeleton solver
// and the roof builder: no crash, no hang, and whenever the solver hands out lines, the face of
// every outline edge can be walked round and closed. TW_SKELETON_STATS=1 prints at exit how many
// outlines ended without a roof; TW_SKELETON_PRINT=1 prints each outline (x, z, slope) to replay a
// finding in a test.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/math/Polygon.h"
#include "structures/RoofFace.h"
#include "structures/skeleton/StraightSkeleton.h"

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    // Past the end the input reads as zeros, so every prefix makes an outline.
    std::uint8_t Next() { return mPos < mSize ? mData[mPos++] : 0; }
    float Unit() { return Next() / 255.0f; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};

constexpr float kTwoPi = 6.2831853f;

void StarShaped(Bytes& in, int n, std::vector<Vec3>& out) {
    for (int i = 0; i < n; ++i) {
        const float angle = (i + 0.9f * in.Unit()) * kTwoPi / n;
        const float radius = 20.0f + 300.0f * in.Unit();
        out.emplace_back(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
    }
}

// A histogram: a flat base and a skyline of columns, rectilinear with many reflex corners.
void Rectilinear(Bytes& in, int n, std::vector<Vec3>& out) {
    const int columns = n / 2 + 1;
    std::vector<float> x(1, 0.0f), top;
    for (int i = 0; i < columns; ++i) {
        x.push_back(x.back() + 10.0f + 10.0f * (in.Next() % 12));
        top.push_back(10.0f + 10.0f * (in.Next() % 16));
    }
    out.emplace_back(0.0f, 0.0f, 0.0f);
    out.emplace_back(x.back(), 0.0f, 0.0f);
    for (int i = columns - 1; i >= 0; --i) {
        out.emplace_back(x[i + 1], 0.0f, top[i]);
        out.emplace_back(x[i], 0.0f, top[i]);
    }
}

void MakeOutline(Bytes& in, std::vector<Vec3>& points, std::vector<double>& slopes) {
    const std::uint8_t kind = in.Next();
    const int n = 3 + in.Next() % 30;
    if (kind & 1)
        Rectilinear(in, n, points);
    else
        StarShaped(in, n, points);
    // Collinear runs, repeated points and tiny edges, each where its byte says.
    const std::uint8_t extras = in.Next();
    std::vector<Vec3> edited;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3& p = points[i];
        const Vec3& q = points[(i + 1) % points.size()];
        const std::uint8_t what = in.Next();
        edited.push_back(p);
        if ((kind & 2) && what % 5 == 1) edited.push_back(p + (q - p) * (0.2f + 0.6f * (extras / 255.0f)));
        if ((kind & 4) && what % 5 == 2) edited.push_back(p);
        if ((kind & 8) && what % 5 == 3) edited.push_back(p + (q - p) * 0.0001f);
    }
    points = edited;
    for (size_t i = 0; i < points.size(); ++i) {
        const std::uint8_t pitch = in.Next();
        if ((kind & 16) && pitch % 7 == 0)
            slopes.push_back(kGableSlope);
        else
            slopes.push_back((1.0 + pitch % 80) * 3.141592653589793 / 180.0);
    }
    // Turned as the building turns it: the Newell normal up, slopes staying with their edges.
    Plane plane;
    PolygonPlane(plane, points.data(), static_cast<int>(points.size()));
    if (plane.b < 0.0f) {
        std::vector<Vec3> reversed(points.rbegin(), points.rend());
        std::vector<double> turned(slopes.rbegin(), slopes.rend());
        turned.push_back(turned.front());
        turned.erase(turned.begin());
        points = reversed;
        slopes = turned;
    }
}

struct Stats {
    long outlines = 0;
    long noRoof = 0;
    ~Stats() {
        if (std::getenv("TW_SKELETON_STATS") && outlines > 0)
            std::fprintf(stderr, "straight_skeleton: %ld outlines, %ld without a roof (%.1f%%)\n", outlines,
                         noRoof, 100.0 * noRoof / outlines);
    }
};
Stats gStats;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    std::vector<Vec3> points;
    std::vector<double> slopes;
    MakeOutline(in, points, slopes);

    std::vector<SkelInputPoint> polygon;
    for (size_t i = 0; i < points.size(); ++i) polygon.push_back({points[i].x, 0.0, points[i].z, slopes[i]});
    if (std::getenv("TW_SKELETON_PRINT")) {
        for (const SkelInputPoint& p : polygon) std::fprintf(stderr, "{%.9g, %.9g, %.17g},\n", p.x, p.z, p.slope);
        std::fprintf(stderr, "\n");
    }
    std::vector<SkelLine> lines;
    {
        StraightSkeleton skeleton;
        skeleton.Compute(polygon);
        skeleton.Collect(lines, polygon);
    }
    if (!lines.empty()) {
        std::vector<Vec3> face;
        for (size_t k = 0; k < points.size(); ++k)
            if (!TraceRoofFace(lines, points[k], points[(k + 1) % points.size()], face)) std::abort();
    }

    std::vector<RoofFace> faces;
    ++gStats.outlines;
    if (!BuildRoof(faces, points, slopes)) {
        ++gStats.noRoof;
        return 0;
    }
    for (const RoofFace& f : faces) {
        if (std::getenv("TW_SKELETON_PRINT")) {
            for (const Vec3& p : f.points) std::fprintf(stderr, " (%g %g %g)", p.x, p.y, p.z);
            std::fprintf(stderr, "\n");
        }
        for (const Vec3& p : f.points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    }
    return 0;
}
