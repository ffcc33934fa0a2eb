// The camera path: placement by the Add tool, the flight (timing, holds, braking, stepping,
// the eye offset), the frame count of one loop, and the scene-file round trip.

#include <cmath>

#include "app/SceneWriter.h"
#include "tests/objects/ObjectsTestSupport.h"

namespace objectstest {
namespace {

using RC = RealtimeCamera;

// Two points 600 inches apart: a closed spline through two points is the straight line
// there and back, so each segment is exactly 600 long.
const std::vector<Vec3> kLine = {Vec3(100, 0, 100), Vec3(700, 0, 100)};
constexpr float kLength = 600.0f;
// A step that the float clock adds without rounding (StartFlight starts it at 1 s).
constexpr float kDt = 1.0f / 512.0f;

// Seconds to fly `length` from rest at 48 in/s^2 up to `top` inches per second.
float FlightTime(float length, float top) {
    constexpr float kAcceleration = 48.0f;
    // From rest, a speed v is reached after v * v / (2 * a). For 52.8 that is 2787.84 / 96, about
    // 29 inches.
    const float rampLength = top * top / (2.0f * kAcceleration);
    // The top speed is never reached on a path shorter than the ramp. For 480 the ramp would need
    // 2400 inches, so a 600 inch flight is all acceleration and takes sqrt(1200 / 48) = 5 s.
    if (length <= rampLength) return std::sqrt(2.0f * length / kAcceleration);
    // The time on the ramp plus the rest at full speed. For 600 inches at 52.8 that is 1.1 + 571 /
    // 52.8, about 11.9 s.
    return top / kAcceleration + (length - rampLength) / top;
}

using PlacementTest = CameraFixture;

TEST_F(PlacementTest, TheAddToolMakesAClosedPathWithFiveChannelsAndItsHeights) {
    // The heights 500, -20 and 0 are chosen to be wrong on purpose, and one direction too few is
    // given. The checks below show what the tool makes of both.
    RealtimeCamera* camera = AddCamera({Vec3(0, 500, 0), Vec3(240, -20, 0), Vec3(240, 0, 240)}, {10, 20},
                                       {5, -5, 30});
    const Shape& shape = *camera->GetShape();
    ASSERT_EQ(shape.GetPointCount(), 3);
    EXPECT_TRUE(shape.IsClosed());
    ASSERT_EQ(shape.GetChannelCount(), RC::kChannelCount);

    struct Expect {
        int channel;
        float min, max;
        std::vector<float> values;
    };
    const Expect expected[] = {
        {RC::kChannelDirection, -360, 360, {10, 20, 0}},  // a missing direction counts as 0
        {RC::kChannelAngle, -45, 89, {5, -5, 30}},
        {RC::kChannelElevation, 1, 2400, {72, 72, 72}},
        {RC::kChannelHold, 0, 99, {0, 0, 0}},
        {RC::kChannelSpeed, 1, 40, {4.4f, 4.4f, 4.4f}},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.channel);
        const ShapeChannel& ch = shape.GetChannel(e.channel);
        EXPECT_EQ(ch.min, e.min);
        EXPECT_EQ(ch.max, e.max);
        EXPECT_FALSE(ch.segment);
        EXPECT_EQ(ch.values, e.values);
    }
    for (int i = 0; i < 3; ++i) {
        // The clicked heights are gone: each point stands at the default elevation of 72, the same
        // number its elevation channel holds.
        EXPECT_FLOAT_EQ(shape.GetPoint(i).y, 72.0f) << i;
        EXPECT_EQ(shape.Sharpness()[static_cast<size_t>(i)], 0.0f);
    }
    EXPECT_EQ(camera->Name(), "Camera 1");
}

TEST_F(PlacementTest, TheAddToolTakesTheClassDefaultSpeed) {
    // Edits the table shared by the class, not a camera, so it sets the default for cameras added
    // from here on.
    RC::PropertyTable().FindEntry(RC::kPropIdSpeed)->value = "6.500000";
    RealtimeCamera* camera = AddCamera(kLine);
    EXPECT_EQ(camera->GetShape()->GetChannel(RC::kChannelSpeed).values, (std::vector<float>{6.5f, 6.5f}));
}

TEST_F(PlacementTest, ElevationIsAnAbsoluteHeightThatMovesAndEditsKeep) {
    RealtimeCamera* camera = AddCamera(kLine);
    Matrix moved;
    moved.SetTranslation(50, 300, 20);
    // The matrix moves by 50 along x and 300 up. The first point follows sideways, from 100 to
    // 150, but keeps its height of 72, because the height comes from the elevation channel.
    camera->SetMatrix(moved);
    EXPECT_FLOAT_EQ(camera->GetShape()->GetPoint(0).x, 150.0f);
    EXPECT_FLOAT_EQ(camera->GetShape()->GetPoint(0).y, 72.0f);

    camera->SetProperty(RC::kPropIdElevation, "96", nullptr);
    // Point 1 is checked as well as the panel's text: an edit of the elevation has to reach the
    // points of the path, not just the stored channel.
    EXPECT_FLOAT_EQ(camera->GetShape()->GetPoint(1).y, 96.0f);
    std::string text;
    camera->GetProperty(RC::kPropIdElevation, text, nullptr);
    EXPECT_EQ(text, "96.000000");
}

TEST_F(PlacementTest, DirectionsTypedInThePanelAreKeptBetweenZeroAnd360) {
    RealtimeCamera* camera = AddCamera(kLine);
    const struct {
        const char* typed;
        float stored;
    } cases[] = {{"-90", 270.0f}, {"45", 45.0f}, {"360", 360.0f}, {"-360", 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        camera->SetProperty(RC::kPropIdDirection, c.typed, nullptr);
        // Negative angles gain a full turn, so -90 is stored as 270 and -360 as 0. A typed 360
        // stays 360 and is not folded to 0, so both ends of the range can occur.
        EXPECT_NEAR(camera->ChannelValue(RC::kChannelDirection, 0), c.stored, 1e-3f);
    }
    // Out of its range a value is refused.
    camera->SetProperty(RC::kPropIdSpeed, "55", nullptr);
    // The maximum is 40. A value typed in the panel beyond it changes nothing, and the old 4.4
    // stays. Loading a file is different: there such values are moved to the nearest limit.
    EXPECT_FLOAT_EQ(camera->ChannelValue(RC::kChannelSpeed, 0), 4.4f);
}

TEST_F(PlacementTest, TheSelectedPointIsTheOneSelectedPointWhilePointsAreEdited) {
    RealtimeCamera* camera = AddCamera({Vec3(0, 0, 0), Vec3(240, 0, 0), Vec3(240, 0, 240)});
    // The conditions are met one at a time: a selected point, then a selected camera, then point
    // editing. Only with all three does the index come back, and -1 stands for no answer.
    camera->SetPointSelected(1, true);
    EXPECT_EQ(camera->GetSelectedPoint(), -1);  // the camera itself is not selected
    camera->SetSelected(true);
    EXPECT_EQ(camera->GetSelectedPoint(), -1);  // not editing points
    scene->SetEditPoints(true);
    EXPECT_EQ(camera->GetSelectedPoint(), 1);
    camera->SetPointSelected(2, true);
    // With more than one point selected there is no single answer, so the result is -1 again and
    // not the first or the latest of them.
    EXPECT_EQ(camera->GetSelectedPoint(), -1);  // two selected

    Vec3 p;
    float direction = 0, angle = 0;
    SetChannel(camera, RC::kChannelDirection, {0, 90, 180});
    SetChannel(camera, RC::kChannelAngle, {0, 45, 0});
    // The channels hold degrees but the view is given in radians, so 90 becomes half of pi and 45
    // a quarter of it.
    ASSERT_TRUE(camera->GetPointView(1, p, direction, angle));
    EXPECT_FLOAT_EQ(p.x, 240.0f);
    EXPECT_NEAR(direction, kHalfPi, 1e-5f);
    EXPECT_NEAR(angle, kHalfPi / 2, 1e-5f);
    // Three points have the indices 0 to 2. The index one past the end is refused by the return
    // value.
    EXPECT_FALSE(camera->GetPointView(3, p, direction, angle));
}

TEST_F(PlacementTest, PropertiesListTheCameraRowsWithCommonValues) {
    RealtimeCamera* camera = AddCamera({Vec3(0, 0, 0), Vec3(240, 0, 0), Vec3(240, 0, 240)});
    // One point differs from the others, so the hold has no common value to show.
    SetChannel(camera, RC::kChannelHold, {0, 3, 0});
    PropList list;
    camera->GetProps(list);
    std::vector<int> ids;
    for (const PropEntry& e : list.Entries()) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(list[0].value, "Edit Realtime Camera");
    EXPECT_EQ(list.GetString(RC::kPropIdName, ""), "Camera 1");
    EXPECT_EQ(list.GetString(RC::kPropIdElevation, "?"), "72.000000");
    // The fallback "?" would appear if the row were missing. Getting an empty text proves that the
    // row is there and blank.
    EXPECT_EQ(list.GetString(RC::kPropIdHold, "?"), "");  // differing values
    EXPECT_EQ(RC::PropertyTable()[0].value, "Add Realtime Camera");
    EXPECT_EQ(RC::PropertyTable().GetString(RC::kPropIdName, ""), "Camera 1");
    EXPECT_FLOAT_EQ(RC::PropertyTable().GetFloat(RC::kPropIdSpeed, 0), 4.4f);
}

// ---------------------------------------------------------------------------------------------
// The flight

using FlightTest = CameraFixture;

TEST_F(FlightTest, OnlyTheActiveCameraBuildsItsSamplesOneSegmentPerPoint) {
    RealtimeCamera* camera = AddCamera({Vec3(0, 0, 0), Vec3(600, 0, 0), Vec3(600, 0, 600)}, {90, 180, 270});
    settings->rtCameraEnabled = true;
    camera->StartRealtime();
    // First the camera path is switched on but this camera is not the active one, then the other
    // way round. Neither alone builds samples.
    EXPECT_TRUE(camera->Segments().empty());
    camera->SetActivePath(true);
    settings->rtCameraEnabled = false;
    camera->StartRealtime();
    EXPECT_TRUE(camera->Segments().empty());

    StartFlight(camera);
    // The path is closed, so three points give three segments, the last one leading back to the
    // first point.
    ASSERT_EQ(camera->Segments().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CameraSegment& s = camera->Segments()[static_cast<size_t>(i)];
        ASSERT_EQ(s.positions.size(), 64u);
        ASSERT_EQ(s.lookAts.size(), 64u);
        const Vec3 point = camera->GetShape()->GetPoint(i);
        EXPECT_TRUE(s.positions.front() == point) << i;
        // The target starts 10 inches ahead along the point's heading.
        const float heading = camera->ChannelValue(RC::kChannelDirection, i) * 0.017453292f;
        EXPECT_NEAR(s.lookAts.front().x, point.x + 10 * std::sin(heading), 1e-3f);
        EXPECT_NEAR(s.lookAts.front().z, point.z + 10 * std::cos(heading), 1e-3f);
        // A curve can't be shorter than the straight line between its ends. Two sides are 600 and
        // the closing one is about 849, so 600 is a lower limit for each.
        EXPECT_GE(s.positionLength, 600.0f);
    }
    camera->StopRealtime();
    EXPECT_TRUE(camera->Segments().empty());
}

TEST_F(FlightTest, ArrivalTimesFollowSpeedHoldsAndCuts) {
    // The channel holds feet per second and the flight runs in inches, so 4.4 means 52.8 and 40
    // means 480. The first row then expects about 11.9 s and the second 5 s. The third expects
    // just its 2 s hold, because at the top speed a hold is followed by a jump to the next point.
    const struct {
        const char* name;
        float speed;  // feet per second at point 0
        float hold;   // seconds at point 0
        float expected;
    } cases[] = {
        {"cruise at 4.4", 4.4f, 0.0f, FlightTime(kLength, 52.8f)},
        {"top speed without a hold flies", 40.0f, 0.0f, FlightTime(kLength, 480.0f)},
        {"top speed with a hold cuts after it", 40.0f, 2.0f, 2.0f},
        {"hold, then fly from rest", 4.4f, 3.0f, 3.0f + FlightTime(kLength, 52.8f)},
        {"slowest speed", 1.0f, 0.0f, FlightTime(kLength, 12.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RealtimeCamera* camera = AddCamera(kLine);
        // The segment is flown with the values of the point it starts from. Point 1 keeps the
        // default speed and no hold, so nothing makes the camera brake on its way there.
        SetChannel(camera, RC::kChannelSpeed, {c.speed, 4.4f});
        SetChannel(camera, RC::kChannelHold, {c.hold, 0.0f});
        StartFlight(camera);
        // FlightTime is worked out for exactly 600 inches, so the sampled length has to agree
        // before the times can be compared.
        ASSERT_NEAR(camera->Segments()[0].positionLength, kLength, 0.01f);
        int frames = 0;
        float maxSpeed = 0.0f;
        // The limit of 60 simulated seconds ends a flight that never arrives. The slowest row
        // needs about 50.1 s and fits within it.
        while (camera->CurrentPoint() == 0 && frames * kDt < 60.0f) {
            Frame(camera, kDt);
            ++frames;
            // Asked again after the frame, because on arrival the speed already belongs to the
            // next segment, which has its own limit.
            if (camera->CurrentPoint() == 0) maxSpeed = std::max(maxSpeed, camera->Speed());
            // Held at the point: the view stays on it and the camera rests.
            if (frames * kDt < c.hold - kDt) {
                EXPECT_EQ(camera->Speed(), 0.0f);
                EXPECT_TRUE(camera->LastEye() == camera->Segments()[0].positions.front());
            }
        }
        // The tolerance is about ten steps of 1/512 s.
        EXPECT_NEAR(frames * kDt, c.expected, 0.02f);
        EXPECT_LE(maxSpeed, c.speed * 12.0f + 1e-3f);
        if (c.speed == 40.0f && c.hold > 0.0f) {
            EXPECT_EQ(maxSpeed, 0.0f);  // a cut, not a flight
        }
        // Removed so that the next row starts with its own camera alone in the scene.
        scene->DeleteObject(camera, true);
    }
}

TEST_F(FlightTest, ArrivingKeepsTheSpeedAndOnlyHoldsDropIt) {
    RealtimeCamera* camera = AddCamera(kLine);
    SetChannel(camera, RC::kChannelSpeed, {4.4f, 4.4f});
    StartFlight(camera);
    // The helper's result has to be positive, which here means that point 1 was reached within 30
    // s.
    ASSERT_GT(TimeUntilPoint(camera, 1, 0.01f, 30.0f), 0.0f);
    EXPECT_NEAR(camera->Speed(), 52.8f, 1e-3f);  // carried over into the next segment
    Frame(camera, 0.01f);
    EXPECT_NEAR(camera->Speed(), 52.8f, 1e-3f);

    camera->Pause();
    Frame(camera, 0.01f);
    // Pausing drops the speed on the next frame. The eye goes back to the start of the current
    // segment, not to where the flight had got to.
    EXPECT_EQ(camera->Speed(), 0.0f);
    EXPECT_TRUE(camera->LastEye() == camera->Segments()[1].positions.front());
    camera->Resume();
    EXPECT_FALSE(camera->IsHeld());
    Frame(camera, 0.01f);
    // One frame of acceleration, 48 * 0.01 = 0.48. The 52.8 from before the pause is not taken up
    // again.
    EXPECT_NEAR(camera->Speed(), 48.0f * 0.01f, 1e-4f);  // from rest again
}

TEST_F(FlightTest, TheFlightBrakesOnlyBeforeAPointThatHolds) {
    // Index 0 is the flight toward a point without a hold, index 1 the flight toward one that
    // holds for 5 s. Everything else about the two is the same.
    float arrivalSpeed[2] = {0, 0};
    float speedAtEightyPercent[2] = {0, 0};
    for (int nextHolds = 0; nextHolds < 2; ++nextHolds) {
        RealtimeCamera* camera = AddCamera(kLine);
        SetChannel(camera, RC::kChannelSpeed, {10.0f, 10.0f});
        SetChannel(camera, RC::kChannelHold, {0.0f, nextHolds ? 5.0f : 0.0f});
        StartFlight(camera);
        float last = 0.0f;
        while (camera->CurrentPoint() == 0) {
            // Read before the frame, so after the loop `last` is the speed just before arrival and
            // not that of the next segment.
            last = camera->Speed();
            // Overwritten on each frame until 480 of the 600 inches are behind, which leaves the
            // last speed before that mark.
            if (camera->Distance() < 0.8f * kLength) speedAtEightyPercent[nextHolds] = last;
            Frame(camera, kDt);
        }
        arrivalSpeed[nextHolds] = last;
        scene->DeleteObject(camera, true);
    }
    // Equal speeds at this mark show that the braking has not begun by then, so the hold ahead
    // does not slow the larger part of the flight.
    EXPECT_FLOAT_EQ(speedAtEightyPercent[0], speedAtEightyPercent[1]);
    // Ten feet per second is 120 inches per second, reached after 150 inches and kept to the end
    // when nothing holds.
    EXPECT_NEAR(arrivalSpeed[0], 120.0f, 1e-3f);
    // Over the last tenth the goal falls toward a tenth of the speed; the brake is the same
    // 48 in/s^2 as the acceleration.
    EXPECT_LT(arrivalSpeed[1], 120.0f - 20.0f);
    // The goal falls faster than the brake can follow. Braking at 48 over the last 60 inches takes
    // 120 down to sqrt(14400 - 5760), about 93, which lies between the two limits.
    EXPECT_GT(arrivalSpeed[1], 12.0f);
}

TEST_F(FlightTest, StepPointWrapsAndJumpsToTheSegmentStart) {
    RealtimeCamera* camera =
        AddCamera({Vec3(0, 0, 0), Vec3(600, 0, 0), Vec3(600, 0, 600), Vec3(0, 0, 600)}, {0, 90, 180, 270});
    StartFlight(camera);
    const struct {
        int from, delta, to;
    } cases[] = {{0, -1, 3}, {3, 1, 0}, {1, 1, 2}, {2, -1, 1}, {2, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.delta);
        // StepPoint takes a difference and not an index. Each case begins wherever the last one
        // ended, so the way to its starting point is worked out first and may be negative.
        camera->StepPoint(c.from - camera->CurrentPoint());
        ASSERT_EQ(camera->CurrentPoint(), c.from);
        for (int i = 0; i < 10; ++i) Frame(camera, 0.05f);  // under way: speed above 0
        const float speed = camera->Speed();
        // The clock moves on without a frame, so SegmentStart can only equal it if the step itself
        // sets the new start.
        gTime += 0.5f;
        camera->StepPoint(c.delta);
        EXPECT_EQ(camera->CurrentPoint(), c.to);
        EXPECT_EQ(camera->SegmentStart(), gTime);
        EXPECT_EQ(camera->Distance(), 0.0f);
        // A step moves the camera but keeps its speed. It does not have to accelerate from rest
        // again.
        EXPECT_EQ(camera->Speed(), speed);
        // The case from 3 to 0 reaches the first point by a step. That doesn't count as a finished
        // lap, which takes an arrival in flight.
        EXPECT_FALSE(camera->IsBackAtStart());
        const CameraSegment& s = camera->Segments()[static_cast<size_t>(c.to)];
        // No frame has run since the step, so the step itself has to bring the view up to date.
        EXPECT_TRUE(camera->LastEye() == s.positions.front());
        EXPECT_TRUE(camera->LastTarget() == s.lookAts.front());
    }
    camera->Pause();
    camera->RestartPoint();
    EXPECT_TRUE(camera->IsHeld());  // a restart keeps the hold
}

TEST_F(FlightTest, TheEyeOffsetPushesEyeAndTargetAlongTheView) {
    RealtimeCamera* camera = AddCamera(kLine, {90, 270});
    StartFlight(camera);
    camera->SetEyeOffset(20.0f);
    // A step of 0 puts the view back to the start of the current segment, now with the offset
    // applied, and no time has to pass.
    camera->StepPoint(0);
    const CameraSegment& s = camera->Segments()[0];
    // Heading 90 degrees looks along +x.
    EXPECT_NEAR(camera->LastEye().x, s.positions.front().x + 20.0f, 1e-3f);
    // Eye and target move by the same 20, so the direction of the view stays the same.
    EXPECT_NEAR(camera->LastTarget().x, s.lookAts.front().x + 20.0f, 1e-3f);

    // The offset is limited to 80 either way, and exact values are expected. NaN needs a case of
    // its own: it compares false with both limits and could pass through a plain range check into
    // each later position.
    const struct {
        float set, kept;
    } cases[] = {{500, 80}, {-500, -80}, {-12.5f, -12.5f}, {NAN, 0}};
    for (const auto& c : cases) {
        camera->SetEyeOffset(c.set);
        EXPECT_EQ(camera->EyeOffset(), c.kept);
    }
}

TEST_F(FlightTest, TheLapFlagIsSetOnArrivalAtTheFirstPoint) {
    RealtimeCamera* camera = AddCamera(kLine);
    // Both points fly at the top speed without a hold, so these are real arrivals and not the cuts
    // that a hold would cause.
    SetChannel(camera, RC::kChannelSpeed, {40.0f, 40.0f});
    StartFlight(camera);
    ASSERT_GT(TimeUntilPoint(camera, 1, 0.01f, 30.0f), 0.0f);
    EXPECT_FALSE(camera->IsBackAtStart());
    ASSERT_GT(TimeUntilPoint(camera, 0, 0.01f, 30.0f), 0.0f);
    EXPECT_TRUE(camera->IsBackAtStart());
}

TEST_F(FlightTest, CountFramesCountsOneLoopAndLeavesEverythingAsItWas) {
    RealtimeCamera* camera = AddCamera(kLine);
    StartFlight(camera);
    // From rest to 52.8 in/s over the first segment, then the whole second one at 52.8.
    const float loop = FlightTime(kLength, 52.8f) + kLength / 52.8f;
    // In steps of 0.04 s the loop gives 582, and with the added one 583. The comparison allows two
    // frames either way for steps that don't end exactly on a point.
    const int expected = static_cast<int>(std::lround(loop / 0.04f)) + 1;

    EXPECT_NEAR(camera->CountFrames(0.04f), expected, 2);

    // From the middle of the flight it counts up to the next arrival at point 0 and restores
    // the flight and the clocks exactly.
    camera->SetEyeOffset(-30.0f);
    // A hundred frames are 4 s, well inside the first segment, which takes almost 12.
    for (int i = 0; i < 100; ++i) Frame(camera, 0.04f);
    // Pausing first adds the hold to the things that have to be restored. No frame follows before
    // the values are noted, so the speed is still that of the flight.
    camera->Pause();
    const float time = gTime, frameTime = gFrameTime, speed = camera->Speed(), distance = camera->Distance();
    const float segmentStart = camera->SegmentStart();
    const int point = camera->CurrentPoint();
    const Vec3 eye = camera->LastEye();
    const int count = camera->CountFrames(0.04f);
    EXPECT_GT(count, 1);
    // Part of the loop has already been flown, so fewer frames remain than in a full one.
    EXPECT_LT(count, expected);
    // These are exact comparisons. Counting flies the camera ahead on the real clocks and state,
    // so the old values have to be put back as they were and not recalculated.
    EXPECT_EQ(gTime, time);
    EXPECT_EQ(gFrameTime, frameTime);
    EXPECT_EQ(camera->Speed(), speed);
    EXPECT_EQ(camera->Distance(), distance);
    EXPECT_EQ(camera->SegmentStart(), segmentStart);
    EXPECT_EQ(camera->CurrentPoint(), point);
    EXPECT_TRUE(camera->IsHeld());
    EXPECT_EQ(camera->EyeOffset(), -30.0f);
    EXPECT_TRUE(camera->LastEye() == eye);  // the view never moved
    // The flight goes on from where it was.
    camera->Resume();
    Frame(camera, 0.04f);
    EXPECT_EQ(camera->CurrentPoint(), point);
}

TEST_F(FlightTest, WithoutSamplesOrAFrameTimeNothingFlies) {
    RealtimeCamera* camera = AddCamera(kLine);
    // No flight has been started, so there are no samples. Counting gives 0, and the step and the
    // advance below leave the camera at point 0.
    EXPECT_EQ(camera->CountFrames(0.04f), 0);
    camera->StepPoint(1);
    camera->Advance(true);
    EXPECT_EQ(camera->CurrentPoint(), 0);
    StartFlight(camera);
    // A frame time of zero, below zero or NaN would never bring the camera to the end of its loop,
    // so the answer is 0 without any flying.
    EXPECT_EQ(camera->CountFrames(0.0f), 0);
    EXPECT_EQ(camera->CountFrames(-1.0f), 0);
    EXPECT_EQ(camera->CountFrames(NAN), 0);
    // Outside realtime the update does not fly even the active camera.
    const float before = gTime;
    camera->Update();
    EXPECT_EQ(camera->SegmentStart(), 0.0f);
    EXPECT_EQ(gTime, before);
}

// ---------------------------------------------------------------------------------------------
// Scene file

using CameraFileTest = CameraFixture;

TEST_F(CameraFileTest, ACameraWritesItsKeysInOrderAndReadsBackTheSame) {
    RealtimeCamera* camera = AddCamera({Vec3(10, 0, 20), Vec3(610, 0, 20)}, {90, 270}, {10, -5});
    // The line break is there to test the writer: an entry takes one line, so the break in the
    // name is stored as a backspace character and turned back on loading.
    camera->SetName("Camera 1\nby the pond");
    SetChannel(camera, RC::kChannelHold, {4.0f, 0.0f});
    SetChannel(camera, RC::kChannelElevation, {60.0f, 96.0f});
    // Carries the edited elevations into the heights of the points. The checks further down find
    // them there, 60 in CP0 and 96 in the loaded second point.
    camera->ApplyHeights();

    std::vector<std::vector<float>> channels;
    for (int c = 0; c < RC::kChannelCount; ++c) channels.push_back(camera->GetShape()->GetChannel(c).values);
    const std::string text = SceneText(*scene);
    const std::vector<std::string> lines = scenetest::EntryLines(text, "RealtimeCamera");
    // Two lines for the camera's handle, two for its group, the name, then Closed, NumData and
    // NumPoints. Each of the two points takes six, its position and five channel values, and five
    // DataInfo lines close the entry, which makes 25.
    ASSERT_EQ(lines.size(), 2u + 2u + 1u + 3u + 2u * 6u + 5u);
    EXPECT_EQ(lines[2], "Index=-1");
    EXPECT_EQ(lines[3], "Magic=0");
    EXPECT_EQ(lines[4], std::string("Name=Camera 1\bby the pond"));
    EXPECT_EQ(lines[5], "Closed=1");
    EXPECT_EQ(lines[6], "NumData=5");
    EXPECT_EQ(lines[7], "NumPoints=2");
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // test for a prefix. What follows the fourth number is left open.
    EXPECT_EQ(lines[8].rfind("CP0=10.000000,60.000000,20.000000,0.000000,", 0), 0u) << lines[8];
    EXPECT_EQ(lines[9], "D0,0=90.000000");
    EXPECT_EQ(lines[12], "D0,3=4.000000");
    EXPECT_EQ(lines[13], "D0,4=4.400000");
    EXPECT_EQ(lines[20], "DataInfo0=-360.000000,360.000000,0");
    EXPECT_EQ(lines[24], "DataInfo4=1.000000,40.000000,0");

    ASSERT_TRUE(OpenText(text));
    const auto cameras = All<RealtimeCamera>();
    ASSERT_EQ(cameras.size(), 1u);
    RealtimeCamera* loaded = cameras[0];
    EXPECT_EQ(loaded->Name(), "Camera 1\nby the pond");
    EXPECT_TRUE(loaded->GetShape()->IsClosed());
    for (int c = 0; c < RC::kChannelCount; ++c) {
        // The floats are compared exactly. The values used here come back unchanged from the six
        // decimals in the file.
        EXPECT_EQ(loaded->GetShape()->GetChannel(c).values, channels[static_cast<size_t>(c)]) << c;
    }
    EXPECT_FLOAT_EQ(loaded->GetShape()->GetPoint(1).y, 96.0f);
    EXPECT_FLOAT_EQ(loaded->ChannelValue(RC::kChannelHold, 0), 4.0f);
    EXPECT_FLOAT_EQ(loaded->ChannelValue(RC::kChannelAngle, 1), -5.0f);
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
}

TEST_F(CameraFileTest, ChannelsOutsideTheirRangesOrMissingAreMadeSafeOnLoad) {
    // A hand-edited entry: two channels only, a negative speed that would fly backwards for
    // ever, a hold beyond 99 s and an elevation below 1.
    const std::string text =
        "FileVersion=102\n[SceneObjects]=0\n[Class]=RealtimeCamera\nIndex=1\nMagic=1\nIndex=-1\nMagic=0\n"
        "Name=Odd\nClosed=1\nNumData=5\nNumPoints=2\n"
        "CP0=0,0,0,0,1000\nD0,0=0\nD0,1=0\nD0,2=-5\nD0,3=500\nD0,4=-3\n"
        "CP1=600,0,0,0,1001\nD1,0=0\nD1,1=120\nD1,2=3000\nD1,3=0\nD1,4=99\n"
        "DataInfo0=0,0,0\nDataInfo1=0,0,0\nDataInfo2=0,0,0\nDataInfo3=0,0,0\nDataInfo4=-10,100,0\n"
        "[Class]=RealtimeCamera\nIndex=2\nMagic=2\nIndex=-1\nMagic=0\nName=Short\nClosed=1\nNumData=2\nNumPoints=2\n"
        "CP0=0,0,0,0,1000\nD0,0=45\nD0,1=10\nCP1=600,0,0,0,1001\nD1,0=90\nD1,1=20\n"
        "DataInfo0=-360,360,0\nDataInfo1=-45,89,0\nFilterCount=0\n";
    ASSERT_TRUE(OpenText(text));
    const auto cameras = All<RealtimeCamera>();
    ASSERT_EQ(cameras.size(), 2u);
    for (RealtimeCamera* camera : cameras) {
        SCOPED_TRACE(camera->Name());
        const Shape& shape = *camera->GetShape();
        ASSERT_EQ(shape.GetChannelCount(), RC::kChannelCount);
        for (int c = 0; c < RC::kChannelCount; ++c) {
            const ShapeChannel& ch = shape.GetChannel(c);
            // The first entry's DataInfo lines give ranges such as 0 to 0 and -10 to 100. The
            // class's own ranges have to replace them, or the values would be held to limits that
            // mean nothing.
            EXPECT_EQ(ch.min, RC::kChannelRanges[c].min);
            EXPECT_EQ(ch.max, RC::kChannelRanges[c].max);
            for (float v : ch.values) {
                EXPECT_GE(v, ch.min);
                EXPECT_LE(v, ch.max);
            }
        }
        StartFlight(camera);
        // Counting a whole loop proves that the loaded path can be flown to its end. The upper
        // limit of 100000 frames is 4000 s of flight at this step.
        const int frames = camera->CountFrames(0.04f);
        EXPECT_GT(frames, 1);
        EXPECT_LT(frames, 100000);
    }
    // The two cameras are told apart by name, so the test does not depend on the order in which
    // they are listed after loading.
    RealtimeCamera* odd = cameras[0]->Name() == "Odd" ? cameras[0] : cameras[1];
    RealtimeCamera* shortOne = odd == cameras[0] ? cameras[1] : cameras[0];
    // Values out of range go to the nearest limit: speed -3 becomes 1, a hold of 500 becomes 99
    // and an angle of 120 becomes 89.
    EXPECT_EQ(odd->ChannelValue(RC::kChannelSpeed, 0), 1.0f);
    EXPECT_EQ(odd->ChannelValue(RC::kChannelHold, 0), 99.0f);
    EXPECT_EQ(odd->ChannelValue(RC::kChannelAngle, 1), 89.0f);
    // The file gives both points a height of 0. They take theirs from the corrected elevations
    // instead, -5 raised to 1 and 3000 lowered to 2400.
    EXPECT_FLOAT_EQ(odd->GetShape()->GetPoint(0).y, 1.0f);
    EXPECT_FLOAT_EQ(odd->GetShape()->GetPoint(1).y, 2400.0f);
    // The channels the file lacked take the Add tool's values; the ones it had stay.
    EXPECT_EQ(shortOne->ChannelValue(RC::kChannelDirection, 1), 90.0f);
    EXPECT_EQ(shortOne->ChannelValue(RC::kChannelElevation, 0), 72.0f);
    EXPECT_EQ(shortOne->ChannelValue(RC::kChannelSpeed, 1), 4.4f);
}

}  // namespace
}  // namespace objectstest
