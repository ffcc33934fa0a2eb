#pragma once

// Laying a strip of template rocks along a path: the shared builder of every rock edge (the
// rock border object and a pond's rocky shore). A template model holds a short strip of rocks
// along its x axis, each a node whose name begins with "rock"; the strip is repeated along the
// path, every rock turned to the local direction and scaled to the rock size (the template is
// authored at a 12-inch rock size), and the rocks are merged into meshes of about 1024
// vertices in the target model's root.
//
// The routine lives here, below both of its users, as a free function: the rock border object
// (a class of its own) and the pond call it alike.

#include <string>
#include <vector>

#include "app/math/Vec3.h"

class Model;
class Texture;

namespace rockborder {

inline constexpr const char* kRoughTemplate = "data\\rock\\rockborder\\rock border1.ism";
inline constexpr const char* kSmoothTemplate = "data\\rock\\rockborder\\rock border2.ism";
inline constexpr const char* kDetailTexture = "data\\rock\\detail\\rock_detail.jpg";
inline constexpr const char* kDefaultTexture = "data\\rock\\rock30.jpg";
// A merged mesh is closed as soon as it passes this many vertices.
inline constexpr int kMeshVertexLimit = 1024;

// Lays rocks along `path` (world points, walked open in order; a closed loop repeats its first
// point at the end) into `target`. With `clearFirst` the target's root loses its children and
// meshes first; without it the rocks are added to what the root holds. `rockTexture` (null:
// none) is the rocks' colour texture. Answers the number of rocks placed.
//
// A path under two points, or a template without meshes under "rock" nodes, places nothing.
// The first rock is always placed otherwise; the walk ends once the next rock would lie past
// the path's end, and right after the first rock when the strip does not advance (a rock size
// of 0 or below, or a template without length), so it always ends. Rocks of the strip that
// share a centre are all placed.
int PlaceRocks(Model* target, Texture* rockTexture, const std::vector<Vec3>& path, float rockSize, bool smooth,
               bool clearFirst);

}  // namespace rockborder
