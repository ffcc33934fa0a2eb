// The outline of control points. Sections: whole-outline operations; persistence; points;
// picking; sharpness and channels.

#include "app/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "app/AppSettings.h"
#include "app/FileHelpers.h"
#include "app/Object.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/ScreenProjection.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/Scalar.h"
#include "app/math/Spline.h"

namespace {

constexpr float kHeightLimit = 1080.0f;
// The curve's picks answer control-point indices by counting its samples per segment.
static_assert(Shape::kCurveSamples == Polyline::kSamplesPerSegment);

constexpr std::int64_t kPointPickPixels2 = 256;  // 16 pixels
// Serves two purposes: the answer when the affected points hold different values, and the distance
// from which a curve pick counts as a miss.
constexpr float kMixed = 9999999.0f;
// The answer when no point is affected or the channel does not exist; also the start value of the
// searches for a common value.
constexpr float kNone = -9999999.0f;

// Written as a negation so that NaN counts as different.
bool Differs(float a, float b) { return !(std::fabs(a - b) < kMathEpsilon); }

float FiniteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Whether two world points lie within `limit2` squared pixels of each other on screen.
bool NearOnScreen(const Vec3& a, const Vec3& b, std::int64_t limit2) {
    const ScreenProjection* projection = GetScreenProjection();
    if (!projection) return false;
    return PointDistanceSquared(projection->WorldToScreen(a), projection->WorldToScreen(b)) < limit2;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    // Longer text is cut to 255 characters. The longest point line fits: four floats of at most 47
    // characters, four commas and an 11-character id make 203.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// The fields of a "CP" line: "%f,%f,%f,%f,%d". Fields that do not read keep what `out` holds.
void ParsePointLine(const std::string& text, float (&floats)[4], int& id) {
    const int read = ScanFloats(text.c_str(), floats, 4);
    // With fewer than four numbers the id stays as the caller set it; Load passes 0, which it
    // later replaces with a fresh id.
    if (read < 4) return;
    std::size_t at = 0;
    for (int commas = 0; commas < 4; ++commas) {
        // The id is read as an integer from behind the fourth comma, because a float cannot hold
        // all whole numbers above 16777216.
        at = text.find(',', at);
        if (at == std::string::npos) return;
        ++at;
    }
    ScanInts(text.c_str() + at, &id, 1);
}

}  // namespace

// Without a scene this is false, and the value setters then apply to all points instead of the
// selected ones.
bool SceneEditPointsMode() { return gScene && gScene->IsEditPoints(); }

// ---------------------------------------------------------------------------------------------
// Whole-outline operations

void Shape::Set(const Matrix& placement, const std::vector<Vec3>& points,
                const std::vector<float>& sharpness, bool closed, const std::vector<int>* ids) {
    // Replaces the outline but does not sample it; the caller must follow with RebuildCurve before
    // picking or asking for screen rectangles.
    const size_t n = points.size();
    mPlacement = placement;
    mPoints = points;
    mSharpness = sharpness;
    mSharpness.resize(n, 0.0f);
    mClosed = closed;
    // Given ids are taken only when there is one per point. The next id then goes one past the
    // largest: 5, 9, 7 gives 10. Otherwise new ids run on from the current counter.
    if (ids && ids->size() == n) {
        mIds = *ids;
        int largest = 0;
        for (int id : mIds) largest = std::max(largest, id);
        mNextId = std::max(largest + 1, 1);
    } else {
        mIds.resize(n);
        for (int& id : mIds) id = mNextId++;
    }
    mSelection.assign(n, 0);
    // Channel values survive, cut or padded with 0 to the new point count. Load depends on this,
    // as it fills the channels before it calls Set.
    for (ShapeChannel& channel : mChannels) channel.values.resize(n, 0.0f);
}

std::vector<Vec3> Shape::WorldPoints() const {
    std::vector<Vec3> world = mPoints;
    mPlacement.TransformPoints(world.data(), static_cast<int>(world.size()));
    return world;
}

// Works on world positions, since heights and the ground probe are in world space, and then brings
// the new heights back into the outline's own space.
void Shape::SetHeights(int mode, float height, int channel) {
    std::vector<Vec3> world = WorldPoints();
    const bool withChannel = channel >= 0 && channel < GetChannelCount();
    for (size_t i = 0; i < world.size(); ++i) {
        float y = height;
        if (mode != kSurfaceOwnHeight) {
            y = SurfaceHeightAt(world[i], nullptr, nullptr, nullptr, nullptr, mode);
            y = std::clamp(y, -kHeightLimit, kHeightLimit);
        }
        // Added after the clamp, so the sum may pass the limit: ground at 1100 is held to 1080,
        // and a channel value of 5 makes it 1085. A height given directly is not clamped at all.
        if (withChannel) y += mChannels[static_cast<size_t>(channel)].values[i];
        world[i].y = y;
    }
    Matrix inverse;
    if (MatrixInverse(inverse, mPlacement)) {
        // Only y is taken back, which leaves the stored x and z exactly as they were.
        for (size_t i = 0; i < world.size(); ++i) mPoints[i].y = world[i].Transform(inverse).y;
    }
    // These points are already in world space, hence no placement; RebuildCurve starts from local
    // points and passes it.
    mCurve.BuildFromSpline(world, mSharpness.data(), mClosed, nullptr, kGroundNone);
}

// Needed after a change to points, sharpness, placement or closedness: the point editors in this
// class leave the curve alone, and the curve picks read nothing else.
void Shape::RebuildCurve() {
    mCurve.BuildFromSpline(mPoints, mSharpness.data(), mClosed, &mPlacement, kGroundNone);
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Shape::Save(Persist& persist) const {
    persist.WriteBool("Closed", mClosed);
    persist.WriteInt("NumData", GetChannelCount());
    persist.WriteInt("NumPoints", GetPointCount());
    for (int i = 0; i < GetPointCount(); ++i) {
        // World positions are written and the placement is not, which is why Load can set the
        // points under a default placement. Point 2 goes out as "CP2" and its value in channel 1
        // as "D2,1".
        const Vec3 w = GetPoint(i);
        const size_t u = static_cast<size_t>(i);
        persist.WriteString(Format("CP%d", i),
                            Format("%.6f,%.6f,%.6f,%.6f,%d", static_cast<double>(w.x),
                                   static_cast<double>(w.y), static_cast<double>(w.z),
                                   static_cast<double>(mSharpness[u]), mIds[u]));
        for (int c = 0; c < GetChannelCount(); ++c) {
            persist.WriteString(Format("D%d,%d", i, c),
                                Format("%.6f", static_cast<double>(mChannels[static_cast<size_t>(c)].values[u])));
        }
    }
    for (int c = 0; c < GetChannelCount(); ++c) {
        const ShapeChannel& ch = mChannels[static_cast<size_t>(c)];
        persist.WriteString(Format("DataInfo%d", c), Format("%.6f,%.6f,%d", static_cast<double>(ch.min),
                                                            static_cast<double>(ch.max), ch.segment ? 1 : 0));
    }
}

void Shape::Load(Persist& persist) {
    bool closed = false;
    int channels = 0;
    int count = 0;
    persist.ReadBool("Closed", closed, false);
    persist.ReadInt("NumData", channels, 0);
    persist.ReadInt("NumPoints", count, 0);
    // A count out of range is taken as 0 and not cut to the limit, so a damaged count gives no
    // points or no channels.
    if (channels < 0 || channels > kMaxChannels) channels = 0;
    if (count < 0 || count > kMaxPoints) count = 0;
    // Makes room for the values stored in the loop below. The count is passed along because
    // mPoints still holds the previous outline.
    SetChannelCount(channels, count);

    std::vector<Vec3> points(static_cast<size_t>(count));
    std::vector<float> sharpness(static_cast<size_t>(count), 0.0f);
    std::vector<int> ids(static_cast<size_t>(count), 0);
    std::string text;
    for (int i = 0; i < count; ++i) {
        const size_t u = static_cast<size_t>(i);
        persist.ReadString(Format("CP%d", i), text, "0,0,0,0,0");
        float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        int id = 0;
        ParsePointLine(text, f, id);
        points[u] = Vec3(FiniteOr(f[0], 0.0f), FiniteOr(f[1], 0.0f), FiniteOr(f[2], 0.0f));
        // The finite check comes first, as clamping lets a NaN through.
        sharpness[u] = std::clamp(FiniteOr(f[3], 0.0f), 0.0f, 1.0f);
        ids[u] = id;
        for (int c = 0; c < channels; ++c) {
            persist.ReadString(Format("D%d,%d", i, c), text, "0");
            float v = 0.0f;
            ScanFloats(text.c_str(), &v, 1);
            mChannels[static_cast<size_t>(c)].values[u] = FiniteOr(v, 0.0f);
        }
    }
    for (int c = 0; c < channels; ++c) {
        ShapeChannel& ch = mChannels[static_cast<size_t>(c)];
        persist.ReadString(Format("DataInfo%d", c), text, "0");
        float range[2] = {0.0f, 0.0f};
        const int read = ScanFloats(text.c_str(), range, 2);
        int segment = 0;
        // The segment flag is the third field, behind the second comma, as in
        // "0.000000,10.000000,1". A missing line reads as "0", one number only, and leaves the
        // flag off.
        if (read == 2) {
            const std::size_t second = text.find(',', text.find(',') + 1);
            if (second != std::string::npos) ScanInts(text.c_str() + second + 1, &segment, 1);
        }
        ch.min = FiniteOr(range[0], 0.0f);
        ch.max = FiniteOr(range[1], 0.0f);
        ch.segment = segment != 0;
    }

    // Ids must stay unique: points whose lines were missing or damaged get fresh ones after
    // the largest valid id.
    int largest = 0;
    for (int id : ids) largest = std::max(largest, id);
    std::set<int> seen;
    // The first holder of an id keeps it. With kFirstId no higher than 8, ids 5, 0, 5, 7 become 5,
    // 8, 9, 7: the largest is 7, so the 0 and the repeated 5 take the next two numbers.
    for (int& id : ids) {
        if (id <= 0 || !seen.insert(id).second) {
            id = (largest < kFirstId - 1 ? kFirstId - 1 : largest) + 1;
            largest = id;
            seen.insert(id);
        }
    }
    Set(Matrix(), points, sharpness, closed, &ids);
}

// ---------------------------------------------------------------------------------------------
// Points

Vec3 Shape::GetPoint(int index) const {
    // A bad index answers the default Vec3, which the caller cannot tell from a real point at that
    // position.
    if (index < 0 || index >= GetPointCount()) return Vec3();
    return mPoints[static_cast<size_t>(index)].Transform(mPlacement);
}

// False means a bad index, a placement that cannot be inverted, or a move too small to count.
bool Shape::SetPoint(int index, const Vec3& world) {
    if (index < 0 || index >= GetPointCount()) return false;
    Matrix inverse;
    if (!MatrixInverse(inverse, mPlacement)) return false;
    const Vec3 local = world.Transform(inverse);
    Vec3& p = mPoints[static_cast<size_t>(index)];
    const bool changed = Differs(p.x, local.x) || Differs(p.y, local.y) || Differs(p.z, local.z);
    // Stored even when the change is below the threshold, so a series of tiny moves still adds up.
    p = local;
    return changed;
}

int Shape::InsertPoint(const Vec3& world) {
    Vec3 q;
    // n is the position the new point will take: 1 lies between points 0 and 1, and the point
    // count means after the last point.
    const int n = NearestCurveIndex(world, q);
    if (n < 0 || GetPointCount() == 0) return -1;
    // Snapping happens in world space and therefore before the change to local coordinates.
    if (gSettings && gSettings->gridSnap) SnapToGrid(q, q, gSettings->gridSize);
    Matrix inverse;
    if (!MatrixInverse(inverse, mPlacement)) return -1;
    q = q.Transform(inverse);

    const int count = GetPointCount();
    if (!mChannels.empty()) {
        // e and f are the neighbours on either side. On a closed outline of 4 points, n = 4 lies
        // on the closing segment, so e = 3 and f wraps to 0.
        int e = n - 1;
        if (e < 0) e = mClosed ? count - 1 : 0;
        const int f = n % count;
        float span = mPoints[static_cast<size_t>(e)].Distance(mPoints[static_cast<size_t>(f)]);
        // Neighbours at the same place would otherwise divide by zero.
        if (span < kMathEpsilon) span = 1.0f;
        // The share is measured along the straight line between the neighbours, not along the
        // curve. With values 2 and 6, a span of 10 and a distance of 2.5, t is 0.25 and the new
        // value 3.
        const float t = mPoints[static_cast<size_t>(e)].Distance(q) / span;
        for (ShapeChannel& ch : mChannels) {
            const float ve = ch.values[static_cast<size_t>(e)];
            const float vf = ch.values[static_cast<size_t>(f)];
            ch.values.insert(ch.values.begin() + n, ve + (vf - ve) * t);
        }
    }
    // Follows the channel step, which still needs the old point indices. All parallel arrays grow
    // at the same position, or ids, sharpness and selection would belong to the wrong points.
    mPoints.insert(mPoints.begin() + n, q);
    mIds.insert(mIds.begin() + n, mNextId++);
    mSharpness.insert(mSharpness.begin() + n, 0.0f);
    mSelection.insert(mSelection.begin() + n, 1);
    return n;
}

// Puts back a point taken by CopyPointRecord. The place comes from `index`, not from the record,
// and is held to 0 up to the point count; channels the record does not cover get 0.
void Shape::InsertPointRecord(int index, const ShapePointRecord& record) {
    index = std::clamp(index, 0, GetPointCount());
    mPoints.insert(mPoints.begin() + index, record.position);
    mIds.insert(mIds.begin() + index, record.id);
    mSharpness.insert(mSharpness.begin() + index, record.sharpness);
    mSelection.insert(mSelection.begin() + index, 1);
    for (size_t c = 0; c < mChannels.size(); ++c) {
        const float v = c < record.channelValues.size() ? record.channelValues[c] : 0.0f;
        mChannels[c].values.insert(mChannels[c].values.begin() + index, v);
    }
    // A restored id must not be handed out again.
    if (record.id >= mNextId) mNextId = record.id + 1;
}

bool Shape::DeletePoint(int index) {
    const int count = GetPointCount();
    if (index < 0 || index >= count) return false;
    // A closed outline keeps at least three points and an open one at least two.
    if (count <= (mClosed ? 3 : 2)) return false;
    mPoints.erase(mPoints.begin() + index);
    mIds.erase(mIds.begin() + index);
    mSharpness.erase(mSharpness.begin() + index);
    mSelection.erase(mSelection.begin() + index);
    for (ShapeChannel& ch : mChannels) ch.values.erase(ch.values.begin() + index);
    return true;
}

std::unique_ptr<ShapePointRecord> Shape::CopyPointRecord(int index) const {
    if (index < 0 || index >= GetPointCount()) return nullptr;
    auto record = std::make_unique<ShapePointRecord>();
    const size_t u = static_cast<size_t>(index);
    record->index = index;
    // The local position, so a record put back after the outline was moved lands in the same place
    // relative to the other points.
    record->position = mPoints[u];
    record->id = mIds[u];
    record->sharpness = mSharpness[u];
    for (const ShapeChannel& ch : mChannels) record->channelValues.push_back(ch.values[u]);
    return record;
}

int Shape::GetPointId(int index) const {
    return index >= 0 && index < GetPointCount() ? mIds[static_cast<size_t>(index)] : -1;
}

// The caller has to keep ids unique and below the next free one; this only stores the number, and
// FindPointById answers the first match.
void Shape::SetPointId(int index, int id) {
    if (index >= 0 && index < GetPointCount()) mIds[static_cast<size_t>(index)] = id;
}

int Shape::FindPointById(int id) const {
    for (int i = 0; i < GetPointCount(); ++i) {
        if (mIds[static_cast<size_t>(i)] == id) return i;
    }
    return -1;
}

bool Shape::IsPointSelected(int index) const {
    return index >= 0 && index < GetPointCount() && mSelection[static_cast<size_t>(index)] != 0;
}

void Shape::SetPointSelected(int index, bool on) {
    if (index >= 0 && index < GetPointCount()) mSelection[static_cast<size_t>(index)] = on ? 1 : 0;
}

void Shape::DeselectAllPoints() { std::fill(mSelection.begin(), mSelection.end(), 0); }

int Shape::CountSelectedSegments() const {
    const int count = GetPointCount();
    int segments = 0;
    for (int i = 0; i + 1 < count; ++i) {
        if (IsPointSelected(i) && IsPointSelected(i + 1)) ++segments;
    }
    // The closing segment joins the last point to the first. With three points all selected, a
    // closed outline counts 3 and an open one 2. The count test keeps a single point from pairing
    // with itself.
    if (mClosed && count > 1 && IsPointSelected(count - 1) && IsPointSelected(0)) ++segments;
    return segments;
}

// ---------------------------------------------------------------------------------------------
// Picking

int Shape::NearestCurveIndex(const Vec3& world, Vec3& curvePoint) const {
    int index = 0;
    // A miss answers -1, which InsertPoint takes as nothing to insert at.
    if (mCurve.PickScreenPoint(world, &curvePoint, &index) >= kMixed) return -1;
    return std::min(index, GetPointCount());
}

float Shape::CurveRayDistance(const HitQuery& query, Vec3& curvePoint, int& index) const {
    const float distance = mCurve.HitTest(query, &curvePoint, &index);
    // The index is adjusted only for a hit; after a miss the caller must not use it or the point.
    if (distance < kMixed) index = std::min(index, GetPointCount());
    return distance;
}

void Shape::PickCurve(HitQuery& query, Object* owner) const {
    Vec3 point;
    int index = 0;
    const float d = CurveRayDistance(query, point, index);
    if (d < kMixed) query.AddHit(owner, point, Vec3(0.0f, 1.0f, 0.0f), d);
}

void Shape::PickSegment(HitQuery& query, Object* owner) const {
    const int count = GetPointCount();
    if (count == 0) return;
    Vec3 point;
    int index = 0;
    const float d = CurveRayDistance(query, point, index);
    if (d >= kMixed) return;
    // n numbers the segment by its far end, so its near end is n - 1. An index of 0 counts as the
    // first segment. On a closed outline of 4 points, n = 4 reports points 3 and 0.
    const int n = std::clamp(index, 1, count);
    query.AddHit(owner, point, Vec3(0.0f, 1.0f, 0.0f), d, n - 1);
    // The far end of the segment wins: it is reported a hair nearer.
    query.AddHit(owner, point, Vec3(0.0f, 1.0f, 0.0f), d - kMathEpsilon, n % count);
}

// Finds the control point nearest to the ray in world units and tests only that one in pixels.
// Another point that is nearer on screen but farther in space is not tried.
void Shape::PickPoint(HitQuery& query, Object* owner) const {
    int best = -1;
    float best2 = 0.0f;
    Vec3 bestWorld, bestRay;
    for (int i = 0; i < GetPointCount(); ++i) {
        const Vec3 w = GetPoint(i);
        Vec3 r;
        ClosestPointOnSegment(r, w, query.from, query.to);
        const float d2 = w.DistanceSquared(r);
        if (best < 0 || d2 < best2) {
            best = i;
            best2 = d2;
            bestWorld = w;
            bestRay = r;
        }
    }
    // Without an installed projection this fails, so no point can be picked.
    if (best < 0 || !NearOnScreen(bestRay, bestWorld, kPointPickPixels2)) return;
    const float d = query.from.Distance(bestRay);
    // Only a hit nearer than the one the query already has is added; the negation also drops a NaN
    // distance.
    if (!(d < query.hitDistance)) return;
    query.AddHit(owner, bestRay, Vec3(0.0f, 1.0f, 0.0f), d, best);
}

bool Shape::GetScreenRect(wnd::RECT* out) const {
    const std::vector<Vec3>& curve = mCurve.Points();
    if (curve.empty()) return false;
    // The curve is already in world space, so the default matrix must be passed; the placement
    // would be applied twice.
    return ScreenRectOfPoints(Matrix(), curve.data(), static_cast<int>(curve.size()), sizeof(Vec3), out);
}

bool Shape::GetPointScreenRect(int index, wnd::RECT* out) const {
    if (index < 0 || index >= GetPointCount()) return false;
    const Vec3 w = GetPoint(index);
    return ScreenRectOfPoints(Matrix(), &w, 1, sizeof(Vec3), out);
}

// ---------------------------------------------------------------------------------------------
// Sharpness and channels

bool Shape::Affects(int channel, int point) const {
    if (!SceneEditPointsMode()) return true;
    if (!IsPointSelected(point)) return false;
    // Channel -1 stands for sharpness. In a segment channel a point's value belongs to the segment
    // that starts there, so both ends must be selected. With points 1 and 2 selected out of 4,
    // only point 1 is affected.
    if (channel < 0 || !mChannels[static_cast<size_t>(channel)].segment) return true;
    const int count = GetPointCount();
    if (point + 1 < count) return IsPointSelected(point + 1);
    // The last point starts a segment only on a closed outline, and that segment ends at point 0.
    return mClosed && IsPointSelected(0);
}

bool Shape::SetSharpnessPercent(float percent) {
    // The negated range test also refuses NaN.
    if (!(percent >= 0.0f && percent <= 100.0f)) return false;
    const float value = percent * 0.01f;
    bool changed = false;
    for (int i = 0; i < GetPointCount(); ++i) {
        float& s = mSharpness[static_cast<size_t>(i)];
        if (Affects(-1, i) && Differs(s, value)) {
            s = value;
            changed = true;
        }
    }
    return changed;
}

// Takes a fraction from 0 to 1 and ignores the selection, unlike SetSharpnessPercent.
void Shape::SetAllSharpness(float value) {
    if (!(value >= 0.0f && value <= 1.0f)) return;
    std::fill(mSharpness.begin(), mSharpness.end(), value);
}

void Shape::SetPointSharpness(int index, float value) {
    if (!(value >= 0.0f && value <= 1.0f) || index < 0 || index >= static_cast<int>(mSharpness.size())) return;
    mSharpness[static_cast<size_t>(index)] = value;
}

float Shape::GetSharpnessPercent() const {
    float common = kNone;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (!Affects(-1, i)) continue;
        const float v = mSharpness[static_cast<size_t>(i)] * 100.0f;
        if (common == kNone)
            common = v;
        else if (Differs(common, v))
            return kMixed;
    }
    return common;
}

bool Shape::SetSharpnessProperty(const std::string& text, const PropRawValues* raw) {
    // Text is a percentage for the affected points, and text that does not start with a number
    // reads as 0. Raw values are fractions from 0 to 1, matched to the points by index whatever
    // the selection.
    if (!raw) return SetSharpnessPercent(static_cast<float>(std::atof(text.c_str())));
    bool changed = false;
    for (size_t i = 0; i < mSharpness.size() && i < raw->size(); ++i) {
        const float v = std::clamp(FiniteOr((*raw)[i], 0.0f), 0.0f, 1.0f);
        if (Differs(mSharpness[i], v)) changed = true;
        mSharpness[i] = v;
    }
    return changed;
}

void Shape::GetSharpnessText(std::string& text, PropRawValues* raw) const {
    const float value = GetSharpnessPercent();
    text = PropFloatText(value);
    // The list is handed out only for mixed values, where one number cannot stand for all points;
    // SetSharpnessProperty accepts it back.
    if (value == kMixed && raw) *raw = mSharpness;
}

void Shape::SetChannelCount(int count, int pointCount) {
    if (count < 0) count = 0;
    if (pointCount < 0) pointCount = GetPointCount();
    // All previous channels go, ranges and segment flags included. A negative point count means
    // the current one.
    mChannels.assign(static_cast<size_t>(count), ShapeChannel());
    for (ShapeChannel& ch : mChannels) ch.values.assign(static_cast<size_t>(pointCount), 0.0f);
}

void Shape::SetChannelInfo(int channel, float min, float max, const std::vector<float>* values,
                           bool segment) {
    if (channel < 0 || channel >= GetChannelCount()) return;
    ShapeChannel& ch = mChannels[static_cast<size_t>(channel)];
    ch.min = min;
    ch.max = max;
    ch.segment = segment;
    if (values) {
        ch.values = *values;
        // Keeps one value per point, which the loops over the points rely on. Without given values
        // the old ones stay, even if they lie outside the new range.
        ch.values.resize(mPoints.size(), 0.0f);
    }
}

bool Shape::SetChannelValue(int channel, float value) {
    if (channel < 0 || channel >= GetChannelCount()) return false;
    ShapeChannel& ch = mChannels[static_cast<size_t>(channel)];
    // A value outside the range is refused, not clamped: with 0 to 10, setting 12 changes nothing
    // and answers false.
    if (!(value >= ch.min && value <= ch.max)) return false;
    bool changed = false;
    for (int i = 0; i < GetPointCount(); ++i) {
        float& v = ch.values[static_cast<size_t>(i)];
        if (Affects(channel, i) && Differs(v, value)) {
            v = value;
            changed = true;
        }
    }
    return changed;
}

float Shape::GetChannelValue(int channel) const {
    if (channel < 0 || channel >= GetChannelCount()) return kNone;
    const ShapeChannel& ch = mChannels[static_cast<size_t>(channel)];
    float common = kNone;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (!Affects(channel, i)) continue;
        const float v = ch.values[static_cast<size_t>(i)];
        if (common == kNone)
            common = v;
        else if (Differs(common, v))
            return kMixed;
    }
    return common;
}

bool Shape::SetChannelProperty(int channel, const std::string& text, const PropRawValues* raw) {
    if (!raw) return SetChannelValue(channel, static_cast<float>(std::atof(text.c_str())));
    if (channel < 0 || channel >= GetChannelCount()) return false;
    ShapeChannel& ch = mChannels[static_cast<size_t>(channel)];
    bool changed = false;
    for (size_t i = 0; i < ch.values.size() && i < raw->size(); ++i) {
        // A raw number that is not finite keeps the point's old value, where sharpness falls back
        // to 0. The channel's range is not applied to raw values.
        const float v = FiniteOr((*raw)[i], ch.values[i]);
        if (Differs(ch.values[i], v)) changed = true;
        ch.values[i] = v;
    }
    return changed;
}

void Shape::GetChannelText(int channel, std::string& text, PropRawValues* raw) const {
    const float value = GetChannelValue(channel);
    text = PropFloatText(value);
    // As with sharpness, the separate values are given only when they differ; a single common
    // value is fully told by the text.
    if (value == kMixed && raw && channel >= 0 && channel < GetChannelCount()) {
        *raw = mChannels[static_cast<size_t>(channel)].values;
    }
}
