/*
 * Checks the vector, matrix, plane, box, colour, quaternion and projection code against values
 * worked out by hand or against a second way to the same result. Points are row vectors: they
 * multiply a matrix from the left, translation sits in the fourth row, and in a product the left
 * matrix acts first. Inverses, camera matrices and screen projection are checked by going there
 * and back. Exact comparison is used where the arithmetic is exact or a value must stay untouched,
 * and a tolerance where rounding enters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "app/math/BoundingBox.h"
#include "app/math/ColorValue.h"
#include "app/math/Plane.h"
#include "app/math/Projection.h"
#include "app/math/Quaternion.h"
#include "app/math/Vec4.h"
#include "tests/math/MathTestUtil.h"

namespace {

// The layouts the renderer hands to the device unchanged.
static_assert(sizeof(Vec3) == 12 && sizeof(Matrix) == 64 && sizeof(ColorValue) == 16);
// Trivial copyability is what permits copying these objects byte by byte; the right size alone
// does not.
static_assert(std::is_trivially_copyable_v<Matrix> && std::is_trivially_copyable_v<Vec3>);

// The rotation and scaling matrices written out entry by entry, to check that the in-place
// forms equal "this x R".
Matrix TableRotation(int axis, float angle) {
    // Each row is the image of one axis. For the y axis, row 0 is (c, 0, -s), so a quarter turn
    // takes +x to -z.
    const float c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
        case 0: return Matrix(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
        case 1: return Matrix(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
        default: return Matrix(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    }
}

// Skewed, unevenly scaled and moved, so that a wrong multiplication order or a swapped entry shows
// up. Its determinant is about 0.475, which lets the inverse test use it as well.
Matrix SomeAffine() {
    Matrix m(0.8f, 0.1f, -0.3f, 0, 0.2f, 1.1f, 0.4f, 0, -0.5f, 0.3f, 0.9f, 0, 10, -20, 30, 1);
    return m;
}

bool IsOrthonormal3x3(const Matrix& m) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Dot product of columns i and j of the upper 3x3: 1 for a column with itself, 0 for
            // two different ones. A mirrored basis passes too, since handedness is not examined.
            const float dot = m.m[0][i] * m.m[0][j] + m.m[1][i] * m.m[1][j] + m.m[2][i] * m.m[2][j];
            if (std::fabs(dot - (i == j ? 1.0f : 0.0f)) > 1e-5f) return false;
        }
    }
    return true;
}

// The cut-off lies between the lengths 1e-7 and 2e-6: below it the vector keeps its value, above
// it the vector becomes unit length. The return value is the old length in both cases.
TEST(Vec3Test, NormalizeLeavesTinyVectorsAndReturnsPriorLength) {
    struct Case {
        Vec3 v;
        float length;
        bool unit;
    } cases[] = {
        {{0, 0, 0}, 0.0f, false},
        {{1e-7f, 0, 0}, 1e-7f, false},
        {{2e-6f, 0, 0}, 2e-6f, true},
        {{3, 0, 4}, 5.0f, true},
    };
    for (const Case& c : cases) {
        Vec3 v = c.v;
        // The tolerance is relative to the length, so for the zero vector the result must be
        // exactly 0.
        EXPECT_NEAR(v.Normalize(), c.length, c.length * 1e-5f);
        if (c.unit) {
            EXPECT_NEAR(v.Length(), 1.0f, 1e-6f);
        } else {
            EXPECT_EQ(v, c.v);
        }
    }
}

TEST(Vec3Test, ArithmeticCrossAndComparison) {
    const Vec3 a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Vec3(5, -3, 9));
    EXPECT_EQ(a - b, Vec3(-3, 7, -3));
    EXPECT_EQ(a * 2.0f, Vec3(2, 4, 6));
    EXPECT_EQ(a.Negate(), Vec3(-1, -2, -3));
    Vec3 c = a;
    // Compound assignment must return the object itself, not a copy, for chained use.
    EXPECT_EQ(&(c += b), &c);
    EXPECT_EQ(c, Vec3(5, -3, 9));
    c -= b;
    EXPECT_EQ(c, a);
    // Works out to (27, 6, -13). Small whole numbers are exact in a float, so plain equality
    // holds.
    EXPECT_EQ(a.Cross(b), Vec3(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4));
    EXPECT_FLOAT_EQ(a.DistanceSquared(b), 9 + 49 + 9);
    EXPECT_FLOAT_EQ(a.Distance(b), std::sqrt(67.0f));
    EXPECT_TRUE(a.NearlyEqual(Vec3(1.05f, 2, 3), 0.1f));
    EXPECT_FALSE(a.NearlyEqual(Vec3(1.1f, 2, 3), 0.1f));  // strictly below
    EXPECT_EQ(Vec4(a, 7).w, 7.0f);
}

TEST(Vec2Test, ComponentWiseOperations) {
    const Vec2 a(6, 8), b(2, 4);
    EXPECT_EQ(a + b, Vec2(8, 12));
    EXPECT_EQ(a - b, Vec2(4, 4));
    // The product of two vectors is taken per component, (6 * 2, 8 * 4), and is not a dot product.
    EXPECT_EQ(a * b, Vec2(12, 32));
    EXPECT_EQ(a / b, Vec2(3, 2));
    EXPECT_EQ(a * 0.5f, Vec2(3, 4));
    EXPECT_EQ(-a, Vec2(-6, -8));
}

// Since the matrix carries a translation, multiplying from the right turns that row as well. An
// in-place form that multiplied from the left would leave it at (10, -20, 30) and fail.
TEST(MatrixTest, RotationsAndScaleEqualPostMultiplication) {
    for (int axis = 0; axis < 3; ++axis) {
        Matrix m = SomeAffine();
        Matrix expected;
        MatrixMultiply(expected, m, TableRotation(axis, 0.7f));
        if (axis == 0) m.RotateX(0.7f);
        if (axis == 1) m.RotateY(0.7f);
        if (axis == 2) m.RotateZ(0.7f);
        ExpectMatrixNear(m, expected);
    }
    Matrix m = SomeAffine();
    Matrix expected = SomeAffine() * Matrix(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1);
    // The translation is scaled along with the axes, from (10, -20, 30) to (20, -60, 120).
    m.Scale(2, 3, 4);
    ExpectMatrixNear(m, expected);
}

TEST(MatrixTest, RotationDirectionsFollowTheLeftHandedConvention) {
    const float q = kHalfPi;
    struct Case {
        Matrix m;
        Vec3 in, out;
    } cases[] = {
        {Matrix::RotationY(q), {1, 0, 0}, {0, 0, -1}},
        {Matrix::RotationY(q), {0, 0, 1}, {1, 0, 0}},
        {Matrix::RotationX(q), {0, 1, 0}, {0, 0, 1}},
        {Matrix::RotationZ(q), {1, 0, 0}, {0, 1, 0}},
    };
    // Compared with a tolerance because the cosine of a float quarter turn is not exactly zero.
    for (const Case& c : cases) ExpectVecNear(c.in.Transform(c.m), c.out);
}

TEST(MatrixTest, TranslateAddsSetTranslationReplacesSetScaleWritesDiagonalOnly) {
    Matrix m;
    m.SetTranslation(1, 2, 3);
    m.Translate(Vec3(10, 20, 30));
    EXPECT_EQ(m.GetTranslation(), Vec3(11, 22, 33));
    m.SetTranslation(Vec3(5, 6, 7));
    EXPECT_EQ(m.GetTranslation(), Vec3(5, 6, 7));

    Matrix r = Matrix::RotationY(0.5f);
    Matrix s = r;
    s.SetScale(2, 3, 4);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The first three diagonal entries become 2, 3 and 4, which is i + 2. The rest must
            // still be the rotation's entries, so SetScale on a rotated matrix does not yield a
            // scaled rotation.
            const float expected = i == j && i < 3 ? static_cast<float>(i + 2) : r.m[i][j];
            EXPECT_EQ(s.m[i][j], expected);
        }
    }
}

TEST(MatrixTest, MultiplyAllowsAliasingAndAppliesLeftFirst) {
    Matrix a = Matrix::RotationY(kHalfPi);
    const Matrix t = Matrix::Translation(Vec3(5, 0, 0));
    // Computed into a separate matrix first, as the reference for the calls whose output is also
    // an operand. Writing entries of the result before all inputs are read would spoil those
    // calls.
    Matrix expected = a * t;
    MatrixMultiply(a, a, t);
    EXPECT_EQ(a, expected);
    // Rotate first, then move: +x turns to -z and then moves by +5 in x.
    ExpectVecNear(Vec3(1, 0, 0).Transform(a), Vec3(5, 0, -1));

    Matrix b = t;
    // The same product with the output as the right operand, so both aliasing cases are covered.
    MatrixMultiply(b, Matrix::RotationY(kHalfPi), b);
    EXPECT_EQ(b, expected);

    Vec3 points[2] = {{1, 0, 0}, {0, 0, 1}};
    // Works on the array in place. The second point turns from +z to +x and then moves to x = 6.
    expected.TransformPoints(points, 2);
    ExpectVecNear(points[0], Vec3(5, 0, -1));
    ExpectVecNear(points[1], Vec3(6, 0, 0));
}

// Multiplying by the inverse must give the identity. A determinant of 1e-60 is below the smallest
// float, so computing it in float would give 0 and make the middle matrix look singular.
TEST(MatrixTest, InverseOfPlacementsAndNearlySingularMatrices) {
    const ThrowingMathFatal fatal;
    Matrix view;
    MatrixLookAt(view, Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(0, 1, 0));
    // The middle one has determinant 1e-60: tiny, but not zero, so it inverts.
    for (const Matrix& m : {SomeAffine(), Matrix::Scaling(1e-20f, 1e-20f, 1e-20f), view}) {
        Matrix inv = m;
        inv.Invert();
        ExpectMatrixNear(m * inv, Matrix(), 1e-4f);
    }
}

TEST(MatrixTest, SingularMatrixIsFatalButTheCheckedInverseRefuses) {
    // While this object lives, a fatal math error arrives as an exception, which the catch block
    // below depends on.
    const ThrowingMathFatal fatal;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Matrix nanMatrix;
    nanMatrix.m[1][2] = nan;
    Matrix infMatrix;
    infMatrix.m[0][0] = inf;
    // Three ways to have no usable inverse: a zero scale on y, a not-a-number entry and an
    // infinite entry. Each must be fatal in Invert and a plain false in the two checked forms.
    for (const Matrix& bad : {Matrix::Scaling(1, 0, 1), nanMatrix, infMatrix}) {
        Matrix m = bad;
        try {
            m.Invert();
            ADD_FAILURE() << "inverting a singular matrix returned";
        } catch (const MathFatalError& e) {
            EXPECT_STREQ(e.what(), "Matrix is non-invertable");
        }
        // Filled with a recognisable translation, so that any write by the refused inverse is
        // noticed.
        Matrix out = Matrix::Translation(Vec3(1, 2, 3));
        EXPECT_FALSE(MatrixInverse(out, bad));
        EXPECT_EQ(out, Matrix::Translation(Vec3(1, 2, 3)));  // untouched
        Matrix in = bad;
        EXPECT_FALSE(in.TryInvert());
    }
    float det = 0;
    Matrix out;
    // The determinant is optional and comes back through the pointer: 2 * 4 * 8 = 64.
    ASSERT_TRUE(MatrixInverse(out, Matrix::Scaling(2, 4, 8), &det));
    EXPECT_FLOAT_EQ(det, 64.0f);
    ExpectMatrixNear(out, Matrix::Scaling(0.5f, 0.25f, 0.125f));
}

TEST(MatrixTest, NearlyEqualIgnoresTheFourthColumn) {
    Matrix a, b;
    b.m[0][3] = 5;
    b.m[3][3] = -2;
    EXPECT_TRUE(a.NearlyEqual(b, 1e-3f));
    // Translation does count. A difference equal to the tolerance is already too much, so 1e-3
    // fails against 1e-3 and passes against 2e-3.
    b.m[3][2] = 1e-3f;
    EXPECT_FALSE(a.NearlyEqual(b, 1e-3f));
    EXPECT_TRUE(a.NearlyEqual(b, 2e-3f));
}

TEST(MatrixTest, LookAtAndPlaceFacing) {
    struct Case {
        Vec3 eye, target, up;
    } cases[] = {
        {{1, 2, 3}, {4, 2, 7}, {0, 1, 0}},
        {{0, 0, 0}, {0, 10, 0}, {0, 1, 0}},    // up parallel: the substitute axis
        {{5, 5, 5}, {5, -5, 5}, {0, 1, 0}},    // looking straight down
        {{0, 100, 0}, {0, 0, 0}, {0, 0, 1}},   // the top-down camera
    };
    // The view matrix takes the eye to the origin and the target straight ahead on +z at its true
    // distance; in the first case the offset (3, 0, 4) gives 5. MatrixPlaceFacing goes the
    // opposite way, from the origin to the eye, so the product of the two must be the identity.
    for (const Case& c : cases) {
        Matrix view;
        MatrixLookAt(view, c.eye, c.target, c.up);
        EXPECT_TRUE(IsOrthonormal3x3(view));
        ExpectVecNear(c.eye.Transform(view), Vec3(0, 0, 0), 1e-4f);
        ExpectVecNear(c.target.Transform(view), Vec3(0, 0, c.eye.Distance(c.target)), 1e-4f);

        Matrix place;
        MatrixPlaceFacing(place, c.eye, c.target, c.up);
        ExpectVecNear(Vec3(0, 0, 0).Transform(place), c.eye, 1e-4f);
        ExpectMatrixNear(place * view, Matrix(), 1e-5f);
    }
    // The usual case keeps +y up and +x to the right.
    Matrix view;
    MatrixLookAt(view, Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(0, 1, 0));
    ExpectMatrixNear(view, Matrix());
}

TEST(MatrixTest, GroundToUvAndPlanarMapping) {
    Matrix uv;
    MatrixGroundToUv(uv, Vec3(100, 0, 200), Vec2(10, 4));
    // u is (105 - 100) / 10 and v is (202 - 200) / 4, both 0.5. The height of 7 has no influence
    // on them.
    const Vec3 p = Vec3(105, 7, 202).Transform(uv);
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);

    // A wall face at z = 3 facing -z: the first point is the origin of the texture, and the
    // edge direction runs along u, scaled.
    Matrix planar;
    MatrixPlanarMapping(planar, Vec3(1, 0, 3), Vec3(5, 0, 3), Vec3(0, 0, -1), 0.5f);
    ExpectVecNear(Vec3(1, 0, 3).Transform(planar), Vec3(0, 0, 0));
    const Vec3 along = Vec3(4, 0, 3).Transform(planar);
    // Three units along the edge times the scale of 0.5 give 1.5. The absolute value leaves the
    // direction of u open.
    EXPECT_NEAR(std::fabs(along.x), 1.5f, 1e-5f);
    EXPECT_NEAR(along.y, 0.0f, 1e-5f);
    // Degenerate edge and normal parallel to the edge: still a valid mapping.
    MatrixPlanarMapping(planar, Vec3(1, 1, 1), Vec3(1, 1, 1), Vec3(1, 0, 0), 1.0f);
    // Orthonormality can be expected here because the scale is 1; with the 0.5 used above the axes
    // would be shorter.
    EXPECT_TRUE(IsOrthonormal3x3(planar));
}

TEST(MatrixTest, TransformCoordDividesByW) {
    // The third row has a 1 in the last column and the fourth row a 0, so w takes the value of z.
    // For (2, 4, 2) that is 2, and dividing gives (1, 2, 1).
    const Matrix m(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);  // w = z
    ExpectVecNear(TransformCoord(Vec3(2, 4, 2), m), Vec3(1, 2, 1));
    // Directions ignore translation, so moving by 9 changes nothing.
    ExpectVecNear(TransformNormal(Vec3(1, 0, 0), Matrix::Translation(Vec3(9, 9, 9))), Vec3(1, 0, 0));
    const Vec4 h = TransformHomogeneous(Vec3(2, 4, 2), m);
    EXPECT_EQ(h, Vec4(2, 4, 2, 2));
}

TEST(PlaneTest, FromPointsNormalAndDistance) {
    // Counter-clockwise seen from above in x/z, left-handed: the normal points up.
    const Plane p = Plane::FromPoints(Vec3(0, 2, 0), Vec3(0, 2, 1), Vec3(1, 2, 0));
    ExpectVecNear(p.Normal(), Vec3(0, 1, 0));
    // The plane lies at y = 2, so a point at y = 7 is 5 above it on the side of the normal.
    EXPECT_FLOAT_EQ(p.Distance(Vec3(5, 7, 5)), 5.0f);
    // Collinear points: the normal stays zero rather than becoming NaN.
    const Plane flat = Plane::FromPoints(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0));
    EXPECT_EQ(flat, Plane(0, 0, 0, 0));
    // d is minus the dot product of normal and point, here -(1 * 4), which makes the distance of
    // that point zero.
    EXPECT_EQ(Plane::FromPointNormal(Vec3(0, 0, 4), Vec3(0, 0, 1)).d, -4.0f);
}

// A default box has its minimum at a huge value, so the first point passed to Extend becomes both
// corners. Until then it is invalid, contains nothing and meets no other box.
TEST(BoundingBoxTest, EmptyContainsIntersectsAndExtends) {
    BoundingBox box;
    EXPECT_FALSE(box.IsValid());
    EXPECT_FALSE(box.Contains(Vec3(0, 0, 0)));
    EXPECT_EQ(box.min, Vec3(9999999, 9999999, 9999999));
    box.Extend(Vec3(1, 2, 3));
    EXPECT_EQ(box.min, Vec3(1, 2, 3));
    EXPECT_EQ(box.max, Vec3(1, 2, 3));
    EXPECT_TRUE(box.IsValid());

    const BoundingBox b(Vec3(0, 0, 0), Vec3(2, 4, 6));
    EXPECT_EQ(b.Size(), Vec3(2, 4, 6));
    EXPECT_EQ(b.Center(), Vec3(1, 2, 3));
    // Points on a face or corner count as inside.
    struct PointCase {
        Vec3 p;
        bool inside;
    } points[] = {{{2, 4, 6}, true}, {{0, 2, 3}, true}, {{2.001f, 1, 1}, false}, {{1, -0.1f, 1}, false}};
    for (const auto& c : points) EXPECT_EQ(b.Contains(c.p), c.inside);

    struct BoxCase {
        BoundingBox other;
        bool hits;
    } boxes[] = {
        {{{2, 0, 0}, {3, 1, 1}}, true},   // shares a face
        {{{2.1f, 0, 0}, {3, 1, 1}}, false},
        {{{-1, -1, -1}, {7, 7, 7}}, true},  // encloses
        {BoundingBox(), false},
    };
    // Asked in both directions, because overlap must not depend on which box is the receiver, even
    // if one encloses the other or is empty.
    for (const auto& c : boxes) {
        EXPECT_EQ(b.Intersects(c.other), c.hits);
        EXPECT_EQ(c.other.Intersects(b), c.hits);
    }
}

TEST(BoundingBoxTest, TransformUsesEightCornersInOrder) {
    BoundingBox box(Vec3(0, 0, 0), Vec3(1, 2, 3));
    // Eight corners with three floats each, so corner n starts at index 3 * n. The caller must
    // supply all 24.
    float corners[24];
    // The box is replaced by the axis-aligned bounds of its moved corners. The old z range 0..3
    // becomes x 10..13, and the old x range 0..1 becomes z -1..0.
    box.Transform(Matrix::RotationY(kHalfPi) * Matrix::Translation(Vec3(10, 0, 0)), corners);
    // The box turns so that x becomes -z; then moves by 10 in x.
    ExpectVecNear(box.min, Vec3(10, 0, -1));
    ExpectVecNear(box.max, Vec3(13, 2, 0));
    // Corner 1 is (min.x, min.y, max.z) = (0, 0, 3): z turns to +x.
    ExpectVecNear(Vec3(corners[3], corners[4], corners[5]), Vec3(13, 0, 0));
    // Corner 6 is (max.x, max.y, max.z).
    ExpectVecNear(Vec3(corners[18], corners[19], corners[20]), Vec3(13, 2, -1));
    std::vector<Vec3> pts = {{5, 5, 5}, {-1, 0, 2}};
    BoundingBox list;
    list.AddPoints(pts);
    // The two points are not ordered as minimum and maximum; each component is sorted out
    // separately.
    EXPECT_EQ(list, BoundingBox(Vec3(-1, 0, 2), Vec3(5, 5, 5)));
}

TEST(ColorValueTest, ArgbConversions) {
    const ColorValue c = ColorValue::FromArgb(0x80FF0000u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_NEAR(c.a, 128.0f / 255.0f, 1e-6f);

    // Each channel is limited to 0..1, multiplied by 255 and cut off: 0.999 gives 254.745 and so
    // FE, 0.5 gives 127.5 and so 7F. Not-a-number needs its own answer, since converting it to an
    // integer is undefined in C++.
    struct Case {
        ColorValue color;
        std::uint32_t argb;
    } cases[] = {
        {{1.5f, 0, 0, 1}, 0xFFFF0000u},       // above 1 clamps
        {{0.999f, 0, 0, 0}, 0x00FE0000u},     // truncated, not rounded
        {{-0.5f, 0.5f, 1, 1}, 0xFF007FFFu},   // negative gives 0
        {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}, 0u},
    };
    for (const Case& k : cases) EXPECT_EQ(k.color.ToArgb(), k.argb);
    // Because ToArgb truncates, a channel that came back slightly below its whole number would
    // lose one step. These values must return unchanged.
    for (std::uint32_t v : {0u, 0xFFFFFFFFu, 0x12345678u, 0x80FF7F01u}) {
        EXPECT_EQ(ColorValue::FromArgb(v).ToArgb(), v);
    }
    // The three weights add up to 1, so white keeps full brightness.
    EXPECT_FLOAT_EQ(Luminance(1, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(Luminance(0, 1, 0), 0.59f);
}

TEST(QuaternionTest, MatrixMatchesAxisRotationsAndSlerpTakesTheShortArc) {
    struct Case {
        Vec3 axis;
        Matrix expected;
    } cases[] = {
        {{1, 0, 0}, Matrix::RotationX(0.7f)},
        {{0, 1, 0}, Matrix::RotationY(0.7f)},
        {{0, 0, 1}, Matrix::RotationZ(0.7f)},
    };
    for (const Case& c : cases) {
        Matrix m;
        // Ties the quaternion's turning direction to that of the matrix rotations, one axis at a
        // time.
        MatrixFromQuaternion(m, Quaternion::FromAxisAngle(c.axis, 0.7f));
        ExpectMatrixNear(m, c.expected);
    }
    const Quaternion a = Quaternion::FromAxisAngle(Vec3(0, 1, 0), 0.0f);
    const Quaternion b = Quaternion::FromAxisAngle(Vec3(0, 1, 0), 1.0f);
    // Negating all four components describes the same rotation. Blending towards it without
    // correcting the sign would take the long way round, so both targets must give the same
    // half-way turn of 0.5.
    const Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    for (const Quaternion& target : {b, negB}) {
        Matrix m;
        MatrixFromQuaternion(m, QuaternionSlerp(a, target, 0.5f));
        ExpectMatrixNear(m, Matrix::RotationY(0.5f));
    }
    // At 0 the start must come back exactly; at 1 small rounding is accepted.
    EXPECT_EQ(QuaternionSlerp(a, b, 0.0f), a);
    const Quaternion end = QuaternionSlerp(a, b, 1.0f);
    EXPECT_NEAR(end.y, b.y, 1e-6f);
    EXPECT_NEAR(end.w, b.w, 1e-6f);
    // Nearly equal rotations blend without dividing by a vanishing sine.
    const Quaternion close = QuaternionSlerp(b, b, 0.3f);
    EXPECT_NEAR(close.y, b.y, 1e-6f);
}

TEST(ProjectionTest, PerspectiveDepthRangeAndScreenRoundTrip) {
    Matrix proj;
    MatrixPerspectiveFovLH(proj, kPi / 4, 1.5f, 6.0f, 24000.0f);
    // Depth runs from 0 at the near plane, z = 6, to 1 at the far plane, z = 24000.
    EXPECT_NEAR(TransformCoord(Vec3(0, 0, 6), proj).z, 0.0f, 1e-6f);
    EXPECT_NEAR(TransformCoord(Vec3(0, 0, 24000), proj).z, 1.0f, 1e-5f);

    Matrix view;
    MatrixLookAt(view, Vec3(0, 50, -200), Vec3(0, 0, 0), Vec3(0, 1, 0));
    const Matrix world = Matrix::Translation(Vec3(3, 0, 0));
    const ScreenViewport vp{0, 0, 640, 480, 0, 1};
    // The world matrix moves x = -3 to the origin, which is the camera's target, so the point
    // lands in the middle of the 640 by 480 viewport.
    const Vec3 centre = ProjectToScreen(Vec3(-3, 0, 0), vp, proj, view, world);
    EXPECT_NEAR(centre.x, 320.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 240.0f, 1e-3f);
    // Up in the world is up on the screen, which is a smaller y.
    EXPECT_LT(ProjectToScreen(Vec3(-3, 20, 0), vp, proj, view, world).y, 240.0f);

    const Vec3 point(40, -10, 30);
    const Vec3 screen = ProjectToScreen(point, vp, proj, view, world);
    Vec3 back;
    // Must succeed before the result is compared. The tolerance is wide because the way back
    // through the projected depth magnifies float rounding.
    ASSERT_TRUE(UnprojectFromScreen(back, screen, vp, proj, view, world));
    ExpectVecNear(back, point, 0.05f);
    // A world matrix with zero x scale cannot be inverted, so there is no way back and the call
    // reports false.
    EXPECT_FALSE(UnprojectFromScreen(back, screen, vp, proj, view, Matrix::Scaling(0, 1, 1)));

    Matrix ortho;
    // The view volume is centred: half the width, 100, and half the height, 50, map to 1. Depth
    // 500 of 1000 maps to 0.5.
    MatrixOrthoLH(ortho, 200, 100, 0, 1000);
    ExpectVecNear(Vec3(100, 50, 500).Transform(ortho), Vec3(1, 1, 0.5f));
}

}  // namespace
