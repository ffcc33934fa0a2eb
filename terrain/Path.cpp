/*
 * Turns an open centre line with a width per control point into a closed ribbon, and gives that
 * ribbon to the region code as the area to drape, mask, raise and pick. The centre line and the
 * width channel live in the inherited shape; the ribbon derived from them is stored in mRibbon,
 * which Rebuild refreshes before RebuildArea asks GetOutline for it. Placement and loading both
 * bring the widths into range before the first ribbon is built. The property rows are the
 * region's, adapted, with a width row added.
 */
#include "terrain/Path.h"

#include <algorithm>
#include <cmath>

#include "app/ClassDefaults.h"
#include "app/SceneQueries.h"
#include "platform/res/Resources.h"
#include "render/RenderContext.h"

namespace {

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrPath = 1615,
    kStrWidth = 1650,
};

constexpr std::uint32_t kRibbonColour = 0xFFFFFFFFu;

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrPath)); }

PropEntry WidthRow(float value) {
    return PropEntry::InitFloat(Path::kPropIdWidth, 1, value, 0, Path::kMinWidth, Path::kMaxWidth, res::ResString(kStrWidth),
                                Path::kMinWidth, 120.0f);
}


// The selected ribbon, drawn after the frame's opaque objects so that it stays on top of the
// ground it outlines.
class RibbonLineItem final : public RenderItem {
public:
    // The item takes the points by value, so a rebuild of the path before the deferred items are
    // drawn does not touch them.
    explicit RibbonLineItem(std::vector<Vec3> points) : mPoints(std::move(points)) {}
    void Render(RenderContext& rc) override { rc.DrawLineStrip(mPoints, kRibbonColour); }

private:
    std::vector<Vec3> mPoints;
};

}  // namespace

Path::Path(int index, std::uint32_t magic) : Region(index, magic) {
    // The Region constructor has already closed the shape and set the region's material, so both
    // are replaced here.
    mShape.SetClosed(false);
    SetGroundTexture(PropertyTable().GetString(kPropIdTexture, kDefaultTexture));
}

Path::~Path() = default;

void Path::InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& cornerValues,
                        const std::vector<float>& widths) {
    // Missing entries are filled and surplus ones cut: three points with the single width 48 give
    // 48, 36, 36, and missing corner values become 0.
    std::vector<float> sharpness = cornerValues;
    sharpness.resize(points.size(), 0.0f);
    mShape.Set(Matrix(), points, sharpness, false, nullptr);
    std::vector<float> values = widths;
    mShape.SetChannelCount(1, static_cast<int>(points.size()));
    values.resize(points.size(), kDefaultWidth);
    mShape.SetChannelInfo(kWidthChannel, mMinWidth, mMaxWidth, &values, false);
    SetupWidthChannel();
    TakeTopPriority();
    Rebuild(kRebuildFull);
}

void Path::SetupWidthChannel() {
    const int points = mShape.GetPointCount();
    std::vector<float> widths;
    if (mShape.GetChannelCount() > kWidthChannel) widths = mShape.GetChannel(kWidthChannel).values;
    widths.resize(static_cast<size_t>(points), kDefaultWidth);
    // The finite test comes first because std::clamp hands a NaN back unchanged. With the path's
    // range, 500 becomes 360, 5 becomes 12 and a NaN becomes 36.
    for (float& w : widths) w = std::isfinite(w) ? std::clamp(w, mMinWidth, mMaxWidth) : kDefaultWidth;
    if (mShape.GetChannelCount() < 1) mShape.SetChannelCount(1, points);
    mShape.SetChannelInfo(kWidthChannel, mMinWidth, mMaxWidth, &widths, false);
}

// Region::Load calls this between reading the shape and its full rebuild, so the first ribbon
// already sees an open line and one valid width per point.
void Path::AfterShapeLoad() {
    mShape.SetClosed(false);
    SetupWidthChannel();
}

void Path::OnShapeChanged() {
    mShape.SetClosed(false);
    Rebuild(kRebuildFull);
}

void Path::BuildRibbonOutline(std::vector<Vec3>* left, std::vector<Vec3>* right) {
    std::vector<float> widths;
    if (mShape.GetChannelCount() > kWidthChannel) widths = mShape.GetChannel(kWidthChannel).values;
    BuildRibbon(mShape.WorldPoints(), mShape.Sharpness(), widths, nullptr, left, right, kSurfaceOwnHeight, mRibbon);
}

// The ribbon has to be built before RebuildArea, which takes bounds and mask from GetOutline and
// would otherwise use the previous ribbon.
void Path::Rebuild(int mode) {
    MarkChanged();
    mShape.SetHeights(kSurfaceTerrain, 0.0f, -1);
    BuildRibbonOutline();
    RebuildArea(mode);
}

Polyline Path::GetOutline() {
    Polyline outline;
    outline.SetPoints(mRibbon, true);
    return outline;
}

bool Path::RenderGround(RenderContext& rc) {
    if (!Region::RenderGround(rc)) return false;
    if (IsSelected() && GroupHandle().IsEmpty() && mRibbon.size() >= 2) {
        std::vector<Vec3> closed = mRibbon;
        // A line strip does not join its ends, so the first point is repeated to close the loop.
        closed.push_back(mRibbon.front());
        rc.AddDeferred(new RibbonLineItem(std::move(closed)));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Path::PropertyTable() {
    static PropList table;
    return table;
}

void Path::AdaptRegionRows(PropList& list, int first, const std::string& texture) {
    // Runs backwards so that erasing a row does not shift one that is still to be checked.
    for (int i = list.Size() - 1; i >= first; --i) {
        if (list[i].id == kPropIdHeight) list.Erase(i);
    }
    for (int i = first; i < list.Size(); ++i) {
        if (list[i].id == kPropIdTexture) list[i] = TextureRow(texture);
    }
}

void Path::InitClass() {
    // Fills the region's table, the source of the copied rows, without registering the region
    // class from here.
    Region::FillPropertyTable();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        const PropList& base = Region::PropertyTable();
        // Row 0 of the region's table is its own title, which the path's title above replaces.
        t.Append(base, 1, base.Size() - 1);
        AdaptRegionRows(t, 1, kDefaultTexture);
        t.PushBack(WidthRow(kDefaultWidth));
    }
    ClassDefaults::Register(sClassKey, t);
}

void Path::GetProps(PropList& list) {
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    const int first = list.Size();
    AppendRegionRows(list);
    AdaptRegionRows(list, first, GroundTextureName());
    list.PushBack(WidthRow(mShape.GetChannelCount() > kWidthChannel ? mShape.GetChannelValue(kWidthChannel)
                                                                     : kPropNoSelectionFloat));
}

void Path::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    if (id == kPropIdWidth) {
        if (mShape.GetChannelCount() > kWidthChannel && mShape.SetChannelProperty(kWidthChannel, text, raw)) {
            Rebuild(kRebuildFull);
        }
        // The width id ends here even when the value was not taken, so it never reaches the
        // region.
        return;
    }
    Region::SetProperty(id, text, raw);
}

void Path::GetProperty(int id, std::string& text, PropRawValues* raw) {
    if (id == kPropIdWidth) {
        mShape.GetChannelText(kWidthChannel, text, raw);
        return;
    }
    Region::GetProperty(id, text, raw);
}
