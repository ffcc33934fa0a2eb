// The height map. Sections: construction and placement; rebuild and offsets; persistence;
// properties; drawing.

#include "terrain/HeightMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/DataStore.h"
#include "app/FilePaths.h"
#include "app/Persist.h"
#include "app/SceneQueries.h"
#include "app/Shape.h"
#include "app/math/MathConstants.h"
#include "app/math/Scalar.h"
#include "platform/res/Resources.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "terrain/HeightGridTools.h"
#include "terrain/Terrain.h"

namespace {

// String resource ids for the panel's titles and labels.
enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrHeightMap = 1646,
    kStrWidth = 1650,
    kStrLength = 1664,
    kStrHeight = 1668,
    kStrMaterial = 1773,
    kStrOptions = 1810,
};

// Closer than this, two property values count as equal; a topology height this close to 0 counts
// as no height at all.
constexpr float kSameValue = 1e-6f;

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrHeightMap)); }

// Shared by InitClass, which passes the defaults, and GetProps, which passes the object's own
// values, so both panels show the same rows with the same limits.
void PushRows(PropList& list, const std::string& image, float width, float length, float height) {
    using HM = HeightMap;
    list.PushBack(PropEntry(HM::kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(HM::kPropIdImage, image, kPropTexture, res::ResString(kStrMaterial), HM::kImageFolder));
    list.PushBack(PropEntry::InitFloat(HM::kPropIdWidth, 1, width, 0, HM::kMinSize, HM::kMaxSize, res::ResString(kStrWidth),
                                       HM::kMinSize, HM::kMaxSize));
    list.PushBack(PropEntry::InitFloat(HM::kPropIdLength, 1, length, 0, HM::kMinSize, HM::kMaxSize,
                                       res::ResString(kStrLength), HM::kMinSize, HM::kMaxSize));
    list.PushBack(PropEntry::InitFloat(HM::kPropIdHeight, 1, height, 0, -600.0f, 600.0f, res::ResString(kStrHeight),
                                       -600.0f, 600.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and placement

HeightMap::HeightMap(int index, std::uint32_t magic) : RectShaper(index, magic) {}

HeightMap::~HeightMap() = default;

// Uses the same threshold as SetProperty, so the height at which the map stops shaping the ground
// is also the one at which SetProperty invalidates the terrain.
bool HeightMap::ShapesGround() const { return std::fabs(mTopologyHeight) >= kSameValue; }

void HeightMap::SetImage(const std::string& name) {
    mImageName = name;
    // The check runs on the relative form of the name, while mImageName keeps the text as given. A
    // refused name is replaced before anything is loaded, so the picture and the texture both come
    // from the default.
    if (!IsSafeDataName(MakeRelativePath(name))) {
        App::Log("HeightMap: ignoring the height image %s", name.c_str());
        mImageName = kDefaultImage;
    }
    // Emptied before loading so that the previous image's heights cannot remain if the load leaves
    // the picture untouched. An empty picture reads as brightness 0 everywhere, which means no
    // offset.
    mPicture = img::Image();
    LoadTexturePicture(mImageName, mPicture);
    // The heights come from the picture, which needs no device (tools make scenes without one).
    // A missing file has said so once already: the default picture is not held for it.
    mImage.Clear();
    if (gDataStore && gDataStore->Exists(mImageName)) mImage.Set(render::FetchTexture(mImageName));
}

// Both a new placement and Load come through here, so numbers that are not finite are replaced in
// one place. The transform is updated last, when position, size, angle and image are all set.
void HeightMap::InitFromTool(const std::string& image, const Vec3& position, float width, float length,
                             float topologyHeight, float angle) {
    mPosition = IsFiniteVec3(position) ? position : Vec3();
    mWidth = HoldSize(width);
    mLength = HoldSize(length);
    mTopologyHeight = std::isfinite(topologyHeight) ? topologyHeight : 0.0f;
    mAngle = std::isfinite(angle) ? angle : 0.0f;
    SetImage(image);
    UpdateTransform(false);
}

// ---------------------------------------------------------------------------------------------
// Rebuild and offsets

void HeightMap::Rebuild(int mode) {
    MarkChanged();
    BuildOutline();
    // Mode 0 refreshes the outline alone; the bounds and the image mapping keep their previous
    // values.
    if (mode == 0) return;
    MoveBounds(mode);
    Matrix toLocal;
    // A matrix without an inverse falls back to identity, which keeps the mapping below defined.
    if (!MatrixInverse(toLocal, mMatrix)) toLocal = Matrix();
    // Maps a world point to image coordinates: into local space, divided by the size, turned so
    // that local z becomes the image's second axis, then shifted by half. The object's centre
    // lands on (0.5, 0.5) and its edges on 0 and 1; with a width of 200, local x = 50 gives u = 50
    // / 200 + 0.5 = 0.75.
    mWorldToImage = toLocal * Matrix::Scaling(1.0f / mWidth, 1.0f, -1.0f / mLength) * Matrix::RotationX(kPi * 0.5f) *
                    Matrix::Scaling(1.0f, -1.0f, 1.0f) * Matrix::Translation(Vec3(0.5f, 0.5f, 0.0f));
}

float HeightMap::BrightnessAt(float u, float v) const {
    // Points outside the image, and non-numbers through the negated test, read as black and so
    // leave the ground alone. This matters because a turned rectangle does not fill the cell
    // rectangle that FillDelta scans.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) || mPicture.Empty()) return 0.0f;
    // Nearest texel, without filtering. For a picture 256 wide, u = 0.5 gives column 128, and u =
    // 1 gives 256, which is held to 255.
    const int column = std::min(static_cast<int>(std::lround(u * static_cast<float>(mPicture.width))), mPicture.width - 1);
    const int row = std::min(static_cast<int>(std::lround(v * static_cast<float>(mPicture.height))), mPicture.height - 1);
    const std::uint32_t texel = mPicture.At(column, row);
    const float red = static_cast<float>((texel >> 16) & 0xFF);
    const float green = static_cast<float>((texel >> 8) & 0xFF);
    const float blue = static_cast<float>(texel & 0xFF);
    // The green-heavy weights add up to 1, so white comes to about 1 and pure red to 0.3.
    return (0.3f * red + 0.59f * green + 0.11f * blue) / 255.0f;
}

std::int16_t HeightMap::OffsetFor(float brightness, float topologyHeight) {
    if (!(brightness > 0.0f)) return 0;
    // The curve rises fast in the dark tones and flattens towards white. Brightness 0.5 gives 1 -
    // 0.5^2.4 = 0.81, so a topology height of 100 lifts the point by about 81.05 units, stored as
    // 1296 sixteenths. A negative topology height digs by the same curve.
    const double lifted = 1.0 - std::pow(1.0 - static_cast<double>(brightness), 2.4);
    return HeightToOffset16(static_cast<float>(lifted * static_cast<double>(topologyHeight)));
}

// Expects mDelta to hold mDeltaWidth * mDeltaHeight values already, with its first entry at the
// rectangle's left and top cell.
void HeightMap::FillDelta(const CellRect& rect) {
    for (int j = 0; j < mDeltaHeight; ++j) {
        for (int i = 0; i < mDeltaWidth; ++i) {
            const Vec3 world(static_cast<float>(rect.left + i) * gTerrainCellSize, 0.0f,
                             static_cast<float>(rect.top + j) * gTerrainCellSize);
            const Vec3 uv = world.Transform(mWorldToImage);
            mDelta[static_cast<size_t>(j * mDeltaWidth + i)] = OffsetFor(BrightnessAt(uv.x, uv.y), mTopologyHeight);
        }
    }
    HeightGrid16 grid{mDelta.data(), mDeltaWidth, mDeltaHeight};
    // Smoothing waits until the whole grid is sampled because each cell reads its eight
    // neighbours. It also zeroes the border, which lets the offsets meet the surrounding ground
    // without a step.
    SmoothHeightGrid(grid, kSmoothingPasses);
}

// ---------------------------------------------------------------------------------------------
// Persistence

void HeightMap::Save(Persist& persist) {
    // The keys written here are the ones Load reads, so a renamed key would make Load fall back to
    // its default for that value.
    Object::Save(persist);
    persist.WriteString("Texture", mImageName);
    persist.WriteVec3("Pos", mPosition);
    persist.WriteFloat("Width", mWidth);
    persist.WriteFloat("Length", mLength);
    persist.WriteFloat("Angle", AngleDegreesForFile());
    persist.WriteFloat("TopologyHeight", mTopologyHeight);
}

void HeightMap::Load(Persist& persist) {
    Object::Load(persist);
    std::string image;
    Vec3 position;
    float width = 0.0f, length = 0.0f, angle = 0.0f, height = 0.0f;
    persist.ReadString("Texture", image, kDefaultImage);
    persist.ReadVec3("Pos", position, Vec3());
    persist.ReadFloat("Width", width, 0.0f);
    persist.ReadFloat("Length", length, 0.0f);
    persist.ReadFloat("Angle", angle, 0.0f);
    persist.ReadFloat("TopologyHeight", height, 0.0f);
    // Has to come before InitFromTool, which is handed mAngle rather than the number read from the
    // file.
    SetAngleFromFile(angle);
    InitFromTool(image, position, width, length, height, mAngle);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& HeightMap::PropertyTable() {
    static PropList table;
    return table;
}

void HeightMap::InitClass() {
    // The base table must be filled first, as its rows are copied into this one below.
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // The table is built once; a repeated call merely registers it again.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Starts at index 1 because this table has just received its own title row.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        PushRows(t, kDefaultImage, kDefaultSize, kDefaultSize, 0.0f);
    }
    ClassDefaults::Register(sClassKey, t);
}

void HeightMap::GetProps(PropList& list) {
    // A list that already has rows keeps its title and just gains this object's rows.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    PushRows(list, mImageName, mWidth, mLength, mTopologyHeight);
}

void HeightMap::GetProperty(int id, std::string& text, PropRawValues*) {
    switch (id) {
        case kPropIdImage: text = mImageName; break;
        case kPropIdWidth: text = PropFloatText(mWidth); break;
        case kPropIdLength: text = PropFloatText(mLength); break;
        case kPropIdHeight: text = PropFloatText(mTopologyHeight); break;
        // An unknown id leaves the caller's text as it was.
        default: break;
    }
}

void HeightMap::SetProperty(int id, const std::string& text, const PropRawValues*) {
    // Handled before the number parsing, since an image name is not a number.
    if (id == kPropIdImage) {
        SetImage(text);
        Rebuild(3);
        return;
    }
    float value = 0.0f;
    if (!ParsePanelNumber(text, value)) return;
    if (id == kPropIdWidth || id == kPropIdLength) {
        // Clamped before the comparison, so typing a value beyond the limit when the size is
        // already at the limit causes no rebuild.
        value = std::clamp(value, kMinSize, kMaxSize);
        float& size = id == kPropIdWidth ? mWidth : mLength;
        if (std::fabs(value - size) < kSameValue) return;
        size = value;
        Rebuild(3);
    } else if (id == kPropIdHeight) {
        if (std::fabs(value - mTopologyHeight) < kSameValue) return;
        // Back to 0: the offsets go, so the ground under them must come back by itself.
        if (std::fabs(value) < kSameValue) Terrain::InvalidateBox(mBounds);
        mTopologyHeight = value;
        Rebuild(3);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void HeightMap::DrawEditor(RenderContext& rc) {
    if (!ShowsSelection()) {
        DrawOutline(rc, kIdleOutlineColour, false);
        return;
    }
    DrawOutline(rc, kSelectedOutlineColour, false);
    // The lengths are shown for a selected map only, and then just in point editing mode with the
    // automatic dimension setting on.
    if (!SceneEditPointsMode() || !gSettings || !gSettings->autoDim || !mBounds.IsValid()) return;
    // The box follows the bounds along the world axes, not the turned outline, so for a rotated
    // map the lengths are those of its bounding box.
    std::vector<Vec3> box = {Vec3(mBounds.min.x, 0.0f, mBounds.min.z), Vec3(mBounds.max.x, 0.0f, mBounds.min.z),
                             Vec3(mBounds.max.x, 0.0f, mBounds.max.z), Vec3(mBounds.min.x, 0.0f, mBounds.max.z)};
    for (Vec3& p : box) p.y = SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
    // The corners are already in world space, hence the identity matrix.
    rc.DrawEdgeLengths(box, Matrix(), true, false);
}
