// Deck stairs as a scene object. Sections: construction; the deck (attaching, sliding, orphans);
// rebuilding and the auto height; drawing, picking and lightmaps; persistence; properties. The
// geometry is in DeckStairsGeometry.cpp.

#include "structures/DeckStairs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelLighting.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "structures/Deck.h"
#include "app/PropEntry.h"

namespace {

constexpr std::uint32_t kSelectionColour = 0xFFFFFFFFu;
constexpr std::uint32_t kBoxColour = 0xFFFFFFFFu;
// The auto-height ray reaches this many nominal steps down the slope.
constexpr float kHeightRaySteps = 600.0f;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrDeckStairs = 1632,
    kStrMaxRise = 1737,
    kStrTreadRun = 1738,
    kStrAutoHeight = 1739,
    kStrTotalHeight = 1740,
    kStrLeftRailing = 1741,
    kStrRightRailing = 1742,
    kStrTotalWidth = 1743,
    kStrOptions = 1810,
};

constexpr int kKindLength = 1;

// The resource named by formatId is a format string; the stairs' own name fills it, so the Add and
// Edit titles share one name string.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrDeckStairs)); }

// The kind test is what makes the static_cast valid. A null control and a control of another class
// both give null.
Deck* AsDeck(Control* control) {
    return control && control->IsKindOf(kClassDeck) ? static_cast<Deck*>(control) : nullptr;
}

// What the stairs may stand on at their foot: decks and houses (and the terrain by its flag).
bool IsStairFooting(const HitQuery&, Object* object) {
    return object->IsKindOf(kClassDeck) || object->IsKindOf(kClassBuilding);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

DeckStairs::DeckStairs(int index, std::uint32_t magic) : Object(index, magic) {
    AddFlags(kFlagLightmapOdd | kFlagLightmapEven);
    char name[32];
    std::snprintf(name, sizeof name, "DeckStairs%d", render::NextNameNumber());
    mModel.Set(App::CreateModel(name));
}

DeckStairs::~DeckStairs() {
    Detach();
    mModel.Clear();
    mCapModel.Clear();
}

Model* DeckStairs::GetModel() const { return mModel.As<Model>(); }

// The handle is resolved on each call and no deck pointer is kept here, so callers must test for
// null each time.
Deck* DeckStairs::HostDeck() const { return AsDeck(mAttachment.host.Resolve()); }

Object* DeckStairs::GetHost() { return HostDeck(); }

// The values are stored as given, without clamping. With no deck yet, Rebuild returns at once and
// the settings wait until AttachTo hangs the stairs on one.
void DeckStairs::SetParams(float width, float rise, float run, bool autoHeight, float height, bool leftRailing,
                           bool rightRailing) {
    mWidth = width;
    mRise = rise;
    mRun = run;
    mAutoHeight = autoHeight;
    mHeight = height;
    mLeftRailing = leftRailing;
    mRightRailing = rightRailing;
    Rebuild();
}

// The matrix is kept in the member as well as in the root node, so GetMatrix still has an answer
// while the model is missing or has no root.
void DeckStairs::SetRootMatrix(const Matrix& m) {
    mMatrix = m;
    if (Model* model = GetModel()) {
        if (ModelNode* root = model->GetRootNode()) root->SetMatrix(m);
    }
}

// ---------------------------------------------------------------------------------------------
// The deck

void DeckStairs::Detach() {
    // The deck must be told before the handle is cleared: afterwards HostDeck gives null and the
    // deck's list would keep this object.
    if (Deck* deck = HostDeck()) deck->DetachStairs(this);
    mAttachment.host.Clear();
    mAttachment.pointId = 0;
}

// Deck and edge are both checked before anything changes, so a refused attachment leaves the
// stairs hanging where they were.
void DeckStairs::AttachTo(const EdgeAttachment& attachment) {
    Deck* deck = AsDeck(attachment.host.Resolve());
    if (!deck) return;
    Matrix frame;
    if (!deck->EdgeFrame(frame, attachment)) return;
    // The stairs' own attachment may be the one passed (re-attaching after an undo): kept before
    // Detach clears it.
    const EdgeAttachment taken = attachment;
    // Read before Detach clears the handle. The meshes take their frame, rail and cap sizes from
    // the deck, so a move along the same deck needs only the new matrix, while another deck needs
    // a rebuild.
    Deck* previous = HostDeck();
    Detach();
    mAttachment = taken;
    SetRootMatrix(frame);
    deck->AttachStairs(this);
    if (deck != previous) Rebuild();
}

// Works in two passes: the first picks the deck whose outline is nearest in plan, the second asks
// that deck for the place on its edge. The attachment is changed only if both succeed.
void DeckStairs::AttachToNearestDeck(const Vec3& point) {
    if (!gScene) return;
    Deck* nearest = nullptr;
    float best = Deck::kNoEdge;
    for (Object* o : gScene->GetObjectList().Objects()) {
        Deck* deck = AsDeck(o);
        if (!deck) continue;
        const float d = PlanDistanceToOutline(deck->GetShape()->WorldPoints(), point, Deck::kNoEdge);
        // The search starts at kNoEdge and the test is strict, so a deck whose outline has fewer
        // than two points is not chosen, and of two equally near decks the first in the list wins.
        if (d < best) {
            best = d;
            nearest = deck;
        }
    }
    if (!nearest) return;
    EdgeAttachment found;
    // The two points describe a vertical line through the given point, so its height does not
    // decide which edge is taken.
    if (nearest->NearestEdgePoint(point, point + Vec3(0.0f, 1.0f, 0.0f), found) >= Deck::kNoEdge) return;
    AttachTo(found);
}

// After a removal the attachment still names the old deck, so AttachTo finds the same deck as
// before: it enters the stairs in the deck's list again and sets the matrix, without a rebuild.
void DeckStairs::OnAddedToScene() {
    const EdgeAttachment own = mAttachment;
    AttachTo(own);
}

void DeckStairs::OnRemovedFromScene() {
    if (Deck* deck = HostDeck()) deck->DetachStairs(this);
}

// The root node's matrix wins over the member, which is refreshed from it here. The pointer
// returned is to that member, so a later SetRootMatrix or GetMatrix changes what it shows.
const Matrix* DeckStairs::GetMatrix() {
    if (Model* model = GetModel()) {
        model->Use();
        if (ModelNode* root = model->GetRootNode()) mMatrix = root->GetMatrix();
    }
    return &mMatrix;
}

// On a deck only the translation of m counts: it is moved to the nearest edge point and the edge's
// frame supplies the rotation. Without a deck, or when no edge is found, m is used as it is.
void DeckStairs::SetMatrix(const Matrix& m) {
    Matrix placed = m;
    if (Deck* deck = HostDeck()) {
        const Vec3 t = m.GetTranslation();
        EdgeAttachment found;
        if (deck->NearestEdgePoint(t, t + Vec3(0.0f, 1.0f, 0.0f), found) < Deck::kNoEdge) {
            mAttachment = found;
            deck->EdgeFrame(placed, mAttachment);
            // While an edit is running the change is not marked at each move; EndEdit marks it
            // once at the end.
            if (!IsEditing()) MarkChanged();
        }
    }
    SetRootMatrix(placed);
}

// Makes up for the marks that SetMatrix and Rebuild hold back during an edit.
void DeckStairs::EndEdit() {
    Object::EndEdit();
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------
// Rebuilding and the auto height

bool DeckStairs::FindHeight(const Matrix& frame, Deck& deck, float& height) const {
    // The same lower limit as in ComputeSteps, so that the ray follows the slope the built flight
    // will have.
    const float rise = std::isfinite(mRise) && mRise >= kMinBuildRise ? mRise : kMinBuildRise;
    const float run = std::isfinite(mRun) ? mRun : 0.0f;
    const Vec3 origin = frame.GetTranslation();
    // With a rise and run of 7 the ray ends 4200 down and 4200 out from the edge. A run of 0 sends
    // it straight down.
    const Vec3 end = Vec3(0.0f, -kHeightRaySteps * rise, -kHeightRaySteps * run).Transform(frame);
    HitQuery query(origin, end, kHitTerrain | kHitObjects, IsStairFooting, nullptr, &deck, 2);
    if (!gScene) return false;
    gScene->HitTest(query);
    if (!query.HasHit()) return false;
    // Only the vertical drop counts, and it is never less than one rise. From an origin at y 36, a
    // hit at y 0 gives 36; a hit at y 34 with a rise of 7 gives 7 and not 2.
    height = std::max(rise, origin.y - query.hitPoint.y);
    return true;
}

// Brings everything that depends on the deck up to date in a fixed order: the edge's frame, then
// the height measured from that frame, then the meshes that need the height. Without a deck it
// does nothing and leaves the deletion to Update.
void DeckStairs::Rebuild() {
    Deck* deck = HostDeck();
    if (!deck) return;
    Matrix frame;
    if (!deck->EdgeFrame(frame, mAttachment)) {
        // The edge is gone with its start point: nothing left to hang on.
        frame = Matrix();
        // Update uses the same flag, so the scene is asked to delete the stairs only once,
        // whichever of the two notices the loss first.
        if (gScene && !mOrphanLogged) {
            mOrphanLogged = true;
            gScene->DeleteObject(this, false);
        }
    }
    SetRootMatrix(frame);
    if (mAutoHeight) {
        float found = 0.0f;
        // When the ray meets nothing, the last height stays in use.
        if (FindHeight(frame, *deck, found)) mHeight = found;
    }
    // Meshes live in device buffers: without a device (the scene generator) there is nothing
    // to build.
    Model* model = GetModel();
    if (model && gDevice) {
        BuildParams params;
        params.width = mWidth;
        params.rise = mRise;
        params.run = mRun;
        params.height = mHeight;
        params.leftRailing = mLeftRailing;
        params.rightRailing = mRightRailing;
        params.texture = deck->GetTexture();
        params.capModel = deck->GetCapModel();
        params.frameHeight = deck->FrameHeight();
        params.railHeight = deck->RailHeight();
        params.railSpacing = deck->RailSpacing();
        // The stair caps share the cap model's buffers: it stays held while they exist.
        const ResourceRef previousCap = mCapModel;
        // The new cap is held before Build copies its meshes. The old one is released when
        // previousCap goes out of scope, after Build has replaced the nodes that shared its
        // buffers.
        mCapModel.Set(params.capModel);
        // Build counts railings by incrementing and returns early on unusable sizes, so the report
        // must start from zero.
        mLastBuild = BuildReport();
        Build(*model, params, &mLastBuild);
        // Build carries over the matrix of the root it replaces; setting the frame again also
        // covers a model that had no root until now.
        SetRootMatrix(frame);
    }
    if (!IsEditing()) MarkChanged();
}

// Polls the deck: nothing happens in realtime mode, lost stairs ask for their own deletion, and a
// changed deck causes a rebuild.
void DeckStairs::Update() {
    if (gScene && gScene->IsRealtime()) return;
    Deck* deck = HostDeck();
    // A handle that resolves to something other than a deck counts as lost too.
    if (!deck) {
        if (mOrphanLogged) return;
        mOrphanLogged = true;
        App::Log("Deleting orphaned deck stairs");
        if (gScene) gScene->DeleteObject(this, false);
        return;
    }
    if (deck->HasChanged()) Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Drawing, picking and lightmaps

void DeckStairs::Render(RenderContext& rc) {
    modelobject::Draw(GetModel(), *this, rc, kBoxColour, nullptr, kSelectionColour);
}

// The placed models' hit test: the selected state forces the screen pick.
void DeckStairs::HitTest(HitQuery& query) { modelobject::HitTest(GetModel(), this, query, IsSelected()); }

bool DeckStairs::GetScreenRect(wnd::RECT* out) { return modelobject::GetScreenRect(GetModel(), out); }

// Computed anew on each call. The reference is to a member that the next call overwrites.
const BoundingBox& DeckStairs::GetBounds() {
    mBounds = modelobject::GetBounds(GetModel());
    return mBounds;
}

void DeckStairs::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void DeckStairs::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

void DeckStairs::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(GetModel(), stream); }

bool DeckStairs::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(GetModel(), stream); }

// ---------------------------------------------------------------------------------------------
// Persistence

void DeckStairs::Save(Persist& persist) {
    Object::Save(persist);
    // Taken through GetMatrix so that the root node's present placement is written. Load needs it
    // to find a deck when the stored host cannot be restored.
    persist.WriteMatrix("Xform", *GetMatrix());
    persist.WriteFloat("Width", mWidth);
    persist.WriteFloat("Rise", mRise);
    persist.WriteFloat("Run", mRun);
    persist.WriteBool("AutoHeight", mAutoHeight);
    persist.WriteFloat("Height", mHeight);
    persist.WriteBool("LeftRailing", mLeftRailing);
    persist.WriteBool("RightRailing", mRightRailing);
    mAttachment.Write(persist);
}

// Missing entries read as 0 or false. The attachment decides the final placement; the stored
// matrix only serves to find a deck when the attachment names none.
void DeckStairs::Load(Persist& persist) {
    Object::Load(persist);
    Matrix xform;
    persist.ReadMatrix("Xform", xform, Matrix::Identity());
    persist.ReadFloat("Width", mWidth, 0.0f);
    persist.ReadFloat("Rise", mRise, 0.0f);
    persist.ReadFloat("Run", mRun, 0.0f);
    persist.ReadBool("AutoHeight", mAutoHeight, false);
    persist.ReadFloat("Height", mHeight, 0.0f);
    persist.ReadBool("LeftRailing", mLeftRailing, false);
    persist.ReadBool("RightRailing", mRightRailing, false);
    mAttachment.Read(persist);
    SetRootMatrix(xform);
    // A restored host only needs the stairs entered in its list, since the attachment already
    // holds the edge and the place on it.
    if (Deck* deck = HostDeck()) {
        deck->AttachStairs(this);
    } else {
        // A stored position that is not finite would spoil the distance comparisons, so the search
        // then starts from the origin.
        const Vec3 at = xform.GetTranslation();
        AttachToNearestDeck(IsFiniteVec3(at) ? at : Vec3());
    }
    // Puts the stairs on the edge as the deck now stands. If no deck was found this does nothing,
    // and a later Update outside realtime mode asks for the deletion.
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& DeckStairs::PropertyTable() {
    static PropList table;
    return table;
}

// Shared by the class defaults and a selected object's panel, so both show the same rows. The ids
// are the ones SetProperty and GetProperty switch on.
void DeckStairs::AppendRows(PropList& list, float width, float rise, float run, bool autoHeight, float height,
                            bool left, bool right) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry::InitFloat(kPropIdWidth, kKindLength, width, 0, 12.0f, 600.0f,
                                       res::ResString(kStrTotalWidth), 12.0f, 240.0f));
    // The lower bound of 4 equals kMinBuildRise; the two should change together, or the panel
    // would offer rises that the build replaces.
    list.PushBack(PropEntry::InitFloat(kPropIdRise, kKindLength, rise, 2, 4.0f, 36.0f, res::ResString(kStrMaxRise)));
    list.PushBack(PropEntry::InitFloat(kPropIdRun, kKindLength, run, 2, 4.0f, 36.0f, res::ResString(kStrTreadRun)));
    list.PushBack(PropEntry::InitChoice(kPropIdAutoHeight, autoHeight ? 1 : 0, res::ResString(kStrAutoHeight),
                                        kPropCheckbox));
    list.PushBack(PropEntry::InitFloat(kPropIdHeight, kKindLength, height, 0, 6.0f, 600.0f,
                                       res::ResString(kStrTotalHeight), 4.0f, 360.0f));
    list.PushBack(PropEntry::InitChoice(kPropIdLeftRailing, left ? 1 : 0, res::ResString(kStrLeftRailing),
                                        kPropCheckbox));
    list.PushBack(PropEntry::InitChoice(kPropIdRightRailing, right ? 1 : 0, res::ResString(kStrRightRailing),
                                        kPropCheckbox));
}

void DeckStairs::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // The table is static, so a second call must not append the rows again; the registration is
    // repeated either way.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // A height of 36 with a largest rise of 7 gives 5 treads and 6 equal rises of 6. With auto
        // height on, 36 is only the value used until the ray finds something.
        AppendRows(t, 36.0f, 7.0f, 7.0f, true, 36.0f, true, true);
    }
    ClassDefaults::Register(sClassKey, t);
}

void DeckStairs::GetProps(PropList& list) {
    // A list that already has entries keeps them, and only the option rows are added.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendRows(list, mWidth, mRise, mRun, mAutoHeight, mHeight, mLeftRailing, mRightRailing);
}

// Each accepted value leads to one rebuild. Text that does not parse as a finite number, or an
// unknown id, returns before it.
void DeckStairs::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    switch (id) {
        case kPropIdWidth:
            if (!ParseFiniteFloat(text, mWidth)) return;
            break;
        case kPropIdRise:
            if (!ParseFiniteFloat(text, mRise)) return;
            break;
        case kPropIdRun:
            if (!ParseFiniteFloat(text, mRun)) return;
            break;
        // With auto height on, the rebuild below replaces a typed height as soon as the ray hits
        // something.
        case kPropIdHeight:
            if (!ParseFiniteFloat(text, mHeight)) return;
            break;
        // atoi gives 0 for text that is not a number, so such text switches the option off.
        case kPropIdAutoHeight:
            mAutoHeight = std::atoi(text.c_str()) > 0;
            break;
        case kPropIdLeftRailing:
            mLeftRailing = std::atoi(text.c_str()) > 0;
            break;
        case kPropIdRightRailing:
            mRightRailing = std::atoi(text.c_str()) > 0;
            break;
        default:
            return;
    }
    Rebuild();
}

// Checkboxes are written as 1 or 0, the form SetProperty reads back. An unknown id leaves the text
// untouched.
void DeckStairs::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdWidth: text = FloatText(mWidth); break;
        case kPropIdRise: text = FloatText(mRise); break;
        case kPropIdRun: text = FloatText(mRun); break;
        case kPropIdHeight: text = FloatText(mHeight); break;
        case kPropIdAutoHeight: text = std::to_string(mAutoHeight ? 1 : 0); break;
        case kPropIdLeftRailing: text = std::to_string(mLeftRailing ? 1 : 0); break;
        case kPropIdRightRailing: text = std::to_string(mRightRailing ? 1 : 0); break;
        default: break;
    }
}
