// Models: loading with the default fallback, the file reader and writer, instances, bounds,
// drawing, picking, the screen-rectangle marker and the whole-model operations.

#include "render/Model.h"

#include <climits>
#include <cmath>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/ScreenProjection.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/Plane.h"
#include "render/Device.h"
#include "render/LightmapPasses.h"
#include "render/Mesh.h"
#include "render/ModelCache.h"
#include "render/ModelFormat.h"
#include "render/RenderContext.h"
#include "render/View.h"

using namespace modelfile;

namespace {

// The marker drawn around a model during the deferred flush.
class ScreenRectItem final : public RenderItem {
public:
    ScreenRectItem(Model* model, std::uint32_t colour) : mModel(model), mColour(colour) { distance = 0.0f; }
    // By the time the item is rendered, gFlushingDeferred must be set, so this second call to
    // DrawScreenRect takes its drawing branch; otherwise it would only queue another item.
    void Render(RenderContext& rc) override { mModel.As<Model>()->DrawScreenRect(rc, mColour); }

private:
    // The item outlives the DrawScreenRect call that queued it, so the model is held by reference
    // object rather than by bare pointer.
    ResourceRef mModel;
    std::uint32_t mColour;
};

}  // namespace

// The root exists from construction on, and ClearTree and SetRootNode only ever swap it for
// another node, so the methods use mRoot without a null test.
Model::Model(std::string_view name) : Resource(name), mRoot(std::make_unique<ModelNode>("", this)) {}

Model::~Model() {
    // The copied nodes go first, while the reference to the base model they came from is still
    // held. Unload keeps the same order.
    mRoot.reset();
    mInstanceSource.Clear();
}

void Model::ClearTree() {
    mRoot = std::make_unique<ModelNode>("", this);
    // The last hit node pointed into the tree just destroyed.
    mLastHitNode = nullptr;
    mFlags |= kBoundsDirty;
}

void Model::Load() {
    if (!mInstanceBaseName.empty()) {
        // A purged instance: its tree is rebuilt from the base model.
        MakeInstance(render::GetModel(mInstanceBaseName));
        return;
    }
    mFlags |= kFromOwnFile;
    std::unique_ptr<DataStream> stream = gDataStore ? gDataStore->Open(Name()) : nullptr;
    // A failed ReadFile has already reset the tree, so the default model below is not mixed with
    // nodes from a half-read file.
    if (!stream || !ReadFile(*stream)) {
        App::Log("Model %s not found, loading %s", Name().c_str(), kDefaultPath);
        // The tree will now come from the default file. MakeInstance copies this flag from its
        // base, so instances of this model inherit the answer too.
        mFlags &= ~kFromOwnFile;
        stream.reset();
        stream = gDataStore ? gDataStore->Open(kDefaultPath) : nullptr;
        if (!stream || !ReadFile(*stream)) {
            App::Fatal("Error opening %s", kDefaultPath);
            return;
        }
    }
    stream->Close();
}

// mInstanceBaseName is kept on purpose: Load tests it to rebuild a purged instance from its base
// instead of looking for a file.
void Model::Unload() {
    ClearTree();
    mInstanceSource.Clear();
    MarkUnloaded();
}

bool Model::ReadFile(DataStream& stream) {
    if (!ReadFromStream(stream)) {
        ClearTree();
        return false;
    }
    return true;
}

// Works in two phases: reading the tree collects bone names in state.pending, and they are bound
// to nodes only once the whole tree is there, since a name may refer to a node read later.
bool Model::ReadFromStream(DataStream& stream) {
    ClearTree();
    std::uint8_t header[kModelHeaderBytes];
    if (!ReadFileHeader(stream, header, sizeof header, kModelMagic, kModelVersion, Name(), "model")) return false;
    ModelNode::ReadState state;
    if (!mRoot->Read(stream, state)) return false;
    MarkLoaded();
    BindPending(state.pending, true);
    return true;
}

// The file reader asks for sorting after binding; MakeInstance, which copies an existing tree,
// does not.
void Model::BindPending(std::vector<ModelNode::PendingBones>& pending, bool sort) {
    for (ModelNode::PendingBones& p : pending) {
        p.node->BindBones(p.names);
        if (sort) p.node->SortBoneBindings();
    }
}

bool Model::Write(DataStream& stream) {
    Use();
    std::uint8_t header[kModelHeaderBytes];
    StoreU32(header, kModelMagic);
    StoreU32(header + 4, kModelVersion);
    // The tree is written only after the header went out in full; a short write ends here with
    // false.
    return stream.Write(header, sizeof header) == sizeof header && mRoot->Write(stream);
}

bool Model::Save(const std::string& path) {
    FileStream file;
    if (!file.Open(path, "wb")) return false;
    const bool written = Write(file);
    // Flush comes first in the expression so that it runs even when writing failed; success needs
    // both.
    return file.Flush() && written;
}

void Model::MakeEmpty() {
    Unload();
    // Without this a later Load would rebuild the old instance. Marking the model loaded lets the
    // empty tree stand as its content.
    mInstanceBaseName.clear();
    MarkLoaded();
}

void Model::MakeInstance(Model* base) {
    // Copying from itself would fail, because ClearTree below destroys the tree that is to be
    // copied.
    if (!base || base == this) return;
    base->Use();
    ClearTree();
    ModelNode* source = base->GetRootNode();
    mRoot->SetName(source->GetName());
    ModelNode::ReadState state;
    mRoot->CopyFrom(*source, state);
    mInstanceSource.Set(base);
    mInstanceBaseName = base->Name();
    MarkLoaded();
    // Only the kFromOwnFile bit is taken from the base; the instance keeps its other flags, such
    // as the dynamic and screen-pick ones.
    mFlags = (mFlags & ~kFromOwnFile) | (base->mFlags & kFromOwnFile);
    BindPending(state.pending, false);
}

void Model::SetRootNode(std::unique_ptr<ModelNode> root) {
    if (!root) return;
    mRoot = std::move(root);
    mLastHitNode = nullptr;
    mFlags |= kBoundsDirty;
}

ModelNode* Model::GetRootNode() {
    Use();
    return mRoot.get();
}

std::string Model::GetName() const { return mInstanceBaseName.empty() ? Name() : mInstanceBaseName; }

void Model::SetScreenPick(bool on) {
    if (on) {
        mFlags |= kScreenPick;
    } else {
        mFlags &= ~kScreenPick;
    }
}

BoundingBox Model::GetBounds() {
    Use();
    if (mFlags & kBoundsDirty) {
        BoundingBox box;
        mRoot->ExtendBounds(Matrix::Identity(), box);
        // A tree without geometry leaves the box invalid, so callers get a box of zero size at the
        // root's position instead.
        if (!box.IsValid()) {
            const Vec3 origin = mRoot->GetMatrix().GetTranslation();
            box.min = box.max = origin;
        }
        mBounds = box;
        mFlags &= ~kBoundsDirty;
    }
    return mBounds;
}

void Model::Draw(RenderContext& rc) {
    Use();
    const int state = gDevice ? gDevice->GetCaptureState() : 0;
    // In capture state 2 models without dynamic parts are skipped, and in state 1 those that are
    // wholly dynamic. A partly dynamic model passes both tests and is drawn in either state,
    // leaving the choice to its nodes.
    if (!(mFlags & kHasDynamic) && state == 2) return;
    if ((mFlags & kHasDynamic) && (mFlags & kWhollyDynamic) && state == 1) return;
    if (!rc.IsVisible(GetBounds())) return;
    mRoot->Draw(rc);
}

// ---------------------------------------------------------------------------------------------
// Picking

bool Model::ScreenPick(HitQuery& query) {
    const ScreenProjection* projection = GetScreenProjection();
    if (!projection || !gView) return false;
    // The rectangle starts inside out, so the first extent merged into it replaces all four sides.
    wnd::RECT rect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    if (!GetScreenRect(rect)) return false;
    float sx = 0.0f, sy = 0.0f;
    projection->ProjectPoint(Matrix::Identity(), query.from, sx, sy);
    // Checked before rounding, because lround has no defined result for values a long cannot hold;
    // 1e9 still fits 32 bits.
    if (!std::isfinite(sx) || !std::isfinite(sy) || std::fabs(sx) > 1e9f || std::fabs(sy) > 1e9f) return false;
    const long x = std::lround(sx), y = std::lround(sy);
    // Right and bottom are exclusive: with left 10 and right 20, x from 10 to 19 hits and 20
    // misses.
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) return false;
    // A plane through the centre of the bounds, facing the camera.
    const Matrix& toWorld = gView->GetCamera().GetInverseViewMatrix();
    const Vec3 centre = GetBounds().Center();
    // The camera's up and right axes, turned into world space, span the plane. Their length of 10
    // does not affect its orientation.
    const Vec3 up = TransformNormal(Vec3(0.0f, 10.0f, 0.0f), toWorld);
    const Vec3 right = TransformNormal(Vec3(10.0f, 0.0f, 0.0f), toWorld);
    const Plane plane = Plane::FromPoints(centre, centre + up, centre + right);
    Vec3 point;
    if (!IntersectLinePlane(query.from, query.to, plane, point)) return false;
    const float distance = point.Distance(query.from);
    // Written as a negation so that a NaN distance is rejected as well; an equal distance keeps
    // the earlier hit.
    if (!(distance < query.hitDistance)) return false;
    query.hitPoint = point;
    query.hitDistance = distance;
    query.hitNormal = Vec3(0.0f, 1.0f, 0.0f);
    query.hitPart = -1;
    query.hitExtra = 0;
    mLastHitNode = nullptr;
    return true;
}

void Model::HitTest(HitQuery& query, bool forceScreenPick) {
    Use();
    if ((query.flags & kHitFirst) && query.HasHit()) return;
    const int rootFlags = mRoot->GetFlags();
    if (!(rootFlags & ModelNode::kVisible) || (rootFlags & ModelNode::kNoHitTest)) return;
    if ((rootFlags & ModelNode::kIgnoredByMode5) && query.mode == 5) return;
    // In mode 1 the screen rectangle replaces the geometry test altogether: a miss there does not
    // fall through to the triangles.
    if (query.mode == 1 && (forceScreenPick || (mFlags & kScreenPick))) {
        ScreenPick(query);
        return;
    }
    const BoundingBox bounds = GetBounds();
    // The two box tests run from cheap to costly and spare the walk through the nodes for models
    // the ray cannot reach.
    if (!query.bounds.Intersects(bounds)) return;
    if (!IntersectRayBox(bounds, query.from, query.direction, query.length, nullptr)) return;
    mRoot->HitTest(Matrix::Identity(), query);
}

bool Model::GetScreenRect(wnd::RECT& rect) {
    Use();
    return mRoot->GetScreenRect(Matrix::Identity(), rect);
}

void Model::DrawScreenRect(RenderContext& rc, std::uint32_t colour) {
    if (!gFlushingDeferred) {
        rc.AddDeferred(new ScreenRectItem(this, colour));
        return;
    }
    wnd::RECT rect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    if (GetScreenRect(rect)) rc.DrawRect2D(rect, colour);
}

// ---------------------------------------------------------------------------------------------
// Whole-model operations

ModelNode* Model::FindNode(std::string_view name) {
    Use();
    return mRoot->FindNode(name);
}

void Model::FindNodesByPrefix(std::string_view prefix, std::vector<NodeMatch>& out) {
    Use();
    mRoot->FindNodesByPrefix(prefix, Matrix::Identity(), out);
}

std::unique_ptr<ModelNode> Model::DetachNode(ModelNode* node) {
    Use();
    // The root cannot be detached, as the model must keep one. The caller owns the returned
    // subtree; null means the node was not found below the root.
    if (!node || node == mRoot.get()) return nullptr;
    std::unique_ptr<ModelNode> detached = mRoot->DetachDescendant(node);
    if (detached) {
        // The hit node may lie inside the detached subtree, so it is forgotten without checking.
        if (mLastHitNode) mLastHitNode = nullptr;
        mFlags |= kBoundsDirty;
    }
    return detached;
}

void Model::GetMeshes(std::vector<Mesh*>& out) {
    Use();
    mRoot->GetMeshes(out);
}

int Model::GetTriangleCount() {
    std::vector<Mesh*> meshes;
    GetMeshes(meshes);
    int n = 0;
    // Index counts are taken as triangle lists: 36 indices make 12 triangles.
    for (const Mesh* mesh : meshes) n += mesh->GetIndexCount() / 3;
    return n;
}

void Model::SetMaterial(const Material& material) {
    std::vector<Mesh*> meshes;
    GetMeshes(meshes);
    for (Mesh* mesh : meshes) mesh->SetMaterial(material);
}

void Model::SetTransparencyMode(int mode) {
    Use();
    mRoot->SetTransparencyMode(mode);
}

// With whole set, the nodes are switched too; without it only the model's flags change, which Draw
// reads. Switching off clears both flags whatever whole says.
void Model::SetDynamic(bool dynamic, bool whole) {
    Use();
    if (whole) mRoot->SetDynamic(dynamic);
    if (dynamic) {
        mFlags |= kHasDynamic;
        if (whole) mFlags |= kWhollyDynamic;
    } else {
        mFlags &= ~(kHasDynamic | kWhollyDynamic);
    }
}

void Model::BakeTransforms() {
    Use();
    mRoot->BakeTransforms(Matrix::Identity());
    mFlags |= kBoundsDirty;
}

void Model::LightmapPass(LightmapBuilder& builder) {
    Use();
    LightmapModelPass(*this, builder);
}

void Model::ClearLightmaps() {
    std::vector<Mesh*> meshes;
    GetMeshes(meshes);
    for (Mesh* mesh : meshes) mesh->ClearLightmap();
}

// Unlike Write, this puts no header before the node data, so ReadLighting must start at exactly
// the position where this began.
bool Model::WriteLighting(DataStream& stream) {
    Use();
    return mRoot->WriteLighting(stream);
}

bool Model::ReadLighting(DataStream& stream) {
    Use();
    return mRoot->ReadLighting(stream);
}
