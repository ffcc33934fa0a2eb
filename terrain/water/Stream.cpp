// The stream. Sections: construction and properties; the rebuild and the banks; the water;
// drawing, picking and realtime.

#include "terrain/water/Stream.h"

#include <algorithm>
#include <cmath>

#include "app/ClassDefaults.h"
#include "app/ImageFilters.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/Polygon.h"
#include "platform/res/Resources.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "terrain/Terrain.h"
#include "terrain/water/Pond.h"

namespace {

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrStream = 1606,
    kStrWidth = 1650,
};

// Starting value of each column's lowest level in BuildWater, so high that the first row replaces
// it instead of counting as a rise.
constexpr float kNoLevel = 9999999.0f;

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrStream)); }

// Halves go away from zero, so 2.5 gives 3.
int RoundAway(float value) { return static_cast<int>(std::lround(value)); }

// Turns an extent into a vertex count. The quotient is clamped before it is rounded so that a huge
// extent can't overflow the int: 42 units at spacing 2 give 21, while 500 units would give 250 and
// stop at a high of 180.
int GridCount(float extent, float spacing, int low, int high) {
    if (!std::isfinite(extent)) return low;
    const float cells = std::clamp(extent / spacing, 0.0f, static_cast<float>(high));
    return std::clamp(RoundAway(cells), low, high);
}

// Leaves height out, so banks lying at different levels don't ask for more columns.
float HorizontalDistance(const Vec3& a, const Vec3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and properties

Stream::Stream(int index, std::uint32_t magic) : Path(index, magic) {
    mMinWidth = kMinStreamWidth;
    mMaxWidth = kMaxStreamWidth;
    SetGroundTexture(PropertyTable().GetString(kPropIdTexture, kDefaultTexture));
}

Stream::~Stream() { ReleaseWater(); }

PropList& Stream::PropertyTable() {
    static PropList table;
    return table;
}

// Shared by the class table and the live property list, which keeps the same 24 to 120 limits in
// both.
PropEntry Stream::WidthRow(float value) {
    return PropEntry::InitFloat(kPropIdWidth, 1, value, 0, kMinStreamWidth, kMaxStreamWidth, res::ResString(kStrWidth),
                                kMinStreamWidth, kMaxStreamWidth);
}

// Path's table has to be filled first because its rows are copied from there, all but its first,
// which the stream's own title replaces. The Empty test keeps a second call from appending the
// rows again.
void Stream::InitClass() {
    if (Path::PropertyTable().Empty()) Path::InitClass();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        const PropList& base = Path::PropertyTable();
        t.Append(base, 1, base.Size() - 1);
        for (int i = 1; i < t.Size(); ++i) {
            if (t[i].id == kPropIdTexture) t[i] = TextureRow(kDefaultTexture);
            if (t[i].id == kPropIdWidth) t[i] = WidthRow(kDefaultStreamWidth);
        }
    }
    ClassDefaults::Register(sClassKey, t);
}

// Lets Path append its rows, then swaps the width row in place for one with the stream's limits.
// Only rows from `first` on are looked at, so whatever the caller had put in the list stays.
void Stream::GetProps(PropList& list) {
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    const int first = list.Size();
    Path::GetProps(list);
    for (int i = first; i < list.Size(); ++i) {
        if (list[i].id == kPropIdWidth) {
            // A shape without a width channel has no value to show, so the row gets the
            // no-selection value.
            list[i] = WidthRow(mShape.GetChannelCount() > kWidthChannel ? mShape.GetChannelValue(kWidthChannel)
                                                                        : kPropNoSelectionFloat);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The rebuild and the banks

void Stream::ReleaseWater() {
    if (!mWater) return;
    mWater->Release();
    mWater.reset();
}

// With 3 points and S samples per segment the ribbon holds 6S samples and an edge 2S. Left takes
// samples 0 to 2S - 1, and right takes 5S - 1 down to 3S. A ribbon of any other size leaves both
// empty.
void Stream::SplitRibbon(const std::vector<Vec3>& ribbon, int points, std::vector<Vec3>& left,
                         std::vector<Vec3>& right) {
    left.clear();
    right.clear();
    constexpr int kSamples = Shape::kCurveSamples;
    if (points < 2 || ribbon.size() != static_cast<size_t>(2 * points * kSamples)) return;
    // The outline runs out along the first edge (segments 0 .. n - 2, each sampled at both
    // ends), turns at the end and comes back along the second (segments n .. 2n - 2); the
    // second edge read backwards lies sample for sample beside the first.
    const size_t edge = static_cast<size_t>((points - 1) * kSamples);
    left.assign(ribbon.begin(), ribbon.begin() + static_cast<std::ptrdiff_t>(edge));
    // Skips the last segment, which closes the outline across the start and belongs to neither
    // edge.
    right.assign(ribbon.rbegin() + static_cast<std::ptrdiff_t>(kSamples),
                 ribbon.rbegin() + static_cast<std::ptrdiff_t>(kSamples + edge));
}

void Stream::OrientBanks(std::vector<Vec3>& left, std::vector<Vec3>& right) {
    mBankA.clear();
    mBankB.clear();
    // Under two centre points the ribbon has no edges: no banks, no water.
    if (left.size() < 2 || right.size() != left.size()) return;
    // The terrain height at the two ends of the left edge alone decides the direction; humps in
    // between don't matter here.
    const float first = SurfaceHeightAt(left.front(), nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
    const float last = SurfaceHeightAt(left.back(), nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
    // Level ends keep the direction in which the path was drawn.
    if (!(last > first)) {
        mBankA = std::move(left);
        mBankB = std::move(right);
        return;
    }
    // Drawn uphill: the water runs from the end back to the start, and B stays on the same side
    // of the downstream direction.
    mBankA.assign(right.rbegin(), right.rend());
    mBankB.assign(left.rbegin(), left.rend());
}

void Stream::Rebuild(int mode) {
    if (gScene) gScene->RemoveEffectsOf(this);
    // Needed here although BuildWater releases too: during editing BuildWater is skipped, and the
    // old water would otherwise stay over a bed that has moved.
    ReleaseWater();
    const int points = mShape.GetPointCount();
    if (points > 0 && !mShape.Sharpness().empty()) {
        mShape.SetPointSharpness(0, 1.0f);
        mShape.SetPointSharpness(points - 1, 1.0f);
    }
    // The strip, its ground and its terrain cut; then the banks from the strip's outline.
    Path::Rebuild(mode);
    std::vector<Vec3> left, right;
    SplitRibbon(Ribbon(), mShape.GetPointCount(), left, right);
    OrientBanks(left, right);
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // The banks are refreshed in every rebuild, but the water waits until neither this stream nor
    // the terrain is being edited.
    if (!IsEditing() && !(terrain && terrain->IsEditing())) BuildWater(mBankA, mBankB);
}

// ---------------------------------------------------------------------------------------------
// The water

float Stream::BelowPoint(const Vec3& point, Object** object, int* extra) {
    return SurfaceHeightAt(point, nullptr, nullptr, object, this, kSurfaceScene, extra, kHitWater, kHitObjects);
}

// Lays a grid of rows from the higher end down, setting each vertex a little above whatever lies
// below it and hiding water by alpha instead of dropping vertices. The old water, the dry flag and
// the pick strip are cleared first, so an early return leaves no water and no stale strip.
void Stream::BuildWater(const std::vector<Vec3>& bankA, const std::vector<Vec3>& bankB) {
    ReleaseWater();
    mDry = false;
    mHitVertices.clear();
    mHitIndices.clear();
    const size_t n = std::min(bankA.size(), bankB.size());
    if (n < 2) return;
    float lengthA = 0.0f, lengthB = 0.0f, maxWidth = 0.0f;
    for (size_t i = 1; i < n; ++i) {
        lengthA += (bankA[i] - bankA[i - 1]).Length();
        lengthB += (bankB[i] - bankB[i - 1]).Length();
        maxWidth = std::max(maxWidth, HorizontalDistance(bankB[i], bankA[i]));
    }
    // The mean of both banks serves as the stream's length for row distances, fading and texture;
    // points on a bank use that bank's own length.
    const float length = (lengthA + lengthB) * 0.5f;
    // Banks without length would put every row at 0 / 0.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    // The widest place sets the column count, and narrower rows squeeze the same columns together.
    const int columns = GridCount(maxWidth, kWaterSpacing, kMinWaterSize, kMaxWaterSize);
    const int rows = GridCount(length, kWaterSpacing, kMinWaterSize, kMaxWaterSize);
    // With n rows there are n - 1 gaps: a length of 100 gives 50 rows about 2.04 apart, and the
    // last row lands on the end. The minimum of 2 rows keeps the divisor above zero.
    const float rowSpacing = length / static_cast<float>(rows - 1);

    auto water = std::make_unique<WaterSurface>();
    water->SetOwner(this);
    water->Create(columns, rows, mFlowPercent * 0.01f);
    if (!water->GetVertexBuffer() || !water->GetColourBuffer()) return;
    {
        BufferLock vertexLock(water->GetVertexBuffer(), false);
        BufferLock colourLock(water->GetColourBuffer(), false);
        auto* vertices = vertexLock.As<MeshVertex>();
        auto* colours = colourLock.As<std::uint32_t>();
        if (!vertices || !colours) return;
        std::vector<float> colMin(static_cast<size_t>(columns), kNoLevel);
        // These live outside the row loop so that the walk along each bank carries over from row
        // to row; the distances asked for only grow.
        int segmentA = 0, segmentB = 0;
        float walkedA = 0.0f, walkedB = 0.0f;
        const std::vector<Vec3> a(bankA.begin(), bankA.begin() + static_cast<std::ptrdiff_t>(n));
        const std::vector<Vec3> b(bankB.begin(), bankB.begin() + static_cast<std::ptrdiff_t>(n));
        for (int r = 0; r < rows; ++r) {
            const float d = static_cast<float>(r) * rowSpacing;
            // Both banks are sampled at the same fraction, which keeps rows across the stream in
            // bends. With banks of 120 and 80, the row at d = 50 of 100 takes points 60 and 40
            // along them.
            const float f = d / length;
            Vec3 pa = a.back(), pb = b.back();
            PolylinePointAtDistance(a, f * lengthA, pa, segmentA, walkedA, false);
            PolylinePointAtDistance(b, f * lengthB, pb, segmentB, walkedB, false);
            Vec3 across = pa - pb;
            const float width = across.Length();
            // Where the banks meet, the width is near zero and dividing by it would spoil the
            // direction; the row's vertices then gather at bank B.
            if (width > 1e-6f) across = across * (1.0f / width);
            const float columnSpacing = width / static_cast<float>(columns - 1);
            int blocked = 0;
            for (int c = 0; c < columns; ++c) {
                const float s = static_cast<float>(c) * columnSpacing;
                const Vec3 p = pb + across * s;
                // The outermost rows and columns start out transparent, so the sheet has no hard
                // border against its banks.
                const bool inner = c >= 1 && c <= columns - 2 && r >= 1 && r <= rows - 2;
                int alpha = inner ? 255 : 0;
                Object* object = nullptr;
                float below = BelowPoint(p, &object, nullptr);
                // Sinking by 1.75 before the lift of 2 is added leaves the vertex 0.25 above the
                // other water.
                if (object && (object->IsKindOf(kClassPond) || object->IsKindOf(kClassStream))) {
                    // Over other water it shows only while fading out over its last stretch.
                    below -= kSinkIntoWater;
                    const float left = length - d;
                    // With 12 units left, alpha is 127; with 24 or more it is 0, so only the other
                    // water shows there.
                    alpha = left < kFadeLength ? static_cast<int>(left / kFadeLength * 255.0f) : 0;
                }
                if (mDry) alpha = 0;
                const float limit = d < kStartLength ? kStartRiseLimit : kRiseLimit;
                float& lowest = colMin[static_cast<size_t>(c)];
                // Compared with the lowest level so far in the column, not with the previous row,
                // so a slow climb is caught too. Past the start, with a lowest of 10, a bed at 15
                // keeps its water and one at 17 loses it.
                if (below < lowest) {
                    lowest = below;
                } else if (below > lowest + limit) {
                    alpha = 0;
                    ++blocked;
                }
                const int i = r * columns + c;
                vertices[i] = MeshVertex(Vec3(p.x, below + kLift, p.z), Vec3(0.0f, 1.0f, 0.0f), s / kTextureTile,
                                         d / kTextureTile);
                // Alpha sits in the top byte over white, so full alpha gives 0xFFFFFFFF.
                colours[i] = (static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24) | 0x00FFFFFFu;
            }
            // Set after the row, whose vertices are all transparent already. The flag then hides
            // every later row, even if the bed drops again, until the next BuildWater.
            if (blocked == columns) mDry = true;
        }
        // Softens the alpha steps at blocked stretches; it works on the locked colours, so it has
        // to run before this block ends.
        BlurAlpha32(colours, TexelSize{columns, rows}, 4, 0);
    }
    mWater = std::move(water);

    // The coarse strip that picks find the water by.
    const int k = GridCount(length, kHitSpacing, kMinHitPairs, kMaxHitPairs);
    // Each gap between neighbouring pairs is a quad of two triangles: 80 units give k = 10, so 54
    // indices over 20 vertices.
    mHitIndices.resize(static_cast<size_t>(6 * (k - 1)));
    BuildGridTriList(mHitIndices.data(), 2, k);
    mHitVertices.reserve(static_cast<size_t>(2 * k));
    int segmentA = 0, segmentB = 0;
    float walkedA = 0.0f, walkedB = 0.0f;
    for (int j = 0; j < k; ++j) {
        const float f = static_cast<float>(j) / static_cast<float>(k - 1);
        Vec3 pa = bankA.back(), pb = bankB.back();
        PolylinePointAtDistance(bankB, f * lengthB, pb, segmentB, walkedB, false);
        PolylinePointAtDistance(bankA, f * lengthA, pa, segmentA, walkedA, false);
        // B goes before A, matching the water grid, where column 0 is bank B.
        mHitVertices.push_back(pb);
        mHitVertices.push_back(pa);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing, picking and realtime

bool Stream::RenderGround(RenderContext& rc) {
    // The water goes on after the bed because it is blended over it; if the base draws nothing,
    // neither is drawn.
    if (!Path::RenderGround(rc)) return false;
    if (mWater) {
        // A transparency of 30 percent becomes an alpha of 0.7.
        mWater->SetAlpha(1.0f - mTransparency * 0.01f);
        mWater->Render(rc);
    }
    return true;
}

void Stream::HitTest(HitQuery& query) {
    if (!(query.flags & kHitWater) || !mWater) {
        Region::HitTest(query);
        return;
    }
    if (!query.WantsObject(this, false, true) || !RayMeetsPickBox(query)) return;
    if (mHitVertices.empty() || mHitIndices.empty()) return;
    // The extra 2 units keep a strip just behind the nearest hit so far in play, since the point
    // found is then moved one unit back toward the ray's start.
    const float reach = std::min(query.hitDistance, query.length) + 2.0f;
    Vec3 point;
    if (!RayHitsMesh(query.from, query.direction, reach, mHitVertices.data(), static_cast<int>(mHitVertices.size()),
                     mHitIndices.data(), static_cast<int>(mHitIndices.size()), &point)) {
        return;
    }
    point = point - query.direction;
    // The final 1 marks the hit as water; StartRealtime looks for that value before it links
    // surfaces.
    query.AddHit(this, point, Vec3(0.0f, 1.0f, 0.0f), (point - query.from).Length(), -1, 1);
}

WaterSurface* Stream::FindWaterSurface(std::uint32_t generation) {
    return mWater && mWater->Generation() == generation ? mWater.get() : nullptr;
}

// The leading :: is needed because this member hides the free functions of the same name.
WaterRippleEmitter* Stream::CreateRipple(const Vec3& point, float strength, float rate, Object* owner) {
    return ::CreateRipple(this, mWater.get(), point, strength, rate, owner);
}

// Links are made per inner column. The first inner row looks for a pond to receive ripples from,
// and the last inner row looks for water to pass them on to.
void Stream::StartRealtime() {
    if (!mWater || !mWater->GetVertexBuffer()) return;
    const int width = mWater->Width();
    const int rows = mWater->Height();
    // Below 3 vertices a side there is no inner vertex to link.
    if (width < 3 || rows < 3) return;
    std::vector<Vec3> upstream, downstream;
    {
        // The positions are copied out so that the lock ends before the scene is queried and other
        // surfaces are searched.
        BufferLock lock(mWater->GetVertexBuffer(), true);
        const auto* vertices = lock.As<const MeshVertex>();
        if (!vertices) return;
        for (int c = 1; c <= width - 2; ++c) {
            upstream.push_back(vertices[width + c].position);
            downstream.push_back(vertices[width * (rows - 2) + c].position);
        }
    }
    // The pond it leaves hands its ripples into the first inner row.
    for (int c = 1; c <= width - 2; ++c) {
        Object* object = nullptr;
        int extra = 0;
        BelowPoint(upstream[static_cast<size_t>(c - 1)], &object, &extra);
        if (!object || extra != 1 || !object->IsKindOf(kClassPond)) continue;
        auto* pond = static_cast<Pond*>(object);
        const int v = pond->VertexAt(upstream[static_cast<size_t>(c - 1)]);
        // The link is added to the giving surface and names the receiver, its vertex, then the
        // giver's own vertex. Here the pond gives; below, this stream does.
        if (v != -1 && pond->Water()) pond->Water()->AddLink(mWater->Ref(), width + c, v);
    }
    // A dry stream feeds nothing below it.
    if (mDry) return;
    for (int c = 1; c <= width - 2; ++c) {
        const Vec3& p = downstream[static_cast<size_t>(c - 1)];
        // With 21 columns and 50 rows the last inner row starts at 21 * 48 = 1008, so column 1 is
        // vertex 1009.
        const int own = width * (rows - 2) + c;
        Object* object = nullptr;
        int extra = 0;
        BelowPoint(p, &object, &extra);
        if (!object || extra != 1) continue;
        if (object->IsKindOf(kClassPond)) {
            auto* pond = static_cast<Pond*>(object);
            const int v = pond->VertexAt(p);
            if (v != -1 && pond->Water()) mWater->AddLink(pond->Water()->Ref(), v, own);
        } else if (object->IsKindOf(kClassStream)) {
            auto* stream = static_cast<Stream*>(object);
            // A stream's grid bends with its banks, so the vertex is searched by distance, not
            // computed from a box as for a pond.
            const int v = stream->Water() ? stream->Water()->NearestVertex(p) : -1;
            if (v != -1) mWater->AddLink(stream->Water()->Ref(), v, own);
        }
    }
}

void Stream::StopRealtime() {
    // The surface is reset, not released, so the stream still has water to draw afterwards.
    if (mWater) mWater->Reset();
}
