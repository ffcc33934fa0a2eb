/*
 * Holds 25 editable heights and turns them into a smooth surface in two stages. BuildCurves places
 * the lattice with a matrix and samples splines through its rows and columns; BuildSurface then
 * blends those stored curves into a square vertex lattice. The setters touch heights and selection
 * flags alone, so BuildCurves has to run again before the curves or the surface show an edit. The
 * sample count stored with the curves links the stages, since BuildSurface derives its block sizes
 * and its output side from it.
 */
#include "terrain/HeightGridPoints.h"

#include <cmath>

#include "app/SceneQueries.h"
#include "app/math/Spline.h"
#include "terrain/Terrain.h"

namespace {

constexpr float kSameHeight = 1e-6f;

// The lattice point of row r, column c in lattice units, at height y.
Vec3 LatticePoint(int r, int c, float y) {
    return Vec3(static_cast<float>(c - 2), y, static_cast<float>(r - 2));
}

}  // namespace

void HeightGridPoints::Reset() {
    mHeights.fill(0.0f);
    mSelected.fill(false);
    for (int i = 0; i < kSide; ++i) {
        mRows[static_cast<size_t>(i)].clear();
        mColumns[static_cast<size_t>(i)].clear();
        mGroundRows[static_cast<size_t>(i)].clear();
        mGroundColumns[static_cast<size_t>(i)].clear();
    }
    mDisplayed.fill(Vec3());
    // Zero samples makes SurfaceSide 0 and BuildSurface return an empty list until BuildCurves has
    // run again.
    mSamples = 0;
}

void HeightGridPoints::SetPointHeight(int i, float height) {
    if (i < 0 || i >= kCount) return;
    mHeights[static_cast<size_t>(i)] = std::isfinite(height) ? height : 0.0f;
}

bool HeightGridPoints::IsFlat() const {
    for (float h : mHeights) {
        // Written as a negated <= so that a non-number counts as not flat.
        if (!(std::fabs(h) <= kFlatTolerance)) return false;
    }
    return true;
}

void HeightGridPoints::SetSelected(int i, bool on) {
    if (i >= 0 && i < kCount) mSelected[static_cast<size_t>(i)] = on;
}

float HeightGridPoints::GetCommonHeight(bool editedOnly) const {
    bool any = false;
    float value = 0.0f;
    for (int i = 0; i < kCount; ++i) {
        if (editedOnly && !mSelected[static_cast<size_t>(i)]) continue;
        const float h = mHeights[static_cast<size_t>(i)];
        if (!any) {
            value = h;
            any = true;
        } else if (std::fabs(h - value) >= kSameHeight) {
            return kPropNoValueFloat;
        }
    }
    return any ? value : kPropNoSelectionFloat;
}

bool HeightGridPoints::SetHeight(float value, bool editedOnly) {
    // A non-number fails both comparisons and is refused here too.
    if (!(value >= -kMaxHeight && value <= kMaxHeight)) return false;
    bool changed = false;
    for (int i = 0; i < kCount; ++i) {
        if (editedOnly && !mSelected[static_cast<size_t>(i)]) continue;
        float& h = mHeights[static_cast<size_t>(i)];
        if (std::fabs(h - value) >= kSameHeight) {
            h = value;
            changed = true;
        }
    }
    return changed;
}

bool HeightGridPoints::SetHeights(const PropRawValues& raw) {
    if (raw.size() != static_cast<size_t>(kCount)) return false;
    bool changed = false;
    for (int i = 0; i < kCount; ++i) {
        // A value out of range skips its own point, which keeps its old height; the other points
        // still take theirs.
        const float v = raw[static_cast<size_t>(i)];
        // The same limits as a single value: a damaged edit must not reach the offsets.
        if (!(v >= -kMaxHeight && v <= kMaxHeight)) continue;
        if (mHeights[static_cast<size_t>(i)] != v) changed = true;
        mHeights[static_cast<size_t>(i)] = v;
    }
    return changed;
}

void HeightGridPoints::BuildCurves(const Matrix& local, int samplesPerSegment) {
    mSamples = samplesPerSegment;
    std::vector<Vec3> row(kSide), column(kSide);
    for (int k = 0; k < kSide; ++k) {
        for (int j = 0; j < kSide; ++j) {
            // The heights are offsets of the ground, not placed by the matrix's height.
            Vec3 p = LatticePoint(k, j, 0.0f).Transform(local);
            // Row k and column k read the same array crosswise: with k = 1 and j = 3 the row takes
            // point 1 * 5 + 3 = 8 and the column takes point 3 * 5 + 1 = 16.
            p.y = mHeights[static_cast<size_t>(k * kSide + j)];
            row[static_cast<size_t>(j)] = p;
            Vec3 q = LatticePoint(j, k, 0.0f).Transform(local);
            q.y = mHeights[static_cast<size_t>(j * kSide + k)];
            column[static_cast<size_t>(j)] = q;
        }
        SampleSpline(row, nullptr, mRows[static_cast<size_t>(k)], false, nullptr, kGroundNone, mSamples);
        SampleSpline(column, nullptr, mColumns[static_cast<size_t>(k)], false, nullptr, kGroundNone, mSamples);
        // The same control points are sampled a second time, with just the ground mode changed, so
        // the ground curves follow the same plan as the free ones.
        SampleSpline(row, nullptr, mGroundRows[static_cast<size_t>(k)], false, nullptr, kGroundTerrain, mSamples);
        SampleSpline(column, nullptr, mGroundColumns[static_cast<size_t>(k)], false, nullptr, kGroundTerrain, mSamples);
    }
    for (int i = 0; i < kCount; ++i) {
        Vec3 p = LatticePoint(i / kSide, i % kSide, 0.0f).Transform(local);
        p.y = SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
        mDisplayed[static_cast<size_t>(i)] = p;
    }
}

void HeightGridPoints::BuildSurface(const Vec3& originCells, std::vector<Vec3>& out) const {
    out.clear();
    const int s = mSamples;
    const int n = SurfaceSide();
    const size_t curveSize = static_cast<size_t>(n);
    if (s < 2) return;
    for (int k = 0; k < kSide; ++k) {
        // The patch loop below indexes the curves through raw pointers, so each must hold exactly
        // n samples before any is read.
        if (mRows[static_cast<size_t>(k)].size() != curveSize || mColumns[static_cast<size_t>(k)].size() != curveSize) {
            return;
        }
    }
    out.resize(static_cast<size_t>(n) * static_cast<size_t>(n));
    // A segment's s samples include both its ends, so neighbouring cells repeat their shared edge
    // instead of sharing vertices. With s = 5 the step is 0.25 and the side is 4 * 5 = 20. The
    // check for s < 2 above also keeps this division from being by zero.
    const float step = 1.0f / static_cast<float>(s - 1);
    for (int cj = 0; cj < kSegments; ++cj) {      // control cell row (along z)
        for (int ci = 0; ci < kSegments; ++ci) {  // control cell column (along x)
            // r0 and r1 bound the cell at v = 0 and v = 1, c0 and c1 at u = 0 and u = 1; each
            // pointer starts at this cell's own segment of the curve.
            const Vec3* r0 = mRows[static_cast<size_t>(cj)].data() + ci * s;
            const Vec3* r1 = mRows[static_cast<size_t>(cj + 1)].data() + ci * s;
            const Vec3* c0 = mColumns[static_cast<size_t>(ci)].data() + cj * s;
            const Vec3* c1 = mColumns[static_cast<size_t>(ci + 1)].data() + cj * s;
            // Each corner lies on a row curve and a column curve; averaging the two samples
            // absorbs a small mismatch between them.
            const Vec3 p00 = (r0[0] + c0[0]) * 0.5f;
            const Vec3 p10 = (r0[s - 1] + c1[0]) * 0.5f;
            const Vec3 p01 = (r1[0] + c0[s - 1]) * 0.5f;
            const Vec3 p11 = (r1[s - 1] + c1[s - 1]) * 0.5f;
            for (int b = 0; b < s; ++b) {
                const float v = static_cast<float>(b) * step;
                for (int a = 0; a < s; ++a) {
                    const float u = static_cast<float>(a) * step;
                    // Adding the row blend and the column blend counts the corners twice, so their
                    // bilinear blend is taken off once. At u = v = 0 this leaves r0[0] + c0[0] -
                    // p00, which is the averaged corner itself.
                    const Vec3 p = r0[a] * (1.0f - v) + r1[a] * v + c0[b] * (1.0f - u) + c1[b] * u -
                                   (p00 * ((1.0f - u) * (1.0f - v)) + p10 * (u * (1.0f - v)) +
                                    p01 * ((1.0f - u) * v) + p11 * (u * v));
                    // With s = 5 and n = 20, cell (cj 1, ci 2) at b = 2, a = 3 lands at (5 + 2) *
                    // 20 + 13 = 153.
                    const size_t at = static_cast<size_t>(cj * s + b) * static_cast<size_t>(n) +
                                      static_cast<size_t>(ci * s + a);
                    out[at] = WorldToGrid(p) - originCells;
                }
            }
        }
    }
}
