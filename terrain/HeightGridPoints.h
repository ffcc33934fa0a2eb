#pragma once

// The control lattice of a height grid: 5 x 5 points over the grid's rectangle, each with a
// height (world units, the offset of the ground at that point) and a selection flag, and the
// smooth curves through its rows and columns from which the grid's surface is made.
//
// Lattice units: point i sits at column i % 5 and row i / 5, at local x = column - 2 and
// z = row - 2; the grid's local matrix (scale (width / 4, 1, length / 4), then the object's
// placement) puts it on the lot.

#include <array>
#include <cstdint>
#include <vector>

#include "app/Ground.h"
#include "app/PropEntry.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"

class HeightGridPoints {
public:
    static constexpr int kSide = 5;
    static constexpr int kCount = kSide * kSide;
    static constexpr int kSegments = kSide - 1;
    // The panel's limit is +-600; values beyond this are refused outright.
    static constexpr float kMaxHeight = 2400.0f;
    // Heights within this of 0 leave the ground alone.
    static constexpr float kFlatTolerance = 0.01f;

    HeightGridPoints() { Reset(); }

    // Every height 0, nothing selected, no curves.
    void Reset();

    float Height(int i) const { return mHeights[static_cast<size_t>(i)]; }
    // A value that is no number reads as 0 (a damaged file).
    void SetPointHeight(int i, float height);
    const std::array<float, kCount>& Heights() const { return mHeights; }
    // Every height within kFlatTolerance of 0.
    bool IsFlat() const;

    bool IsSelected(int i) const { return i >= 0 && i < kCount && mSelected[static_cast<size_t>(i)]; }
    void SetSelected(int i, bool on);

    // The common height of the affected points (the selected ones when `editedOnly`, else all):
    // kPropNoSelectionFloat when none is affected, kPropNoValueFloat when they differ by 1e-6
    // or more.
    float GetCommonHeight(bool editedOnly) const;
    // Sets every affected point (as above) whose height differs by 1e-6 or more; a value
    // beyond +-kMaxHeight, or no number, is refused. Answers whether anything changed.
    bool SetHeight(float value, bool editedOnly);
    // All 25 heights at once (a multi-selection edit); anything but 25 values is refused.
    bool SetHeights(const PropRawValues& raw);

    // The curves for a local matrix with `samplesPerSegment` samples a segment: row and column
    // curves through the points at their heights, the same dropped onto the ground, and the
    // displayed control points at the ground height at their place.
    void BuildCurves(const Matrix& local, int samplesPerSegment);
    int SamplesPerSegment() const { return mSamples; }
    const std::vector<Vec3>& RowCurve(int r) const { return mRows[static_cast<size_t>(r)]; }
    const std::vector<Vec3>& ColumnCurve(int c) const { return mColumns[static_cast<size_t>(c)]; }
    const std::vector<Vec3>& GroundRowCurve(int r) const { return mGroundRows[static_cast<size_t>(r)]; }
    const std::vector<Vec3>& GroundColumnCurve(int c) const { return mGroundColumns[static_cast<size_t>(c)]; }
    const Vec3& DisplayedPoint(int i) const { return mDisplayed[static_cast<size_t>(i)]; }

    // The surface as a lattice of n x n vertices (n = 4 x samples) in grid space relative to
    // `origin` (a footprint's corner, in cells): each control cell fills its own block with the
    // bilinearly blended patch between its four boundary curves. Empty without curves.
    void BuildSurface(const Vec3& originCells, std::vector<Vec3>& out) const;
    int SurfaceSide() const { return kSegments * mSamples; }

private:
    std::array<float, kCount> mHeights{};
    std::array<bool, kCount> mSelected{};
    std::array<std::vector<Vec3>, kSide> mRows;
    std::array<std::vector<Vec3>, kSide> mColumns;
    std::array<std::vector<Vec3>, kSide> mGroundRows;
    std::array<std::vector<Vec3>, kSide> mGroundColumns;
    std::array<Vec3, kCount> mDisplayed{};
    int mSamples = 0;
};
