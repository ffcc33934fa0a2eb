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

// The roof faces over `outline` (y ignored), whose edge i (point i -> i + 1) rises at
// slopes[i] radians. The outline must run with the interior on the left of each edge seen from
// above (the y of its Newell normal not negative). On failure logs
// "Invalid shape -- cannot build roof" and answers false; `faces` is then unspecified.
bool BuildRoof(std::vector<RoofFace>& faces, const std::vector<Vec3>& outline,
               const std::vector<double>& slopes);

// Reads the face of the outline edge edgeStart -> edgeEnd from the linked skeleton lines:
// points starts with edgeStart, edgeEnd and runs on round the face. False when the walk cannot
// be closed.
bool TraceRoofFace(const std::vector<SkelLine>& lines, const Vec3& edgeStart, const Vec3& edgeEnd,
                   std::vector<Vec3>& points);
