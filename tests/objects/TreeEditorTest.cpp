// The tree designer: the trunk it sweeps, the branches and leaf clusters it draws from its
// three random streams, the counts a scene file may push out of range, its one rebuild per
// batch of edits, its placement, its saved model file, its scene keys and the realtime data it
// leaves alone.

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/SceneWriter.h"
#include "app/math/Polygon.h"
#include "app/math/Random.h"
#include "objects/TreeEditor.h"
#include "render/LightmapBuilder.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/OffscreenDevice.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Texture.h"
#include "tests/lightmap/LightmapTestSupport.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

namespace treetest {
namespace {

// Grows tree designers in a headless scene from small hand-made branch and leaf models, then
// checks the nodes, vertices and saved text that come out. The fixture registers those models
// before the scene starts; AddTree returns a designer whose model is already built, and Edit
// changes properties and runs the frame that rebuilds it. Snapshot copies a built tree, so two
// builds can be compared after one has been changed or deleted. The expected numbers follow from
// the models made here and from the new-designer values, so a change to either one moves many of
// them.
constexpr float kDegToRad = 0.017453292f;
// The lot lies off the world origin, so positions in the tree's own space and in the world differ
// by 1000 on x and z and cannot be mistaken for each other.
const Vec3 kLot(1000.0f, 0.0f, 1000.0f);

// A small triangle about `at` whose first-triangle normal is +y: an attachment marker.
std::unique_ptr<Mesh> Marker(const Vec3& at) {
    Vec3 a = at + Vec3(-0.5f, 0, -0.5f), b = at + Vec3(0.5f, 0, -0.5f), c = at + Vec3(0, 0, 0.5f);
    Vec3 n;
    TriangleNormal(n, a, b, c);
    // Swapping two corners reverses the winding and with it the computed normal. The stored vertex
    // normals are written as +y by hand below, so they need no such correction.
    if (n.y < 0.0f) std::swap(b, c);
    const MeshVertex v[3] = {{a, Vec3(0, 1, 0), 0, 0}, {b, Vec3(0, 1, 0), 1, 0}, {c, Vec3(0, 1, 0), 0, 1}};
    const std::uint16_t idx[3] = {0, 1, 2};
    return std::make_unique<Mesh>(v, idx, 0, 3, 3, Material(ColorValue(1, 1, 1, 1), nullptr, 0, true, false), false);
}

// Branch parts along +x, each with its leaf points spread along it: branch0 has six, branch1
// three, so a count of five is capped on the second.
void FillBranchModel(Model& model, bool withAttachments, bool brokenFirstMarker) {
    model.SetRootNode(std::make_unique<ModelNode>("root", &model));
    // These two counts are the room each part has for leaf clusters. The expectations of 5, 3 and
    // 2 clusters further down depend on them.
    const int attachCounts[2] = {6, 3};
    for (int g = 0; g < 2; ++g) {
        auto part = std::make_unique<ModelNode>("branch" + std::to_string(g), &model);
        // The parts differ in length, 40 for branch0 and 50 for branch1, so their vertices show
        // which one a tree has used.
        part->AddMesh(lmtest::Box(Vec3(0, -1, -1), Vec3(40.0f + 10.0f * g, 1, 1)));
        model.GetRootNode()->AddChild(std::move(part));
        // The leaf points sit at x = 6, 12, 18 and so on, at y = 1, the top face of the box. The
        // last one of branch0 is at 36, still within its length of 40.
        for (int i = 0; withAttachments && i < attachCounts[g]; ++i) {
            // The marker hangs under the root beside its part, not below it; the name prefix
            // "branch0_attach" is what ties it to the part.
            auto node = std::make_unique<ModelNode>("branch" + std::to_string(g) + "_attach" + std::to_string(i), &model);
            // A marker without a triangle: an empty mesh.
            node->AddMesh(brokenFirstMarker && i == 0 ? std::make_unique<Mesh>()
                                                      : Marker(Vec3(6.0f * static_cast<float>(i + 1), 1.0f, 0.0f)));
            model.GetRootNode()->AddChild(std::move(node));
        }
    }
}

std::string BranchModelFile(bool withAttachments) {
    Model model("");
    model.MakeEmpty();
    FillBranchModel(model, withAttachments, false);
    // The bytes are taken while the local model is alive; the string keeps nothing of it, so it
    // can be registered as a file afterwards.
    return modeltest::Written(model);
}

// Two leaf cards of four vertices each.
std::string FoliageModelFile() {
    Model model("");
    model.MakeEmpty();
    model.SetRootNode(std::make_unique<ModelNode>("root", &model));
    for (int g = 0; g < 2; ++g) {
        auto part = std::make_unique<ModelNode>("foliage" + std::to_string(g), &model);
        // The half width is 4 for foliage0 and 6 for foliage1, giving cards of 8 x 4 and 12 x 6
        // that start at z = 0 and lie in the plane y = 0.
        const float s = 4.0f + 2.0f * g;
        const Vec3 c[4] = {{-s, 0, 0}, {-s, 0, s}, {s, 0, s}, {s, 0, 0}};
        part->AddMesh(lmtest::Quad(c));
        model.GetRootNode()->AddChild(std::move(part));
    }
    return modeltest::Written(model);
}

constexpr const char* kBareBranch = "data\\tree\\branch\\bare.ism";
constexpr const char* kNoFoliage = "data\\tree\\foliage\\none.ism";
constexpr const char* kBrokenMarker = "data\\tree\\branch\\broken.ism";
// Must match the single quad that FoliageModelFile gives each foliage part, since ClusterCount
// divides by it.
constexpr int kLeafCardVertices = 4;

// The map holds plain pointers to the class objects, so both are function statics: built on the
// first call and alive for the rest of the run. The name given to the designer class is also the
// section name that the tests look up in the scene text.
const std::map<int, const ControlClass*>& TreeClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<TreeEditor> designer("TreeEditor");
    static const ControlClassOf<lmtest::BakedModel> baked("Accessory");
    static const std::map<int, const ControlClass*> classes = {{kClassScene, &scene},
                                                               {kClassTerrain, &terrain},
                                                               {kClassTreeEditor, &designer},
                                                               {kClassAccessory, &baked}};
    return classes;
}

// What a build made, node by node in tree order: names, matrices, wind words and the
// vertices of each mesh.
struct Snapshot {
    struct NodeState {
        std::string name;
        Matrix matrix;
        std::uint32_t wind = 0;
        std::vector<std::vector<MeshVertex>> meshes;
    };
    std::vector<NodeState> nodes;

    // Visits a node before its children, so the root is nodes[0] and two trees of the same shape
    // list their nodes in the same order. The vertices are copied, which keeps the snapshot valid
    // after the designer rebuilds or is deleted.
    static void Walk(const ModelNode& node, Snapshot& out) {
        NodeState s{node.GetName(), node.GetMatrix(), node.GetWindWord(), {}};
        for (const auto& mesh : node.Meshes()) s.meshes.push_back(mesh->CopyVertices());
        out.nodes.push_back(std::move(s));
        for (const auto& child : node.Children()) Walk(*child, out);
    }
    static Snapshot Of(TreeEditor& tree) {
        Snapshot out;
        Walk(*tree.GetModel()->GetRootNode(), out);
        return out;
    }
    // Returns a pointer into this snapshot, or null when no node has the name; the pointer is good
    // only as long as the snapshot is.
    const NodeState* Find(const std::string& name) const {
        for (const NodeState& n : nodes) {
            if (n.name == name) return &n;
        }
        return nullptr;
    }
    // Picks the nodes whose name begins with "Branch", in tree order. The search is held to
    // position 0, so a name with the word further in does not count. The pointers refer to this
    // snapshot.
    std::vector<const NodeState*> Branches() const {
        std::vector<const NodeState*> out;
        for (const NodeState& n : nodes) {
            if (n.name.rfind("Branch", 0) == 0) out.push_back(&n);
        }
        return out;
    }
};

// Exact comparison without tolerance: used where two builds must run through the same arithmetic,
// or where a matrix must come back untouched.
bool Same(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (a.m[r][c] != b.m[r][c]) return false;
        }
    }
    return true;
}

// Compares the upper 3 x 3 within 1e-5. Scale sits in those cells too, so a branch of another size
// fails as well, while a branch that has only moved passes.
bool SameRotation(const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-5f) return false;
        }
    }
    return true;
}

// Mesh 0 of a branch node is the branch part, the later ones hold its leaves. Their vertices are
// summed first, so it does not matter how clusters are spread over meshes: 20 leaf vertices make 5
// clusters.
int ClusterCount(const Snapshot::NodeState& branch) {
    int vertices = 0;
    for (size_t k = 1; k < branch.meshes.size(); ++k) vertices += static_cast<int>(branch.meshes[k].size());
    return vertices / kLeafCardVertices;
}

class TreeEditorTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        // A fatal failure in SetUp makes the framework skip the test body but still run TearDown,
        // so nothing in TearDown may depend on what follows here.
        ASSERT_TRUE(device->IsReady());
        data.files->Add(TreeEditor::kDefaultBranchModel, BranchModelFile(true));
        data.files->Add(TreeEditor::kDefaultFoliageModel, FoliageModelFile());
        data.files->Add(kBareBranch, BranchModelFile(false));
        data.files->Add(kNoFoliage, BranchModelFile(true));  // no "foliage0" in it
        // The part models are registered before the scene starts, whereas the broken-marker model
        // is created through App afterwards.
        Start(TreeClasses());
        // Made in memory: a model file cannot hold a mesh without vertices.
        FillBranchModel(*App::CreateModel(kBrokenMarker), true, true);
        scene->Update();
    }
    void TearDown() override {
        // The chooser is set on the class, not on one designer, so it would otherwise carry over
        // into the next test.
        TreeEditor::SetModelPathChooser(nullptr);
        // The scene goes first, then the cached models, then the device and last the resource
        // caches. Keep this order: users are taken down before what they use.
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    void Configure(HeadlessOptions& options) override {
        // The options receive the address of a fixture member, which lives until the fixture
        // itself is destroyed, after TearDown.
        options.deviceHost = &drawHost;
        options.saverHooks = true;
    }

    // Adds a designer with the new-designer values. Callers read its model right away without
    // running a frame, so it has to be built by the time this returns. The scene takes charge of
    // the object; tests that remove it go through DeleteObject.
    TreeEditor* AddTree(const Vec3& at = kLot) {
        auto* tree = Make<TreeEditor>();
        tree->InitFromTool(at);
        scene->AddObject(tree, true);
        return tree;
    }
    // Sets the properties and lets one frame rebuild.
    void Edit(TreeEditor* tree, const std::vector<std::pair<int, std::string>>& values) {
        // Setting a property marks the designer dirty and does not build, so a whole list of edits
        // costs one rebuild in the Update below.
        for (const auto& [id, text] : values) tree->SetProperty(id, text, nullptr);
        scene->Update();
    }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
};

TEST_F(TreeEditorTest, TheDefaultTrunkHasSevenVerticesARingAndABarkSeamAtTwo) {
    TreeEditor* tree = AddTree();
    const ModelNode* trunk = tree->GetModel()->FindNode("Trunk");
    ASSERT_NE(trunk, nullptr);
    ASSERT_EQ(trunk->Meshes().size(), 1u);
    const Mesh& mesh = *trunk->Meshes()[0];
    // 16 segments give 17 rings, and 6 sides give 7 vertices a ring, because the first is repeated
    // to close the texture: 17 x 7 = 119. The triangles are 16 x 6 x 2 = 192.
    EXPECT_EQ(mesh.GetVertexCount(), 119);
    EXPECT_EQ(mesh.GetTriangleCount(), 192);
    EXPECT_EQ(mesh.GetTransparencyMode(), Mesh::kNeverDeferred);
    ASSERT_EQ(tree->TrunkPoints().size(), 17u);
    EXPECT_FLOAT_EQ(tree->TrunkRadii().front(), 3.0f);
    EXPECT_FLOAT_EQ(tree->TrunkRadii().back(), 1.0f);

    const std::vector<MeshVertex> v = mesh.CopyVertices();
    // The bark repeats once every 12 units along the spine. A straight trunk 140 high would run v
    // from 0 to about 11.67.
    const float barkLength = PolylineLength(tree->TrunkPoints(), false) / 12.0f;
    for (int ring = 0; ring < 17; ++ring) {
        const MeshVertex& first = v[static_cast<size_t>(ring * 7)];
        // The seventh vertex lies on the first but carries u = 2 instead of 0. Without the
        // duplicate the last side would run the bark backwards from its u to 0.
        const MeshVertex& seam = v[static_cast<size_t>(ring * 7 + 6)];
        EXPECT_FLOAT_EQ(first.u, 0.0f);
        EXPECT_FLOAT_EQ(seam.u, 2.0f) << "the bark wraps twice around";
        EXPECT_LT(first.position.Distance(seam.position), 1e-4f) << "the seam closes the ring " << ring;
        // v grows evenly with the ring number over the whole spine length, so ring 8 of 16 carries
        // half of barkLength.
        EXPECT_NEAR(first.v, barkLength * static_cast<float>(ring) / 16.0f, 1e-4f);
        // Rings are level circles about their spine point, whatever the spine's lean.
        const Vec3& centre = tree->TrunkPoints()[static_cast<size_t>(ring)];
        for (int k = 0; k < 7; ++k) {
            const Vec3& p = v[static_cast<size_t>(ring * 7 + k)].position;
            EXPECT_NEAR(p.y, centre.y, 1e-4f);
            EXPECT_NEAR(Vec3(p.x - centre.x, 0, p.z - centre.z).Length(), tree->TrunkRadii()[static_cast<size_t>(ring)], 1e-4f);
        }
    }
    // The foot stands on the origin; the top wanders at most a fifth of 13 % of the height.
    EXPECT_LT(tree->TrunkPoints().front().Length(), 1e-4f);
    const Vec3 top = tree->TrunkPoints().back();
    // 140 x 0.13 x 0.2 = 3.64 units to either side, checked on x and z separately; the small
    // addend covers rounding.
    EXPECT_LE(std::fabs(top.x), 140.0f * 0.13f * 0.2f + 1e-3f);
    EXPECT_LE(std::fabs(top.z), 140.0f * 0.13f * 0.2f + 1e-3f);
}

TEST_F(TreeEditorTest, AStraightTrunkSpacesThirteenBranchesUpTheZoneTurningTwentyDegreesEach) {
    TreeEditor* tree = AddTree();
    // Level branches without roll: each branch matrix is its heading, then its base.
    Edit(tree, {{TreeEditor::kPropIdTrunkCurveFactor, "0"}});
    // Relies on the tilt ids and the four roll ids after them being consecutive. A property
    // inserted between them would be zeroed too.
    for (int id = TreeEditor::kPropIdBranchMinTiltTop; id < TreeEditor::kPropIdBranchMinRollTop + 4; ++id) {
        tree->SetProperty(id, "0", nullptr);
    }
    scene->Update();
    const Snapshot s = Snapshot::Of(*tree);
    const auto branches = s.Branches();
    ASSERT_EQ(branches.size(), 13u);
    for (size_t b = 0; b < branches.size(); ++b) {
        EXPECT_EQ(branches[b]->name, "Branch" + std::to_string(b) + "_Wind1");
        const Vec3 base = branches[b]->matrix.GetTranslation();
        // The first branch stands at 84 and each next one 4 higher, so the thirteenth is at 84 + 4
        // x 12 = 132, still below the trunk top at 140.
        EXPECT_NEAR(base.y, 84.0f + 4.0f * static_cast<float>(b), 1e-3f);
        EXPECT_NEAR(base.x, 0.0f, 1e-4f);
        EXPECT_NEAR(base.z, 0.0f, 1e-4f);
        // The heading is turned before the first branch is set, hence b + 1: branch 0 faces 20
        // degrees and branch 12 faces 260.
        const Matrix expected = Matrix::RotationY(20.0f * kDegToRad * static_cast<float>(b + 1));
        EXPECT_TRUE(SameRotation(branches[b]->matrix, expected)) << "branch " << b;
        // The low 16 bits of the wind word are what makes a node sway; zero there would leave the
        // branch still.
        EXPECT_NE(branches[b]->wind & 0xFFFFu, 0u) << "branch nodes sway";
    }
    // The foliage carries its flag and marks its branches dynamic.
    const ModelNode* foliage = tree->GetModel()->FindNode("Foliage");
    ASSERT_NE(foliage, nullptr);
    EXPECT_NE(foliage->GetFlags() & TreeEditor::kFoliageNodeFlag, 0);
    EXPECT_NE(foliage->GetFlags() & ModelNode::kDynamic, 0);
    for (const auto& child : foliage->Children()) EXPECT_NE(child->GetFlags() & ModelNode::kDynamic, 0);
    // Over the walkthrough's captured background only models with moving parts draw again.
    EXPECT_NE(tree->GetModel()->GetFlags() & Model::kHasDynamic, 0);
    // Moving parts must not make the whole model dynamic: the trunk stays static, as the next
    // check confirms.
    EXPECT_EQ(tree->GetModel()->GetFlags() & Model::kWhollyDynamic, 0);
    EXPECT_EQ(tree->GetModel()->FindNode("Trunk")->GetFlags() & ModelNode::kDynamic, 0);
}

// Where the branches sit and how many clusters they carry for awkward zones and part models.
TEST_F(TreeEditorTest, ZonesAndPartModelsDecideBranchHeightsAndClusters) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> edits;
        std::vector<float> heights;     // empty: not checked
        // How the loop reads this list: a number per branch is compared directly; {-1} wants both
        // 3 and 5 to occur in the tree; {-2} allows 5 or 2 and checks that the leaf vertices are
        // finite; an empty list allows 5 or 3.
        std::vector<int> clusters;      // per branch; empty: every branch has none
        // False means the build must produce no branch node at all, as opposed to branches without
        // leaves.
        bool branchMeshes = true;
    };
    // The bare numbers are property ids: 13 is the branch model, 14 the branch count, 15 and 16
    // the start and end of the zone, 17 the spacing, 33 the foliage model and 34 to 37 the leaf
    // count limits. The first branch sits one spacing above the start: with 20, 30 and 8 it is at
    // 28, the second would be at 36 and is held at 30. A zone starting at 150 is held to the trunk
    // top, 140.
    const Case cases[] = {
        {"a zone above the trunk sits every branch on the top",
         {{15, "150"}, {16, "160"}, {14, "3"}}, {140, 140, 140}, {}},
        {"the zone ends early: the rest stay at its end",
         {{15, "20"}, {16, "30"}, {17, "8"}, {14, "4"}}, {28, 30, 30, 30}, {}},
        {"branch0 has six points and branch1 three: five clusters are capped",
         {{14, "13"}}, {}, {-1}},
        {"bare branches carry no leaves",
         {{13, kBareBranch}, {14, "4"}}, {}, {0, 0, 0, 0}},
        {"a foliage model without foliage0 gives no leaves",
         {{33, kNoFoliage}, {14, "4"}}, {}, {0, 0, 0, 0}},
        {"no cluster asked for",
         {{34, "0"}, {35, "0"}, {36, "0"}, {37, "0"}, {14, "2"}}, {}, {0, 0}},
        {"a leaf point without a triangle is no leaf point (branch1 keeps two)",
         {{13, kBrokenMarker}, {14, "13"}}, {}, {-2}},
        {"no branch at all",
         {{14, "0"}}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeEditor* tree = AddTree();
        // The trunk is straightened in a frame of its own, so the edits of the case act on a
        // designer that has already been built once.
        Edit(tree, {{TreeEditor::kPropIdTrunkCurveFactor, "0"}});
        Edit(tree, c.edits);
        const Snapshot s = Snapshot::Of(*tree);
        const auto branches = s.Branches();
        if (!c.heights.empty()) {
            ASSERT_EQ(branches.size(), c.heights.size());
            for (size_t b = 0; b < branches.size(); ++b) {
                EXPECT_NEAR(branches[b]->matrix.GetTranslation().y, c.heights[b], 1e-3f) << b;
            }
        }
        if (!c.branchMeshes) {
            EXPECT_TRUE(branches.empty());
        } else {
            EXPECT_FALSE(branches.empty());
        }
        // Collects the cluster counts over the whole tree. One branch cannot show the cap, since
        // each carries only one of the two parts.
        std::set<int> seen;
        for (size_t b = 0; b < branches.size(); ++b) {
            ASSERT_FALSE(branches[b]->meshes.empty());
            const int clusters = ClusterCount(*branches[b]);
            seen.insert(clusters);
            if (c.clusters.empty()) {
                // Five asked for: branch0 has room for them, branch1 only for three.
                EXPECT_TRUE(clusters == 5 || clusters == 3) << clusters;
            } else if (c.clusters == std::vector<int>{-2}) {
                EXPECT_TRUE(clusters == 5 || clusters == 2) << clusters;
                for (size_t m = 1; m < branches[b]->meshes.size(); ++m) {
                    for (const MeshVertex& v : branches[b]->meshes[m]) ASSERT_TRUE(IsFiniteVec3(v.position));
                }
            } else if (c.clusters != std::vector<int>{-1}) {
                EXPECT_EQ(clusters, c.clusters[b]);
            }
        }
        if (c.clusters == std::vector<int>{-1}) {
            // Both counts must turn up: 5 shows that branch0 is not cut short, 3 that branch1 is
            // capped. This needs enough branches to draw both parts, hence the count of 13 in that
            // case.
            EXPECT_EQ(seen, (std::set<int>{3, 5}));
        }
        // The trees share one lot, so each is removed before the next case adds its own.
        scene->DeleteObject(tree, true);
    }
}

TEST_F(TreeEditorTest, SameSeedsGrowTheSameTreeAndEachSeedMovesOnlyItsOwnPart) {
    TreeEditor* a = AddTree();
    TreeEditor* b = AddTree(kLot + Vec3(300, 0, 0));
    // A known value is put into the shared generator and must still be there after the build. The
    // designer draws from its own seeds and restores the shared state, so growing a tree does not
    // shift the numbers other code draws.
    SetRandomSeed(12345u);
    b->Build();
    EXPECT_EQ(GetRandomSeed(), 12345u) << "the shared sequence is put back";
    b->Place();
    const Snapshot base = Snapshot::Of(*a);
    const Snapshot again = Snapshot::Of(*b);
    ASSERT_EQ(base.nodes.size(), again.nodes.size());
    for (size_t n = 1; n < base.nodes.size(); ++n) {  // the root differs by placement only
        EXPECT_EQ(base.nodes[n].name, again.nodes[n].name);
        EXPECT_EQ(base.nodes[n].meshes, again.nodes[n].meshes) << base.nodes[n].name;
        // Matrices below the root are relative to the tree, so they must match exactly although
        // the two trees stand 300 units apart.
        EXPECT_TRUE(Same(base.nodes[n].matrix, again.nodes[n].matrix)) << base.nodes[n].name;
        EXPECT_EQ(base.nodes[n].wind, again.nodes[n].wind);
    }
    EXPECT_EQ(a->TriangleCount(), b->TriangleCount());
    EXPECT_EQ(a->TriangleCount(), a->GetModel()->GetTriangleCount());

    struct Case {
        int seedId;
        bool trunkChanges, basesChange, clustersChange;
    };
    // The branch seed has no row because the loop below requires the branch stream to be
    // untouched. A new trunk seed bends the spine and carries the branch bases along, yet the
    // leaves keep their place on the branches.
    const Case cases[] = {
        {TreeEditor::kPropIdFoliageSeed, false, false, true},
        {TreeEditor::kPropIdTrunkSeed, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seedId);
        TreeEditor* t = AddTree();
        Edit(t, {{c.seedId, "7"}});
        const Snapshot s = Snapshot::Of(*t);
        // Compares all trunk vertices at once; the foliage seed must leave every one of them bit
        // for bit the same.
        EXPECT_EQ(s.Find("Trunk")->meshes != base.Find("Trunk")->meshes, c.trunkChanges);
        const auto mine = s.Branches();
        const auto theirs = base.Branches();
        ASSERT_EQ(mine.size(), theirs.size());
        bool basesDiffer = false, clustersDiffer = false;
        for (size_t k = 0; k < mine.size(); ++k) {
            // The branch stream is untouched: the part, its scale, tilt, roll and sway phase.
            EXPECT_EQ(mine[k]->meshes[0], theirs[k]->meshes[0]) << k;
            EXPECT_TRUE(SameRotation(mine[k]->matrix, theirs[k]->matrix)) << k;
            EXPECT_EQ(mine[k]->wind, theirs[k]->wind) << k;
            ASSERT_EQ(mine[k]->meshes.size(), theirs[k]->meshes.size());
            // One moved base is enough to set the flag. Turning and scaling were checked just
            // above, so this isolates the position.
            basesDiffer |= mine[k]->matrix.GetTranslation().Distance(theirs[k]->matrix.GetTranslation()) > 1e-4f;
            for (size_t m = 1; m < mine[k]->meshes.size(); ++m) clustersDiffer |= mine[k]->meshes[m] != theirs[k]->meshes[m];
        }
        EXPECT_EQ(basesDiffer, c.basesChange);
        EXPECT_EQ(clustersDiffer, c.clustersChange);
        scene->DeleteObject(t, true);
    }
}

// Numbers only a scene file can hold: the build holds the counts to the panel's ranges (so no
// division by zero and no index past 16 bits), grows nothing from a trunk without height, and
// keeps the stored values as given.
TEST_F(TreeEditorTest, OutOfRangeNumbersFromAFileBuildWithinRangeAndStayAsStored) {
    struct Case {
        const char* key;
        const char* value;
        int trunkVertices;  // -1: no trunk at all
        int branches;
        bool finite = true;  // a number that is none grows a tree of no place, but it ends
    };
    // The limits show in the products: 0 segments become 1 (2 rings), 100000 become 60 (61 rings),
    // 2 or -4 sides become 3 (4 vertices a ring) and 1000000 become 24 (25 a ring). Branches are
    // held to 0 through 60. The values are spelled as the writer prints them, such as "0.000000",
    // because the saved line is compared as text at the end.
    const Case cases[] = {
        {"TrunkNumSegs", "0", 2 * 7, 13},
        {"TrunkNumSegs", "100000", 61 * 7, 13},
        {"TrunkNumSides", "2", 17 * 4, 13},
        {"TrunkNumSides", "-4", 17 * 4, 13},
        {"TrunkNumSides", "1000000", 17 * 25, 13},
        {"NumBranches", "100000", 119, 60},
        {"NumBranches", "-3", 119, 0},
        {"FoliageMaxTop", "70000", 119, 13},
        {"TrunkHeight", "0.000000", -1, 0},
        {"TrunkHeight", "-50.000000", -1, 0},
        {"TrunkHeight", "nan", -1, 0},
        {"TrunkCurveFactor", "nan", 119, 13, false},
        {"BranchSpacingDist", "inf", 119, 13},
    };
    AddTree();
    // One saved scene serves as the template, and each case patches a fresh copy, so the bad
    // values do not add up.
    const std::string good = SceneText(*scene);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::string text = good;
        const size_t at = text.find(std::string(c.key) + "=");
        ASSERT_NE(at, std::string::npos);
        // Replaces the entry up to its line break but not the break itself, so the next key stays
        // on its own line.
        text.replace(at, text.find('\n', at) - at, std::string(c.key) + "=" + c.value);
        ASSERT_TRUE(OpenText(text));
        // Opening a text replaces the objects of the scene, so the designer has to be fetched
        // again for each case.
        const auto trees = All<TreeEditor>();
        ASSERT_EQ(trees.size(), 1u);
        TreeEditor* t = trees[0];
        std::string stored;
        const ModelNode* trunk = t->GetModel()->FindNode("Trunk");
        if (c.trunkVertices < 0) {
            EXPECT_EQ(trunk, nullptr);
            // Without a trunk there is nothing to carry branches either, so the whole tree comes
            // to zero triangles.
            EXPECT_EQ(t->TriangleCount(), 0);
        } else {
            ASSERT_NE(trunk, nullptr);
            ASSERT_EQ(trunk->Meshes().size(), 1u);
            EXPECT_EQ(trunk->Meshes()[0]->GetVertexCount(), c.trunkVertices);
        }
        EXPECT_EQ(static_cast<int>(Snapshot::Of(*t).Branches().size()), c.branches);
        std::vector<Mesh*> meshes;
        t->GetModel()->GetMeshes(meshes);
        for (Mesh* m : meshes) {
            EXPECT_LE(m->GetVertexCount(), Mesh::kMaxVertices);
            // The vertex limit holds for a "nan" curve factor as well, but its positions have no
            // finite value to check.
            if (!c.finite) continue;
            for (const MeshVertex& v : m->CopyVertices()) ASSERT_TRUE(IsFiniteVec3(v.position));
        }
        // The limits are applied while building and not to the stored parameters. If the load
        // clamped them, opening and saving a scene would silently rewrite the user's numbers.
        const std::vector<std::string> lines = scenetest::EntryLines(SceneText(*scene), "TreeEditor");
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(c.key) + "=" + c.value), lines.end())
            << "the stored value is written back as read";
    }
}

TEST_F(TreeEditorTest, AFileSectionWithoutBranchKeysLoadsABareTrunkAndTheDesignerRoundTrips) {
    TreeEditor* tree = AddTree();
    Edit(tree, {{TreeEditor::kPropIdTrunkHeight, "96.5"}, {TreeEditor::kPropIdBranchSeed, "42"}});
    // Angle is set past the property list, so Place is called by hand to bring the matrix in line
    // before saving.
    tree->SetAngle(0.75f);
    tree->Place();
    const std::string text = SceneText(*scene);
    const std::vector<std::string> lines = scenetest::EntryLines(text, "TreeEditor");
    // The order matters as well as the names: it is the order in which the designer writes its
    // keys, after those of its base object.
    const std::vector<std::string> keys = {"Pos", "Angle", "TrunkTex", "TrunkHeight", "TrunkTopDiam", "TrunkBotDiam",
        "TrunkCurveFactor", "TrunkNumSegs", "TrunkNumSides", "TrunkSeed", "BranchModel", "NumBranches",
        "BranchStartHeight", "BranchEndHeight", "BranchSpacingDist", "BranchSpacingAngle", "BranchMinScaleTop",
        "BranchMaxScaleTop", "BranchMinScaleBottom", "BranchMaxScaleBottom", "BranchMinTiltTop", "BranchMaxTiltTop",
        "BranchMinTiltBottom", "BranchMaxTiltBottom", "BranchMinRollTop", "BranchMaxRollTop", "BranchMinRollBottom",
        "BranchMaxRollBottom", "BranchSeed", "FoliageModel", "FoliageMinTop", "FoliageMaxTop", "FoliageMinBottom",
        "FoliageMaxBottom", "FoliageMinTiltTop", "FoliageMaxTiltTop", "FoliageMinTiltBottom", "FoliageMaxTiltBottom",
        "FoliageMinRollTop", "FoliageMaxRollTop", "FoliageMinRollBottom", "FoliageMaxRollBottom", "FoliageSeed"};
    ASSERT_EQ(keys.size(), 43u);
    // Guards the iterator arithmetic of the next line, which would start before the beginning if
    // fewer lines were written.
    ASSERT_GE(lines.size(), keys.size());
    const std::vector<std::string> tail(lines.end() - static_cast<long>(keys.size()), lines.end());
    for (size_t k = 0; k < keys.size(); ++k) EXPECT_EQ(tail[k].substr(0, tail[k].find('=')), keys[k]);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TrunkHeight=96.500000"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "BranchModel=" + std::string(TreeEditor::kDefaultBranchModel)), lines.end());

    // Read back: the same text, the same tree.
    const int triangles = tree->TriangleCount();
    // From here on the old designer pointer is dead, which is why its triangle count was taken
    // beforehand.
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
    ASSERT_EQ(All<TreeEditor>().size(), 1u);
    TreeEditor* read = All<TreeEditor>()[0];
    EXPECT_EQ(read->TriangleCount(), triangles);
    // Loading must leave the tree built; a designer still marked dirty would rebuild in the next
    // frame.
    EXPECT_FALSE(read->IsDirty());
    EXPECT_NEAR(read->GetAngle(), 0.75f, 1e-6f);

    // Every missing number is 0, not the new-designer value: no branch, a bare trunk.
    std::string bare = text;
    for (const char* key : {"NumBranches=", "BranchStartHeight="}) {
        const size_t at = bare.find(key);
        ASSERT_NE(at, std::string::npos);
        // The extra 1 removes the line break too, so the key vanishes completely instead of
        // leaving an empty line.
        bare.erase(at, bare.find('\n', at) - at + 1);
    }
    ASSERT_TRUE(OpenText(bare));
    ASSERT_EQ(All<TreeEditor>().size(), 1u);
    read = All<TreeEditor>()[0];
    EXPECT_EQ(read->GetParams().numBranches, 0);
    EXPECT_TRUE(Snapshot::Of(*read).Branches().empty());
    EXPECT_NE(read->GetModel()->FindNode("Trunk"), nullptr);
}

TEST_F(TreeEditorTest, TenEditsInOneFrameRebuildOnceAndUnknownIdsChangeNothing) {
    TreeEditor* tree = AddTree();
    const int before = tree->BuildCount();
    tree->SetProperty(99, "5", nullptr);
    // Neither call may mark the designer dirty, or clicking through the panel would cost rebuilds.
    tree->SetProperty(12, "5", nullptr);  // a group row holds no value
    EXPECT_FALSE(tree->IsDirty());
    for (int id = TreeEditor::kPropIdBranchMinScaleTop; id < TreeEditor::kPropIdBranchMinScaleTop + 10; ++id) {
        tree->SetProperty(id, "50", nullptr);
    }
    EXPECT_TRUE(tree->IsDirty());
    // Ten edits have been stored and no build has run yet; the work waits for the frame.
    EXPECT_EQ(tree->BuildCount(), before);
    scene->Update();
    // The second frame has nothing to do. The count of exactly one more proves both that the edits
    // were gathered and that the dirty mark was cleared.
    scene->Update();
    EXPECT_EQ(tree->BuildCount(), before + 1);
    EXPECT_FALSE(tree->IsDirty());

    // Every id answers what was stored, in its own format.
    struct Case {
        int id;
        const char* set;
        const char* get;
    };
    // Decimals come back with six places, whole numbers without any, and paths unchanged. No frame
    // runs between set and get, so the answer comes from the stored value and not from the built
    // tree.
    const Case cases[] = {{5, "96", "96.000000"}, {9, "12", "12"}, {18, "33.5", "33.500000"},
                          {22, "50", "50.000000"}, {37, "7", "7"}, {45, "270", "270.000000"}, {46, "31", "31"},
                          {13, kBareBranch, kBareBranch}, {33, kNoFoliage, kNoFoliage}};
    for (const Case& c : cases) {
        tree->SetProperty(c.id, c.set, nullptr);
        std::string text;
        tree->GetProperty(c.id, text, nullptr);
        EXPECT_EQ(text, c.get) << c.id;
    }
}

TEST_F(TreeEditorTest, ThePanelRowsFollowTheTableAndEndWithTheSaveButton) {
    TreeEditor* tree = AddTree();
    PropList rows;
    tree->GetProps(rows);
    std::vector<int> ids;
    for (const PropEntry& e : rows.Entries()) ids.push_back(e.id);
    std::vector<int> expected;
    // Ids 2 to 46 appear without a gap, group rows included; the button follows with 52, outside
    // that run.
    for (int id = 2; id <= 46; ++id) expected.push_back(id);
    expected.push_back(52);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(rows[0].value, "Edit Tree Designer");
    EXPECT_EQ(rows.Entries().back().type, kPropButton);
    EXPECT_EQ(rows.Entries().back().value, "Save...");
    EXPECT_EQ(rows[rows.Find(3)].params, "1");
    EXPECT_EQ(rows[rows.Find(14)].value, "13");

    // The class table describes a designer yet to be added, hence the other title and no save
    // button, which needs an existing tree.
    PropList& table = TreeEditor::PropertyTable();
    ASSERT_FALSE(table.Empty());
    EXPECT_EQ(table[0].value, "Add Tree Designer");
    EXPECT_EQ(table.Find(52), -1) << "the class table has no button";
    EXPECT_EQ(table.Entries().back().id, 46);
}

TEST_F(TreeEditorTest, MovingTurningAndScalingPlaceTheFootButNeverResizeTheTree) {
    TreeEditor* tree = AddTree();
    const Vec3 size = tree->GetModel()->GetBounds().Size();
    tree->Translate(Matrix(), kLot, Vec3(40, 5, -20));
    // The y part of the move, 5, is dropped: the foot goes to (1040, 0, 980) and stays on the
    // ground.
    EXPECT_TRUE(tree->GetMatrix()->GetTranslation().Distance(Vec3(1040, 0, 980)) < 1e-3f);
    // Start position, pivot and angle are passed in, so the earlier move has no influence. A start
    // 100 along +x of the pivot ends 100 along -z after a quarter turn.
    tree->Rotate(Matrix(), kLot, kLot + Vec3(100, 0, 0), 0.0f, 1.5707964f);
    EXPECT_NEAR(tree->GetAngle(), 1.5707964f, 1e-6f);
    EXPECT_LT(tree->GetPosition().Distance(kLot + Vec3(0, 0, -100)), 1e-3f);
    // The change is added to the starting scale, 1 + 1 = 2, and only stretches the distance to the
    // pivot: 100 becomes 200. The tree itself is not scaled.
    tree->Scale(Matrix(), kLot, kLot + Vec3(100, 0, 0), Vec3(1, 1, 1), Vec3(1, 1, 1));
    EXPECT_LT(tree->GetPosition().Distance(kLot + Vec3(200, 0, 0)), 1e-3f);
    const Vec3 after = tree->GetModel()->GetBounds().Size();
    // Turned a quarter, x and z swap; the tree keeps its size.
    EXPECT_NEAR(after.y, size.y, 1e-3f);
    EXPECT_NEAR(after.x, size.z, 1e-2f);
    EXPECT_NEAR(after.z, size.x, 1e-2f);
}

// The chooser takes no argument for its answer, so the test passes the path through this variable.
std::string gChosenPath;
// Returning false stands for a cancelled dialog, which an empty path selects.
bool ChoosePath(std::string& path) {
    path = gChosenPath;
    return !path.empty();
}

TEST_F(TreeEditorTest, SaveWritesTheTreeInItsOwnSpaceAndReportsAFailedWrite) {
    TreeEditor* tree = AddTree(kLot + Vec3(500, 0, 250));
    tree->SetAngle(1.0f);
    tree->Place();
    // A copy, because saving may change the designer's own matrix in between and the comparison
    // needs the value from before.
    const Matrix placed = *tree->GetMatrix();
    TreeEditor::SetModelPathChooser(ChoosePath);

    gChosenPath = dir.File("designed.ism");
    ASSERT_TRUE(tree->SaveModelAs());
    EXPECT_TRUE(Same(*tree->GetMatrix(), placed)) << "the placed designer is unchanged";
    FileStream file;
    ASSERT_TRUE(file.Open(gChosenPath, "rb"));
    Model read("designed");
    ASSERT_TRUE(read.ReadFile(file));
    // The designer was turned by 1 radian and stands off the lot, so an identity root shows that
    // neither got into the file.
    EXPECT_TRUE(Same(read.GetRootNode()->GetMatrix(), Matrix::Identity()));
    EXPECT_EQ(read.GetTriangleCount(), tree->TriangleCount());
    EXPECT_NE(read.FindNode("Branch0_Wind1"), nullptr);
    EXPECT_NE(read.FindNode("Branch0_Wind1")->GetWindWord() & 0xFFFFu, 0u) << "the saved branches sway";
    const BoundingBox box = read.GetBounds();
    EXPECT_NEAR(box.min.y, 0.0f, 1.0f) << "the foot at the origin";
    EXPECT_TRUE(prompts.empty());

    // The folder does not exist, so the file cannot be opened and the write fails without needing
    // a full disk.
    gChosenPath = dir.File("no such folder/designed.ism");
    EXPECT_FALSE(tree->SaveModelAs());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Error writing " + gChosenPath + ". Is disk full?");

    gChosenPath.clear();
    EXPECT_FALSE(tree->SaveModelAs()) << "cancelled";
    // Still one prompt: cancelling returns false like a failed write but raises no message.
    EXPECT_EQ(prompts.size(), 1u);
}

TEST_F(TreeEditorTest, TheDesignerTakesPartInTheBakeButWritesNoRealtimeData) {
    // The ground takes part in the bake with and without the designer, so the compared data comes
    // from a scene that has something to light.
    auto* ground = Make<lmtest::BakedModel>();
    ground->Add(lmtest::Ground(kLot.x - 200, kLot.z - 200, kLot.x + 200, kLot.z + 200));
    scene->AddObject(ground, true);
    scene->SetHiddenClasses({kClassTerrain});
    // Bakes the scene as it stands and returns the saved bytes. It uses EXPECT because a fatal
    // assertion may stand only in a function returning void. The buffer has 4 MiB, and Tell gives
    // the length actually written, so unused space does not enter the comparison.
    const auto realtimeData = [this] {
        LightmapBuilder builder(*scene);
        EXPECT_TRUE(builder.Build());
        MemoryStream out;
        out.Allocate(1 << 22);
        scene->SaveLightmaps(out);
        return std::string(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.Tell()));
    };
    const std::string without = realtimeData();
    TreeEditor* tree = AddTree();
    const std::string with = realtimeData();
    // Byte equality: the designer may add neither an entry nor a changed count to the data.
    EXPECT_EQ(with, without);
    EXPECT_TRUE(tree->HasFlag(Object::kFlagLightmapOdd) && tree->HasFlag(Object::kFlagLightmapEven));
    MemoryStream in;
    in.SetData(with.data(), with.size());
    EXPECT_TRUE(scene->LoadLightmaps(in)) << "the saver reads the data back with the designer in the scene";
}

// While selected (and in no group), the designer tells its size on screen.
TEST_F(TreeEditorTest, ASelectedDesignerShowsItsTriangleCount) {
    TreeEditor* tree = AddTree();
    hwtest::TextRecorder recorder;
    SetTextDrawing(&recorder);
    RenderContext rc{Camera{}, Matrix::Identity()};
    tree->Render(rc);
    EXPECT_TRUE(recorder.texts.empty());
    tree->SetSelected(true);
    tree->Render(rc);
    rc.FlushDeferred();
    // The recorder is a local, so drawing is detached from it before the fatal assertion below,
    // which could leave the test early.
    SetTextDrawing(nullptr);
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0], "Tree Designer: " + std::to_string(tree->TriangleCount()) + " tris@20,20");
    // The trunk alone has 192 triangles; a larger number shows that branches and leaves are
    // counted.
    EXPECT_GT(tree->TriangleCount(), 192);
}

// The package's ready-made trees are the designer's, saved: in their own space, their branches
// swaying, the bark and leaves of the package.
TEST_F(TreeEditorTest, ThePackagesDesignedTreesStandAtTheOriginAndSway) {
    for (const char* name : {"data\\tree\\maple1.ism", "data\\tree\\birch1.ism"}) {
        SCOPED_TRACE(name);
        const std::string bytes = modeltest::GeneratedFile(name);
        ASSERT_FALSE(bytes.empty());
        MemoryStream stream;
        stream.SetData(bytes.data(), bytes.size());
        Model model(name);
        ASSERT_TRUE(model.ReadFile(stream));
        EXPECT_TRUE(Same(model.GetRootNode()->GetMatrix(), Matrix::Identity()));
        const BoundingBox box = model.GetBounds();
        EXPECT_LT(box.min.y, 1.0f);
        EXPECT_GT(box.max.y, 120.0f);
        EXPECT_LT(std::fabs(box.Center().x), 60.0f);
        EXPECT_LT(std::fabs(box.Center().z), 60.0f);
        int swaying = 0;
        // Counts up from 0 until a number is missing, so a gap in the numbering ends the count
        // early and the minimum of 13 below would catch it.
        for (int b = 0;; ++b) {
            const ModelNode* node = model.FindNode("Branch" + std::to_string(b) + "_Wind1");
            if (!node) break;
            EXPECT_EQ(node->GetWindWord() & 0xFFFFu, 500u);
            // Mesh 0 is the branch itself, so a second mesh is the least a branch with leaves can
            // have.
            EXPECT_GE(node->Meshes().size(), 2u) << "a branch and its leaves";
            ++swaying;
        }
        EXPECT_GE(swaying, 13);
        const ModelNode* trunk = model.FindNode("Trunk");
        ASSERT_NE(trunk, nullptr);
        ASSERT_EQ(trunk->Meshes().size(), 1u);
        const Texture* bark = trunk->Meshes()[0]->GetMaterial().GetDiffuseTexture();
        ASSERT_NE(bark, nullptr);
        // The prefix test accepts any bark texture of that folder, so the two trees may use
        // different ones.
        EXPECT_EQ(bark->Name().rfind("data\\tree\\bark\\", 0), 0u) << bark->Name();
    }
}

}  // namespace
}  // namespace treetest
