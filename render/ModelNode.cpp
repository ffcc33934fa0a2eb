// Model nodes: names and their rules, the tree's drawing with wind sway and skinning, hit
// tests, screen rectangles, the node records of the model file, bone binding and the bone
// palette, and the per-node lighting stream.

#include "render/ModelNode.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/Scene.h"
#include "app/math/BoundingBox.h"
#include "app/math/HitQuery.h"
#include "app/math/Random.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelFormat.h"
#include "render/RenderContext.h"

using namespace modelfile;

namespace {

// Wind sway by the "WindAmt" setting (0 none .. 3 high): amplitude in radians and speed.
constexpr float kWindAmplitude[4] = {0.0f, 0.02f, 0.08f, 0.15f};
// Draw checks that the setting lies in 1 to 3 before it indexes these tables.
constexpr float kWindSpeed[4] = {0.0f, 1.5f, 3.0f, 4.0f};

// Without a device the state counts as 0, in which MeshesExcluded leaves out neither static nor
// dynamic meshes.
int CaptureState() { return gDevice ? gDevice->GetCaptureState() : 0; }

}  // namespace

ModelNode::ModelNode(std::string_view name, Model* owner) : mModel(owner) { SetName(name); }

ModelNode::~ModelNode() = default;

// The name steers behaviour: the "fx_" prefix hides the node, and "wind" at the start or after an
// underscore, followed by 0, 1 or 2, makes it sway. "tree_wind2" gets strength 1000; "rewind1"
// gets none, because an "e" stands before the word. Only the first "wind" in the name is looked
// at.
void ModelNode::SetName(std::string_view name) {
    mName = std::string(name);
    if (StartsWithNoCase(mName, "fx_")) mFlags &= ~kVisible;
    const std::size_t at = FindNoCase(mName, "wind");
    if (at == std::string::npos || (at != 0 && mName[at - 1] != '_')) return;
    const char strength = at + 4 < mName.size() ? mName[at + 4] : '\0';
    // Strengths are in thousandths: Draw multiplies by 0.001, so 300 gives 0.3 of the amplitude
    // for the current setting.
    if (strength == '0') mWind = 300;
    if (strength == '1') mWind = 500;
    if (strength == '2') mWind = 1000;
    if (mWind != 0) {
        RandomNext();
        // Packs two values: strength in the low 16 bits, a random phase in the 15 above, so that
        // nodes do not swing in step. Strength 500 (0x01F4) with a seed of 0x12345678 gives
        // 0x123401F4. Masking the old value drops a phase left by an earlier name.
        mWind = (mWind & 0xFFFFu) | (((GetRandomSeed() >> 16) & 0x7FFFu) << 16);
    }
}

// Changes the current pose only; mRestMatrix keeps the matrix that was read or copied. The answer
// is the owning model, null for a node without one.
Model* ModelNode::SetMatrix(const Matrix& matrix) {
    mMatrix = matrix;
    if (mModel) mModel->MarkBoundsDirty();
    return mModel;
}

void ModelNode::AddChild(std::unique_ptr<ModelNode> child) {
    if (!child) return;
    // Has to be asked before the move below, which leaves `child` null.
    if (mModel && child->HasDynamicNode()) mModel->mFlags |= Model::kHasDynamic;
    mChildren.push_back(std::move(child));
    if (mModel) mModel->MarkBoundsDirty();
}

bool ModelNode::HasDynamicNode() const {
    if (mFlags & kDynamic) return true;
    for (const auto& child : mChildren) {
        if (child->HasDynamicNode()) return true;
    }
    return false;
}

void ModelNode::AddMesh(std::unique_ptr<Mesh> mesh) {
    if (!mesh) return;
    mMeshes.push_back(std::move(mesh));
    if (mModel) mModel->MarkBoundsDirty();
}

void ModelNode::DeleteChildren() {
    mChildren.clear();
    if (mModel) mModel->MarkBoundsDirty();
}

void ModelNode::DeleteMeshes() {
    mMeshes.clear();
    if (mModel) mModel->MarkBoundsDirty();
}

// Searches depth first below this node and does not compare the node itself, which is why a tree's
// root cannot be detached through it.
std::unique_ptr<ModelNode> ModelNode::DetachDescendant(const ModelNode* node) {
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it) {
        if (it->get() == node) {
            // Ownership is taken out before the erase, which would otherwise delete the whole
            // subtree.
            std::unique_ptr<ModelNode> out = std::move(*it);
            mChildren.erase(it);
            return out;
        }
        if (auto found = (*it)->DetachDescendant(node)) return found;
    }
    return nullptr;
}

void ModelNode::SetDynamic(bool dynamic) {
    if (dynamic) {
        mFlags |= kDynamic;
        // A model without the mark is skipped whole over the captured background, and its
        // dynamic nodes stayed out of that picture: without it they would vanish in a hold.
        if (mModel) mModel->mFlags |= Model::kHasDynamic;
    } else {
        // The model's kHasDynamic mark stays set, since nodes outside this subtree may still be
        // dynamic.
        mFlags &= ~kDynamic;
    }
    for (auto& child : mChildren) child->SetDynamic(dynamic);
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool ModelNode::MeshesExcluded() const {
    // While the static background is captured, static meshes are already in the picture;
    // while it is being captured, dynamic ones must stay out of it.
    const int state = CaptureState();
    // State 1 leaves out dynamic nodes, state 2 static ones, and other states none.
    return (mFlags & kDynamic) ? state == 1 : state == 2;
}

void ModelNode::DrawMeshes(RenderContext& rc) {
    for (auto& mesh : mMeshes) mesh->Draw(rc);
}

void ModelNode::DrawSkinned(RenderContext& rc) {
    std::vector<Matrix>& palette = rc.BonePalette();
    // One entry more than there are bindings: with three bones, entries 1 to 3 are theirs and
    // entry 0 stays the identity. A bone that could not be bound keeps the identity too.
    palette.assign(mBindings.size() + 1, Matrix::Identity());
    const ModelNode* first = nullptr;
    for (const BoneBinding& b : mBindings) {
        if (b.bone) {
            first = b.bone;
            break;
        }
    }
    // The walk starts at the first bound bone with an identity parent, so matrices above that bone
    // do not count and only bones in its subtree are filled in. SortBoneBindings puts bones in
    // tree order, which makes this the earliest one in the tree.
    if (first) first->BuildBonePalette(palette, mBindings, Matrix::Identity());
    {
        WorldMatrixGuard guard(rc, mModel->GetRootNode()->GetMatrix(), true);
        DrawMeshes(rc);
    }
    // The palette belongs to the context and is shared, so it is emptied before other nodes draw
    // with it.
    palette.clear();
    palette.shrink_to_fit();
    // The vertices now hold this pose: bounds and hit tests must see it, not the last one.
    mModel->MarkBoundsDirty();
}

void ModelNode::Draw(RenderContext& rc) {
    // A hidden node hides its whole subtree, unlike an excluded one, whose children are still
    // visited because each decides for itself.
    if (!(mFlags & kVisible)) return;
    const bool excluded = MeshesExcluded();
    if (!mBindings.empty()) {
        // A skinned node's meshes are placed by its bones in the model's root frame; its own
        // children are not drawn.
        if (!excluded) DrawSkinned(rc);
        return;
    }
    const int windAmt = gSettings ? gSettings->windAmt : 0;
    // Sway needs a realtime scene, a hardware device and a setting within the wind tables. An
    // excluded node does not sway, and neither do its children on its account.
    const bool sway = mWind != 0 && gScene && gScene->IsRealtime() && !excluded && gDevice && !gDevice->IsSoftware() &&
                      windAmt > 0 && windAmt < 4;
    Matrix local = mMatrix;
    if (sway) {
        // Undoes the packing of SetName: the phase is an offset added to the time, the low half a
        // strength in thousandths.
        const float phase = static_cast<float>((mWind >> 16) & 0x7FFFu);
        const float strength = static_cast<float>(mWind & 0xFFFFu) * 0.001f;
        const float angle = (phase + gTime) * kWindSpeed[windAmt];
        // Setting 2 with strength 500 gives 0.08 * 0.5 = 0.04 radians at most.
        const float amplitude = kWindAmplitude[windAmt] * strength;
        Matrix sway;
        sway.RotateX(std::sin(angle) * amplitude);
        // The factor 1.2 keeps the two axes out of step; the combined motion repeats only after
        // five turns of the first angle and six of the second.
        sway.RotateZ(std::cos(1.2f * angle) * amplitude);
        // The sway stands on the left, so it acts in the node's own space, about its origin,
        // before the node is placed. mMatrix itself is unchanged: the swing does not add up over
        // frames, and bounds and hit tests see the node at rest.
        local = sway * mMatrix;
    }
    // Has to live until the function ends, since both the children and the node's own meshes are
    // drawn under this matrix. Children thereby inherit the sway.
    WorldMatrixGuard guard(rc, local, false);
    for (auto& child : mChildren) child->Draw(rc);
    if (!excluded) DrawMeshes(rc);
}

// ---------------------------------------------------------------------------------------------
// Queries

void ModelNode::HitTest(const Matrix& parent, HitQuery& query) {
    // Either flag shuts out the subtree as well. BindBones relies on this to keep bones out of hit
    // tests.
    if (!(mFlags & kVisible) || (mFlags & kNoHitTest)) return;
    if ((mFlags & kIgnoredByMode5) && query.mode == 5) return;
    // Own matrix first, then the parent's: the walks in this file all accumulate in this order.
    const Matrix accumulated = mMatrix * parent;
    for (auto& child : mChildren) {
        child->HitTest(accumulated, query);
        // With kHitFirst the walk ends at the first hit, and this check carries the stop up
        // through the parents. Without it, all meshes are tried, and mLastHitNode ends as the node
        // of the last mesh that reported a hit.
        if ((query.flags & kHitFirst) && query.HasHit()) return;
    }
    for (auto& mesh : mMeshes) {
        if (mesh->HitTest(accumulated, query) && mModel) mModel->mLastHitNode = this;
        if ((query.flags & kHitFirst) && query.HasHit()) return;
    }
}

bool ModelNode::GetScreenRect(const Matrix& parent, wnd::RECT& rect) const {
    if (!(mFlags & kVisible)) return false;
    const Matrix accumulated = mMatrix * parent;
    bool any = false;
    // The call stands left of the || on purpose: the other way round, it would be skipped once
    // `any` is true and later meshes would not widen the rectangle.
    for (const auto& mesh : mMeshes) any = mesh->GetScreenRect(accumulated, rect) || any;
    for (const auto& child : mChildren) any = child->GetScreenRect(accumulated, rect) || any;
    return any;
}

void ModelNode::GetMeshes(std::vector<Mesh*>& out) const {
    for (const auto& mesh : mMeshes) out.push_back(mesh.get());
    for (const auto& child : mChildren) child->GetMeshes(out);
}

int ModelNode::CountMeshes() const {
    int n = static_cast<int>(mMeshes.size());
    for (const auto& child : mChildren) n += child->CountMeshes();
    return n;
}

void ModelNode::SetTransparencyMode(int mode) {
    for (auto& mesh : mMeshes) mesh->SetTransparencyMode(mode);
    for (auto& child : mChildren) child->SetTransparencyMode(mode);
}

// Case is ignored and the first match depth first wins, this node before its children, so a later
// node of the same name is not reachable this way.
ModelNode* ModelNode::FindNode(std::string_view name) {
    if (EqualsNoCase(mName, name)) return this;
    for (auto& child : mChildren) {
        if (ModelNode* found = child->FindNode(name)) return found;
    }
    return nullptr;
}

void ModelNode::FindNodesByPrefix(std::string_view prefix, const Matrix& parent, std::vector<NodeMatch>& out) {
    // The match carries the parent's accumulated matrix without the node's own; a caller that
    // wants the node's placement multiplies the two.
    if (StartsWithNoCase(mName, prefix)) out.push_back({this, parent});
    const Matrix accumulated = mMatrix * parent;
    for (auto& child : mChildren) child->FindNodesByPrefix(prefix, accumulated, out);
}

void ModelNode::ExtendBounds(const Matrix& parent, BoundingBox& box) const {
    // Hidden nodes do not count, so bound bones and "fx_" markers, with all below them, leave the
    // bounds alone.
    if (!(mFlags & kVisible)) return;
    const Matrix accumulated = mMatrix * parent;
    for (const auto& mesh : mMeshes) mesh->ExtendBounds(box, accumulated);
    for (const auto& child : mChildren) child->ExtendBounds(accumulated, box);
}

void ModelNode::BakeTransforms(const Matrix& parent) {
    // The product is kept in a local because the children need it after this node's meshes. With
    // the root moved by 2 and a child by 3 along one axis, the child's vertices move by 5 and both
    // matrices end as identity.
    const Matrix accumulated = mMatrix * parent;
    for (auto& mesh : mMeshes) {
        mesh->TransformVertices(accumulated);
        // The mesh box rejects ray tests: it must follow the vertices it bounds.
        mesh->UpdateBounds();
    }
    for (auto& child : mChildren) child->BakeTransforms(accumulated);
    mMatrix = Matrix::Identity();
}

// ---------------------------------------------------------------------------------------------
// Lighting stream

bool ModelNode::WriteLighting(DataStream& stream) const {
    std::uint8_t counts[8];
    StoreU32(counts, static_cast<std::uint32_t>(mChildren.size()));
    StoreU32(counts + 4, static_cast<std::uint32_t>(mMeshes.size()));
    if (stream.Write(counts, sizeof counts) != sizeof counts) return false;
    for (const auto& child : mChildren) {
        if (!child->WriteLighting(stream)) return false;
    }
    for (const auto& mesh : mMeshes) {
        if (!mesh->WriteLighting(stream)) return false;
    }
    return true;
}

bool ModelNode::ReadLighting(DataStream& stream) {
    std::uint8_t counts[8];
    if (stream.Read(counts, sizeof counts) != sizeof counts) return false;
    // Compared before anything below this node is read: in a different tree, the bytes of one mesh
    // would be taken for another's.
    if (LoadU32(counts) != mChildren.size() || LoadU32(counts + 4) != mMeshes.size()) return false;
    for (auto& child : mChildren) {
        if (!child->ReadLighting(stream)) return false;
    }
    for (auto& mesh : mMeshes) {
        if (!mesh->ReadLighting(stream)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// File records

bool ModelNode::Read(DataStream& stream, ReadState& state) {
    // The root is read at depth 0, so the deepest level accepted is 63.
    if (state.depth >= kMaxNodeDepth) return false;
    std::uint8_t record[kNodeRecordBytes];
    if (stream.Read(record, sizeof record) != sizeof record || LoadU32(record) != kNodeMagic) return false;
    SetName(LoadName(record + 4));
    Matrix matrix;
    // The offsets follow from the field sizes: marker 4 and name 256 put the matrix at 260, its 64
    // bytes end at 324, and three counts fill the record to 336.
    if (!LoadMatrix(record + 260, matrix)) return false;
    mMatrix = matrix;
    mRestMatrix = matrix;
    // Widened to 64 bits so that the products below cannot overflow, even with all counts at their
    // 32-bit maximum.
    const std::uint64_t boneCount = LoadU32(record + 324);
    const std::uint64_t meshCount = LoadU32(record + 328);
    const std::uint64_t childCount = LoadU32(record + 332);
    // What the counts promise must fit in what the file still holds.
    const std::uint64_t promised =
        boneCount * kBoneRecordBytes + meshCount * kMinMeshRecordBytes + childCount * kNodeRecordBytes;
    // Two bones, one mesh and one child need at least 640 + 548 + 336 = 1524 more bytes. The check
    // precedes the allocations that depend on the counts.
    if (promised > Remaining(stream)) return false;

    if (boneCount > 0) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(boneCount) * kBoneRecordBytes);
        if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
        // The bones may lie in parts of the tree not read yet, so only their names are noted here;
        // binding has to wait until the tree is complete.
        PendingBones pending{this, {}};
        mBindings.resize(static_cast<std::size_t>(boneCount));
        for (std::size_t i = 0; i < mBindings.size(); ++i) {
            const std::uint8_t* p = bytes.data() + i * kBoneRecordBytes;
            BoneBinding& b = mBindings[i];
            b.boneName = LoadName(p);
            if (!LoadMatrix(p + kNameFieldBytes, b.offset)) return false;
            // The index is fixed by file order, starting at 1 behind the identity. Sorting the
            // bindings later does not change it, so the skin records stay valid.
            b.paletteIndex = static_cast<int>(i) + 1;
            pending.names.push_back(b.boneName);
        }
        state.pending.push_back(std::move(pending));
    }
    for (std::uint64_t i = 0; i < meshCount; ++i) {
        auto mesh = std::make_unique<Mesh>();
        if (!mesh->Read(stream)) return false;
        if (const std::vector<SkinWeights>* skin = mesh->GetSkinWeights()) {
            // Skin records index the palette of this node's bones (entry 0 is the identity):
            // a skinned mesh needs bones, and no index may leave the palette.
            if (mBindings.empty()) return false;
            for (const SkinWeights& w : *skin) {
                for (std::uint8_t bone : w.bones) {
                    // Equality is allowed: three bones use indices 1 to 3, and 0 is the identity.
                    if (bone > mBindings.size()) return false;
                }
            }
        }
        mMeshes.push_back(std::move(mesh));
    }
    ++state.depth;
    for (std::uint64_t i = 0; i < childCount; ++i) {
        auto child = std::make_unique<ModelNode>("", mModel);
        const bool ok = child->Read(stream, state);
        // Kept even when its read failed, because state.pending may already hold pointers into
        // this child.
        mChildren.push_back(std::move(child));
        if (!ok) return false;
    }
    --state.depth;
    return true;
}

bool ModelNode::Write(DataStream& stream) const {
    std::uint8_t record[kNodeRecordBytes] = {};
    StoreU32(record, kNodeMagic);
    StoreName(record + 4, mName);
    StoreMatrix(record + 260, mMatrix);
    StoreU32(record + 324, static_cast<std::uint32_t>(mBindings.size()));
    StoreU32(record + 328, static_cast<std::uint32_t>(mMeshes.size()));
    StoreU32(record + 332, static_cast<std::uint32_t>(mChildren.size()));
    if (stream.Write(record, sizeof record) != sizeof record) return false;
    for (const BoneBinding& b : mBindings) {
        // A bound bone's current name goes before the stored one, so a renamed bone is found again
        // on reading.
        const std::string& name = b.bone ? b.bone->GetName() : b.boneName;
        if (name.empty()) return false;  // nothing to bind it to again
        std::uint8_t bone[kBoneRecordBytes];
        StoreName(bone, name);
        StoreMatrix(bone + kNameFieldBytes, b.offset);
        if (stream.Write(bone, sizeof bone) != sizeof bone) return false;
    }
    for (const auto& mesh : mMeshes) {
        if (!mesh->Write(stream)) return false;
    }
    for (const auto& child : mChildren) {
        if (!child->Write(stream)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Bones

void ModelNode::BindBones(const std::vector<std::string>& names) {
    // A shorter list leaves the remaining bindings as they were.
    const std::size_t n = std::min(names.size(), mBindings.size());
    for (std::size_t i = 0; i < n; ++i) {
        BoneBinding& b = mBindings[i];
        b.boneName = names[i];
        // Searches the whole model, so the new tree must already hang under its root.
        b.bone = mModel ? mModel->FindNode(names[i]) : nullptr;
        if (b.bone) {
            // Marks the node for BuildBonePalette and takes it out of drawing and hit tests. As
            // both stop at such a node, whatever hangs below it is left out too.
            b.bone->mFlags = (b.bone->mFlags & ~kVisible) | kNoHitTest | kBone;
        } else {
            App::Log("Warning: %s: Unable to bind to bone %s", mModel ? mModel->GetName().c_str() : "",
                     names[i].c_str());
        }
    }
}

namespace {

// Hands out numbers in depth-first order through the shared counter, parents before children.
// Several bindings to one bone get successive numbers.
void NumberBones(const ModelNode& node, std::vector<BoneBinding>& bindings, int& next) {
    for (BoneBinding& b : bindings) {
        if (b.bone == &node) b.sortKey = next++;
    }
    for (const auto& child : node.Children()) NumberBones(*child, bindings, next);
}

}  // namespace

// If "hand" is bound before its parent "arm", the keys become 1 and 0 and the order turns to arm,
// hand. Their palette indices 2 and 1 travel along, so the skin weights still fit.
void ModelNode::SortBoneBindings() {
    if (!mModel) return;
    int next = 0;
    NumberBones(*mModel->GetRootNode(), mBindings, next);
    std::stable_sort(mBindings.begin(), mBindings.end(),
                     [](const BoneBinding& a, const BoneBinding& b) { return a.sortKey < b.sortKey; });
}

void ModelNode::BuildBonePalette(std::vector<Matrix>& palette, const std::vector<BoneBinding>& bindings,
                                 const Matrix& parent) const {
    const Matrix accumulated = mMatrix * parent;
    if (mFlags & kBone) {
        // No early exit: one bone may serve several bindings, each with its own offset and palette
        // entry.
        for (const BoneBinding& b : bindings) {
            if (b.bone != this) continue;
            const auto index = static_cast<std::size_t>(b.paletteIndex);
            // The offset is applied first, taking a vertex into the bone's space, then the bone's
            // current pose.
            if (index < palette.size()) palette[index] = b.offset * accumulated;
        }
    }
    for (const auto& child : mChildren) child->BuildBonePalette(palette, bindings, accumulated);
}

void ModelNode::CopyFrom(const ModelNode& source, ReadState& state) {
    mMatrix = source.mMatrix;
    mRestMatrix = source.mRestMatrix;
    // Overwrites what the constructor derived from the name. The wind value is copied with its
    // phase, so a copy sways in step with its source.
    mFlags = source.mFlags;
    mWind = source.mWind;
    for (const auto& mesh : source.mMeshes) mMeshes.push_back(std::make_unique<Mesh>(*mesh));
    if (!source.mBindings.empty()) {
        mBindings = source.mBindings;
        PendingBones pending{this, {}};
        for (BoneBinding& b : mBindings) {
            // Takes the bone's present name, since the binding's own may predate a renaming.
            if (source.mModel && b.bone) b.boneName = b.bone->GetName();
            // The copied pointer leads into the source's tree. It is cleared and the name queued,
            // so that the copy is bound to its own bones once its tree is complete.
            b.bone = nullptr;
            pending.names.push_back(b.boneName);
        }
        state.pending.push_back(std::move(pending));
    }
    for (const auto& child : source.mChildren) {
        // The name goes in through the constructor because CopyFrom does not copy it; whoever
        // makes the top node has to name it likewise.
        auto copy = std::make_unique<ModelNode>(child->mName, mModel);
        copy->CopyFrom(*child, state);
        mChildren.push_back(std::move(copy));
    }
}
