/*
 * Builds projection matrices and carries points between world space and the screen. Both
 * directions use the same world, view, projection product, so a point survives the round trip only
 * if the same matrices and viewport are passed.
 */
#include "app/math/Projection.h"

#include <cmath>

void MatrixPerspectiveFovLH(Matrix& out, float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // With the -zNear * depth term and w equal to view z, zNear maps to 0 and zFar to zFar / zFar
    // = 1. The two must differ.
    const float depth = zFar / (zFar - zNear);
    out = Matrix(xScale, 0.0f, 0.0f, 0.0f,  //
                 0.0f, yScale, 0.0f, 0.0f,  //
                 0.0f, 0.0f, depth, 1.0f,   //
                 0.0f, 0.0f, -zNear * depth, 0.0f);
}

void MatrixOrthoLH(Matrix& out, float width, float height, float zNear, float zFar) {
    const float depth = 1.0f / (zFar - zNear);
    out = Matrix(2.0f / width, 0.0f, 0.0f, 0.0f,  //
                 0.0f, 2.0f / height, 0.0f, 0.0f,  //
                 0.0f, 0.0f, depth, 0.0f,          //
                 0.0f, 0.0f, -zNear * depth, 1.0f);
}

Vec3 ProjectToScreen(const Vec3& point, const ScreenViewport& vp, const Matrix& projection,
                     const Matrix& view, const Matrix& world) {
    const Vec3 ndc = TransformCoord(point, world * view * projection);
    // x and y run from -1 to 1, with y flipped: in a viewport 800 wide at x = 0, 0 lands on 400.
    return {vp.x + (1.0f + ndc.x) * vp.width * 0.5f, vp.y + (1.0f - ndc.y) * vp.height * 0.5f,
            vp.minZ + ndc.z * (vp.maxZ - vp.minZ)};
}

bool UnprojectFromScreen(Vec3& out, const Vec3& screen, const ScreenViewport& vp,
                         const Matrix& projection, const Matrix& view, const Matrix& world) {
    Matrix inverse;
    if (!MatrixInverse(inverse, world * view * projection)) return false;
    const float depthRange = vp.maxZ - vp.minZ;
    // Undoes the mapping of ProjectToScreen; an empty depth range cannot be divided by, so depth
    // 0, the near plane, is used.
    const Vec3 ndc(2.0f * (screen.x - vp.x) / vp.width - 1.0f,
                   1.0f - 2.0f * (screen.y - vp.y) / vp.height,
                   depthRange != 0.0f ? (screen.z - vp.minZ) / depthRange : 0.0f);
    out = TransformCoord(ndc, inverse);
    return true;
}
