#pragma once

// Drawing a Polyline (app/Polyline.h): the geometry lives with the document, the drawing here
// beside the render context it needs.

#include <cstdint>

class Polyline;
class RenderContext;

// One line strip of all points (nothing below 3 points), and the closing segment of a closed
// polyline.
void DrawPolyline(RenderContext& rc, const Polyline& polyline, std::uint32_t colour);
