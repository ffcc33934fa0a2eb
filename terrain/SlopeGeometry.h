#pragma once

// The plan geometry of a slope, apart from the object that owns it: from the base line's
// points, each with its own rise and run, the ramp-top and far points along the mitred
// normals, and the texts the slope shows for a rise over a run. Plain functions on plain
// arrays, so the numbers can be checked without a scene.

#include <string>
#include <vector>

#include "app/math/Vec3.h"

struct CellRect;

struct SlopeProfile {
    std::vector<Vec3> base;  // the base line at height 0
    std::vector<Vec3> top;   // where the ramp reaches the full rise (y = rise)
    std::vector<Vec3> far;   // the raised level's far edge at the reach (y = rise)
};

// For each base point: the left normal of its segment (the last point takes the previous
// segment), mitred with the previous point's normal, and the ramp distance run / cos of the
// mitre half angle, held to 4 x run and to `reach`. Missing rise or run values count as 0.
// Degenerate input never gives a non-number: a segment of no horizontal length takes the
// direction of the nearest segment that has one (or +z when none has), and a base line that
// doubles back on itself mitres along the later segment's normal.
void BuildSlopeProfile(const std::vector<Vec3>& basePoints, const std::vector<float>& rise,
                       const std::vector<float>& run, float reach, SlopeProfile& out);

// The horizontal unit direction from `start` to `end`; +z when they coincide in plan.
Vec3 SlopeFallDirection(const Vec3& start, const Vec3& end);

// The slope's angle in whole degrees with the degree sign ("27°"): 90 for a vertical step (a
// run of 0), 0 for no rise at all.
std::string SlopeAngleText(float rise, float run);
// The grade in whole percent ("50%"); empty when the run is 0, where it has no value.
std::string SlopeGradeText(float rise, float run);
// The arrow label: rise and run in feet and the angle ("Rise 10.0'\nRun 20.0'\nAngle 27°").
std::string SlopeArrowText(float rise, float run);

// The points held to the lot `bounds` (terrain cells) inset by one cell, as a chain (open) or a
// polygon (closed); false (and emptied) when nothing is left.
bool ClipToLot(std::vector<Vec3>& points, const CellRect& bounds, bool closed);
