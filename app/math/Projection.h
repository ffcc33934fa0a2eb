#pragma once

#include "app/math/Matrix.h"

// Projections in the device's form: left-handed, clip-space depth 0 (near) to 1 (far), and
// screen y growing downward.

// Vertical field of view in radians, aspect = width / height.
void MatrixPerspectiveFovLH(Matrix& out, float fovY, float aspect, float zNear, float zFar);
// Orthographic view volume `width` by `height` centred on the view axis.
void MatrixOrthoLH(Matrix& out, float width, float height, float zNear, float zFar);

// The screen rectangle a projection maps onto, with its depth range.
struct ScreenViewport {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// World point to screen (x, y in pixels, z in minZ..maxZ) through world x view x projection.
Vec3 ProjectToScreen(const Vec3& point, const ScreenViewport& viewport, const Matrix& projection,
                     const Matrix& view, const Matrix& world);
// The inverse: a screen point with depth back to world space. False (out untouched) when
// world x view x projection cannot be inverted.
bool UnprojectFromScreen(Vec3& out, const Vec3& screen, const ScreenViewport& viewport,
                         const Matrix& projection, const Matrix& view, const Matrix& world);
