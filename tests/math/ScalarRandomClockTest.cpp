/*
 * Checks the angle, rounding and integer helpers, the seeded random sequence and the millisecond
 * clock. The random seed and the clock source are global, so each has a fixture that puts it back
 * after a test. The random tests check how many draws a call makes as well as its result, because
 * an extra draw would shift all later values. The clock tests read a fake nanosecond counter, so
 * weeks pass in one assignment.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/math/Clock.h"
#include "app/math/Random.h"
#include "app/math/Scalar.h"
#include "tests/math/MathTestUtil.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The range includes -pi but not pi, so pi itself comes out as -pi. Going 1 past pi subtracts a
// full turn and gives 1 - pi. Infinities and NaN give 0.
TEST(AngleTest, WrapAngleTable) {
    struct Case {
        float in, out;
    } cases[] = {
        {kPi, -kPi},
        {-kPi, -kPi},
        {0.5f, 0.5f},
        {kPi + 1.0f, 1.0f - kPi},
        {-kPi - 1.0f, kPi - 1.0f},
        {5 * kTwoPi + 0.25f, 0.25f},
        {kInf, 0.0f},
        {-kInf, 0.0f},
        {kNaN, 0.0f},
    };
    for (const Case& c : cases) {
        const float r = WrapAngle(c.in);
        EXPECT_NEAR(r, c.out, 1e-5f) << c.in;
        // Checked apart from the value, because the tolerance above would also accept a result of
        // exactly pi.
        EXPECT_GE(r, -kPi);
        EXPECT_LT(r, kPi);
    }
    // Beyond any reasonable angle: reduced without looping, still in range.
    for (float big : {3e8f, -3e8f, 1e38f, -1e38f, 268435456.0f}) {
        // Near 3e8 neighbouring floats are 32 apart, so subtracting one turn would not change the
        // value and a loop doing so would never end. The exact angle is lost at this size, so only
        // the range is checked.
        const float r = WrapAngle(big);
        EXPECT_TRUE(r >= -kPi && r < kPi) << big;
        const float p = WrapAnglePositive(big);
        EXPECT_TRUE(p >= 0 && p <= kTwoPi) << big;
    }
}

// Here both ends belong to the range: a full turn stays a full turn and does not become 0.
TEST(AngleTest, WrapAnglePositiveAndDifference) {
    struct Case {
        float in, out;
    } cases[] = {
        {kTwoPi, kTwoPi}, {0.0f, 0.0f}, {-0.5f, kTwoPi - 0.5f}, {3 * kTwoPi + 1.0f, 1.0f},
        {kInf, 0.0f},     {kNaN, 0.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(WrapAnglePositive(c.in), c.out, 1e-5f) << c.in;

    // The result is the second angle minus the first, taken the short way round. 6.2 - 0.1 = 6.1
    // is more than half a turn, so one turn comes off and about -0.18 is left.
    EXPECT_NEAR(AngleDifference(0.1f, 6.2f), 6.1f - kTwoPi, 1e-5f);
    EXPECT_NEAR(AngleDifference(6.2f, 0.1f), kTwoPi - 6.1f, 1e-5f);
    EXPECT_NEAR(AngleDifference(1.0f, 2.0f), 1.0f, 1e-6f);
}

// Halves round away from zero, so -1.5 gives -2. A negative step works like a positive one: -7 /
// -5 is 1.4, which rounds to 1 step of -5.
TEST(ScalarTest, SnapValue) {
    struct Case {
        float x, step, out;
    } cases[] = {
        {-1.5f, 1, -2}, {1.5f, 1, 2},  {1.49f, 1, 1}, {7, 5, 5},  {8, 5, 10},
        {3.3f, 0, 3.3f},  // step 0 leaves the value alone
        {3.3f, kNaN, 3.3f},
        {-7, -5, -5},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SnapValue(c.x, c.step), c.out) << c.x << " " << c.step;
    Vec3 snapped;
    // Only x and z are snapped and the height is kept: 12 / 5 = 2.4 gives 10, and -13 / 5 = -2.6
    // gives -15.
    SnapToGrid(snapped, Vec3(12, 7.7f, -13), 5);
    EXPECT_EQ(snapped, Vec3(10, 7.7f, -15));
}

// The start value doubles until it reaches the wanted size or the cap, so 300 passes 4, 8 and so
// on up to 512. A start of 0 or less cannot grow by doubling, yet must still lead to 128.
TEST(ScalarTest, NextPowerOfTwo) {
    struct Case {
        int wanted, start, cap, out;
    } cases[] = {
        {300, 4, 1024, 512},  {5000, 4, 1024, 1024}, {3, 4, 1024, 4},   {64, 64, 512, 64},
        {65, 64, 512, 128},   {100, 0, 512, 128},    {100, -3, 512, 128},
        {INT_MAX, 4, INT_MAX, 1 << 30},  // stops before overflowing
    };
    for (const Case& c : cases) EXPECT_EQ(NextPowerOfTwo(c.wanted, c.start, c.cap), c.out) << c.wanted;
}

TEST(ScalarTest, SmallIntegerHelpers) {
    struct Pt {
        int x, y;
    };
    EXPECT_EQ(PointDistanceSquared(Pt{1, 2}, Pt{4, 6}), 25);
    // Far off-screen points (clamped projections) do not overflow an int.
    EXPECT_EQ(PointDistanceSquared(Pt{-100000, 0}, Pt{100000, 100000}), 50'000'000'000);
    // Zero has no set bit but answers 0, the same as 1 does, so callers must test for zero
    // themselves.
    EXPECT_EQ(LowestBitIndex(0), 0);
    EXPECT_EQ(LowestBitIndex(1), 0);
    EXPECT_EQ(LowestBitIndex(0x50), 4);
    EXPECT_EQ(LowestBitIndex(0x80000000u), 31);
    // The step carries its own sign, and the result never passes the target: 5 + 3 would be 8, so
    // it stops at 6.
    EXPECT_EQ(StepToward(5, 6, 3), 6);
    EXPECT_EQ(StepToward(5, 9, 3), 8);
    EXPECT_EQ(StepToward(5, 4, -3), 4);
    EXPECT_EQ(StepToward(5, 0, -3), 2);
}

TEST(ScalarTest, HeadingFacingAndPitch) {
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {3, 5, 4}, {-2, 0, 7}};
    for (const Vec3& d : dirs) {
        // The heading turns +x onto the direction, the facing angle turns +z onto it.
        Vec3 flat(d.x, 0, d.z);
        flat.Normalize();
        ExpectVecNear(Vec3(1, 0, 0).Transform(Matrix::RotationY(HeadingAngle(d))), flat);
        ExpectVecNear(Vec3(0, 0, 1).Transform(Matrix::RotationY(FacingAngle(d))), flat);
    }
    // Looking up is negative and looking down positive. A level direction and the zero vector both
    // give 0.
    EXPECT_FLOAT_EQ(PitchAngle(Vec3(0, 1, 0)), -kHalfPi);
    EXPECT_NEAR(PitchAngle(Vec3(1, -1, 0)), kPi / 4, 1e-6f);
    EXPECT_EQ(PitchAngle(Vec3(5, 0, 0)), 0.0f);
    EXPECT_EQ(PitchAngle(Vec3(0, 0, 0)), 0.0f);
}

// The seed that makes the next draw answer k: next = seed·214013 + 2531011.
std::uint32_t SeedBefore(std::uint32_t next) {
    // An odd number is its own inverse modulo 8, so the start has 3 correct low bits. Each pass
    // doubles them to 6, 12, 24 and 48, which covers all 32 bits before the fifth. Unsigned
    // overflow supplies the modulo.
    std::uint32_t inverse = 214013u;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inverse *= 2u - 214013u * inverse;
    return (next - 2531011u) * inverse;
}

class RandomTest : public ::testing::Test {
protected:
    // Seeds the sequence with 0 before each test. The member restores the former seed when the
    // fixture is destroyed.
    RandomTest() : mScope(0) {}
    RandomSeedScope mScope;
};

TEST_F(RandomTest, SequenceFromSeedZero) {
    // A draw first advances the seed, then returns its bits 16 to 30. From 0 the seed becomes
    // 2531011, and 2531011 / 65536 is 38.
    EXPECT_EQ(RandomNext(), 38);
    EXPECT_EQ(RandomNext(), 7719);
    EXPECT_EQ(RandomNext(), 21238);
    SetRandomSeed(0);
    // The same first draw, 38, leaves 8 when divided by the 10 possible values.
    EXPECT_EQ(RandomInt(0, 9), 8);
    EXPECT_EQ(GetRandomSeed(), 2531011u);
}

TEST_F(RandomTest, RandomIntStaysInRangeWhateverTheBounds) {
    struct Case {
        int lo, hi;
    } cases[] = {{0, 9}, {9, 0}, {-5, 5}, {7, 7}, {5, 4}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {-3, -10}};
    for (const Case& c : cases) {
        // Bounds may come in either order, so they are sorted before the range check.
        const int lo = c.lo < c.hi ? c.lo : c.hi, hi = c.lo < c.hi ? c.hi : c.lo;
        for (int i = 0; i < 200; ++i) {
            const std::uint32_t before = GetRandomSeed();
            const int r = RandomInt(c.lo, c.hi);
            EXPECT_TRUE(r >= lo && r <= hi) << c.lo << ".." << c.hi << " gave " << r;
            EXPECT_EQ(GetRandomSeed(), before * 214013u + 2531011u);  // exactly one draw
        }
    }
    SetRandomSeed(0);
    // This range has 2^32 values, a count that does not fit in 32 bits. The first draw of 38 must
    // still be added to the lower bound.
    EXPECT_EQ(RandomInt(INT_MIN, INT_MAX), INT_MIN + 38);
}

// The draw k runs from 0 to 32767 and is scaled by 1 / 32767, so both bounds can be returned.
// SeedBefore picks the seeds that produce these two extremes.
TEST_F(RandomTest, RandomFloatReachesBothEnds) {
    SetRandomSeed(SeedBefore(0));  // k = 0
    EXPECT_EQ(RandomFloat(2.0f, 5.0f), 2.0f);
    SetRandomSeed(SeedBefore(0x7FFF0000u));  // k = 32767
    EXPECT_NEAR(RandomFloat(2.0f, 5.0f), 5.0f, 1e-6f);
    SetRandomSeed(0);
    EXPECT_NEAR(RandomFloat(0.0f, 1.0f), 38 * 3.0518509e-5f, 1e-9f);
}

TEST_F(RandomTest, SeedScopeRestoresTheSharedSequence) {
    SetRandomSeed(1234);
    {
        RandomSeedScope scope(99);
        EXPECT_EQ(GetRandomSeed(), 99u);
        // Moves the inner seed on, so the check below shows that the outer seed comes back
        // whatever was drawn inside.
        RandomNext();
    }
    EXPECT_EQ(GetRandomSeed(), 1234u);
}

TEST_F(RandomTest, RandomizeDirection) {
    // Zero spreads: the direction comes back; two draws were made, pitch first.
    Vec3 out;
    RandomizeDirection(out, Vec3(3, 1, 2), 0, 0);
    ExpectVecNear(out, Vec3(3, 1, 2));
    // Two steps of the generator from seed 0: the first gives 2531011 and the second is this
    // expression.
    EXPECT_EQ(GetRandomSeed(), (2531011u * 214013u + 2531011u));

    // A spread keeps the length and stays within the cone.
    const Vec3 dir(0, 0, 10);
    for (int i = 0; i < 100; ++i) {
        RandomizeDirection(out, dir, 0.3f, 0.2f);
        EXPECT_NEAR(out.Length(), 10.0f, 1e-3f);
        // Both spreads at their limits combine to about sqrt(0.09 + 0.04) = 0.361, just within
        // 0.37.
        EXPECT_GT(out.Normalized().Dot(Vec3(0, 0, 1)), std::cos(0.37f));
    }
    // Only the pitch: the direction tilts in its own vertical plane.
    RandomizeDirection(out, Vec3(1, 0, 0), 0, 0.5f);
    EXPECT_NEAR(out.z, 0.0f, 1e-5f);

    // Degenerate and non-finite directions come back unchanged, without drawing.
    const Vec3 bad[] = {{0, 0, 0}, {1e-7f, 0, 0}, {kNaN, 1, 0}, {kInf, 0, 0}, {1e30f, 1e30f, 0}};
    // The last entry has finite parts, but their squares overflow a float, so its length is
    // infinite.
    for (const Vec3& d : bad) {
        const std::uint32_t before = GetRandomSeed();
        RandomizeDirection(out, d, 1, 1);
        // Compared byte by byte, because NaN is not equal to itself.
        EXPECT_EQ(std::memcmp(&out, &d, sizeof d), 0);
        EXPECT_EQ(GetRandomSeed(), before);
    }
}

std::uint64_t gFakeNs = 0;
std::uint64_t FakeClock() { return gFakeNs; }

class ClockTest : public ::testing::Test {
protected:
    // Runs even when a test stops early, so the fake clock does not reach later tests.
    ~ClockTest() override { SetClockSource(nullptr); }
};

TEST_F(ClockTest, CountsFromInitAndWrapsAfter49Days) {
    // Set before the source is installed, so that counting starts here: the elapsed time reads 0
    // while the system time reads 5e12 ns / 1e6 = 5,000,000 ms.
    gFakeNs = 5'000'000'000'000ull;  // the system has been up for a while
    SetClockSource(&FakeClock);
    EXPECT_EQ(GetTimeMs(), 0u);
    EXPECT_EQ(GetSystemTimeMs(), 5'000'000u);
    gFakeNs += 1'999'999;  // 1.999999 ms: truncated
    EXPECT_EQ(GetTimeMs(), 1u);
    // 2^32 milliseconds, about 49.7 days. One millisecond earlier the counter shows its highest
    // value, and 6 ms after that it has passed 0 and reads 5.
    const std::uint64_t wrapNs = 4294967296ull * 1'000'000ull;
    gFakeNs = 5'000'000'000'000ull + wrapNs - 1'000'000;
    EXPECT_EQ(GetTimeMs(), 0xFFFFFFFFu);
    gFakeNs += 6'000'000;
    EXPECT_EQ(GetTimeMs(), 5u);
    // Differences taken as unsigned stay right across the wrap.
    EXPECT_EQ(GetTimeMs() - 0xFFFFFFFFu, 6u);
}

TEST_F(ClockTest, RealClockAdvances) {
    SetClockSource(nullptr);
    const std::uint32_t a = GetTimeMs();
    EXPECT_LT(a, 1000u);  // counts from InitTimer, not from system start
    // Both reads may fall in the same millisecond, so equal values are accepted.
    EXPECT_GE(GetTimeMs(), a);
}

}  // namespace
