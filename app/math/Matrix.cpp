/*
 * Builds, combines and inverts row-vector 4x4 transforms and applies them to points. The static
 * builders edit an identity matrix in place, while Scale and the rotations post-multiply by
 * changing whole columns, so successive calls act on a point in the order they are made. Every
 * inversion runs through one double-precision routine; its callers differ in whether they report
 * failure or end the program. The two view and placement functions share one set of axes, written
 * as columns or as rows.
 */
#include "app/math/Matrix.h"

#include <cmath>

#include "app/math/MathFatal.h"

Matrix Matrix::Translation(const Vec3& t) {
    Matrix r;
    r.SetTranslation(t);
    return r;
}

Matrix Matrix::Scaling(float x, float y, float z) {
    Matrix r;
    r.SetScale(x, y, z);
    return r;
}

Matrix Matrix::RotationX(float radians) {
    Matrix r;
    r.RotateX(radians);
    return r;
}

Matrix Matrix::RotationY(float radians) {
    Matrix r;
    r.RotateY(radians);
    return r;
}

Matrix Matrix::RotationZ(float radians) {
    Matrix r;
    r.RotateZ(radians);
    return r;
}

// Multiplies whole columns, translation row included, unlike SetScale: a translation of (2, 0, 0)
// scaled by 3 in x becomes (6, 0, 0).
void Matrix::Scale(float x, float y, float z) {
    for (auto& row : m) {
        row[0] *= x;
        row[1] *= y;
        row[2] *= z;
    }
}

// Brings the pivot to the origin, turns, then moves it back. With pivot (1, 0, 0), point (1, 0, 1)
// and a quarter turn, the offset (0, 0, 1) becomes (1, 0, 0), so the result is (2, 0, 0).
Vec3 TurnAboutVertical(const Vec3& point, const Vec3& pivot, float angle) {
    Matrix turn = Matrix::Translation(-pivot);
    turn.RotateY(angle);
    turn.Translate(pivot);
    return point.Transform(turn);
}

Vec3 ScaleAbout(const Vec3& point, const Vec3& pivot, const Vec3& scaleDelta) {
    const Vec3 factor = Vec3(1.0f, 1.0f, 1.0f) + scaleDelta;
    const Vec3 offset = point - pivot;
    return pivot + Vec3(offset.x * factor.x, offset.y * factor.y, offset.z * factor.z);
}

// Post-multiplying by a rotation about one axis mixes only the two columns of the other axes,
// so each rotation touches eight entries instead of running a full product.
void Matrix::RotateX(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    for (auto& row : m) {
        const float a = row[1], b = row[2];
        row[1] = a * c - b * s;
        row[2] = a * s + b * c;
    }
}

void Matrix::RotateY(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    for (auto& row : m) {
        const float a = row[0], b = row[2];
        // The signs are mirrored against the other two rotations, so that a positive angle turns
        // +z toward +x: row (0, 0, 1) becomes (s, 0, c).
        row[0] = a * c + b * s;
        row[2] = b * c - a * s;
    }
}

void Matrix::RotateZ(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    for (auto& row : m) {
        const float a = row[0], b = row[1];
        row[0] = a * c - b * s;
        row[1] = a * s + b * c;
    }
}

bool Matrix::NearlyEqual(const Matrix& o, float tolerance) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            // The negated comparison makes a NaN difference count as unequal. Because it is
            // strict, a tolerance of 0 rejects even identical matrices.
            if (!(std::fabs(m[r][c] - o.m[r][c]) < tolerance)) return false;
        }
    }
    return true;
}

bool Matrix::operator==(const Matrix& o) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (m[r][c] != o.m[r][c]) return false;
        }
    }
    return true;
}

Vec3 TransformCoord(const Vec3& v, const Matrix& mat) {
    const auto& m = mat.m;
    const float w = v.x * m[0][3] + v.y * m[1][3] + v.z * m[2][3] + m[3][3];
    Vec3 r = v.Transform(mat);
    if (w != 0.0f) r = r * (1.0f / w);
    return r;
}

namespace {

// The general inverse through the adjugate, in double: a determinant that is tiny but not zero
// in exact arithmetic (a very small scale) must not round to zero.
// Returns false when the determinant is zero or not finite.
bool InvertInto(Matrix& out, const Matrix& in, bool requireFiniteResult, float* determinant) {
    double a[16];
    for (int i = 0; i < 16; ++i) a[i] = in.m[i / 4][i % 4];

    double inv[16];
    // Each entry is a signed 3x3 cofactor stored at its transposed place, so dividing by the
    // determinant gives the inverse.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
             a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
             a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
              a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
              a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // Expands along the first row, reusing the cofactors above. A uniform scale of 1e-16 gives
    // 1e-48, which a float would round to zero.
    const double det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Stored before the check, so a caller receives it on failure too. The float copy can be 0
    // although the inversion succeeds.
    if (determinant) *determinant = static_cast<float>(det);
    if (det == 0.0 || !std::isfinite(det)) return false;

    const double invDet = 1.0 / det;
    Matrix r;
    for (int i = 0; i < 16; ++i) {
        const double v = inv[i] * invDet;
        // Negated so that NaN is refused too. A scale of 1e-39 on one axis has a nonzero
        // determinant, but its inverse 1e39 does not fit in a float.
        if (requireFiniteResult && !(std::fabs(v) <= 3.4028234663852886e38)) return false;
        r.m[i / 4][i % 4] = static_cast<float>(v);
    }
    // Assigned only after the last entry is done, which leaves out unchanged on failure and lets
    // it be the same matrix as in.
    out = r;
    return true;
}

}  // namespace

bool MatrixInverse(Matrix& out, const Matrix& m, float* determinant) {
    return InvertInto(out, m, true, determinant);
}

bool Matrix::TryInvert() { return InvertInto(*this, *this, true, nullptr); }

void Matrix::Invert() {
    // Passing false means only the determinant can make this fatal; entries too large for a float
    // are not tested.
    if (!InvertInto(*this, *this, false, nullptr)) MathFatal("Matrix is non-invertable");
}

void MatrixTranspose(Matrix& out, const Matrix& in) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) r.m[i][j] = in.m[j][i];
    }
    out = r;
}

namespace {

struct ViewAxes {
    Vec3 side, up, forward;
};

ViewAxes ComputeViewAxes(const Vec3& eye, const Vec3& target, const Vec3& upHint) {
    ViewAxes a;
    a.forward = target - eye;
    a.forward.Normalize();
    // Removes the part of the hint that lies along the view: forward (0, 0, 1) with hint (0, 1, 1)
    // leaves up as (0, 1, 0).
    a.up = upHint - a.forward * a.forward.Dot(upHint);
    // Almost no length left means the hint is parallel to the view. Looking straight down with
    // hint (0, 1, 0), the substitute (0, 0, 1) becomes up.
    if (a.up.Normalize() < kMathEpsilon) {
        const Vec3 substitute(upHint.z, upHint.x, upHint.y);
        a.up = substitute - a.forward * a.forward.Dot(substitute);
        a.up.Normalize();
    }
    a.side = a.up.Cross(a.forward);
    return a;
}

}  // namespace

void MatrixLookAt(Matrix& out, const Vec3& eye, const Vec3& target, const Vec3& up) {
    const ViewAxes a = ComputeViewAxes(eye, target, up);
    // Axes as columns undo their rotation, and the negative dot products in the last row bring eye
    // to the origin.
    out = Matrix(a.side.x, a.up.x, a.forward.x, 0.0f,  //
                 a.side.y, a.up.y, a.forward.y, 0.0f,  //
                 a.side.z, a.up.z, a.forward.z, 0.0f,  //
                 -a.side.Dot(eye), -a.up.Dot(eye), -a.forward.Dot(eye), 1.0f);
}

// Axes as rows make this the inverse of MatrixLookAt for the same arguments: local (0, 0, 1) lands
// one unit from position toward target.
void MatrixPlaceFacing(Matrix& out, const Vec3& position, const Vec3& target, const Vec3& up) {
    const ViewAxes a = ComputeViewAxes(position, target, up);
    out = Matrix(a.side.x, a.side.y, a.side.z, 0.0f,           //
                 a.up.x, a.up.y, a.up.z, 0.0f,                 //
                 a.forward.x, a.forward.y, a.forward.z, 0.0f,  //
                 position.x, position.y, position.z, 1.0f);
}

// The quarter turn moves z into y, where v is read. With origin (10, 0, 20) and size (4, 8), point
// (12, 0, 24) goes to (2, 0, 4), then (2, 4, 0), then (0.5, 0.5, 0). Both size components must be
// nonzero.
void MatrixGroundToUv(Matrix& out, const Vec3& origin, const Vec2& size) {
    out.SetIdentity();
    out.Translate(-origin);
    out.RotateX(-kHalfPi);
    out.Scale(1.0f / size.x, 1.0f / size.y, 1.0f);
}

void MatrixPlanarMapping(Matrix& out, const Vec3& p0, const Vec3& p1, const Vec3& normal,
                         float scale) {
    Vec3 edge = p1 - p0;
    if (edge.Normalize() < kMathEpsilon) edge = Vec3(1.0f, 0.0f, 0.0f);
    Vec3 up = edge.Cross(normal);
    if (up.Normalize() < kMathEpsilon) up = Vec3(0.0f, 1.0f, 0.0f);
    // Looking against the normal from p0 puts p0 at (0, 0), with u along an edge that is
    // perpendicular to the normal. At scale 0.5, a point 4 units along that edge has u = 2.
    MatrixLookAt(out, p0, p0 - normal, up);
    out.Scale(scale, scale, 1.0f);
}
