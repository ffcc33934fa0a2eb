#pragma once

// What the placement tools share beyond their base: the ground under a mouse point, screen
// distances between world points, the class defaults as a list that is always there, and the
// drawing of point markers and segment lengths over a preview.

#include <cstdint>
#include <vector>

#include "app/App.h"
#include "app/math/Vec3.h"
#include "platform/window/WinTypes.h"

class PropList;
class RenderContext;

namespace placement {

// Only the terrain is hit (snapped to the grid when grid snap is on).
inline constexpr std::uint32_t kGroundQuery = 0x10000;
inline constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// Screen distances, squared, below which a new point counts as the one before it.
inline constexpr std::int64_t kSamePointPixels2 = 64;     // 8 pixels
inline constexpr std::int64_t kShortEndPixels2 = 256;     // 16 pixels
inline constexpr int kSamplesPerSegment = 32;
// The edit kind of a preview that follows the mouse.
inline constexpr int kPreviewEdit = 2;
// An absent colour entry: the object's own default colour.
inline constexpr int kNoColour = -1;

// The ground point under a client point of the current view; false without a view or over
// the sky.
bool PickGround(const CPoint& client, Vec3& out);
// The squared distance of two world points on the current view's screen.
std::int64_t ScreenDistanceSquared(const Vec3& a, const Vec3& b);
// `list` itself, or an empty list when the class has none (every entry then reads as absent).
const PropList& OrEmpty(const PropList* list);
// An index entry held to 0 .. count - 1 (0 when there is nothing to index).
int ClampedIndex(const PropList& list, int id, int count);
// A colour entry: its value, or -1 (the object's default) when absent.
std::uint32_t ColourEntry(const PropList& list, int id);

// A new object of the class as that type, or null (and nothing left behind) when the registry
// makes something else of the key.
template <class T>
T* CreateAs(int classKey) {
    Control* made = gApp ? gApp->CreateObject(classKey) : nullptr;
    auto* object = dynamic_cast<T*>(made);
    if (!object && made) gApp->DeleteNow(made);
    return object;
}

// A marker on every point, the first one set apart with its own marker when `markFirst`.
void DrawMarkers(RenderContext& rc, const std::vector<Vec3>& points, bool markFirst);
// The length of every segment, when the "AutoDim" setting is on.
void DrawLengths(RenderContext& rc, const std::vector<Vec3>& points, bool closed);

}  // namespace placement
