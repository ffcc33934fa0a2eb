#pragma once

// The screen pick shared by everything drawn as an outline on the ground (regions, paths,
// slopes, height grids and maps).

struct HitQuery;
class Object;
class Polyline;
struct BoundingBox;

// Screen picks only (caller value 1): the ray must meet the plan bounds stretched to ±1200 in
// height, and the point where it meets the ground (or, without ground under it, height 0) must
// lie inside the outline. The hit carries the ground's normal, or straight up.
void PickOutlineOnGround(HitQuery& query, Object* owner, const BoundingBox& bounds, const Polyline& outline);
