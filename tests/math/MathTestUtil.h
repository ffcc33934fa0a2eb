#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/math/MathFatal.h"
#include "app/math/Matrix.h"

// Shared helpers of the math tests.

inline void ExpectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], tolerance) << "entry " << r << "," << c;
        }
    }
}

struct MathFatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns the math layer's fatal path into an exception for the duration of a test.
class ThrowingMathFatal {
public:
    ThrowingMathFatal() { SetMathFatalHandler(&Throw); }
    ~ThrowingMathFatal() { SetMathFatalHandler(nullptr); }

private:
    static void Throw(const char* message) { throw MathFatalError(message); }
};
