#pragma once

// The editable outline of every outline-based scene object: control points under a placement
// matrix, with stable ids, corner sharpness, a selection byte per point and any number of data
// channels (one value per point, meaning chosen by the owner), and the smooth curve sampled
// through the points that picking and drawing use. The owner holds it as a member, exposes it
// through Object::GetShape and rebuilds itself in Object::OnShapeChanged.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Polyline.h"
#include "app/PropEntry.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "platform/window/WinTypes.h"

class Object;
class Persist;
class RenderContext;
struct HitQuery;

// One value per point. With the segment flag the value of point i belongs to the segment from
// point i to point i + 1 (for the last point, to the first, only when the outline is closed).
struct ShapeChannel {
    std::vector<float> values;
    float min = 0.0f;
    float max = 0.0f;
    bool segment = false;
};

// Everything about one control point, so that a deleted point can be put back.
struct ShapePointRecord {
    int index = 0;
    Vec3 position;  // placement coordinates
    int id = 0;
    float sharpness = 0.0f;
    std::vector<float> channelValues;  // one per channel
};

class Shape {
public:
    static constexpr int kFirstId = 1000;
    static constexpr int kCurveSamples = 32;
    // Bounds on counts read from a file: beyond them the file is damaged, and an outline that
    // size could not be edited or drawn anyway.
    static constexpr int kMaxPoints = 16384;
    static constexpr int kMaxChannels = 64;

    Shape() = default;

    // Replaces points, sharpness, closed flag and placement; every selection byte becomes 0.
    // With ids they are taken and the next id follows the largest (at least 1); without, every
    // point gets a fresh id from the next id. The curve is not rebuilt here.
    void Set(const Matrix& placement, const std::vector<Vec3>& points,
             const std::vector<float>& sharpness, bool closed, const std::vector<int>* ids);
    // Heights of the points: mode 0 the constant, 1 the terrain below, 2 the first scene
    // surface below (held to -1080..1080); plus the channel's value when one is given. Then
    // the curve is rebuilt.
    void SetHeights(int mode, float height, int channel);
    // The curve through the world points with the sharpness values.
    void RebuildCurve();

    void Save(Persist& persist) const;
    // Counts beyond the bounds above read as 0; coordinates that are not numbers read as 0;
    // ids that are missing, not positive or repeated get fresh ones. The loaded outline has
    // the identity placement.
    void Load(Persist& persist);

    int GetPointCount() const { return static_cast<int>(mPoints.size()); }
    bool IsClosed() const { return mClosed; }
    void SetClosed(bool closed) { mClosed = closed; }
    const Matrix& Placement() const { return mPlacement; }
    void SetPlacement(const Matrix& placement) { mPlacement = placement; }
    // Control points in placement coordinates.
    const std::vector<Vec3>& LocalPoints() const { return mPoints; }
    std::vector<Vec3> WorldPoints() const;
    const std::vector<float>& Sharpness() const { return mSharpness; }
    const std::vector<Vec3>& Curve() const { return mCurve.Points(); }
    const Polyline& CurvePolyline() const { return mCurve; }
    int NextId() const { return mNextId; }

    // Point operations; an index outside the points is ignored (false, -1 or zero answers).
    Vec3 GetPoint(int index) const;
    bool SetPoint(int index, const Vec3& world);
    // Inserts a point where `world` lies on the curve (within 8 pixels on screen), with
    // channel values interpolated along the segment; -1 when it does not lie on the curve.
    int InsertPoint(const Vec3& world);
    // Puts back a point with its position, id, sharpness and channel values, selected.
    void InsertPointRecord(int index, const ShapePointRecord& record);
    // False outside the points and when the outline has no more points than it must keep (2
    // open, 3 closed).
    bool DeletePoint(int index);
    std::unique_ptr<ShapePointRecord> CopyPointRecord(int index) const;
    int GetPointId(int index) const;
    void SetPointId(int index, int id);
    // The index of the point with that id, -1 when none.
    int FindPointById(int id) const;

    bool IsPointSelected(int index) const;
    void SetPointSelected(int index, bool on);
    void DeselectAllPoints();
    int CountSelectedSegments() const;

    // Screen rectangles and picks through the installed screen projection; the owner is the
    // hit object.
    bool GetScreenRect(wnd::RECT* out) const;
    bool GetPointScreenRect(int index, wnd::RECT* out) const;
    void PickCurve(HitQuery& query, Object* owner) const;
    void PickSegment(HitQuery& query, Object* owner) const;
    void PickPoint(HitQuery& query, Object* owner) const;

    // Drawing (defined by the renderer, render/ShapeDraw.cpp). Draw queues the shape as a
    // deferred item, or draws it at once while the deferred items are being drawn; the shape
    // must outlive the frame's flush. Edge lengths show only with the "AutoDim" setting on and
    // the scene in edit-points mode.
    void Draw(RenderContext& rc, bool drawPoints, bool showLengths, std::uint32_t colour) const;
    // The curve as a line strip, then the points, then the length of every edge, when asked.
    void DrawNow(RenderContext& rc, bool drawPoints, std::uint32_t colour, bool showLengths) const;
    // Every point as an 8 x 8 pixel marker: the selected-point marker for selected points.
    void DrawPoints(RenderContext& rc) const;

    // Sharpness of the affected points (all, or the selected ones in edit-points mode) as a
    // percentage. Get answers 9999999 when they differ, -9999999 when none is affected.
    bool SetSharpnessPercent(float percent);
    // Every point, whatever the edit-points selection (0 to 1; other values are ignored).
    void SetAllSharpness(float value);
    // One point's sharpness (0 to 1; other values and indices outside the points are ignored).
    void SetPointSharpness(int index, float value);
    float GetSharpnessPercent() const;
    bool SetSharpnessProperty(const std::string& text, const PropRawValues* raw);
    void GetSharpnessText(std::string& text, PropRawValues* raw) const;

    void SetChannelCount(int count, int pointCount = -1);
    void SetChannelInfo(int channel, float min, float max, const std::vector<float>* values,
                        bool segment);
    int GetChannelCount() const { return static_cast<int>(mChannels.size()); }
    ShapeChannel& GetChannel(int channel) { return mChannels[static_cast<size_t>(channel)]; }
    const ShapeChannel& GetChannel(int channel) const { return mChannels[static_cast<size_t>(channel)]; }
    bool SetChannelValue(int channel, float value);
    float GetChannelValue(int channel) const;
    bool SetChannelProperty(int channel, const std::string& text, const PropRawValues* raw);
    void GetChannelText(int channel, std::string& text, PropRawValues* raw) const;

private:
    // Whether point i takes part in an edit of the channel (or of the sharpness with -1).
    bool Affects(int channel, int point) const;
    // The index of the control point at the end of the curve segment nearest `world` within 8
    // pixels, and that curve point; -1 when none.
    int NearestCurveIndex(const Vec3& world, Vec3& curvePoint) const;
    // The ray's nearest approach to the curve within 8 pixels: distance or 9999999.
    float CurveRayDistance(const HitQuery& query, Vec3& curvePoint, int& index) const;

    Matrix mPlacement;
    Polyline mCurve;  // the sampled curve in world coordinates
    std::vector<Vec3> mPoints;
    std::vector<int> mIds;
    std::vector<float> mSharpness;
    std::vector<ShapeChannel> mChannels;
    std::vector<std::uint8_t> mSelection;
    bool mClosed = false;
    int mNextId = kFirstId;
};

// Whether the scene edits selected control points instead of whole objects.
bool SceneEditPointsMode();
