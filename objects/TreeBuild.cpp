// The tree designer's generator: the trunk, the branch and foliage parts read from their
// models, and the whole model grown from the parameters. The order of the random draws below
// decides which tree a set of seeds grows; keep it.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "app/App.h"
#include "app/math/MathConstants.h"
#include "app/math/Polygon.h"
#include "app/math/Random.h"
#include "app/math/Spline.h"
#include "objects/TreeEditor.h"
#include "render/Device.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/Texture.h"

namespace {

// Grows a whole tree into the editor's model from mParams. Build bends a spine, skins it with
// rings of bark, then hangs branches along it and leaf clusters on the branches' attachment
// points. The branch and leaf shapes come from CollectParts as vertex copies, so the source models
// stay unchanged while each copy is scaled and placed. All randomness runs through one global
// generator, which Build reseeds for the trunk and the branches, switches to a separate foliage
// sequence while placing leaves, and finally puts back as it was.
constexpr float kDegToRad = 0.017453292f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr int kSplineSamples = 32;
constexpr int kSpineControlPoints = 5;
// One bark texture repeat per this many inches of trunk.
constexpr float kBarkRepeat = 12.0f;
constexpr std::uint32_t kBarkColour = 0xFFFFFFFFu;

// f is not clamped: 0 gives the bottom value, 1 the top, and anything outside extrapolates.
float Lerp(float bottom, float top, float f) { return bottom + f * (top - bottom); }

// min/max interpolated between the bottom and the top of the zone, put in order.
std::pair<float, float> RangeAt(const TreeEditor::Ranges& r, float f) {
    float lo = Lerp(r.minBottom, r.minTop, f);
    float hi = Lerp(r.maxBottom, r.maxTop, f);
    // Ordering comes after the interpolation because the two lines may cross within the zone: min
    // 80 to 40 and max 60 to 100 give 80 and 60 at the bottom, returned as 60 to 80, but 40 to 100
    // at the top.
    if (lo > hi) std::swap(lo, hi);
    return {lo, hi};
}

Vec3 PointAt(const std::vector<Vec3>& polyline, float distance) {
    Vec3 out;
    // The walk's state starts afresh on each call, so distances can be asked for in any order.
    int segment = 0;
    float walked = 0.0f;
    PolylinePointAtDistance(polyline, distance, out, segment, walked, false);
    return out;
}

// The named node's first mesh: its own meshes, then those below it.
Mesh* FirstMesh(ModelNode* node) {
    // Accepts null so that a FindNode result can be passed straight in; the null that comes back
    // is what ends the part numbering in CollectParts.
    if (!node) return nullptr;
    std::vector<Mesh*> meshes;
    node->GetMeshes(meshes);
    return meshes.empty() ? nullptr : meshes.front();
}

std::unique_ptr<ModelNode> NewNode(const char* name, Model* model) { return std::make_unique<ModelNode>(name, model); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vertex transforms

void TreeEditor::TransformVertices(std::vector<MeshVertex>& vertices, const Matrix& matrix,
                                   std::vector<AttachPoint>* points) {
    const auto normal = [&matrix](const Vec3& n) {
        Vec3 out = TransformNormal(n, matrix);
        // Scaling changes a normal's length, so it is brought back to one: a uniform scale of 0.5
        // would otherwise leave it half as long.
        out.Normalize();  // leaves vectors of 1e-6 or shorter alone
        return out;
    };
    for (MeshVertex& v : vertices) {
        v.position = v.position.Transform(matrix);
        v.normal = normal(v.normal);
    }
    if (!points) return;
    // Attachment points take the same matrix as the surface, so they stay where the markers sat on
    // the branch.
    for (AttachPoint& p : *points) {
        p.position = p.position.Transform(matrix);
        p.normal = normal(p.normal);
    }
}

void TreeEditor::TransformMeshVertices(Mesh& mesh, const Matrix& matrix, std::vector<AttachPoint>* points) {
    std::vector<MeshVertex> vertices = mesh.CopyVertices();
    TransformVertices(vertices, matrix, points);
    mesh.SetVertices(vertices);
}

// ---------------------------------------------------------------------------------------------
// The trunk

std::unique_ptr<Mesh> TreeEditor::BuildTrunkMesh(const std::vector<Vec3>& points, int sides,
                                                 const std::vector<float>& radii) {
    const int m = static_cast<int>(points.size());
    // A tube needs two rings, three sides and a radius for each ring; anything less gives null, as
    // does a trunk with too many vertices.
    if (m < 2 || sides < 3 || radii.size() < points.size()) return nullptr;
    // Computed in 64 bits so that the product cannot overflow before it is checked. Eleven rings
    // of 8 sides take 11 * 9 = 99 vertices and 8 * 10 * 2 = 160 triangles.
    const long long vertexCount = static_cast<long long>(m) * (sides + 1);
    if (vertexCount > Mesh::kMaxVertices) return nullptr;
    const int triangles = sides * (m - 1) * 2;

    Texture* bark = mTrunkTex.As<Texture>();
    Material material(ColorValue::FromArgb(kBarkColour), bark, 0, false, false);
    material.SetName("bark");
    auto mesh = std::make_unique<Mesh>();
    if (!mesh->Create(static_cast<int>(vertexCount), triangles, material)) return nullptr;
    mesh->SetTransparencyMode(Mesh::kNeverDeferred);

    // One ring at unit radius; the last vertex closes it at u = 2 (the bark wraps twice).
    std::vector<MeshVertex> ring(static_cast<std::size_t>(sides + 1));
    for (int k = 0; k < sides; ++k) {
        // On a unit circle about the origin the position is also the outward normal, so p serves
        // as both. With 8 sides, k = 4 gets u = 1, where the second wrap of the bark begins.
        const Vec3 p = Vec3(-1.0f, 0.0f, 0.0f).Transform(Matrix::RotationY(-static_cast<float>(k) * kTwoPi / sides));
        ring[static_cast<std::size_t>(k)] = MeshVertex(p, p, static_cast<float>(k) * 2.0f / sides, 0.0f);
    }
    // The seam has two vertices in one place, differing only in u. Were the last side to reuse
    // vertex 0, with 8 sides its u would run from 1.75 back to 0 and squeeze the whole bark
    // backwards into one strip.
    ring[static_cast<std::size_t>(sides)] = ring[0];
    ring[static_cast<std::size_t>(sides)].u = 2.0f;

    // Spreads v evenly over the rings, which suits rings at equal distances along the spine: 120
    // inches and 11 rings give 120 / 12 / 10 = 1 repeat per ring.
    const float vPerRing = PolylineLength(points, false) / kBarkRepeat / static_cast<float>(m - 1);
    std::vector<MeshVertex> vertices;
    vertices.reserve(static_cast<std::size_t>(vertexCount));
    for (int i = 0; i < m; ++i) {
        // Scaling precedes the move so that the radius does not stretch the ring's offset from the
        // origin. There is no rotation, so rings stay horizontal even where the spine leans.
        Matrix place = Matrix::Scaling(radii[static_cast<std::size_t>(i)], 1.0f, radii[static_cast<std::size_t>(i)]);
        place.Translate(points[static_cast<std::size_t>(i)]);
        for (const MeshVertex& r : ring) {
            MeshVertex v = r;
            v.position = r.position.Transform(place);
            v.v = static_cast<float>(i) * vPerRing;
            vertices.push_back(v);
        }
    }
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<std::size_t>(triangles) * 3);
    for (int i = 0; i + 1 < m; ++i) {
        for (int k = 0; k < sides; ++k) {
            // The vertex above a is a + sides + 1. With 8 sides the first quad is 0, 9, 1 and 1,
            // 9, 10. No wrap to the ring's start is needed, since k + 1 reaches at most the seam
            // vertex.
            const int a = i * (sides + 1) + k;
            const int tri[6] = {a, a + sides + 1, a + 1, a + 1, a + sides + 1, a + sides + 2};
            for (int t : tri) indices.push_back(static_cast<std::uint16_t>(t));
        }
    }
    mesh->SetVertices(vertices);
    mesh->SetIndices(indices);
    // Bounds and normals are worked out from the geometry, so these calls must follow both
    // setters.
    mesh->UpdateBounds();
    mesh->ComputeNormals(true);
    mesh->InitLightmapCharts(false, false);
    return mesh;
}

// ---------------------------------------------------------------------------------------------
// Parts

void TreeEditor::CollectParts(ResourceRef& model, std::string& name, const char* nodeFormat, bool attachments,
                              std::vector<Part>& out) {
    // Cleared before any early return, so a failed load leaves the caller with no parts rather
    // than old ones.
    out.clear();
    Model* current = model.As<Model>();
    // A model already held takes precedence over the stored name. The name is copied because Set
    // below replaces that model, and it is written back only once an instance has been obtained.
    const std::string source = current ? current->GetName() : name;
    if (source.empty() || !gApp) return;
    // The parts are read in model space: the cached file is flattened once, and a fresh
    // instance of it is taken so that no older instance's node matrices apply twice.
    if (Model* base = App::GetModel(source)) {
        base->Use();
        base->BakeTransforms();
    }
    model.Set(App::GetModelInstance(source, ""));
    Model* instance = model.As<Model>();
    if (!instance) return;
    instance->Use();
    name = source;

    char nodeName[64];
    // Numbering starts at 0 and stops at the first gap: with branch0, branch1 and branch3 in the
    // file, only the first two become parts.
    for (int g = 0;; ++g) {
        std::snprintf(nodeName, sizeof nodeName, nodeFormat, g);
        Mesh* mesh = FirstMesh(instance->FindNode(nodeName));
        if (!mesh) break;
        Part part;
        part.mesh = mesh;
        part.vertices = mesh->CopyVertices();
        part.indices = mesh->CopyIndices();
        if (attachments) {
            for (int i = 0;; ++i) {
                std::snprintf(nodeName, sizeof nodeName, "branch%d_attach%d", g, i);
                ModelNode* node = instance->FindNode(nodeName);
                if (!node) break;
                Mesh* marker = FirstMesh(node);
                // A missing node ends the list, but a node without a mesh is only passed over: if
                // attach1 is empty, attach0 and attach2 still give two points.
                if (!marker) continue;
                const std::vector<MeshVertex> v = marker->CopyVertices();
                const std::vector<std::uint16_t> idx = marker->CopyIndices();
                // A marker without a whole triangle has no direction (and no vertices to
                // average when empty): it gives no attachment point.
                if (v.empty() || idx.size() < 3) continue;
                AttachPoint p;
                // The point is the average of the marker's vertices, while the direction comes
                // from its first triangle alone, so that triangle's winding decides which way the
                // leaves face.
                for (const MeshVertex& mv : v) p.position += mv.position;
                p.position = p.position * (1.0f / static_cast<float>(v.size()));
                TriangleNormal(p.normal, v[idx[0]].position, v[idx[1]].position, v[idx[2]].position);
                part.attachments.push_back(p);
            }
        }
        out.push_back(std::move(part));
    }
}

// Only branches carry attachment markers; the marker names are built from the same index as the
// branch node, so the two formats must stay in step.
void TreeEditor::CollectBranchParts(std::vector<Part>& out) {
    CollectParts(mBranchModel, mBranchModelName, "branch%d", true, out);
}

void TreeEditor::CollectFoliageParts(std::vector<Part>& out) {
    CollectParts(mFoliageModel, mFoliageModelName, "foliage%d", false, out);
}

// ---------------------------------------------------------------------------------------------
// The tree

void TreeEditor::Build() {
    ++mBuildCount;
    Model* model = GetModel();
    if (!model) return;
    model->Use();
    // The generator is shared, so its state is saved here and restored on both ways out below;
    // other users of random numbers do not notice a rebuild.
    const std::uint32_t savedSeed = GetRandomSeed();
    SetRandomSeed(static_cast<std::uint32_t>(mParams.trunkSeed));

    // Making a node draws a random number for its sway phase, so the number and order of nodes
    // created from here on are part of what the trunk seed yields.
    auto root = NewNode("", model);
    mTrunkPoints.clear();
    mTrunkRadii.clear();
    const Params& p = mParams;
    // A trunk without height grows nothing: no rings to space, no zone to walk. Without a
    // device (the content tools, the file checks) there is nowhere to keep meshes.
    if (!(p.trunkHeight > 0.0f) || !std::isfinite(p.trunkHeight) || !gDevice) {
        // The bare root replaces whatever the model held, so a rebuild that grows nothing does not
        // leave the previous tree standing.
        model->SetRootNode(std::move(root));
        Place();
        SetRandomSeed(savedSeed);
        mTriangleCount = model->GetTriangleCount();
        return;
    }
    // Plain pointers are taken before ownership moves into the model; they stay valid because
    // moving a unique_ptr does not move the node.
    ModelNode* rootNode = root.get();
    model->SetRootNode(std::move(root));
    auto treeRoot = NewNode("Root", model);
    auto trunkOwned = NewNode("Trunk", model);
    auto foliageOwned = NewNode("Foliage", model);
    ModelNode* trunkNode = trunkOwned.get();
    ModelNode* foliageNode = foliageOwned.get();
    foliageNode->SetDynamic(true);
    foliageNode->SetFlags(foliageNode->GetFlags() | kFoliageNodeFlag);
    // The model must know it has moving parts: over a captured background (the walkthrough's
    // hold) only such models are drawn again, and the swaying foliage would vanish.
    model->SetDynamic(true, false);
    treeRoot->AddChild(std::move(trunkOwned));
    treeRoot->AddChild(std::move(foliageOwned));
    rootNode->AddChild(std::move(treeRoot));

    // The spine: the foot on the origin, each higher control point free to wander further.
    const float w = p.trunkCurveFactor * 0.01f * p.trunkHeight * 0.2f;
    std::vector<Vec3> control;
    for (int k = 0; k < kSpineControlPoints; ++k) {
        const float a = 0.25f * static_cast<float>(k);
        // x and z are drawn in separate statements because C++ leaves the evaluation order of call
        // arguments open. The foot makes its two draws as well, though they are multiplied by
        // zero.
        const float x = RandomFloat(-w, w) * a;
        const float z = RandomFloat(-w, w) * a;
        control.emplace_back(x, static_cast<float>(k) * p.trunkHeight * 0.25f, z);
    }
    std::vector<Vec3> spline;
    SampleSpline(control, nullptr, spline, false, nullptr, kGroundNone, kSplineSamples);
    const float length = PolylineLength(control, false);

    const int segments = std::clamp(p.trunkNumSegs, kMinSegments, kMaxSegments);
    const int sides = std::clamp(p.trunkNumSides, kMinSides, kMaxSides);
    // Inclusive, because n segments need n + 1 rings. Points and radii are filled side by side, as
    // BuildTrunkMesh pairs them by index.
    for (int i = 0; i <= segments; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(segments);
        mTrunkPoints.push_back(PointAt(spline, t * length));
        // Half the diameter, changing linearly: from 12 to 4 inches over 10 segments the radius is
        // 6 at the foot, 6 + 5 * -8 / 10 * 0.5 = 4 halfway and 2 at the top.
        mTrunkRadii.push_back(p.trunkBotDiam * 0.5f + static_cast<float>(i) * (p.trunkTopDiam - p.trunkBotDiam) /
                                                          static_cast<float>(segments) * 0.5f);
    }
    trunkNode->AddMesh(BuildTrunkMesh(mTrunkPoints, sides, mTrunkRadii));

    std::vector<Part> foliage, branches;
    CollectFoliageParts(foliage);
    CollectBranchParts(branches);
    if (!branches.empty()) {
        float end = std::min(p.branchEndHeight, p.trunkHeight);
        float start = std::min(p.branchStartHeight, p.trunkHeight);
        // An empty or inverted zone becomes one inch long, so the division by end - start below
        // cannot be by zero: start 100 and end 80 become 80 and 81.
        if (!(start < end)) {
            start = end;
            end = end + 1.0f;
        }
        // Reseeding makes the branches independent of how many numbers the trunk and the loading
        // of parts used up.
        SetRandomSeed(static_cast<std::uint32_t>(p.branchSeed));
        // Holds the foliage sequence between branches, so that it continues from one branch to the
        // next instead of repeating the same leaves.
        std::uint32_t foliageStream = static_cast<std::uint32_t>(p.foliageSeed);
        // The first part's material serves for all branches, whichever part is picked; leaves
        // follow the same rule.
        const Material branchMaterial = branches.front().mesh->GetMaterial();
        const Material leafMaterial = foliage.empty() ? Material() : foliage.front().mesh->GetMaterial();
        const int count = std::clamp(p.numBranches, kMinBranches, kMaxBranches);
        float h = start;
        float heading = 0.0f;
        char name[32];
        for (int b = 0; b < count; ++b) {
            const Part& part = branches[static_cast<std::size_t>(RandomInt(0, static_cast<int>(branches.size()) - 1))];
            // Advanced before use, so the first branch sits one spacing above start, and those
            // that would pass the end gather there: start 40, end 100 and spacing 25 give 65, 90,
            // 100, 100. The heading likewise begins one step round.
            h = std::min(h + p.branchSpacingDist, end);
            heading += p.branchSpacingAngle * kDegToRad;
            const float f = (h - start) / (end - start);

            const auto [scaleLo, scaleHi] = RangeAt(p.branchScale, f);
            // Percentages, where 100 keeps the natural size. The three axes are drawn separately,
            // and the first draw goes to z, the last to x.
            const float s1 = RandomFloat(scaleLo, scaleHi) * 0.01f;
            const float s2 = RandomFloat(scaleLo, scaleHi) * 0.01f;
            const float s3 = RandomFloat(scaleLo, scaleHi) * 0.01f;
            const auto [tiltLo, tiltHi] = RangeAt(p.branchTilt, f);
            const float tilt = RandomFloat(tiltLo, tiltHi) * kDegToRad;
            const auto [rollLo, rollHi] = RangeAt(p.branchRoll, f);
            const float roll = RandomFloat(rollLo, rollHi) * kDegToRad;
            // Converts a height into a distance along the spine, which is longer when bent: at
            // trunk height 120 and length 126, h = 60 becomes 63.
            const Vec3 base = PointAt(spline, length / p.trunkHeight * h);

            std::vector<MeshVertex> vertices = part.vertices;
            std::vector<AttachPoint> attach = part.attachments;
            // The scale goes into the vertices, not the node's matrix. Attachment points therefore
            // move with the branch's size, while the leaves added later under the same node keep
            // their own.
            TransformVertices(vertices, Matrix::Scaling(s3, s2, s1), &attach);
            Mesh copy(vertices.data(), part.indices.data(), 0, static_cast<int>(vertices.size()),
                      static_cast<int>(part.indices.size()), branchMaterial, false);

            // The order matters: roll about the branch's own x axis, then tilt, then swing the
            // tilted branch round the trunk, and only then move it to the spine. Moved earlier, it
            // would be swung about the origin as well.
            Matrix placed = Matrix::RotationX(roll);
            placed.RotateZ(tilt);
            placed.RotateY(heading);
            placed.Translate(base);
            std::snprintf(name, sizeof name, "Branch%d_Wind1", b);
            auto branchNode = std::make_unique<ModelNode>(name, model);  // draws the sway phase
            branchNode->SetDynamic(true);
            MeshBuilder welded(true);
            welded.AddMesh(copy, nullptr);
            auto branchMesh = welded.CreateMesh(branchMaterial, false);
            branchMesh->SetTransparencyMode(Mesh::kNeverDeferred);
            branchNode->AddMesh(std::move(branchMesh));
            branchNode->SetMatrix(placed);
            // Both matrices get the same placement, so the branch starts in its rest pose.
            branchNode->SetRestMatrix(placed);

            if (!foliage.empty()) {
                // The casts drop the fraction: halfway up, a minimum of 2 to 5 gives 3.5, taken as
                // 3, and a maximum of 6 to 9 gives 7.5, taken as 7.
                auto [lo, hi] = std::pair<int, int>(
                    static_cast<int>(Lerp(static_cast<float>(p.foliageCount.minBottom), static_cast<float>(p.foliageCount.minTop), f)),
                    static_cast<int>(Lerp(static_cast<float>(p.foliageCount.maxBottom), static_cast<float>(p.foliageCount.maxTop), f)));
                lo = std::clamp(lo, kMinClusters, kMaxClusters);
                hi = std::clamp(hi, kMinClusters, kMaxClusters);
                if (lo > hi) std::swap(lo, hi);
                // Drawn from the branch sequence, before the switch below, so a new foliage seed
                // changes the leaves but not how many clusters are asked for.
                int clusters = RandomInt(lo, hi);
                if (!attach.empty()) {
                    // One attachment point holds one cluster, filled from the first: seven
                    // clusters on three points become three, and a branch without points stays
                    // bare.
                    clusters = std::min(clusters, static_cast<int>(attach.size()));
                    if (clusters > 0) {
                        // Parks the branch sequence and resumes the foliage one. Draws made
                        // between here and the switch back affect leaves only, so branches keep
                        // their shape when the leaf settings change.
                        const std::uint32_t branchStream = GetRandomSeed();
                        SetRandomSeed(foliageStream);
                        const auto [ftLo, ftHi] = RangeAt(p.foliageTilt, f);
                        const auto [frLo, frHi] = RangeAt(p.foliageRoll, f);
                        MeshBuilder leaves(false);
                        for (int c = 0; c < clusters; ++c) {
                            const AttachPoint& at = attach[static_cast<std::size_t>(c)];
                            const Part& leaf =
                                foliage[static_cast<std::size_t>(RandomInt(0, static_cast<int>(foliage.size()) - 1))];
                            const float leafTilt = RandomFloat(ftLo, ftHi) * kDegToRad;
                            const float leafRoll = RandomFloat(frLo, frHi) * kDegToRad;
                            Matrix facing;
                            // A frame at the attachment point looking along the marker's normal,
                            // with y as the up direction.
                            MatrixPlaceFacing(facing, at.position, at.position + at.normal, Vec3(0.0f, 1.0f, 0.0f));
                            Matrix cluster = Matrix::RotationZ(kQuarterTurn);
                            cluster.RotateX(kQuarterTurn);
                            cluster.RotateZ(leafRoll);
                            cluster.RotateX(leafTilt);
                            // The facing comes last, so the quarter turns, roll and tilt act about
                            // the cluster's own origin before it is carried to the attachment
                            // point. The result is in the branch's space, which lets the leaves
                            // move with its node.
                            cluster = cluster * facing;
                            std::vector<MeshVertex> leafVertices = leaf.vertices;
                            TransformVertices(leafVertices, cluster, nullptr);
                            const Mesh leafCopy(leafVertices.data(), leaf.indices.data(), 0,
                                                static_cast<int>(leafVertices.size()),
                                                static_cast<int>(leaf.indices.size()), leafMaterial, false);
                            leaves.AddMesh(leafCopy, nullptr);
                            // Tested after adding, so a mesh can pass the limit by up to one part:
                            // were the limit 1000 and each part 300 vertices, the fourth would
                            // close the mesh at 1200.
                            if (leaves.GetVertexCount() > kClusterMeshVertices) {
                                auto mesh = leaves.CreateMesh(leafMaterial, false);
                                mesh->SetTransparencyMode(Mesh::kNeverDeferred);
                                branchNode->AddMesh(std::move(mesh));
                                leaves.Clear();
                            }
                        }
                        // Writes out what the last full mesh left over; nothing remains when the
                        // final cluster has just closed one.
                        if (leaves.GetVertexCount() > 0) {
                            auto mesh = leaves.CreateMesh(leafMaterial, false);
                            mesh->SetTransparencyMode(Mesh::kNeverDeferred);
                            branchNode->AddMesh(std::move(mesh));
                        }
                        // The foliage state must be read before the branch state is put back, or
                        // the next branch's leaves would continue from the wrong sequence.
                        foliageStream = GetRandomSeed();
                        SetRandomSeed(branchStream);
                    }
                }
            }
            foliageNode->AddChild(std::move(branchNode));
        }
    }

    Place();
    SetRandomSeed(savedSeed);
    // Taken last, so that the count includes the trunk, branches and leaves just added.
    mTriangleCount = model->GetTriangleCount();
}
