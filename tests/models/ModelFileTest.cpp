// The model file: what the writer writes reads back node for node and mesh for mesh; damaged
// files of every kind load the default model with a log line; names, bones, bounds, instances
// and the lighting stream.

#include <gtest/gtest.h>

#include "app/math/HitQuery.h"
#include "app/math/Random.h"
#include "render/ModelIterators.h"
#include "tests/models/ModelTestSupport.h"

namespace modeltest {
namespace {

// Model bytes, either generated files or records put together in memory with IsmBytes, are placed
// under a data path, loaded through render::GetModel and then checked as a tree of nodes, meshes
// and bone bindings. A broken file still yields a usable model, so the tests tell a real load from
// the fallback by the kFromOwnFile flag and by the log text. ExpectSameTree and ExpectSameMesh
// carry the round-trip comparison, recursing from the root. The later tests build or alter trees
// directly and watch what follows: bounds, hits, iteration order, use counts, and what an instance
// shares with its base.
constexpr const char* kFallback = ".\\data\\default\\default.ism";

// A mesh without a diffuse texture counts as having an empty texture name, so a texture present on
// one side only shows up as a name difference. The skinned flags and the record counts are
// asserted before anything is indexed. An ASSERT leaves only this function, so the caller goes on
// to its next mesh.
void ExpectSameMesh(const Mesh& a, const Mesh& b, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(a.GetVertexCount(), b.GetVertexCount());
    EXPECT_EQ(a.CopyVertices(), b.CopyVertices());
    EXPECT_EQ(a.CopyIndices(), b.CopyIndices());
    const Material& ma = a.GetMaterial();
    const Material& mb = b.GetMaterial();
    EXPECT_EQ(ma.GetName(), mb.GetName());
    EXPECT_EQ(ma.GetColour().ToArgb(), mb.GetColour().ToArgb());
    EXPECT_EQ(ma.IsSolidColour(), mb.IsSolidColour());
    EXPECT_EQ(ma.GetShader(), mb.GetShader());
    EXPECT_EQ(ma.GetDiffuseTexture() ? ma.GetDiffuseTexture()->Name() : "", mb.GetDiffuseTexture() ? mb.GetDiffuseTexture()->Name() : "");
    ASSERT_EQ(a.IsSkinned(), b.IsSkinned());
    if (a.IsSkinned()) {
        const auto& wa = *a.GetSkinWeights();
        const auto& wb = *b.GetSkinWeights();
        ASSERT_EQ(wa.size(), wb.size());
        for (std::size_t i = 0; i < wa.size(); ++i) {
            // The records are compared byte for byte, so weights must survive the round trip
            // exactly, with no rounding.
            EXPECT_EQ(std::memcmp(&wa[i], &wb[i], sizeof(SkinWeights)), 0) << "skin record " << i;
        }
    }
}

// Walks both trees in step, the node itself first, then its meshes, then its children. Each list's
// size is asserted before it is indexed, and a failed assertion ends only the current subtree's
// comparison. The nested traces give the path of node names down to the difference.
void ExpectSameTree(const ModelNode& a, const ModelNode& b) {
    SCOPED_TRACE(a.GetName());
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_TRUE(a.GetMatrix() == b.GetMatrix());
    EXPECT_EQ(a.GetFlags(), b.GetFlags());
    // Only the low half, the wind strength, follows from the name. The high half is a phase drawn
    // at random when a node is constructed, so a node that was read back has a different one.
    EXPECT_EQ(a.GetWindWord() & 0xFFFFu, b.GetWindWord() & 0xFFFFu);
    ASSERT_EQ(a.BoneBindings().size(), b.BoneBindings().size());
    for (std::size_t i = 0; i < a.BoneBindings().size(); ++i) {
        const BoneBinding& ba = a.BoneBindings()[i];
        const BoneBinding& bb = b.BoneBindings()[i];
        ASSERT_NE(ba.bone, nullptr);
        ASSERT_NE(bb.bone, nullptr);
        // Bones are compared by name because each tree binds to its own nodes, so the pointers
        // differ even when the bindings agree.
        EXPECT_EQ(ba.bone->GetName(), bb.bone->GetName());
        EXPECT_TRUE(ba.offset == bb.offset);
        EXPECT_EQ(ba.paletteIndex, bb.paletteIndex);
    }
    ASSERT_EQ(a.Meshes().size(), b.Meshes().size());
    for (std::size_t i = 0; i < a.Meshes().size(); ++i) ExpectSameMesh(*a.Meshes()[i], *b.Meshes()[i], "mesh " + std::to_string(i));
    ASSERT_EQ(a.Children().size(), b.Children().size());
    for (std::size_t i = 0; i < a.Children().size(); ++i) ExpectSameTree(*a.Children()[i], *b.Children()[i]);
}

using ModelFileTest = ModelFixture;

// Every generated model reads without a fallback, and what Model::Save writes reads back as the
// same tree and the same bytes.
TEST_F(ModelFileTest, SavedModelsReadBackNodeForNode) {
    testsupport::TempDir dir;
    for (const char* name : {"data\\default\\default.ism", "data\\skybox\\skybox.ism", "data\\ui\\camera.ism",
                             "data\\test\\lit_box.ism", "data\\test\\textured_plane.ism", "data\\test\\flapper.ism"}) {
        SCOPED_TRACE(name);
        Model* original = render::GetModel(name);
        // Without this check a file that failed to load would be replaced by the default model,
        // and the round trip would then pass on the wrong model.
        EXPECT_TRUE(original->GetFlags() & Model::kFromOwnFile);
        const std::string path = dir.File("copy.ism");
        ASSERT_TRUE(original->Save(path));
        const Bytes saved = testsupport::ReadWholeFile(path);

        Model copy("copy");
        ASSERT_TRUE(copy.ReadFile(*StreamOf(saved)));
        ExpectSameTree(*original->GetRootNode(), *copy.GetRootNode());
        // Writing the copy again must give the same bytes, which also catches differences in
        // fields that the tree comparison does not look at.
        EXPECT_EQ(Written(copy), saved);
    }
    // The fallback line begins with "Model ", so its absence shows that none of the loads above
    // fell back.
    EXPECT_EQ(log.Text().find("Model "), std::string::npos) << log.Text();
}

TEST_F(ModelFileTest, GeneratedModelsHaveTheirDesignedContents) {
    Model* box = render::GetModel("data\\default\\default.ism");
    // Six faces of two triangles each. DamagedFilesLoadTheDefaultModel uses the same count to
    // recognise the default model.
    EXPECT_EQ(box->GetTriangleCount(), 12);
    const BoundingBox b = box->GetBounds();
    EXPECT_EQ(b.min, Vec3(-6, 0, -6));
    EXPECT_EQ(b.max, Vec3(6, 12, 6));

    Model* sky = render::GetModel("data\\skybox\\skybox.ism");
    std::vector<Mesh*> faces;
    sky->GetMeshes(faces);
    ASSERT_EQ(faces.size(), 6u);
    for (Mesh* face : faces) {
        ASSERT_NE(face->GetMaterial().GetDiffuseTexture(), nullptr);
        const std::string texture = face->GetMaterial().GetDiffuseTexture()->Name();
        // rfind with start position 0 can match only at the beginning, so a result of 0 means that
        // the name starts with this prefix.
        EXPECT_EQ(texture.rfind("data\\skybox\\sky_morning_", 0), 0u) << texture;
    }
    EXPECT_EQ(sky->GetBounds().min, Vec3(-1, -1, -1));
    EXPECT_EQ(sky->GetBounds().max, Vec3(1, 1, 1));

    // The camera icon's nose points along +z.
    const BoundingBox cam = render::GetModel("data\\ui\\camera.ism")->GetBounds();
    // The box must reach farther towards +z than towards -z; the comparison negates min.z to turn
    // it into a distance.
    EXPECT_GT(cam.max.z, -cam.min.z);

    Model* flapper = render::GetModel("data\\test\\flapper.ism");
    // The node is named "Tail"; finding it by the lower-case spelling shows that the lookup
    // ignores case.
    ModelNode* tail = flapper->FindNode("tail");
    ASSERT_NE(tail, nullptr);
    ASSERT_EQ(tail->BoneBindings().size(), 2u);
    EXPECT_EQ(tail->BoneBindings()[0].bone, flapper->FindNode("TailBone0"));
    EXPECT_EQ(tail->BoneBindings()[1].bone, flapper->FindNode("TailBone1"));
    // Bound bones are hidden, not hit-tested bones.
    EXPECT_EQ(flapper->FindNode("TailBone1")->GetFlags() & 0x13, 0x12);
}

// One damaged field per case; every case must load the default model with a log line and
// without touching memory it does not own (the sanitizer build checks that part).
TEST_F(ModelFileTest, DamagedFilesLoadTheDefaultModel) {
    const Bytes good = SmallModel();
    struct Case {
        const char* what;
        std::function<Bytes()> bytes;
        const char* extraLine;  // besides the fallback line, or null
    };
    // Each call starts from a fresh copy of the good bytes, so a case carries just one damaged
    // field. The offset must leave room for four bytes inside the file.
    const auto patchU32 = [&](std::size_t at, std::uint32_t v) {
        Bytes b = good;
        modelfile::StoreU32(reinterpret_cast<std::uint8_t*>(b.data()) + at, v);
        return b;
    };
    // Offsets inside SmallModel: header 8, root node record 336, its mesh 548 + 96 + 6.
    constexpr std::size_t kRoot = 8;
    // The mesh follows the root record directly, at 8 + 336 = 344, because this root has no bone
    // records in between. Inside a node record the marker takes 4 bytes, the name 256 and the
    // matrix 64, which puts the bone, mesh and child counts at 324, 328 and 332.
    constexpr std::size_t kRootMesh = kRoot + 336;
    const auto nan = std::nanf("");
    std::uint32_t nanBits;
    // The patch helper takes an integer, so the float's bit pattern is copied across unchanged; a
    // numeric conversion of a not-a-number would be undefined.
    std::memcpy(&nanBits, &nan, 4);
    // Only the three header cases name an extra log line; the others must just fall back. A count
    // of 2^32 - 1 is -1 when held in a signed 32-bit integer and wraps to 0 when one is added, so
    // it also catches a reader that does arithmetic before it checks the range. The matrix case
    // hits element 13, at 260 + 52 = 312 in the record, which is row 3, column 1: the y
    // translation.
    const std::vector<Case> cases = {
        {"empty file", [] { return Bytes(); }, "data\\bad.ism is not a valid model"},
        {"wrong file marker", [&] { return patchU32(0, 0x11111112u); }, "data\\bad.ism is not a valid model"},
        {"old version", [&] { return patchU32(4, 101); }, "data\\bad.ism: old version number (expected=102, actual=101)"},
        {"cut in the root record", [&] { return good.substr(0, kRoot + 100); }, nullptr},
        {"cut in the vertices", [&] { return good.substr(0, kRootMesh + 548 + 40); }, nullptr},
        {"cut in the skin records", [&] { return good.substr(0, good.size() - 10); }, nullptr},
        {"wrong node marker", [&] { return patchU32(kRoot, 0x22222223u); }, nullptr},
        {"wrong mesh marker", [&] { return patchU32(kRootMesh, 0x44444445u); }, nullptr},
        {"wrong material marker", [&] { return patchU32(kRootMesh + 16, 0x33333334u); }, nullptr},
        {"child count beyond the file", [&] { return patchU32(kRoot + 332, 3); }, nullptr},
        {"child count 2^32 - 1", [&] { return patchU32(kRoot + 332, 0xFFFFFFFFu); }, nullptr},
        {"mesh count 2^32 - 1", [&] { return patchU32(kRoot + 328, 0xFFFFFFFFu); }, nullptr},
        {"bone count 2^32 - 1", [&] { return patchU32(kRoot + 324, 0xFFFFFFFFu); }, nullptr},
        {"vertex count 2^32 - 1", [&] { return patchU32(kRootMesh + 4, 0xFFFFFFFFu); }, nullptr},
        {"triangle count 2^32 - 1", [&] { return patchU32(kRootMesh + 8, 0xFFFFFFFFu); }, nullptr},
        {"not-a-number in a node matrix", [&] { return patchU32(kRoot + 260 + 4 * 13, nanBits); }, nullptr},
        {"index beyond the vertices",
         [] {
             // The triangle has three vertices, so 2 is the highest index that would be valid and
             // 7 points past them.
             IsmBytes f;
             f.Header();
             f.Node("root", 0, 1, 0);
             f.Triangle("", {}, 7);
             return f.out;
         },
         nullptr},
        {"skin index beyond the bone palette",
         [] {
             // The three numbers given to Node are its bone, mesh and child counts, and the
             // records must follow in that order. Bones occupy palette entries from 1 upwards, so
             // with a single bone entry 1 is the last valid one and 2 is the first beyond it.
             IsmBytes f;
             f.Header();
             f.Node("root", 0, 0, 2);
             f.Node("bone", 0, 0, 0);
             f.Node("skinned", 1, 1, 0);
             f.Bone("bone");
             f.Triangle("", {2});
             return f.out;
         },
         nullptr},
        {"skinned mesh without bones",
         [] {
             // The skin index is the smallest possible, so what has to be refused here is the
             // node's lack of bones and not the size of the index.
             IsmBytes f;
             f.Header();
             f.Node("root", 0, 1, 0);
             f.Triangle("", {0});
             return f.out;
         },
         nullptr},
        {"infinite bone offset",
         [] {
             // The root is its own bone and the triangle uses entry 1, a layout that loads in
             // UnterminatedNameFieldsAreCutTo255Characters, so the infinite offset is the only
             // thing wrong.
             IsmBytes f;
             f.Header();
             f.Node("root", 1, 1, 0);
             Matrix m;
             m.m[3][1] = std::numeric_limits<float>::infinity();
             f.Bone("root", m);
             f.Triangle("", {1});
             return f.out;
         },
         nullptr},
        {"nodes nested 100 deep",
         [] {
             // The chain is complete: nodes 0 to 98 announce one child and node 99 none. Only its
             // depth can make the reader refuse it. The next test loads 40 levels, so the limit
             // lies between the two.
             IsmBytes f;
             f.Header();
             for (int i = 0; i < 100; ++i) f.Node("n" + std::to_string(i), 0, 0, i < 99 ? 1 : 0);
             return f.out;
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log names the default model with a leading ".\", which the path used to ask for it
        // directly does not have.
        const std::string fallbackLine = std::string("Model data\\bad.ism not found, loading ") + kFallback;
        // All cases share one path and one log, so the same line piles up from case to case. The
        // check is therefore for one more than before, not for a fixed count.
        const int fallbacksBefore = log.Count(fallbackLine);
        const int extrasBefore = c.extraLine ? log.Count(c.extraLine) : 0;
        // The path is the same in each pass, so the cached model of the previous case has to go
        // before the new bytes can be read. Model pointers from earlier passes must not be used
        // after this.
        render::ReleaseModelCaches();
        AddFile("data\\bad.ism", c.bytes());
        Model* model = render::GetModel("data\\bad.ism");
        EXPECT_FALSE(model->GetFlags() & Model::kFromOwnFile);
        EXPECT_EQ(model->GetRootNode()->GetName(), "default");
        EXPECT_EQ(model->GetTriangleCount(), 12);
        EXPECT_EQ(log.Count(fallbackLine), fallbacksBefore + 1);
        if (c.extraLine) {
            EXPECT_EQ(log.Count(c.extraLine), extrasBefore + 1) << log.Text();
        }
    }
}

// The counterpart of the damage cases: a depth of 40 must not be refused, and the node at the very
// bottom must be reachable. A path with no file at all takes the same fallback as a damaged file.
TEST_F(ModelFileTest, ModerateNestingAndAMissingFileStillWork) {
    IsmBytes f;
    f.Header();
    for (int i = 0; i < 40; ++i) f.Node("n" + std::to_string(i), 0, 0, i < 39 ? 1 : 0);
    AddFile("data\\deep.ism", f.out);
    Model* deep = render::GetModel("data\\deep.ism");
    EXPECT_TRUE(deep->GetFlags() & Model::kFromOwnFile);
    EXPECT_NE(deep->FindNode("n39"), nullptr);

    Model* missing = render::GetModel("data\\nowhere.ism");
    EXPECT_FALSE(missing->GetFlags() & Model::kFromOwnFile);
    EXPECT_TRUE(log.Has(std::string("Model data\\nowhere.ism not found, loading ") + kFallback));
}

// Name fields that fill all 256 bytes without a terminator read as 255 characters, and the bone
// named that way still binds.
TEST_F(ModelFileTest, UnterminatedNameFieldsAreCutTo255Characters) {
    const std::string longName(300, 'q');
    IsmBytes f;
    f.Header();
    f.U32(modelfile::kNodeMagic);
    // Passing false leaves out the terminator, which is why this record is written field by field.
    // The 300 characters more than fill the 256-byte field.
    f.Name(longName, false);
    f.Mat(Matrix());
    // One bone, one mesh and no children, in the order in which the record stores its counts.
    f.U32(1);
    f.U32(1);
    f.U32(0);
    // The bone's name field is filled the same way as the node's. Both are cut to the same 255
    // characters, and that is what lets the binding find the root.
    f.Name(longName, false);
    f.Mat(Matrix());
    f.Triangle(std::string(300, 't'), {1});
    AddFile("data\\long.ism", f.out);
    Model* model = render::GetModel("data\\long.ism");
    ASSERT_TRUE(model->GetFlags() & Model::kFromOwnFile);
    ModelNode* root = model->GetRootNode();
    EXPECT_EQ(root->GetName(), std::string(255, 'q'));
    ASSERT_EQ(root->BoneBindings().size(), 1u);
    EXPECT_EQ(root->BoneBindings()[0].bone, root);
    const Texture* texture = root->Meshes()[0]->GetMaterial().GetDiffuseTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Name(), std::string(255, 't'));
}

// As the cases show, an "fx_" prefix hides a node and a final "wind" with digit 0, 1 or 2 gives
// strength 300, 500 or 1000, both regardless of case. The wind part must start the name or follow
// an underscore, so "rewind1" gets nothing; neither does a missing digit or a 9.
TEST_F(ModelFileTest, NodeNamesSetVisibilityAndWind) {
    struct Case {
        const char* name;
        bool visible;
        std::uint32_t strength;
    };
    const Case cases[] = {
        {"fx_smoke", false, 0},  {"FX_Smoke", false, 0},   {"fxsmoke", true, 0},     {"tree_wind1", true, 500},
        {"TREE_WIND1", true, 500}, {"wind0", true, 300},   {"stem_wind2", true, 1000}, {"tree_wind", true, 0},
        {"window", true, 0},     {"rewind1", true, 0},     {"a_wind9", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t seedBefore = GetRandomSeed();
        ModelNode node(c.name, nullptr);
        EXPECT_EQ(node.IsVisible(), c.visible);
        EXPECT_EQ(node.GetWindWord() & 0xFFFFu, c.strength);
        if (c.strength) {
            // One draw of the shared generator gives the phase.
            std::uint32_t expected = seedBefore * 214013u + 2531011u;
            EXPECT_EQ(GetRandomSeed(), expected);
            // The phase is bits 16 to 30 of the new seed, 0 to 32767, kept in the upper half of
            // the word. For example, seed 1 becomes 214013 + 2531011 = 2745024, and shifting that
            // right by 16 gives phase 41.
            EXPECT_EQ(node.GetWindWord() >> 16, (expected >> 16) & 0x7FFFu);
        } else {
            // A name without wind must leave the generator alone, or adding a plain node would
            // shift all random numbers drawn later.
            EXPECT_EQ(GetRandomSeed(), seedBefore);
        }
    }
}

TEST_F(ModelFileTest, BoundsFollowTheTreeAndCollapseWithoutVisibleGeometry) {
    Model* box = render::GetModel("data\\test\\lit_box.ism");
    EXPECT_EQ(box->GetBounds().max, Vec3(12, 24, 12));
    box->GetRootNode()->SetMatrix(Matrix::Translation({100, 0, 0}));
    // The box spans x from -12 to 12, so moving it by 100 puts its lower side at 88. The bounds
    // were already asked for once above, so a remembered result that ignored the new matrix would
    // fail here.
    EXPECT_EQ(box->GetBounds().min, Vec3(88, 0, -12));

    Model* empty = render::CreateModel("empty");
    auto root = std::make_unique<ModelNode>("root", empty);
    root->SetMatrix(Matrix::Translation({5, 6, 7}));
    // The name alone hides this node, so the tree holds a triangle but nothing visible, and the
    // bounds shrink to the root's position.
    auto hidden = std::make_unique<ModelNode>("fx_marker", empty);
    hidden->AddMesh(TriangleMesh());
    root->AddChild(std::move(hidden));
    empty->SetRootNode(std::move(root));
    const BoundingBox b = empty->GetBounds();
    EXPECT_EQ(b.min, Vec3(5, 6, 7));
    EXPECT_EQ(b.max, Vec3(5, 6, 7));
}

// The iterators hold the model while they run, load it first, and list every node before its
// children and every mesh part in node order.
TEST_F(ModelFileTest, IteratorsWalkNodesDepthFirstAndMeshesInNodeOrder) {
    Model* model = render::CreateModel("iterated");
    auto root = std::make_unique<ModelNode>("root", model);
    auto a = std::make_unique<ModelNode>("a", model);
    auto a1 = std::make_unique<ModelNode>("a1", model);
    auto b = std::make_unique<ModelNode>("b", model);
    std::vector<Mesh*> made;
    // The list is in depth-first order, so the expected meshes are gathered in the order the
    // iterator should give them. Node "a" has no mesh and must be passed over, while "b" gets a
    // second one below. The raw pointers stay good because moving a unique_ptr does not move the
    // object it owns.
    for (ModelNode* node : {root.get(), a1.get(), b.get()}) {
        node->AddMesh(TriangleMesh());
        made.push_back(node->Meshes().back().get());
    }
    b->AddMesh(TriangleMesh());
    made.push_back(b->Meshes().back().get());
    a->AddChild(std::move(a1));
    root->AddChild(std::move(a));
    root->AddChild(std::move(b));
    model->SetRootNode(std::move(root));

    const int uses = model->UseCount();
    {
        ModelNodeIterator nodes(model);
        EXPECT_EQ(model->UseCount(), uses + 1);
        std::vector<std::string> names;
        while (ModelNode* node = nodes.Next()) names.push_back(node->GetName());
        EXPECT_EQ(names, (std::vector<std::string>{"root", "a", "a1", "b"}));
        // Asking again after the end must keep giving null.
        EXPECT_EQ(nodes.Next(), nullptr);

        ModelMeshIterator meshes(model);
        std::vector<Mesh*> seen;
        while (Mesh* mesh = meshes.Next()) seen.push_back(mesh);
        EXPECT_EQ(seen, made);
    }
    // Both iterators went out of scope with the block, and each must have given back its hold on
    // the model.
    EXPECT_EQ(model->UseCount(), uses);

    // A model whose data was purged is loaded again for the walk.
    Model* flapper = render::GetModel("data\\test\\flapper.ism");
    // Only the size of this list is used after Unload; its pointers belong to the nodes from
    // before the purge.
    std::vector<ModelNode*> all;
    CollectModelNodes(flapper->GetRootNode(), all);
    flapper->Unload();
    ASSERT_FALSE(flapper->IsLoaded());
    ModelNodeIterator again(flapper);
    EXPECT_TRUE(flapper->IsLoaded());
    int count = 0;
    while (again.Next()) ++count;
    EXPECT_EQ(count, static_cast<int>(all.size()));
    // Equal counts would also hold for a tree of a single node, which would say little about the
    // walk.
    EXPECT_GT(count, 1);

    EXPECT_EQ(ModelNodeIterator(nullptr).Next(), nullptr);
    EXPECT_EQ(ModelMeshIterator(nullptr).Next(), nullptr);
}

TEST_F(ModelFileTest, TreeOperationsKeepTheModelConsistent) {
    Model* flapper = render::GetModelInstance("data\\test\\flapper.ism", "ops");
    // Prefix search, with each match's parent frame.
    std::vector<NodeMatch> wings;
    flapper->FindNodesByPrefix("WING", wings);
    ASSERT_EQ(wings.size(), 2u);
    EXPECT_EQ(wings[0].node->GetName(), "WingL");
    std::vector<NodeMatch> bones;
    flapper->FindNodesByPrefix("tailbone", bones);
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_TRUE(bones[1].parentMatrix == Matrix::Translation({0, 2, -4}));

    // Baking moves every matrix into the vertices: same bounds, same hits, identity matrices.
    Model* box = render::GetModelInstance("data\\test\\lit_box.ism", "baked");
    // Moves the box off the origin so that baking has a matrix to fold into the vertices.
    box->GetRootNode()->SetMatrix(Matrix::Translation({0, 0, 50}));
    std::vector<Mesh*> meshes;
    box->GetMeshes(meshes);
    // The instance shares the base's vertices; baking needs its own.
    auto own = std::make_unique<Mesh>(meshes[0]->CopyVertices().data(), meshes[0]->CopyIndices().data(), 0,
                                      meshes[0]->GetVertexCount(), meshes[0]->GetIndexCount(), meshes[0]->GetMaterial(), false);
    // The old mesh may go only now, since the copy above was built from its vertices, indices and
    // material. After this call the pointers in meshes must not be used.
    box->GetRootNode()->DeleteMeshes();
    box->GetRootNode()->AddMesh(std::move(own));
    const BoundingBox before = box->GetBounds();
    box->BakeTransforms();
    EXPECT_TRUE(box->GetRootNode()->GetMatrix() == Matrix());
    EXPECT_EQ(box->GetBounds().min, before.min);
    EXPECT_EQ(box->GetBounds().max, before.max);
    // The ray drops at z 50. The baked box covers z from 38 to 62 and is hit on its top at y 24;
    // had the matrix been cleared without moving the vertices, the box would end at z 12 and be
    // missed.
    HitQuery down({0, 100, 50}, {0, -100, 50}, kHitEverything);
    box->HitTest(down, false);
    EXPECT_TRUE(down.HasHit());
    EXPECT_NEAR(down.hitPoint.y, 24.0f, 1e-3f);

    // A detached node leaves the tree and the bounds.
    const float widthBefore = flapper->GetBounds().max.x - flapper->GetBounds().min.x;
    // Ownership passes to the caller. The node has to stay alive until the last check, which
    // offers it to the model again.
    std::unique_ptr<ModelNode> wing = flapper->DetachNode(flapper->FindNode("WingR"));
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(flapper->FindNode("WingR"), nullptr);
    EXPECT_LT(flapper->GetBounds().max.x - flapper->GetBounds().min.x, widthBefore);
    // The root cannot be detached, and neither can a node that is no longer in the tree. Both give
    // null and not an error.
    EXPECT_EQ(flapper->DetachNode(flapper->GetRootNode()), nullptr);
    EXPECT_EQ(flapper->DetachNode(wing.get()), nullptr);
}

TEST_F(ModelFileTest, LightingStreamNeedsTheSameTree) {
    Model* flapper = render::GetModel("data\\test\\flapper.ism");
    std::vector<Mesh*> meshes;
    flapper->GetMeshes(meshes);
    // Gives one mesh colours to write, so that the instance's colour buffer can be checked after
    // reading.
    meshes[0]->EnableVertexColours();
    MemoryStream stream;
    stream.Allocate(1 << 16);
    ASSERT_TRUE(flapper->WriteLighting(stream));
    const auto written = static_cast<std::size_t>(stream.Tell());

    Model* same = render::GetModelInstance("data\\test\\flapper.ism", "");
    // Writing and reading share one position, so the stream has to be rewound before each read.
    stream.Seek(0);
    EXPECT_TRUE(same->ReadLighting(stream));
    // Reading must use up exactly the bytes that were written, or data following in the same
    // stream would be read from the wrong place.
    EXPECT_EQ(stream.Tell(), written);
    std::vector<Mesh*> sameMeshes;
    same->GetMeshes(sameMeshes);
    EXPECT_NE(sameMeshes[0]->GetColourBuffer(), nullptr);

    Model* other = render::GetModel("data\\test\\lit_box.ism");
    stream.Seek(0);
    EXPECT_FALSE(other->ReadLighting(stream));
    EXPECT_EQ(stream.Tell(), 8u) << "reading stops at the first differing count";
}

TEST_F(ModelFileTest, InstancesShareMeshesAndOwnTheirMatrices) {
    const char* base = "data\\test\\flapper.ism";
    Model* first = render::GetModelInstance(base, "");
    Model* second = render::GetModelInstance(base, "");
    // An empty instance name is replaced by a running number. That number is a real name: asking
    // for "1" below returns the first instance and makes no new one.
    EXPECT_EQ(first->Name(), "data\\test\\flapper.ism|1");
    EXPECT_EQ(second->Name(), "data\\test\\flapper.ism|2");
    EXPECT_EQ(render::GetModelInstance(base, "1"), first);
    // GetName gives the base's path, while Name also carries the instance suffix.
    EXPECT_EQ(first->GetName(), base);
    EXPECT_TRUE(first->GetFlags() & Model::kFromOwnFile);

    Model* original = render::GetModel(base);
    Mesh* baseBody = original->FindNode("Body")->Meshes()[0].get();
    Mesh* instanceBody = first->FindNode("Body")->Meshes()[0].get();
    EXPECT_EQ(baseBody->GetVertexBuffer(), instanceBody->GetVertexBuffer());
    EXPECT_EQ(baseBody->GetIndexBuffer(), instanceBody->GetIndexBuffer());
    // Skinned meshes keep their own posed vertices.
    EXPECT_NE(original->FindNode("Tail")->Meshes()[0]->GetVertexBuffer(), first->FindNode("Tail")->Meshes()[0]->GetVertexBuffer());
    // The instance's bones are its own nodes.
    EXPECT_EQ(first->FindNode("Tail")->BoneBindings()[1].bone, first->FindNode("TailBone1"));

    first->FindNode("WingL")->SetMatrix(Matrix::RotationZ(1.0f));
    EXPECT_FALSE(Near(original->FindNode("WingL")->GetMatrix(), Matrix::RotationZ(1.0f)));

    // An instance whose data was purged is made again from its base, not read as a file.
    first->Unload();
    // FindNode brings the purged data back by itself. The Model pointer stays valid across Unload,
    // but nodes have to be looked up again.
    EXPECT_EQ(first->FindNode("Tail")->BoneBindings().size(), 2u);
    EXPECT_TRUE(first->GetFlags() & Model::kFromOwnFile);
    EXPECT_EQ(log.Text().find("flapper.ism|1 not found"), std::string::npos) << log.Text();
}

// Constructing a node with a wind name draws a new random phase, so an instance has to take over
// its base's wind word or the two would sway apart. The base here exists only in memory, with no
// file behind it.
TEST_F(ModelFileTest, InstancesSwayInStepWithTheirBase) {
    Model* plant = render::CreateModel("plant");
    auto root = std::make_unique<ModelNode>("plant", plant);
    root->AddChild(std::make_unique<ModelNode>("stem_wind1", plant));
    plant->SetRootNode(std::move(root));
    Model* copy = render::GetModelInstance("plant", "a");
    // Strength and phase are both compared here, unlike in ExpectSameTree, where the phase is left
    // out.
    EXPECT_EQ(copy->FindNode("stem_wind1")->GetWindWord(), plant->FindNode("stem_wind1")->GetWindWord());
    // A phase other than zero shows that the words agree on a real draw and not on two halves that
    // were left unset.
    EXPECT_NE(plant->FindNode("stem_wind1")->GetWindWord() >> 16, 0u);
}

}  // namespace
}  // namespace modeltest
