#pragma once

#include <vector>

#include "app/math/Matrix.h"
#include "app/math/Vec3.h"

struct SkelLine;

// The slope of a gable edge: nearly vertical (89.5 degrees) so that the skeleton stays regular.
inline constexpr double kGableSlope = 1.5620697;

// One face of a pitched roof, one per outline edge, in outline order.
struct RoofFace {
    // The face polygon (x, height, z): the start and the end of its outline edge, then the
    // skeleton corners round the face.
    std::vector<Vec3> points;
    // Per face edge (points[e] -> points[e + 1]): the gable id of a gable face adjoining it on
    // the outside, else 0. A gable face holds its own id in every slot.
    std::vector<int> neighbourIds;
    Vec3 normal;
    // Per point: how far and where it moves per inch of overhang.
    std::vector<Vec3> directions;
    // Texture origin at points[0], u along the outline edge, 0.02 repeats per inch.
    Matrix textureFrame;
    // 0 for a roof face; gable faces count 1, 2, 3 ... in face order.
    int gableId = 0;
};

// A roof's outline twice over: its points in the world as the walls stand on them, and the
// same points in doubles relative to the first one, in which the skeleton is solved. Far out on
// a lot (x = 1,900) a float is off by up to 6.1e-5, more than the solver's tolerance, so that
// events which coincide in a symmetric plan would come apart; near zero and in doubles they
// meet.
struct RoofOutline {
    struct Offset {
        double x = 0.0;
        double z = 0.0;
    };
    std::vector<Vec3> points;
    double originX = 0.0;
    double originZ = 0.0;
    std::vector<Offset> offsets;  // one per point: (x, z) minus the origin

    // From world points alone: the origin is the first point, and the offsets of floats are
    // exact in doubles.
    static RoofOutline FromPoints(const std::vector<Vec3>& points);
};

// The roof faces over `outline` (y ignored), whose edge i (point i -> i + 1) rises at
// slopes[i] radians: one face per outline point, in outline order. The outline must run with the
// interior on the left of each edge seen from above (the y of its Newell normal not negative).
// A point equal to its neighbour (the last counting as the first's) makes an edge of no length
// and is dropped with that edge's slope, so such an outline gets one face fewer per repeat. On
// failure logs "Invalid shape -- cannot build roof" and answers false; `faces` is then
// unspecified. The faces are in world coordinates, their first two points those of the outline.
bool BuildRoof(std::vector<RoofFace>& faces, const RoofOutline& outline, const std::vector<double>& slopes);
bool BuildRoof(std::vector<RoofFace>& faces, const std::vector<Vec3>& outline,
               const std::vector<double>& slopes);

// Reads the face of the outline edge edgeStart -> edgeEnd from the linked skeleton lines:
// points starts with edgeStart, edgeEnd and runs on round the face. False when the walk cannot
// be closed.
bool TraceRoofFace(const std::vector<SkelLine>& lines, const Vec3& edgeStart, const Vec3& edgeEnd,
                   std::vector<Vec3>& points);
