// The tree designer object. Sections: construction and resources; placement and transforms;
// drawing and picking; saving the model; persistence; properties. The generator is in
// objects/TreeBuild.cpp.

#include "objects/TreeEditor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/PropEntry.h"
#include "app/DataStore.h"
#include "app/FileDialogs.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "platform/res/Resources.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelLighting.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "terrain/Terrain.h"

namespace {

constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;
constexpr int kTextX = 20;
constexpr int kTextY = 20;

// Ids of entries in the string resources, passed to res::ResString, res::FormatResString and
// App::Error. They must match the resource table, since nothing here checks that an id exists.
enum : int {
    kStrWriteError = 1101,
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrTreeDesigner = 1638,
    kStrMaterial = 1773,
    kStrModel = 1776,
};

// Value kinds of the number rows.
enum : int { kKindPlain = 0, kKindLength = 1, kKindAngle = 2 };

// Folders handed to the texture and model rows of the panel. The default bark, branch and foliage
// files named in the header lie in these same three folders.
constexpr const char* kBarkFolder = "data\\tree\\bark\\";
constexpr const char* kBranchFolder = "data\\tree\\branch\\";
constexpr const char* kFoliageFolder = "data\\tree\\foliage\\";

// Null means that SaveModelAs uses the dialog. The setting is shared by every designer, because it
// belongs to the program and not to one object.
TreeEditor::ModelPathChooser gChooser = nullptr;

// Gives the save dialog the ModelPathChooser signature, so that SaveModelAs can choose between it
// and gChooser with one expression.
bool DialogChooser(std::string& path) { return SaveModelDialog(path); }

// The resource with formatId is a format string that takes the designer's name, so the Add and
// Edit titles differ only in the format they pass.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrTreeDesigner)); }

// The fields of the parameters by key and id, in the order both list them. Names stay beside
// the fields they read so that the keys, ids and rows can never drift apart.
enum class FieldKind { kFloat, kInt, kTexture, kBranchModel, kFoliageModel };
// Which member pointers are set depends on the kind. A kFloat entry has either f alone, or ranges
// together with rf; a kInt entry has either i or ri; the three name kinds have none, because their
// values are reached through the setters and name getters.
struct Field {
    const char* key;
    int id;
    FieldKind kind;
    float TreeEditor::Params::*f = nullptr;
    int TreeEditor::Params::*i = nullptr;
    float TreeEditor::Ranges::*rf = nullptr;
    TreeEditor::Ranges TreeEditor::Params::*ranges = nullptr;
    int TreeEditor::CountRanges::*ri = nullptr;
};

using P = TreeEditor::Params;
using R = TreeEditor::Ranges;
using C = TreeEditor::CountRanges;

// These small builders fill the members of Field by position, so a change to the order of members
// in Field must be made in each of them too.
constexpr Field F(const char* key, int id, float P::*f) { return {key, id, FieldKind::kFloat, f}; }
constexpr Field I(const char* key, int id, int P::*i) { return {key, id, FieldKind::kInt, nullptr, i}; }
// Two member pointers are needed to reach a float inside a nested struct: ranges picks the group
// within Params and rf picks the bound within that group.
constexpr Field RF(const char* key, int id, R P::*ranges, float R::*rf) {
    return {key, id, FieldKind::kFloat, nullptr, nullptr, rf, ranges};
}
// Needs only the inner pointer, since foliageCount is the one CountRanges member in Params; IntOf
// supplies the outer step itself.
constexpr Field CI(const char* key, int id, int C::*ri) { return {key, id, FieldKind::kInt, nullptr, nullptr, nullptr, nullptr, ri}; }
constexpr Field Name(const char* key, int id, FieldKind kind) { return {key, id, kind}; }

// Save, Load, SetProperty and GetProperty all work from this table. The keys are what scene files
// contain, so a renamed key makes older files read as if the value were missing. The ids repeat
// the PropId values, and the gaps at 12 and 32 are group headings, which hold no value. A new
// parameter also needs a PropId and a row in AppendRows, which does not read this table.
const Field kFields[] = {
    Name("TrunkTex", 4, FieldKind::kTexture),
    F("TrunkHeight", 5, &P::trunkHeight),
    F("TrunkTopDiam", 6, &P::trunkTopDiam),
    F("TrunkBotDiam", 7, &P::trunkBotDiam),
    F("TrunkCurveFactor", 8, &P::trunkCurveFactor),
    I("TrunkNumSegs", 9, &P::trunkNumSegs),
    I("TrunkNumSides", 10, &P::trunkNumSides),
    I("TrunkSeed", 11, &P::trunkSeed),
    Name("BranchModel", 13, FieldKind::kBranchModel),
    I("NumBranches", 14, &P::numBranches),
    F("BranchStartHeight", 15, &P::branchStartHeight),
    F("BranchEndHeight", 16, &P::branchEndHeight),
    F("BranchSpacingDist", 17, &P::branchSpacingDist),
    F("BranchSpacingAngle", 18, &P::branchSpacingAngle),
    RF("BranchMinScaleTop", 19, &P::branchScale, &R::minTop),
    RF("BranchMaxScaleTop", 20, &P::branchScale, &R::maxTop),
    RF("BranchMinScaleBottom", 21, &P::branchScale, &R::minBottom),
    RF("BranchMaxScaleBottom", 22, &P::branchScale, &R::maxBottom),
    RF("BranchMinTiltTop", 23, &P::branchTilt, &R::minTop),
    RF("BranchMaxTiltTop", 24, &P::branchTilt, &R::maxTop),
    RF("BranchMinTiltBottom", 25, &P::branchTilt, &R::minBottom),
    RF("BranchMaxTiltBottom", 26, &P::branchTilt, &R::maxBottom),
    RF("BranchMinRollTop", 27, &P::branchRoll, &R::minTop),
    RF("BranchMaxRollTop", 28, &P::branchRoll, &R::maxTop),
    RF("BranchMinRollBottom", 29, &P::branchRoll, &R::minBottom),
    RF("BranchMaxRollBottom", 30, &P::branchRoll, &R::maxBottom),
    I("BranchSeed", 31, &P::branchSeed),
    Name("FoliageModel", 33, FieldKind::kFoliageModel),
    CI("FoliageMinTop", 34, &C::minTop),
    CI("FoliageMaxTop", 35, &C::maxTop),
    CI("FoliageMinBottom", 36, &C::minBottom),
    CI("FoliageMaxBottom", 37, &C::maxBottom),
    RF("FoliageMinTiltTop", 38, &P::foliageTilt, &R::minTop),
    RF("FoliageMaxTiltTop", 39, &P::foliageTilt, &R::maxTop),
    RF("FoliageMinTiltBottom", 40, &P::foliageTilt, &R::minBottom),
    RF("FoliageMaxTiltBottom", 41, &P::foliageTilt, &R::maxBottom),
    RF("FoliageMinRollTop", 42, &P::foliageRoll, &R::minTop),
    RF("FoliageMaxRollTop", 43, &P::foliageRoll, &R::maxTop),
    RF("FoliageMinRollBottom", 44, &P::foliageRoll, &R::minBottom),
    RF("FoliageMaxRollBottom", 45, &P::foliageRoll, &R::maxBottom),
    I("FoliageSeed", 46, &P::foliageSeed),
};

// Returns a reference, so the same lookup serves reading and writing. Call it only for kFloat
// entries: any other kind has f, ranges and rf all null, and following them is undefined. For
// "BranchMaxTiltTop" f is null, so the result is p.branchTilt.maxTop.
float& FloatOf(P& p, const Field& field) { return field.f ? p.*field.f : (p.*field.ranges).*field.rf; }
// Call it only for kInt entries. When i is null the value is taken to be one of the foliage
// counts, as with "FoliageMinTop", which gives p.foliageCount.minTop.
int& IntOf(P& p, const Field& field) { return field.i ? p.*field.i : p.foliageCount.*field.ri; }

// A linear search is enough for a table this short. Ids are unique in it, so the first match is
// the only one; null tells the caller that the id holds no stored value, as with the group
// headings.
const Field* FieldById(int id) {
    for (const Field& field : kFields) {
        if (field.id == id) return &field;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and resources

void TreeEditor::SetModelPathChooser(ModelPathChooser chooser) { gChooser = chooser; }

// mDirty keeps its initial value of true here, so a designer that neither InitFromTool nor Load
// has built grows its tree at its first Update.
TreeEditor::TreeEditor(int index, std::uint32_t magic) : Object(index, magic) {
    AddFlags(kFlagLightmapOdd | kFlagLightmapEven);
    char name[32];
    // The number comes from the program's name counter. The longest result, "Tree" with an
    // 11-character int and the terminator, takes 16 of the 32 bytes.
    std::snprintf(name, sizeof name, "Tree%d", render::NextNameNumber());
    mModel.Set(App::CreateModel(name));
    SetTrunkTexture(kDefaultBark);
    SetBranchModel(kDefaultBranchModel);
    SetFoliageModel(kDefaultFoliageModel);
}

// Lets go of the resources in the reverse of the order in which the constructor took them.
TreeEditor::~TreeEditor() {
    mFoliageModel.Clear();
    mBranchModel.Clear();
    mTrunkTex.Clear();
    mModel.Clear();
}

Model* TreeEditor::GetModel() const { return mModel.As<Model>(); }

// Keeps the name apart from the texture, so that it can still be shown and saved if no texture was
// obtained. It does not mark a rebuild: SetProperty does that itself, and Load builds straight
// afterwards. Other callers must see to the rebuild themselves.
void TreeEditor::SetTrunkTexture(const std::string& name) {
    mTrunkTexName = name;
    mTrunkTex.Set(render::FetchTexture(name));
}

void TreeEditor::SetBranchModel(const std::string& name) {
    mBranchModelName = name;
    // Without a data store, or with an empty name, the reference is set to null, which also drops
    // the model held before. The name stored above survives either way.
    mBranchModel.Set(gDataStore && !name.empty() ? App::GetModelInstance(name, "") : nullptr);
}

void TreeEditor::SetFoliageModel(const std::string& name) {
    mFoliageModelName = name;
    mFoliageModel.Set(gDataStore && !name.empty() ? App::GetModelInstance(name, "") : nullptr);
}

// The name held by the loaded texture wins over the one that was given, so the panel and the scene
// file show what is really in use. The stored name is only the fallback.
std::string TreeEditor::TrunkTextureName() const {
    if (const Texture* t = mTrunkTex.As<Texture>()) return t->Name();
    return mTrunkTexName;
}

std::string TreeEditor::BranchModelName() const {
    if (Model* m = mBranchModel.As<Model>()) return m->GetName();
    return mBranchModelName;
}

std::string TreeEditor::FoliageModelName() const {
    if (Model* m = mFoliageModel.As<Model>()) return m->GetName();
    return mFoliageModelName;
}

// Clearing the flag after the build keeps the next Update from growing the same tree a second
// time.
void TreeEditor::InitFromTool(const Vec3& position) {
    mPos = position;
    Build();
    mDirty = false;
}

// ---------------------------------------------------------------------------------------------
// Placement and transforms

void TreeEditor::Place() {
    // The turn comes before the move, so the tree spins about its own foot and not about the world
    // origin. The height comes from the terrain query; mPos itself is not changed, so the stored y
    // can differ from the height at which the tree stands.
    Matrix m = Matrix::RotationY(mAngle);
    m.Translate(mPos.x, SurfaceHeightAt(mPos, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain), mPos.z);
    if (Model* model = GetModel()) {
        model->Use();
        if (ModelNode* root = model->GetRootNode()) root->SetMatrix(m);
    }
    MarkChanged();
}

void TreeEditor::Update() {
    // The rebuild comes before the terrain check, so that a Place in the same call sets the matrix
    // on the root of the new tree. Clearing the flag here is what turns a batch of property
    // changes into a single build.
    if (mDirty) {
        Build();
        mDirty = false;
    }
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    if (terrain && terrain->HasChanged()) Place();
}

// Works from the position at the start of the drag and not from mPos, so repeated calls with a
// growing offset do not add up.
void TreeEditor::Translate(const Matrix&, const Vec3& startPosition, const Vec3& offset) {
    mPos = startPosition + offset;
    Place();
}

// The angle is also the one at the start of the drag. Starting at 1.0, a delta of 0.5 gives 1.5,
// and a later call with 0.7 gives 1.7, not 2.2. The foot moves around the pivot while the tree
// turns by the same delta.
void TreeEditor::Rotate(const Matrix&, const Vec3& pivot, const Vec3& startPosition, float angle, float angleDelta) {
    mPos = TurnAboutVertical(startPosition, pivot, angleDelta);
    mAngle = angle + angleDelta;
    Place();
}

// Only the delta is used: it moves the foot relative to the pivot. Neither mParams nor the root's
// scale is touched, so no rebuild is needed.
void TreeEditor::Scale(const Matrix&, const Vec3& pivot, const Vec3& startPosition, const Vec3&,
                       const Vec3& scaleDelta) {
    mPos = ScaleAbout(startPosition, pivot, scaleDelta);
    Place();
}

// The caller receives a pointer, so the identity matrix passed in is a member; a local one would
// be gone once the call returned.
const Matrix* TreeEditor::GetMatrix() { return modelobject::RootMatrix(GetModel(), &mIdentity); }

// ---------------------------------------------------------------------------------------------
// Drawing and picking

const BoundingBox& TreeEditor::GetBounds() { return mBounds = modelobject::GetBounds(GetModel()); }

bool TreeEditor::GetScreenRect(wnd::RECT* out) { return modelobject::GetScreenRect(GetModel(), out); }

void TreeEditor::HitTest(HitQuery& query) { modelobject::HitTest(GetModel(), this, query, IsSelected()); }

void TreeEditor::Render(RenderContext& rc) {
    Model* model = GetModel();
    // When the simplified drawing has handled the tree, nothing more is drawn, not even the
    // selection rectangle.
    if (modelobject::DrawSimplified(model, *this, rc, kDefaultColour)) return;
    model->Draw(rc);
    // A selected tree that belongs to a group gets no rectangle or triangle count of its own.
    if (!IsSelected() || !GroupHandle().IsEmpty()) return;
    model->DrawScreenRect(rc, kDefaultColour);
    if (gScene && gScene->CountSelected(false) > 0) {
        char text[64];
        // Even the longest int gives 31 characters and a terminator, so the text fits the buffer.
        std::snprintf(text, sizeof text, "Tree Designer: %d tris", mTriangleCount);
        rc.DrawText(kTextX, kTextY, text, kDefaultColour);
    }
}

void TreeEditor::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void TreeEditor::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

// ---------------------------------------------------------------------------------------------
// Saving the model

bool TreeEditor::SaveModelAs() {
    std::string path;
    const ModelPathChooser choose = gChooser ? gChooser : DialogChooser;
    // A chooser that returns true but leaves the path empty is treated as a cancel. Neither case
    // shows an error, since nothing was attempted.
    if (!choose(path) || path.empty()) return false;
    return SaveModelTo(path);
}

bool TreeEditor::SaveModelTo(const std::string& path) {
    Model* model = GetModel();
    // A missing model or root leaves written false, so it ends in the same error message as a
    // failed write.
    ModelNode* root = model ? model->GetRootNode() : nullptr;
    bool written = false;
    if (root) {
        // The file holds the tree in its own space; the placed designer is left as it was.
        const Matrix placed = root->GetMatrix();
        root->SetMatrix(Matrix::Identity());
        written = model->Save(path);
        // Put back whether or not the write succeeded, so that a failed save cannot leave the tree
        // standing at the origin. This works because placed is a copy of the matrix, not a
        // reference to the one replaced above.
        root->SetMatrix(placed);
    }
    if (!written) App::Error(kStrWriteError, path);
    return written;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void TreeEditor::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteVec3("Pos", mPos);
    persist.WriteFloat("Angle", mAngle);
    // Numbers are written as they are stored, without being held to the panel's ranges. The three
    // names go through the getters, so a loaded resource is saved under its own name.
    for (const Field& field : kFields) {
        switch (field.kind) {
            case FieldKind::kFloat: persist.WriteFloat(field.key, FloatOf(mParams, field)); break;
            case FieldKind::kInt: persist.WriteInt(field.key, IntOf(mParams, field)); break;
            case FieldKind::kTexture: persist.WriteString(field.key, TrunkTextureName()); break;
            case FieldKind::kBranchModel: persist.WriteString(field.key, BranchModelName()); break;
            case FieldKind::kFoliageModel: persist.WriteString(field.key, FoliageModelName()); break;
        }
    }
}

void TreeEditor::Load(Persist& persist) {
    Object::Load(persist);
    persist.ReadVec3("Pos", mPos, Vec3());
    persist.ReadFloat("Angle", mAngle, 0.0f);
    // The names are collected first and applied after the loop, because the setters both store a
    // name and fetch the resource, while reading needs only a string to fill.
    std::string bark, branch, foliage;
    for (const Field& field : kFields) {
        switch (field.kind) {
            // The fallback is 0, not the value a new designer has in Params. A scene without
            // "TrunkHeight" therefore loads a height of 0, not 140, and grows no tree.
            case FieldKind::kFloat: persist.ReadFloat(field.key, FloatOf(mParams, field), 0.0f); break;
            case FieldKind::kInt: persist.ReadInt(field.key, IntOf(mParams, field), 0); break;
            case FieldKind::kTexture: persist.ReadString(field.key, bark, ""); break;
            case FieldKind::kBranchModel: persist.ReadString(field.key, branch, ""); break;
            case FieldKind::kFoliageModel: persist.ReadString(field.key, foliage, ""); break;
        }
    }
    SetTrunkTexture(bark);
    SetBranchModel(branch);
    SetFoliageModel(foliage);
    // Must follow the three setters, which provide the bark and part models the tree is grown
    // from. The flag is cleared afterwards because the result already matches the loaded values.
    Build();
    mDirty = false;
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& TreeEditor::PropertyTable() {
    // One table for the whole class, created at the first call; InitClass fills it.
    static PropList table;
    return table;
}

// Takes the values as arguments and touches no object, so InitClass can pass the defaults and
// GetProps the values of one designer. It only adds to the end of the list; the title is left to
// the caller.
void TreeEditor::AppendRows(PropList& list, const Params& p, const std::string& bark, const std::string& branch,
                            const std::string& foliage) {
    const auto number = [&list](int id, int kind, float value, int precision, float min, float max, const char* label) {
        list.PushBack(PropEntry::InitFloat(id, kind, value, precision, min, max, label));
    };
    // Adds the four rows of one range group under consecutive ids. The labels are taken as a
    // reference to an array of exactly four, so a list of another length does not compile.
    const auto ranges = [&number](int firstId, int kind, const Ranges& r, float min, float max,
                                  const char* const (&labels)[4]) {
        const float values[4] = {r.minTop, r.maxTop, r.minBottom, r.maxBottom};
        // The order of values must match the order of ids in kFields. With firstId 19 the rows are
        // 19 for minTop, 20 for maxTop, 21 for minBottom and 22 for maxBottom.
        for (int k = 0; k < 4; ++k) number(firstId + k, kind, values[k], 0, min, max, labels[k]);
    };
    static const char* const kScaleLabels[4] = {"Min scale top", "Max scale top", "Min scale bottom", "Max scale bottom"};
    static const char* const kTiltLabels[4] = {"Min tilt top", "Max tilt top", "Min tilt bottom", "Max tilt bottom"};
    static const char* const kRollLabels[4] = {"Min roll top", "Max roll top", "Min roll bottom", "Max roll bottom"};
    static const char* const kCountLabels[4] = {"Min foliage top", "Max foliage top", "Min foliage bottom",
                                                "Max foliage bottom"};

    list.PushBack(PropEntry(kPropIdTrunkGroup, "Trunk", kPropGroup, "1"));
    list.PushBack(PropEntry(kPropIdTrunkTex, bark, kPropTexture, res::ResString(kStrMaterial), kBarkFolder));
    number(kPropIdTrunkHeight, kKindLength, p.trunkHeight, 0, 1.0f, 120.0f, "Height");
    number(kPropIdTrunkTopDiam, kKindLength, p.trunkTopDiam, 0, 1.0f, 36.0f, "Top diameter");
    number(kPropIdTrunkBotDiam, kKindLength, p.trunkBotDiam, 0, 1.0f, 36.0f, "Bottom diameter");
    number(kPropIdTrunkCurveFactor, kKindPlain, p.trunkCurveFactor, 0, 0.0f, 100.0f, "Curve factor");
    // The limits here and for the sides below repeat kMinSegments, kMaxSegments, kMinSides and
    // kMaxSides as plain numbers. If the build's limits change, these must be changed with them,
    // or the panel will offer counts that the build does not use.
    list.PushBack(PropEntry::InitInt(kPropIdTrunkNumSegs, p.trunkNumSegs, 1, 60, "# segments"));
    list.PushBack(PropEntry::InitInt(kPropIdTrunkNumSides, p.trunkNumSides, 3, 24, "# sides"));
    list.PushBack(PropEntry::InitInt(kPropIdTrunkSeed, p.trunkSeed, 0, 32767, "Random seed"));

    list.PushBack(PropEntry(kPropIdBranchGroup, "Branches", kPropGroup, "1"));
    list.PushBack(PropEntry(kPropIdBranchModel, branch, kPropModel, res::ResString(kStrModel), kBranchFolder));
    list.PushBack(PropEntry::InitInt(kPropIdNumBranches, p.numBranches, 1, 60, "# branches"));
    number(kPropIdBranchStartHeight, kKindLength, p.branchStartHeight, 0, 0.0f, 120.0f, "Start height");
    number(kPropIdBranchEndHeight, kKindLength, p.branchEndHeight, 0, 0.0f, 120.0f, "End height");
    // The only number row with a precision of 1; the others use 0.
    number(kPropIdBranchSpacingDist, kKindLength, p.branchSpacingDist, 1, 0.0f, 24.0f, "Spacing distance");
    number(kPropIdBranchSpacingAngle, kKindAngle, p.branchSpacingAngle, 0, 0.0f, 180.0f, "Spacing angle");
    ranges(kPropIdBranchMinScaleTop, kKindPlain, p.branchScale, 10.0f, 200.0f, kScaleLabels);
    ranges(kPropIdBranchMinTiltTop, kKindAngle, p.branchTilt, -80.0f, 80.0f, kTiltLabels);
    ranges(kPropIdBranchMinRollTop, kKindAngle, p.branchRoll, 0.0f, 360.0f, kRollLabels);
    list.PushBack(PropEntry::InitInt(kPropIdBranchSeed, p.branchSeed, 0, 32767, "Random seed"));

    list.PushBack(PropEntry(kPropIdFoliageGroup, "Foliage", kPropGroup, "1"));
    list.PushBack(PropEntry(kPropIdFoliageModel, foliage, kPropModel, res::ResString(kStrModel), kFoliageFolder));
    // Copied into an array in id order, so the loop can give ids 34 to 37 to minTop, maxTop,
    // minBottom and maxBottom.
    const int counts[4] = {p.foliageCount.minTop, p.foliageCount.maxTop, p.foliageCount.minBottom,
                           p.foliageCount.maxBottom};
    for (int k = 0; k < 4; ++k) {
        list.PushBack(PropEntry::InitInt(kPropIdFoliageMinTop + k, counts[k], 0, 99, kCountLabels[k]));
    }
    ranges(kPropIdFoliageMinTiltTop, kKindAngle, p.foliageTilt, -80.0f, 80.0f, kTiltLabels);
    ranges(kPropIdFoliageMinRollTop, kKindAngle, p.foliageRoll, 0.0f, 360.0f, kRollLabels);
    list.PushBack(PropEntry::InitInt(kPropIdFoliageSeed, p.foliageSeed, 0, 32767, "Random seed"));
}

void TreeEditor::InitClass() {
    // The base table must be filled first, because its rows are copied below.
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // A table that already has rows is left alone, so a second call does not add every row twice.
    if (!t.Empty()) return;
    // Not registered as class defaults: a new designer always starts from its construction
    // values, whatever the Add tool's panel shows.
    t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
    // Copying starts at index 1, which leaves out the base table's first row; this table has just
    // been given its own title row.
    t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
    // A fresh Params supplies the construction values, and the names are the default constants, so
    // no designer or loaded resource is needed here.
    AppendRows(t, Params(), kDefaultBark, kDefaultBranchModel, kDefaultFoliageModel);
}

void TreeEditor::GetProps(PropList& list) {
    // The title is added only to an empty list. Rows that a caller has already put in stay in
    // front, and the designer's rows follow them.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendRows(list, mParams, TrunkTextureName(), BranchModelName(), FoliageModelName());
    list.PushBack(PropEntry(kPropIdSave, "Save...", kPropButton));
}

void TreeEditor::SetProperty(int id, const std::string& text, const PropRawValues*) {
    const Field* field = FieldById(id);
    // An id without a field, such as a group heading, changes nothing and does not cause a
    // rebuild.
    if (!field) return;
    switch (field->kind) {
        // Text that does not start with a number is stored as 0, and anything after the number is
        // dropped, so "12abc" gives 12. The value is not held to the row's range here.
        case FieldKind::kFloat: FloatOf(mParams, *field) = static_cast<float>(std::atof(text.c_str())); break;
        case FieldKind::kInt: IntOf(mParams, *field) = std::atoi(text.c_str()); break;
        case FieldKind::kTexture: SetTrunkTexture(text); break;
        case FieldKind::kBranchModel: SetBranchModel(text); break;
        case FieldKind::kFoliageModel: SetFoliageModel(text); break;
    }
    // Only marks the tree; the build waits for the next Update, so several properties set in a row
    // cost one build. The flag is set even when the new value equals the old one.
    mDirty = true;
}

void TreeEditor::GetProperty(int id, std::string& text, PropRawValues*) {
    const Field* field = FieldById(id);
    // For an unknown id the caller's text is left as it was, so it should hold a sensible value
    // before the call.
    if (!field) return;
    switch (field->kind) {
        case FieldKind::kFloat: text = FloatText(FloatOf(mParams, *field)); break;
        case FieldKind::kInt: text = std::to_string(IntOf(mParams, *field)); break;
        // The name getters are used here as in GetProps and Save, so all three report the same
        // name for a resource.
        case FieldKind::kTexture: text = TrunkTextureName(); break;
        case FieldKind::kBranchModel: text = BranchModelName(); break;
        case FieldKind::kFoliageModel: text = FoliageModelName(); break;
    }
}
