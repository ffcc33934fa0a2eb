#pragma once

// How world points reach the screen. The view installs its camera here once it exists; the
// outline picks, the rubber-band queries and the screen rectangles of objects ask through it.
// Without an installed projection nothing is on screen: picks miss and rectangles fail.

#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "platform/window/WinTypes.h"

// Clip-code bits of ScreenProjection::ProjectPoint.
enum ScreenClip : int {
    kClipLeft = 1,
    kClipRight = 2,
    kClipAbove = 4,
    kClipBelow = 8,
    kClipBehindEye = 16,
    kClipBeyondFar = 32,
};

class ScreenProjection {
public:
    virtual ~ScreenProjection() = default;
    // The point projected with the identity world matrix, in client pixels truncated toward
    // zero.
    virtual wnd::POINT WorldToScreen(const Vec3& world) const = 0;
    // The point placed by `world`, projected; the screen position goes to x, y and the answer
    // is the clip code (0 when it lies inside the view volume).
    virtual int ProjectPoint(const Matrix& world, const Vec3& point, float& x, float& y) const = 0;
    // The client rectangle of the view.
    virtual wnd::RECT ClientRect() const = 0;
};

// Null removes the projection. The caller keeps ownership.
void SetScreenProjection(const ScreenProjection* projection);
const ScreenProjection* GetScreenProjection();

// The screen rectangle of `count` points `strideBytes` apart, placed by `world`. Points behind
// the eye are skipped; others are held to -8000..8000. The rectangle holds (x, y) and
// (x + 1, y + 1) of every point and is intersected with the client rectangle; the answer is
// whether anything is left (the rectangle, when asked for, is written either way).
bool ScreenRectOfPoints(const Matrix& world, const Vec3* points, int count, int strideBytes,
                        wnd::RECT* out);
