// The deck as a scene object. Sections: construction and textures; rebuilding; stairs and
// their host operations; drawing, picking and lightmaps; edits and transforms; persistence;
// properties. The geometry is in DeckGeometry.cpp.

#include "structures/Deck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/FileHelpers.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/MathConstants.h"
#include "app/math/Polygon.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelLighting.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "structures/DeckStairs.h"
#include "app/PropEntry.h"
#include "terrain/Terrain.h"

namespace {

constexpr std::uint32_t kSelectionColour = 0xFFFFFFFFu;
constexpr std::uint32_t kBoxColour = 0xFFFFFFFFu;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrDeck = 1631,
    kStrEditPoints = 1652,
    kStrElevation = 1669,
    kStrCapStyle = 1696,
    kStrCapStyles = 1703,
    kStrRailing = 1735,
    kStrBoardDirection = 1736,
    kStrMaterial = 1773,
    kStrOptions = 1810,
};

constexpr int kKindLength = 1;
constexpr int kKindAngle = 2;

// Puts the deck's name into the given format string, so the add and edit titles differ only in
// their format.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrDeck)); }

// Replaces NaN and both infinities with the fallback; finite values pass unchanged.
float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Gives null for a null control or one of another class. The kind check is what makes the static
// cast valid, so stairs handles go through here after they are resolved.
DeckStairs* AsStairs(Control* control) {
    return control && control->IsKindOf(kClassDeckStairs) ? static_cast<DeckStairs*>(control) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and textures

Deck::Deck(int index, std::uint32_t magic) : Object(index, magic) {
    AddFlags(kFlagLightmapOdd | kFlagLightmapEven);
    mShape.SetClosed(true);
    InitRailingChannel();
    char name[32];
    std::snprintf(name, sizeof name, "Deck%d", render::NextNameNumber());
    mModel.Set(App::CreateModel(name));
    std::string texture = kDefaultTexture;
    // A texture row in the class table takes precedence over the built-in default. Before
    // InitClass has filled that table, the lookup finds nothing and the built-in name stays.
    if (const PropEntry* e = PropertyTable().FindEntry(kPropIdTexture)) texture = e->value;
    SetTexture(texture);
}

// The cap model is released after the deck model, because the deck's geometry can share the cap's
// buffers.
Deck::~Deck() {
    mStairs.clear();
    mBoardTexture.Clear();
    mTexture.Clear();
    mModel.Clear();
    mCapModel.Clear();
}

Model* Deck::GetModel() const { return mModel.As<Model>(); }

Texture* Deck::GetTexture() const { return mTexture.As<Texture>(); }

Texture* Deck::GetBoardTexture() const { return mBoardTexture.As<Texture>(); }

std::string Deck::BoardTextureName(const std::string& name) {
    const PathParts parts = SplitPath(name);
    return parts.drive + parts.folder + "board\\" + parts.name + "_boards" + parts.extension;
}

// Stores the name and flags a rebuild without running one; the geometry follows at the next
// Rebuild, called directly or through Update.
void Deck::SetTexture(const std::string& name) {
    mTextureName = name;
    mNeedsRebuild = true;
    // Textures come from the renderer's cache only where a device can hold them; the scene
    // generator keeps the names alone.
    if (name.empty() || !gDevice) {
        mTexture.Clear();
        mBoardTexture.Clear();
        return;
    }
    mTexture.Set(render::GetTexture(name));
    Texture* board = render::GetTexture(BoardTextureName(name));
    // Use comes before the loaded flag is read, so the test below sees the state after the texture
    // has been requested.
    if (board) board->Use();
    if (board && (board->Flags() & Texture::kLoaded)) {
        mBoardTexture.Set(board);
    } else {
        // With no loaded board variant the boards share the main texture, so a build still has
        // something to put on them.
        mBoardTexture.Set(mTexture.Get());
    }
}

// Maps styles 1 to 3 to a cap model. Any other style, or a missing device, drops the held cap and
// returns null, which Rebuild passes on as no cap.
Model* Deck::GetCapModel() {
    const char* path = nullptr;
    switch (mCapStyle) {
        case 1: path = kCapSquare; break;
        case 2: path = kCapRound; break;
        case 3: path = kCapPoint; break;
        default: break;
    }
    if (!path || !gDevice) {
        mCapModel.Clear();
        return nullptr;
    }
    Model* cap = App::GetModel(path);
    // Transforms are baked only when the model differs from the one already held, so rebuilding
    // with an unchanged style does not repeat the work.
    if (cap && cap != mCapModel.Get()) {
        cap->Use();
        cap->BakeTransforms();
    }
    mCapModel.Set(cap);
    return cap;
}

// Guarantees that the railing channel exists with the range 0 to 1. Channels beyond the first are
// kept, and no point values are supplied here.
void Deck::InitRailingChannel() {
    if (mShape.GetChannelCount() < 1) mShape.SetChannelCount(1);
    mShape.SetChannelInfo(kRailingChannel, 0.0f, 1.0f, nullptr, true);
}

// Sets up a new deck from the tool's outline, with one sharpness and one railing value for each
// point. It ends in Rebuild rather than waiting for Update, so the geometry and deck height are
// current on return.
void Deck::InitFromTool(const std::vector<Vec3>& points, const std::string& texture, float elevation, float boardDir,
                        int capStyle, bool railings) {
    const std::vector<float> sharpness(points.size(), 1.0f);
    mShape.Set(Matrix(), points, sharpness, true, nullptr);
    mShape.SetChannelCount(1);
    const std::vector<float> values(points.size(), railings ? 1.0f : 0.0f);
    mShape.SetChannelInfo(kRailingChannel, 0.0f, 1.0f, &values, true);
    mElevation = elevation;
    mBoardDir = boardDir;
    mCapStyle = capStyle;
    SetTexture(texture);
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Rebuilding

std::vector<Deck::StairOpening> Deck::CollectOpenings() {
    std::vector<StairOpening> openings;
    for (const ObjectHandle& h : mStairs) {
        DeckStairs* stairs = AsStairs(h.Resolve());
        if (!stairs || !stairs->GetAttachment()) continue;
        const EdgeAttachment& a = *stairs->GetAttachment();
        const int edge = mShape.FindPointById(a.pointId);
        if (edge < 0) continue;
        openings.push_back(StairOpening{edge, a.fraction, stairs->Width()});
    }
    return openings;
}

// Has two paths. During an edit of positive kind it only moves the stairs' models and restores the
// outline's height; otherwise it builds new geometry and updates the stairs. Both paths end with
// the rebuild and changed flags cleared.
void Deck::Rebuild() {
    // Every corner sharp, whatever points an edit-points selection holds: a deck has no rounded
    // corners, and a partial selection must not leave some of them rounded.
    mShape.SetAllSharpness(1.0f);
    // The outline goes down to the terrain first, because the deck height is worked out from the
    // ground under it.
    mShape.SetHeights(kSurfaceTerrain, 0.0f, -1);
    if (IsEditing() && mEditKind > 0) {
        // A drag: the old geometry already follows by its matrix; the stairs follow by theirs.
        if (!(gScene && gScene->IsEditPoints())) {
            for (Object* o : AttachedStairs()) {
                DeckStairs* stairs = AsStairs(o);
                // Stairs that now name another deck as host are left alone, as their edge is not
                // in this outline.
                if (!stairs || stairs->HostDeck() != this) continue;
                Matrix frame;
                EdgeFrame(frame, *stairs->GetAttachment());
                if (Model* model = stairs->GetModel()) {
                    // Only the model's root node is moved. The stairs' own matrix stays as it was,
                    // and no stairs geometry is rebuilt while the drag lasts.
                    if (ModelNode* root = model->GetRootNode()) root->SetMatrix(frame);
                }
            }
        }
        // The deck height is not recomputed in a drag, so the last one is put back over the
        // terrain heights set above.
        mShape.SetHeights(kSurfaceOwnHeight, mDeckHeight, -1);
    } else {
        if (gApp) gApp->BeginWaitCursor();
        // The previous cap stays held until the new geometry no longer shares its buffers.
        const ResourceRef previousCap = mCapModel;
        BuildParams params;
        // GetCapModel may replace mCapModel, which is why the copy above has to be taken before
        // this call.
        params.capModel = GetCapModel();
        params.texture = GetTexture();
        params.boardTexture = GetBoardTexture();
        params.elevation = mElevation;
        params.frameHeight = mFrameHeight;
        params.boardDirDeg = mBoardDir;
        params.railHeight = mRailHeight;
        params.railSpacing = mRailSpacing;
        params.openings = CollectOpenings();
        Model* model = GetModel();
        if (model && gDevice) {
            mLastBuild = BuildReport();
            Build(*model, mShape, params, mDeckHeight, &mLastBuild);
        } else {
            // Without a device (the scene generator) only the outline and its height are kept.
            float highest = 0.0f;
            const std::vector<Vec3>& curve = mShape.Curve();
            // Starting from the first point rather than zero matters for ground below zero:
            // heights -8 and -6 with elevation 10 give a deck at 4, where a start at 0 would give
            // 10. An empty outline gives the elevation alone.
            if (!curve.empty()) highest = curve[0].y;
            for (const Vec3& c : curve) highest = std::max(highest, c.y);
            mDeckHeight = highest + mElevation;
            mShape.SetHeights(kSurfaceOwnHeight, mDeckHeight, -1);
        }
        mPlacement.Built(*this, mShape);
        // The deck counts as changed while its stairs update; the flag is dropped at the end of
        // the method.
        MarkChanged();
        for (Object* stairs : AttachedStairs()) {
            stairs->Update();
            // A changed flag left on the stairs would make the next Deck::Update rebuild the deck
            // again, and so on at each update.
            stairs->ClearChanged();
        }
        if (gApp) gApp->EndWaitCursor();
    }
    mNeedsRebuild = false;
    ClearChanged();
}

// Rebuilds for three causes: an edit that set the flag, changed stairs, whose position and width
// shape the openings, or changed terrain, which sets the height. Nothing is rebuilt in the
// walkthrough, and the flag then stays pending.
void Deck::Update() {
    if (gScene && gScene->IsRealtime()) return;
    for (Object* stairs : AttachedStairs()) {
        if (stairs->HasChanged()) mNeedsRebuild = true;
    }
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    if (terrain && terrain->HasChanged()) mNeedsRebuild = true;
    if (mNeedsRebuild) Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Stairs and their host operations

std::vector<Object*> Deck::AttachedStairs() const {
    std::vector<Object*> out;
    for (const ObjectHandle& h : mStairs) {
        DeckStairs* stairs = AsStairs(h.Resolve());
        if (stairs && stairs->HasDeck()) out.push_back(stairs);
    }
    return out;
}

void Deck::AttachStairs(Object* stairs) {
    if (!stairs) return;
    const ObjectHandle h(stairs);
    // Attaching the same stairs twice has no effect, so one flight cannot cut two openings.
    if (std::find(mStairs.begin(), mStairs.end(), h) != mStairs.end()) return;
    mStairs.push_back(h);
    // While either side is being edited the rebuild is held back; EndEdit requests one for the
    // deck when the edit has a nonzero kind.
    if (!IsEditing() && !stairs->IsEditing()) mNeedsRebuild = true;
}

void Deck::DetachStairs(Object* stairs) {
    if (!stairs) return;
    const ObjectHandle h(stairs);
    const auto it = std::find(mStairs.begin(), mStairs.end(), h);
    // Stairs that were not attached leave the deck untouched, without a rebuild.
    if (it == mStairs.end()) return;
    mStairs.erase(it);
    if (!IsEditing() && !stairs->IsEditing()) mNeedsRebuild = true;
}

void Deck::RefreshStairs() {
    for (Object* stairs : AttachedStairs()) {
        // The matrix is copied first, so SetMatrix does not read from the same storage it may be
        // writing.
        const Matrix m = *stairs->GetMatrix();
        stairs->SetMatrix(m);
    }
}

// Stairs follow only an operation on the whole deck, marked by -1; a single point brings none.
// Stairs outside the scene or already in the list are skipped.
void Deck::CollectDependents(std::vector<Object*>& list, int pointIndex) {
    if (pointIndex != -1) return;
    for (Object* stairs : AttachedStairs()) {
        if (!gScene || !gScene->Contains(stairs)) continue;
        if (std::find(list.begin(), list.end(), stairs) == list.end()) list.push_back(stairs);
    }
}

// Finds where stairs stand on an edge, from the id of the edge's first point and a fraction along
// it. An unknown id or an outline of fewer than two points returns false and leaves the default
// matrix in the output.
bool Deck::EdgeFrame(Matrix& out, const EdgeAttachment& attachment) {
    out = Matrix();
    const int j = mShape.FindPointById(attachment.pointId);
    if (j < 0) return false;
    const std::vector<Vec3> p = mShape.WorldPoints();
    const int n = static_cast<int>(p.size());
    if (n < 2) return false;
    Vec3 a = p[static_cast<size_t>(j)];
    // The modulo closes the outline: with four points, edge 3 runs from point 3 back to point 0.
    Vec3 b = p[static_cast<size_t>((j + 1) % n)];
    // Both ends take the deck height, so the frame is level whatever heights the outline points
    // hold.
    a.y = b.y = mDeckHeight;
    const Vec3 up(0.0f, 1.0f, 0.0f);
    const Vec3 inward = (a - b).Cross(up).Normalized();
    Matrix frame;
    MatrixPlaceFacing(frame, b, b + inward, up);
    Vec3 normal;
    PolygonNormal(normal, p);
    Matrix local;
    // The inward direction above depends on the order in which the corners run. When the polygon
    // normal points down, a half turn makes the stairs face the right way for that winding.
    if (normal.y < 0.0f) local = Matrix::RotationY(kPi);
    // The frame's origin is the edge's second corner, so the fraction is reversed. On an edge of
    // 200, fraction 0.25 moves 150 from the second corner, which is 50 from the first.
    local.Translate(a.Distance(b) * (1.0f - attachment.fraction), 0.0f, 0.0f);
    out = local * frame;
    return true;
}

// Measures the given line against each outline edge and keeps the closest, with the fraction
// counted from the edge's first point as EdgeFrame expects. On a tie the earlier edge stays. With
// no usable edge it returns kNoEdge and leaves the attachment as it was.
float Deck::NearestEdgePoint(const Vec3& start, const Vec3& end, EdgeAttachment& out) {
    const std::vector<Vec3> p = mShape.WorldPoints();
    const int n = static_cast<int>(p.size());
    float best = 0.0f;
    bool found = false;
    for (int j = 0; j < n; ++j) {
        Vec3 pa, pb;
        float ta = 0.0f, tb = 0.0f;
        if (!ClosestPointsOfLines(start, end, p[static_cast<size_t>(j)], p[static_cast<size_t>((j + 1) % n)], &pa,
                                  &pb, &ta, &tb)) {
            continue;
        }
        const float d2 = pa.DistanceSquared(pb);
        // The found flag is needed because best starts at 0, which no squared distance could beat.
        if (!found || d2 < best) {
            best = d2;
            found = true;
            out.host.Set(this);
            out.pointId = mShape.GetPointId(j);
            out.fraction = tb;
        }
    }
    return found ? std::sqrt(best) : kNoEdge;
}

// ---------------------------------------------------------------------------------------------
// Drawing, picking and lightmaps

void Deck::Render(RenderContext& rc) { modelobject::Draw(GetModel(), *this, rc, kBoxColour, &mShape, kSelectionColour); }

void Deck::HitTest(HitQuery& query) { modelobject::HitTest(GetModel(), this, query, false); }

bool Deck::GetScreenRect(wnd::RECT* out) { return mShape.GetScreenRect(out); }

const BoundingBox& Deck::GetBounds() {
    // Kept in a member because the method returns a reference; the next call overwrites the same
    // box.
    mBounds = modelobject::GetBounds(GetModel());
    return mBounds;
}

void Deck::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void Deck::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

void Deck::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(GetModel(), stream); }

bool Deck::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(GetModel(), stream); }

// ---------------------------------------------------------------------------------------------
// Edits and transforms

void Deck::BeginEdit(int kind) {
    Object::BeginEdit(kind);
    // Rebuild reads this kind to choose between following a drag and building in full, so a kind
    // of 0 still builds in full.
    mEditKind = kind;
}

void Deck::EndEdit() {
    Object::EndEdit();
    // Geometry was not rebuilt during a drag, so ending it requests the full build. An edit begun
    // with kind 0 requests none.
    if (mEditKind != 0) mNeedsRebuild = true;
    mEditKind = -1;
}

void Deck::SetMatrix(const Matrix& m) {
    // A false result from the placement means that this matrix needs no new geometry, so the
    // rebuild flag is left alone.
    if (!mPlacement.Place(*this, mShape, GetModel(), m)) return;
    mNeedsRebuild = true;
}

void Deck::InsertPointRecord(int pointIndex, const ShapePointRecord& record, bool notify) {
    Object::InsertPointRecord(pointIndex, record, notify);
    // A new corner changes which edge a stored point id and fraction describe. Handing the stairs
    // their present matrix again, after the outline has changed, lets them respond from where they
    // stood.
    RefreshStairs();
}

int Deck::InsertPoint(const Vec3& world, int value) {
    const int index = Object::InsertPoint(world, value);
    RefreshStairs();
    return index;
}

bool Deck::DeletePoint(int pointIndex, bool notify) {
    const bool deleted = Object::DeletePoint(pointIndex, notify);
    // Runs whether or not the point was deleted; the base's result is still what the caller gets.
    RefreshStairs();
    return deleted;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Deck::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteString("Texture", mTextureName);
    persist.WriteFloat("Elevation", mElevation);
    persist.WriteFloat("FrameHeight", mFrameHeight);
    persist.WriteFloat("BoardDir", mBoardDir);
    persist.WriteFloat("RailHeight", mRailHeight);
    persist.WriteFloat("RailSpacing", mRailSpacing);
    persist.WriteInt("CapStyle", mCapStyle);
    mShape.Save(persist);
}

// Reads in the order Save writes: base, deck values, then outline. The rebuild comes last because
// it needs all of them.
void Deck::Load(Persist& persist) {
    Object::Load(persist);
    std::string texture;
    persist.ReadString("Texture", texture, kDefaultTexture);
    float elevation = 0.0f, frameHeight = 0.0f, boardDir = 0.0f, railHeight = 0.0f, railSpacing = 0.0f;
    persist.ReadFloat("Elevation", elevation, 0.0f);
    persist.ReadFloat("FrameHeight", frameHeight, 0.0f);
    persist.ReadFloat("BoardDir", boardDir, 0.0f);
    persist.ReadFloat("RailHeight", railHeight, 0.0f);
    persist.ReadFloat("RailSpacing", railSpacing, 0.0f);
    // A missing key gives style 0, so such a deck loads without caps, although the class table
    // starts new decks with style 1.
    persist.ReadInt("CapStyle", mCapStyle, 0);
    // A NaN or infinity in the stored data would spread through the deck height into the geometry,
    // so each float is filtered before it reaches a member.
    mElevation = FiniteOr(elevation, 0.0f);
    mFrameHeight = FiniteOr(frameHeight, 0.0f);
    mBoardDir = FiniteOr(boardDir, 0.0f);
    mRailHeight = FiniteOr(railHeight, 0.0f);
    mRailSpacing = FiniteOr(railSpacing, 0.0f);
    SetTexture(render::SafeTextureName(texture, kDefaultTexture, "Deck"));
    mShape.Load(persist);
    // Loading the outline may replace its closed state and channels, so both are established again
    // before the rebuild relies on them.
    mShape.SetClosed(true);
    InitRailingChannel();
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Deck::PropertyTable() {
    static PropList table;
    return table;
}

// Shared by the class table and a selected deck's panel, so both show the same rows in the same
// order and differ only in title and values.
void Deck::AppendRows(PropList& list, const std::string& texture, float elevation, float boardDir, int capStyle,
                      int railing) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(kPropIdTexture, texture, kPropTexture, res::ResString(kStrMaterial), kTextureFolder));
    list.PushBack(PropEntry::InitFloat(kPropIdElevation, kKindLength, elevation, 0, -600.0f, 600.0f,
                                       res::ResString(kStrElevation), 10.0f, 360.0f));
    list.PushBack(PropEntry::InitFloat(kPropIdBoardDir, kKindAngle, boardDir, 0, 0.0f, 359.0f,
                                       res::ResString(kStrBoardDirection)));
    list.PushBack(PropEntry::InitIntPlain(kPropIdCapStyle, capStyle, kPropList,
                                          res::ResString(kStrCapStyle) + "," + res::ResString(kStrCapStyles)));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
    list.PushBack(PropEntry::InitChoice(kPropIdRailing, railing, res::ResString(kStrRailing), kPropCheckbox));
}

void Deck::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // Filled once, with elevation 10, board direction 0, cap style 1 and railings on; later calls
    // only register the table again.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        AppendRows(t, kDefaultTexture, 10.0f, 0.0f, 1, 1);
    }
    ClassDefaults::Register(sClassKey, t);
}

// Reduces the channel's value to a checkbox state: above 0 is checked, otherwise unchecked. The
// two special float values are translated first, since the comparison would turn them into an
// ordinary 0 or 1. A missing channel reads as no selection.
int Deck::GetRailingState() const {
    if (mShape.GetChannelCount() <= kRailingChannel) return kPropNoSelectionInt;
    const float value = mShape.GetChannelValue(kRailingChannel);
    if (value == kPropNoSelectionFloat) return kPropNoSelectionInt;
    if (value == kPropNoValueFloat) return kPropNoValueInt;
    return value > 0.0f ? 1 : 0;
}

void Deck::GetProps(PropList& list) {
    // The title is added only to an empty list, so rows appended to an existing list bring no
    // second heading.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendRows(list, mTextureName, mElevation, mBoardDir, mCapStyle, GetRailingState());
}

// An accepted change only flags the rebuild, so several edits before the next Update cost one
// build. A rejected number or an unknown id returns before the flag is set.
void Deck::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    switch (id) {
        case kPropIdTexture:
            SetTexture(text);
            break;
        case kPropIdElevation:
            if (!ParseFiniteFloat(text, mElevation)) return;
            break;
        case kPropIdBoardDir:
            if (!ParseFiniteFloat(text, mBoardDir)) return;
            break;
        case kPropIdCapStyle:
            // Text without a leading number becomes 0, which GetCapModel treats as no cap.
            mCapStyle = std::atoi(text.c_str());
            break;
        case kPropIdRailing:
            if (mShape.GetChannelCount() <= kRailingChannel) return;
            if (!mShape.SetChannelProperty(kRailingChannel, text, raw)) return;
            break;
        case kPropIdFrameHeight:
            if (!ParseFiniteFloat(text, mFrameHeight)) return;
            break;
        case kPropIdRailHeight:
            if (!ParseFiniteFloat(text, mRailHeight)) return;
            break;
        case kPropIdRailSpacing:
            if (!ParseFiniteFloat(text, mRailSpacing)) return;
            break;
        default:
            return;
    }
    mNeedsRebuild = true;
}

// Counterpart of SetProperty for the same ids. An unknown id, or a missing railing channel, leaves
// the caller's text as it was.
void Deck::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdTexture: text = mTextureName; break;
        case kPropIdElevation: text = FloatText(mElevation); break;
        case kPropIdBoardDir: text = FloatText(mBoardDir); break;
        case kPropIdCapStyle: text = std::to_string(mCapStyle); break;
        case kPropIdRailing:
            if (mShape.GetChannelCount() > kRailingChannel) mShape.GetChannelText(kRailingChannel, text, raw);
            break;
        case kPropIdFrameHeight: text = FloatText(mFrameHeight); break;
        case kPropIdRailHeight: text = FloatText(mRailHeight); break;
        case kPropIdRailSpacing: text = FloatText(mRailSpacing); break;
        default: break;
    }
}
