#pragma once

// The picture of a model file alone, as thumbnails show it: a private instance of the model,
// centred on its bounds (a flat model, less than a unit high, turned to face the eye), seen
// along +z from just far enough that the front of its bounds fills the view's field of view, with
// the clip planes of a picture (near 1, far 1200, or just beyond the model when the plan view's
// narrow field puts the eye farther), on the white background. The thumbnail
// cache asks for it through the application host (app/PreviewCache.h).

#include <cstdint>
#include <memory>
#include <string>

#include "app/math/BoundingBox.h"

struct Bitmap;
class Camera;
class UserMaterialList;

namespace thumbnail {

inline constexpr float kNearPlane = 1.0f;
inline constexpr float kFarPlane = 1200.0f;
inline constexpr std::uint32_t kBackground = 0xFFFFFFFFu;

// The eye of a picture of `bounds` (centred on the origin) with the field of view `fov`
// (radians): on the -z axis at r / tan(fov / 2) + 0.1 r in front of the bounds' near side, r
// the larger of the bounds' greatest x and y, looking along +z.
Camera PictureCamera(const BoundingBox& bounds, float fov);
// 1200, or just beyond the far side of the bounds seen from that eye when that is farther.
float PictureFarPlane(const BoundingBox& bounds, float fov);

// A `size` x `size` picture of the model through the current device, with the material
// overrides applied (forced) when given. Null without a device, or when the model did not
// load from its own file (a missing or damaged file has no picture of its own to show).
std::unique_ptr<Bitmap> RenderModel(const std::string& path, const UserMaterialList* overrides, int size);

}  // namespace thumbnail
