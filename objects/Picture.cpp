// The standing picture. Sections: construction; placement and the quad; transforms; drawing
// and picking; persistence; properties.

#include "objects/Picture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/PropEntry.h"
#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Scalar.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/PolylineDraw.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "render/View.h"
#include "terrain/Terrain.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;
// A picture is only ever hit by the mouse pick.
constexpr int kPickMode = 1;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrPicture = 1635,
    kStrWidth = 1650,
    kStrHeight = 1651,
    kStrLength = 1664,
    kStrElevation = 1669,
    kStrFacing = 1748,
    kStrScaleEvenly = 1749,
    kStrPictureRow = 1774,
    kStrOptions = 1810,
};

// Puts the picture's name into the Add or Edit format string.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrPicture)); }

// A number from a panel or a file that is not finite keeps the old value.
void TakeFinite(float& field, float value) {
    if (std::isfinite(value)) field = value;
}

// The two sizes of a multi-selection edit.
bool RawSize(const PropRawValues* raw, float& width, float& height) {
    // Both numbers must be present and finite, or neither is used and the caller falls back to the
    // text. The order is width, then height, as GetProperty writes them.
    if (!raw || raw->size() < 2 || !std::isfinite((*raw)[0]) || !std::isfinite((*raw)[1])) return false;
    width = (*raw)[0];
    height = (*raw)[1];
    return true;
}

// Drawn after the transparent pass so that the outline shows over the picture's neighbours.
class OutlineItem : public RenderItem {
public:
    explicit OutlineItem(const Polyline& outline) : mOutline(outline) {}
    void Render(RenderContext& rc) override { DrawPolyline(rc, mOutline, kDefaultColour); }

private:
    // A copy, because the item is drawn later than it is made and must not depend on the picture's
    // own outline staying unchanged.
    Polyline mOutline;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

Picture::Picture(int index, std::uint32_t magic) : Object(index, magic) {
    // With both flags removed, the picture is marked for neither lightmap pass.
    RemoveFlags(kFlagLightmapOdd | kFlagLightmapEven);
    char name[32];
    // The running number keeps the model names of different pictures apart.
    std::snprintf(name, sizeof name, "Picture%d", render::NextNameNumber());
    mModel.Set(App::CreateModel(name));
    // Without a device no mesh is built here; BuildQuad therefore checks for a root before setting
    // its matrix.
    if (Model* model = GetModel(); model && gDevice) {
        // Two quads back to back, both showing the picture, on the unit square standing on x.
        MeshBuilder builder;
        // The origin is the middle of the bottom edge, so scaling by 120 and 60 gives x from -60
        // to 60 and y from 0 to 60, with the foot staying at the picture's position.
        builder.AddQuad(Vec3(-0.5f, 0.0f, 0.0f), Vec3(0.5f, 0.0f, 0.0f), Vec3(0.5f, 1.0f, 0.0f),
                        Vec3(-0.5f, 1.0f, 0.0f), 1.0f);
        // The same corners with left and right exchanged, which reverses the winding and makes
        // this the face seen from behind.
        builder.AddQuad(Vec3(0.5f, 0.0f, 0.0f), Vec3(-0.5f, 0.0f, 0.0f), Vec3(-0.5f, 1.0f, 0.0f),
                        Vec3(0.5f, 1.0f, 0.0f), 1.0f);
        auto root = std::make_unique<ModelNode>("root", model);
        // The material starts without a texture; SetTexture replaces it at the end of the
        // constructor.
        root->AddMesh(builder.CreateMesh(Material(ColorValue::FromArgb(kWhite), nullptr, 0, false, false), false));
        model->SetRootNode(std::move(root));
        model->SetTransparencyMode(Mesh::kNeverDeferred);
    }
    // The class table's row supplies the starting texture, and the constant is used when the table
    // has no such row. This comes after the model is built, so that the material has meshes to go
    // to.
    const PropEntry* e = PropertyTable().FindEntry(kPropIdTexture);
    SetTexture(e ? e->value : std::string(kDefaultTexture));
}

Picture::~Picture() {
    mModel.Clear();
    mTexture.Clear();
}

Model* Picture::GetModel() const { return mModel.As<Model>(); }

// ---------------------------------------------------------------------------------------------
// Placement and the quad

void Picture::Place(const std::string& texture, const Vec3& position, float width, float height, float angleRad,
                    float elevation, bool aspect, bool facing) {
    // The tool's and the file's values both enter here, so a number that is not finite becomes
    // zero before it can reach the matrix.
    mPos = IsFiniteVec3(position) ? position : Vec3();
    mWidth = std::isfinite(width) ? width : 0.0f;
    mHeight = std::isfinite(height) ? height : 0.0f;
    mAngle = std::isfinite(angleRad) ? angleRad : 0.0f;
    mElevation = std::isfinite(elevation) ? elevation : 0.0f;
    mAspect = aspect;
    mFacing = facing;
    // The height leads: 80 by 120 becomes 120 by 120.
    if (mAspect) mWidth = mHeight;
    SetTexture(texture);
    // Last, because it reads the position, sizes, angle, elevation and facing set above.
    BuildQuad();
}

void Picture::SetTexture(const std::string& name) {
    // Kept apart from the fetched texture, since Save and the panel need the name itself.
    mTextureName = name;
    mTexture.Set(render::FetchTexture(name));
    if (Model* model = GetModel()) {
        model->SetMaterial(Material(ColorValue::FromArgb(kWhite), mTexture.As<Texture>(), 0, false, false));
    }
}

// Makes one matrix from the current fields and gives it to both the model root and the selection
// outline. Anything that changes position, size, angle, elevation or facing must end here, or the
// drawn picture stays where it was.
void Picture::BuildQuad() {
    MarkChanged();
    // Scale, turn and move must keep this order: the quad is sized and turned while its foot is at
    // the origin, so it neither shears nor swings away from its position.
    Matrix m = Matrix::Scaling(mWidth, mHeight, 1.0f);
    if (mFacing) {
        // Square to the eye; the top-down camera leaves a facing picture unturned.
        if (gView && !gView->IsTopDown()) m.RotateY(FacingAngle(mPos - gView->GetEye()));
    } else {
        m.RotateY(mAngle);
    }
    // The foot stands on the terrain at the picture's position plus the elevation: ground at 10
    // and elevation 24 put it at 34. The y of the position is not added.
    m.Translate(mPos.x, SurfaceHeightAt(mPos, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain) + mElevation,
                mPos.z);
    if (Model* model = GetModel()) {
        // Use comes before the root is asked for, as it loads the model when needed.
        model->Use();
        if (ModelNode* root = model->GetRootNode()) root->SetMatrix(m);
    }
    // The same unit square under the same matrix, so the outline matches the quad's edges exactly.
    mOutline.SetTransformed({Vec3(-0.5f, 1.0f, 0.0f), Vec3(0.5f, 1.0f, 0.0f), Vec3(0.5f, 0.0f, 0.0f),
                             Vec3(-0.5f, 0.0f, 0.0f)},
                            m, true);
}

void Picture::Update() {
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // A facing picture is rebuilt at every update because the eye may have moved. A fixed one
    // needs it only when the ground under it may have changed.
    if (mFacing || (terrain && terrain->HasChanged())) BuildQuad();
}

// ---------------------------------------------------------------------------------------------
// Transforms

void Picture::Translate(const Matrix&, const Vec3& startPosition, const Vec3& offset) {
    // Counted from the start position and not from the current one, so repeated calls during a
    // drag do not add up.
    mPos = startPosition + offset;
    BuildQuad();
}

void Picture::Rotate(const Matrix&, const Vec3& pivot, const Vec3& startPosition, float angle, float angleDelta) {
    // Position and angle both come from their starting values plus the change, so repeated calls
    // do not accumulate. A start 10 to the right of the pivot, turned by half a circle, ends 10 to
    // its left.
    mPos = TurnAboutVertical(startPosition, pivot, angleDelta);
    mAngle = angle + angleDelta;
    BuildQuad();
}

void Picture::Scale(const Matrix&, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
                    const Vec3& scaleDelta) {
    // Also measured from the start of the drag, so the current size never feeds back into the
    // result.
    mPos = ScaleAbout(startPosition, pivot, scaleDelta);
    // The change is relative to 1: a delta of 0.5 turns a starting width of 100 into 150, and a
    // delta of 0 keeps it.
    mWidth = (scaleDelta.x + 1.0f) * scale.x;
    // The picture's height travels in the z component, although the quad itself stands along y.
    mHeight = (scaleDelta.z + 1.0f) * scale.z;
    BuildQuad();
}

const Matrix* Picture::GetMatrix() { return modelobject::RootMatrix(GetModel(), &mIdentity); }

// ---------------------------------------------------------------------------------------------
// Drawing and picking

const BoundingBox& Picture::GetBounds() { return mBounds = modelobject::GetBounds(GetModel()); }

void Picture::Render(RenderContext& rc) {
    if (Model* model = GetModel()) {
        model->Use();
        model->Draw(rc);
    }
    // The outline marks a picture selected on its own; a group member gets none, nor does any
    // picture in the walkthrough.
    if (IsSelected() && GroupHandle().IsEmpty() && !(gScene && gScene->IsRealtime())) {
        rc.AddDeferred(new OutlineItem(mOutline));
    }
}

void Picture::HitTest(HitQuery& query) {
    if (query.mode == kPickMode) modelobject::HitTest(GetModel(), this, query, false);
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Picture::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteString("Texture", mTextureName);
    persist.WriteVec3("Pos", mPos);
    persist.WriteFloat("Width", mWidth);
    persist.WriteFloat("Height", mHeight);
    // Stored in radians, the unit Place expects back.
    persist.WriteFloat("Angle", mAngle);
    persist.WriteFloat("Elevation", mElevation);
    persist.WriteBool("Aspect", mAspect);
    persist.WriteBool("Facing", mFacing);
}

void Picture::Load(Persist& persist) {
    Object::Load(persist);
    // Values are read into locals and handed to Place, so loading gets the same finite checks,
    // aspect rule and quad build as a new picture.
    std::string texture;
    Vec3 pos;
    float width = 0.0f, height = 0.0f, angle = 0.0f, elevation = 0.0f;
    bool aspect = false, facing = false;
    persist.ReadString("Texture", texture, kDefaultTexture);
    persist.ReadVec3("Pos", pos, Vec3());
    // Missing sizes load as zero, which collapses the quad; the class table's 120 by 120 is not
    // used here.
    persist.ReadFloat("Width", width, 0.0f);
    persist.ReadFloat("Height", height, 0.0f);
    persist.ReadFloat("Angle", angle, 0.0f);
    persist.ReadFloat("Elevation", elevation, 0.0f);
    persist.ReadBool("Aspect", aspect, false);
    persist.ReadBool("Facing", facing, false);
    Place(texture, pos, width, height, angle, elevation, aspect, facing);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Picture::PropertyTable() {
    static PropList table;
    return table;
}

// Used for the class defaults and for a placed picture. The caller chooses the label of the height
// row, which is the one text that differs between them.
void Picture::AppendOptionRows(PropList& list, const std::string& texture, float width, float height, float elevation,
                               bool aspect, bool facing, int heightLabel) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(kPropIdTexture, texture, kPropTexture, res::ResString(kStrPictureRow), kTextureFolder));
    list.PushBack(PropEntry::InitFloat(kPropIdWidth, 1, width, 0, 6.0f, 1344.0f, res::ResString(kStrWidth), 12.0f, 600.0f));
    list.PushBack(
        PropEntry::InitFloat(kPropIdHeight, 1, height, 0, 6.0f, 1344.0f, res::ResString(heightLabel), 12.0f, 600.0f));
    list.PushBack(
        PropEntry::InitFloat(kPropIdElevation, 1, elevation, 0, -600.0f, 600.0f, res::ResString(kStrElevation), 0.0f, 360.0f));
    // Checkbox values travel as 1 and 0, which SetProperty reads back as greater than zero or not.
    list.PushBack(PropEntry::InitChoice(kPropIdAspect, aspect ? 1 : 0, res::ResString(kStrScaleEvenly), kPropCheckbox));
    list.PushBack(PropEntry::InitChoice(kPropIdFacing, facing ? 1 : 0, res::ResString(kStrFacing), kPropCheckbox));
}

void Picture::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // Filled once, so a second call does not double the rows.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Row 0 of the base table is skipped because the picture's own title has just taken its
        // place. This relies on the base table being filled above.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendOptionRows(t, kDefaultTexture, 120.0f, 120.0f, 0.0f, true, true, kStrHeight);
    }
    ClassDefaults::Register(sClassKey, t);
}

void Picture::GetProps(PropList& list) {
    // A title goes in only when the caller has not started the list already.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendOptionRows(list, mTextureName, mWidth, mHeight, mElevation, mAspect, mFacing, kStrLength);
}

void Picture::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    float width = 0.0f, height = 0.0f;
    const bool hasRaw = RawSize(raw, width, height);
    // Read for every id but used only by the numeric ones. Text without a number gives 0, while
    // "inf" and "nan" are stopped by TakeFinite.
    const float value = static_cast<float>(std::atof(text.c_str()));
    switch (id) {
        case kPropIdTexture:
            SetTexture(text);
            break;
        case kPropIdWidth:
            // A raw pair sets both sizes and takes precedence over the text. The aspect rule is
            // skipped, so a pair with unequal sides is restored as it was.
            if (hasRaw) {
                mWidth = width;
                mHeight = height;
            } else {
                TakeFinite(mWidth, value);
                // The edited side leads: with aspect on, a width of 200 also makes the height 200.
                if (mAspect) mHeight = mWidth;
            }
            break;
        case kPropIdHeight:
            if (hasRaw) {
                mWidth = width;
                mHeight = height;
            } else {
                TakeFinite(mHeight, value);
                if (mAspect) mWidth = mHeight;
            }
            break;
        case kPropIdElevation:
            TakeFinite(mElevation, value);
            break;
        case kPropIdAspect:
            if (hasRaw) {
                mWidth = width;
                mHeight = height;
            }
            mAspect = std::atoi(text.c_str()) > 0;
            // Switching aspect on by text squares the picture to its height, so 80 by 120 becomes
            // 120 by 120. Sizes that came as a raw pair are left alone.
            if (!hasRaw && mAspect) mWidth = mHeight;
            break;
        case kPropIdFacing:
            mFacing = std::atoi(text.c_str()) > 0;
            break;
        default:
            // An unknown id leaves at once, so it neither rebuilds the quad nor marks the picture
            // changed.
            return;
    }
    BuildQuad();
}

void Picture::GetProperty(int id, std::string& text, PropRawValues* raw) {
    // Hands out both sizes, because an edit of width, height or aspect can alter the other side
    // too. SetProperty takes the pair back in this order, and a caller that needs only the text
    // passes null.
    const auto putSize = [&] {
        if (raw) *raw = {mWidth, mHeight};
    };
    switch (id) {
        case kPropIdTexture:
            text = mTextureName;
            putSize();
            break;
        case kPropIdWidth:
            text = FloatText(mWidth);
            putSize();
            break;
        case kPropIdHeight:
            text = FloatText(mHeight);
            putSize();
            break;
        case kPropIdElevation:
            text = FloatText(mElevation);
            break;
        case kPropIdAspect:
            text = std::to_string(mAspect ? 1 : 0);
            putSize();
            break;
        case kPropIdFacing:
            text = std::to_string(mFacing ? 1 : 0);
            break;
        // The caller's text stays as it was for an unknown id.
        default:
            break;
    }
}
