#pragma once

#include "app/math/Vec2.h"
#include "app/math/Vec3.h"

// 4x4 float matrix in the row-vector layout of the device: a point p becomes [x y z 1] x M,
// translation sits in the fourth row, and in A x B, A acts first. Left-handed, y up; a
// positive rotation about y turns +z toward +x. Sixteen packed floats, row-major, so arrays
// go to the device unchanged.
struct Matrix {
    float m[4][4];

    // Identity, so a default matrix places nothing anywhere unexpected.
    constexpr Matrix() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    constexpr Matrix(float m00, float m01, float m02, float m03,  //
                     float m10, float m11, float m12, float m13,  //
                     float m20, float m21, float m22, float m23,  //
                     float m30, float m31, float m32, float m33)
        : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

    static constexpr Matrix Identity() { return Matrix(); }
    static Matrix Translation(const Vec3& t);
    static Matrix Scaling(float x, float y, float z);
    static Matrix RotationX(float radians);
    static Matrix RotationY(float radians);
    static Matrix RotationZ(float radians);

    void SetIdentity() { *this = Matrix(); }

    // Adds to the translation row: the same as post-multiplying an affine placement by a
    // translation.
    void Translate(const Vec3& t) { Translate(t.x, t.y, t.z); }
    void Translate(float x, float y, float z) {
        m[3][0] += x;
        m[3][1] += y;
        m[3][2] += z;
    }
    void SetTranslation(const Vec3& t) { SetTranslation(t.x, t.y, t.z); }
    void SetTranslation(float x, float y, float z) {
        m[3][0] = x;
        m[3][1] = y;
        m[3][2] = z;
    }
    constexpr Vec3 GetTranslation() const { return {m[3][0], m[3][1], m[3][2]}; }

    // Writes the three diagonal entries only; everything else stays as it was.
    void SetScale(float x, float y, float z) {
        m[0][0] = x;
        m[1][1] = y;
        m[2][2] = z;
    }
    // this = this x S(x, y, z).
    void Scale(const Vec3& s) { Scale(s.x, s.y, s.z); }
    void Scale(float x, float y, float z);
    // this = this x R(angle): the rotation applies after what the matrix already does.
    void RotateX(float radians);
    void RotateY(float radians);
    void RotateZ(float radians);

    // In place. A singular matrix (determinant exactly 0 or not a number) is a programming
    // error and ends the program with "Matrix is non-invertable". For matrices built from
    // outside data use TryInvert or MatrixInverse.
    void Invert();
    // In place when invertible; false and unchanged otherwise.
    [[nodiscard]] bool TryInvert();

    // Each point replaced by x, y, z of [x y z 1] x M (no division by w).
    void TransformPoints(Vec3* points, int count) const;

    // Rows 0..3, columns 0..2 strictly within the tolerance; the fourth column is ignored.
    bool NearlyEqual(const Matrix& o, float tolerance) const;

    Matrix operator*(const Matrix& o) const;
    bool operator==(const Matrix& o) const;
};

// out = a x b; out may be a or b.
inline void MatrixMultiply(Matrix& out, const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        const float a0 = a.m[i][0], a1 = a.m[i][1], a2 = a.m[i][2], a3 = a.m[i][3];
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a0 * b.m[0][j] + a1 * b.m[1][j] + a2 * b.m[2][j] + a3 * b.m[3][j];
        }
    }
    out = r;
}

inline Matrix Matrix::operator*(const Matrix& o) const {
    Matrix r;
    MatrixMultiply(r, *this, o);
    return r;
}

inline Vec3 Vec3::Transform(const Matrix& mat) const {
    const auto& m = mat.m;
    return {x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0],
            x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1],
            x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2]};
}

inline void Matrix::TransformPoints(Vec3* points, int count) const {
    for (int i = 0; i < count; ++i) points[i] = points[i].Transform(*this);
}

// Direction transform: the 3x3 part only, no translation.
inline Vec3 TransformNormal(const Vec3& v, const Matrix& mat) {
    const auto& m = mat.m;
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// Full projective transform: x, y, z divided by the resulting w (left undivided when w is 0).
Vec3 TransformCoord(const Vec3& v, const Matrix& m);

// out = inverse of m. False (out untouched) when m is singular or the inverse is not finite,
// which is what outside data (a zero scale, a NaN in a file) must go through. The
// determinant goes to `determinant` when given.
[[nodiscard]] bool MatrixInverse(Matrix& out, const Matrix& m, float* determinant = nullptr);
void MatrixTranspose(Matrix& out, const Matrix& m);

// The transform tools' moves of a position about a pivot: `point` turned by `angle` radians
// about the vertical through `pivot` (as Matrix::RotateY turns), and `point` moved away from
// `pivot` by the factor 1 + `scaleDelta` on each axis.
Vec3 TurnAboutVertical(const Vec3& point, const Vec3& pivot, float angle);
Vec3 ScaleAbout(const Vec3& point, const Vec3& pivot, const Vec3& scaleDelta);

// Left-handed view matrix. When up is parallel to the view direction the substitute
// up (up.z, up.x, up.y) keeps the result orthonormal.
void MatrixLookAt(Matrix& out, const Vec3& eye, const Vec3& target, const Vec3& up);
// Object-to-world placement at `position` whose +z faces `target`.
void MatrixPlaceFacing(Matrix& out, const Vec3& position, const Vec3& target, const Vec3& up);
// Maps the ground rectangle (origin, size.x by size.y in x and z) onto u, v in 0..1.
void MatrixGroundToUv(Matrix& out, const Vec3& origin, const Vec2& size);
// World space to the 2-D texture space of a face through p0 and p1 with the given normal.
void MatrixPlanarMapping(Matrix& out, const Vec3& p0, const Vec3& p1, const Vec3& normal,
                         float scale);
