/*
 * The strip of all points ends at the last one, so a closed polyline gets a second, two-point
 * strip back to the first.
 */
#include "render/PolylineDraw.h"

#include "app/Polyline.h"
#include "render/RenderContext.h"

void DrawPolyline(RenderContext& rc, const Polyline& polyline, std::uint32_t colour) {
    const std::vector<Vec3>& points = polyline.Points();
    if (points.size() < 3) return;
    rc.DrawLineStrip(points, colour);
    if (polyline.IsClosed()) {
        const Vec3 closing[2] = {points.back(), points.front()};
        rc.DrawLineStrip(closing, 2, colour);
    }
}
