// Writes the models and animations the program falls back to or always loads, and the small
// models the tests draw and animate:
//   data\default\default.ism, default.isa   the stand-ins for missing files
//   data\skybox\skybox.ism                   the sky box (textured per time of day)
//   data\ui\camera.ism                       the camera-path icon
//   data\test\...                            a lit box, a textured plane, an animated creature
//   data\accessory\...                       the footbridge and the bench with their wood
//
//   models <data folder>

#include <cmath>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "assets/models/AccessoryModels.h"
#include "assets/models/ModelKit.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/ModelNode.h"

using namespace modelkit;

namespace {

constexpr float kPi = 3.14159265358979f;

// The stand-in for a missing model: one 12-inch grey box standing on its origin.
void WriteDefaultModel(Workshop& shop, const std::string& path) {
    Built b("default", "default");
    Geometry box;
    box.AddBox({-6, 0, -6}, {6, 12, 6});
    b.root->AddMesh(shop.MakeMesh(box, shop.Solid("default", {0.5f, 0.5f, 0.5f, 1.0f})));
    Save(b.model, path);
}

// The stand-in for a missing animation: no tracks, so it poses nothing.
void WriteDefaultAnimation(const std::string& path) {
    Animation animation("default");
    animation.SetDurationMs(1000);
    Save(animation, path);
}

// The unit cube seen from inside, one textured face per mesh. Each face's picture is laid on
// as a cube-map face: pixel (s, t) (t = 0 the top row) with u = 2s - 1, v = 2t - 1 looks along
// the face's direction below, so the six pictures meet without seams.
constexpr float kSkyFaceSize = 512.0f;  // the sky generator's face pictures

void WriteSkybox(Workshop& shop, const std::string& path) {
    struct Face {
        const char* name;
        Vec3 (*direction)(float u, float v);
    };
    static const Face faces[] = {
        {"top", [](float u, float v) { return Vec3(u, 1, v); }},
        {"bottom", [](float u, float v) { return Vec3(u, -1, -v); }},
        {"north", [](float u, float v) { return Vec3(u, -v, 1); }},
        {"south", [](float u, float v) { return Vec3(-u, -v, -1); }},
        {"east", [](float u, float v) { return Vec3(1, -v, -u); }},
        {"west", [](float u, float v) { return Vec3(-1, -v, u); }},
    };
    Built b("skybox", "skybox");
    for (const Face& face : faces) {
        Vec3 corners[4];
        const float cube[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) corners[i] = face.direction(2 * cube[i][0] - 1, 2 * cube[i][1] - 1);
        // The texture coordinates stop half a texel inside the picture: a renderer that wraps
        // them would otherwise fetch the opposite edge along the face's border, a dashed seam.
        constexpr float kInset = 0.5f / kSkyFaceSize;
        const float st[4][2] = {{kInset, kInset}, {1 - kInset, kInset}, {1 - kInset, 1 - kInset}, {kInset, 1 - kInset}};
        Geometry g;
        // Seen from the centre of the box.
        g.AddQuad(corners, st, -face.direction(0, 0));
        const std::string texture = std::string("data\\skybox\\sky_morning_") + face.name + ".jpg";
        b.root->AddMesh(shop.MakeMesh(g, shop.Textured(std::string("sky_") + face.name, texture)));
    }
    Save(b.model, path);
}

// The camera-path icon: a box body, a lens pointing along +z and two film reels on top.
void WriteCameraIcon(Workshop& shop, const std::string& path) {
    Built b("camera", "camera");
    Geometry body;
    body.AddBox({-3, -3, -5}, {3, 3, 5});
    b.root->AddMesh(shop.MakeMesh(body, shop.Solid("camera_body", {0.22f, 0.22f, 0.25f, 1.0f})));
    Geometry lens;
    lens.AddPrism(0, 0, 2.0f, 5.0f, 8.0f, 12);
    b.root->AddMesh(shop.MakeMesh(lens, shop.Solid("camera_lens", {0.05f, 0.05f, 0.06f, 1.0f})));
    // Each reel is a disc along its own z, turned so that it stands across the body.
    Geometry reel;
    reel.AddPrism(0, 0, 2.6f, -0.6f, 0.6f, 16);
    for (const auto& [name, z] : {std::pair{"reel_front", 2.4f}, std::pair{"reel_back", -2.6f}}) {
        ModelNode* node = AddNode(b.root, name, Matrix::RotationY(kPi / 2) * Matrix::Translation({0, 5.6f, z}));
        node->AddMesh(shop.MakeMesh(reel, shop.Solid("camera_reel", {0.35f, 0.35f, 0.38f, 1.0f})));
    }
    Save(b.model, path);
}

void WriteLitBox(Workshop& shop, const std::string& path) {
    Built b("lit_box", "box");
    Geometry box;
    box.AddBox({-12, 0, -12}, {12, 24, 12});
    b.root->AddMesh(shop.MakeMesh(box, shop.Solid("box", {0.85f, 0.45f, 0.2f, 1.0f})));
    Save(b.model, path);
}

void WriteTexturedPlane(Workshop& shop, const std::string& path) {
    Built b("textured_plane", "plane");
    Geometry plane;
    const Vec3 corners[4] = {{-24, 0, 24}, {24, 0, 24}, {24, 0, -24}, {-24, 0, -24}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    plane.AddQuad(corners, uv, {0, 1, 0});
    b.root->AddMesh(shop.MakeMesh(plane, shop.Textured("plane", "data\\default\\default.jpg")));
    Save(b.model, path);
}

// A small creature: a body, two wings on hinges and a skinned tail over two bones.
void WriteFlapper(Workshop& shop, const std::string& path) {
    Built b("flapper", "flapper");
    Geometry body;
    body.AddBox({-3, 0, -4}, {3, 4, 4});
    ModelNode* bodyNode = AddNode(b.root, "Body");
    bodyNode->AddMesh(shop.MakeMesh(body, shop.Solid("body", {0.3f, 0.5f, 0.8f, 1.0f})));
    for (const auto& [name, side] : {std::pair{"WingL", -1.0f}, std::pair{"WingR", 1.0f}}) {
        Geometry wing;
        wing.AddBox({side < 0 ? -8.0f : 0.0f, -0.25f, -2}, {side < 0 ? 0.0f : 8.0f, 0.25f, 2});
        ModelNode* node = AddNode(b.root, name, Matrix::Translation({3 * side, 3, 0}));
        node->AddMesh(shop.MakeMesh(wing, shop.Solid("wing", {0.9f, 0.9f, 0.95f, 1.0f})));
    }
    ModelNode* bone0 = AddNode(b.root, "TailBone0", Matrix::Translation({0, 2, -4}));
    ModelNode* bone1 = AddNode(bone0, "TailBone1", Matrix::Translation({0, 0, -4}));

    // The tail in model space, from z = -4 to -12, bending at the second bone.
    Geometry tail;
    const int rows = 4;
    for (int i = 0; i < rows; ++i) {
        const float z0 = -4.0f - 2.0f * i, z1 = z0 - 2.0f;
        const Vec3 q[4] = {{-1, 2, z0}, {1, 2, z0}, {1, 2, z1}, {-1, 2, z1}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        tail.AddQuad(q, uv, {0, 1, 0});
    }
    ModelNode* tailNode = AddNode(b.root, "Tail");
    std::unique_ptr<Mesh> mesh = shop.MakeMesh(tail, shop.Solid("tail", {0.8f, 0.6f, 0.2f, 1.0f}));
    // Weights by distance along the tail: the first bone near the body, the second at the tip.
    std::vector<SkinWeights> weights;
    for (const MeshVertex& v : mesh->CopyVertices()) {
        const float along = std::fmin(std::fmax((-v.position.z - 4.0f) / 8.0f, 0.0f), 1.0f);
        SkinWeights w;
        w.w0 = 1.0f - along;
        w.w1 = along;
        w.w2 = 0.0f;
        w.bones[0] = 1;
        w.bones[1] = 2;
        weights.push_back(w);
    }
    if (!mesh->SetSkinWeights(weights)) assetkit::Fail("tail skin refused");
    tailNode->AddMesh(std::move(mesh));
    // Offsets take model space into each bone's space at rest.
    tailNode->BoneBindings().push_back({bone0, Matrix::Translation({0, -2, 4}), 1, 0, "TailBone0"});
    tailNode->BoneBindings().push_back({bone1, Matrix::Translation({0, -2, 8}), 2, 1, "TailBone1"});
    Save(b.model, path);
}

// The creature's animations share one track list in one order, so they cross-fade.
void WriteFlapperAnimation(const std::string& path, std::uint32_t durationMs, float wingAngle, float tailAngle, int beats) {
    Animation animation("flapper");
    animation.SetDurationMs(durationMs);
    const float duration = static_cast<float>(durationMs) * 0.001f;
    auto track = [&](const char* node, const Vec3& position, const Vec3& axis, float amplitude) {
        animation.Tracks().push_back(SineTrack(node, duration, position, axis, amplitude, beats));
    };
    track("WingL", {-3, 3, 0}, {0, 0, 1}, -wingAngle);
    track("WingR", {3, 3, 0}, {0, 0, 1}, wingAngle);
    track("TailBone1", {0, 0, -4}, {0, 1, 0}, tailAngle);
    Save(animation, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: models <data folder>");
    const std::string data = argv[1];
    Workshop shop;
    WriteDefaultModel(shop, data + "/default/default.ism");
    WriteDefaultAnimation(data + "/default/default.isa");
    WriteSkybox(shop, data + "/skybox/skybox.ism");
    WriteCameraIcon(shop, data + "/ui/camera.ism");
    WriteLitBox(shop, data + "/test/lit_box.ism");
    WriteTexturedPlane(shop, data + "/test/textured_plane.ism");
    WriteFlapper(shop, data + "/test/flapper.ism");
    WriteFlapperAnimation(data + "/test/flapper_flap.isa", 1000, 0.6f, 0.3f, 1);
    WriteFlapperAnimation(data + "/test/flapper_glide.isa", 2000, 0.1f, 0.05f, 1);
    accessorymodels::WriteAccessories(shop, data);
    return 0;
}
