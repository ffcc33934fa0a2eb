// The pond's fish and their food, written through the program's own model and animation
// writers:
//   data\wildlife\fish\fish_<kind>.ism   seven koi and goldfish, 12 to 18 long, nose +z:
//                                        Body, Tail, FinL, FinR and the feelers' BoundBox
//   data\wildlife\fish\fish_food.ism     one pellet
//   data\wildlife\fish\fish_idle.isa, fish_swim_slow.isa, fish_swim_fast.isa, fish_eat.isa
// Every fish has the same parts in the same places relative to its length, so one track list
// (Body, Tail, FinL, FinR; the root is never animated) drives them all. The loops end on their
// first pose.

#include <string>

#include "assets/kit/AssetKit.h"
#include "assets/models/ModelKit.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

using namespace modelkit;

struct FishKind {
    const char* name;
    float length;
    ColorValue body;
    ColorValue spot;  // the patch on the back (a koi's markings)
};

// The parts' places are those of a 15-inch fish in every model, since the animations key the
// nodes there; only the geometry grows with the length.
constexpr float kReference = 15.0f;
constexpr float kTailZ = -0.38f * kReference;
constexpr float kFinZ = 0.12f * kReference;
constexpr float kFinX = 0.07f * kReference;
constexpr float kFinY = -0.024f * kReference;

// A fish of unit length along z, scaled by `length`: a tapered body, a tail fan, two side
// fins, a patch on the back and the hidden box that other fish feel.
void WriteFish(Workshop& shop, const FishKind& kind, const std::string& path) {
    Model model(kind.name);
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName(kind.name);
    const float l = kind.length;
    const float w = l * 0.14f;
    const float h = l * 0.12f;

    ModelNode* body = AddNode(root, "Body");
    Geometry trunk;
    // From the tail's node forward: the tail's root, the trunk, the head.
    const float z0 = kTailZ;
    trunk.AddBox({-w * 0.25f, -h * 0.3f, z0}, {w * 0.25f, h * 0.3f, z0 + l * 0.1f});
    trunk.AddBox({-w * 0.5f, -h * 0.5f, z0 + l * 0.1f}, {w * 0.5f, h * 0.5f, z0 + l * 0.64f});
    trunk.AddBox({-w * 0.35f, -h * 0.35f, z0 + l * 0.64f}, {w * 0.35f, h * 0.35f, z0 + l * 0.84f});
    body->AddMesh(shop.MakeMesh(trunk, shop.Solid(std::string(kind.name) + "_body", kind.body)));
    Geometry patch;
    const Vec3 top[4] = {{-w * 0.4f, h * 0.51f, z0 + l * 0.25f}, {w * 0.4f, h * 0.51f, z0 + l * 0.25f},
                         {w * 0.4f, h * 0.51f, z0 + l * 0.6f}, {-w * 0.4f, h * 0.51f, z0 + l * 0.6f}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    patch.AddQuad(top, uv, {0, 1, 0});
    body->AddMesh(shop.MakeMesh(patch, shop.Solid(std::string(kind.name) + "_spot", kind.spot)));

    // The tail fan hangs from its node at the body's end, so turning the node swings it.
    ModelNode* tail = AddNode(root, "Tail", Matrix::Translation({0, 0, kTailZ}));
    Geometry fan;
    const Vec3 fanCorners[4] = {{0, -h * 0.6f, -l * 0.16f}, {0, -h * 0.15f, 0}, {0, h * 0.15f, 0}, {0, h * 0.6f, -l * 0.16f}};
    fan.AddQuad(fanCorners, uv, {1, 0, 0});
    fan.AddQuad(fanCorners, uv, {-1, 0, 0});
    tail->AddMesh(shop.MakeMesh(fan, shop.Solid(std::string(kind.name) + "_tail", kind.body)));

    for (const float side : {-1.0f, 1.0f}) {
        ModelNode* fin = AddNode(root, side < 0 ? "FinL" : "FinR", Matrix::Translation({side * kFinX, kFinY, kFinZ}));
        Geometry g;
        const Vec3 c[4] = {{0, 0, 0}, {side * w * 0.7f, 0, -l * 0.05f}, {side * w * 0.7f, 0, -l * 0.15f}, {0, 0, -l * 0.08f}};
        g.AddQuad(c, uv, {0, 1, 0});
        g.AddQuad(c, uv, {0, -1, 0});
        fin->AddMesh(shop.MakeMesh(g, shop.Solid(std::string(kind.name) + "_fin", kind.spot)));
    }

    ModelNode* box = AddNode(root, "BoundBox");
    Geometry boxGeometry;
    boxGeometry.AddBox({-w * 0.5f, -h * 0.5f, z0 - l * 0.16f}, {w * 0.5f, h * 0.5f, z0 + l * 0.84f});
    box->AddMesh(shop.MakeMesh(boxGeometry, shop.Solid("fish_boundbox", {1, 1, 1, 1})));
    Save(model, path);
}

void WriteFood(Workshop& shop, const std::string& path) {
    Model model("fish_food");
    model.MakeEmpty();
    model.GetRootNode()->SetName("fish_food");
    Geometry pellet;
    pellet.AddBox({-0.3f, -0.2f, -0.3f}, {0.3f, 0.2f, 0.3f});
    model.GetRootNode()->AddMesh(shop.MakeMesh(pellet, shop.Solid("fish_food", {0.45f, 0.3f, 0.15f, 1.0f})));
    Save(model, path);
}

struct Motion {
    const char* name;
    float seconds;
    int beats;   // tail strokes in one run of the animation
    float tail;  // radians either side
    float fins;
    float dip;   // the body's nod (the eat animation's snap at the surface)
};

// The fish's own scale is the root's, which the animations never touch.
void WriteMotion(const Motion& m, const std::string& path) {
    Animation animation("fish");
    animation.SetDurationMs(static_cast<std::uint32_t>(m.seconds * 1000.0f));
    auto track = [&](const char* node, const Vec3& position, const Vec3& axis, float amplitude, int beats) {
        animation.Tracks().push_back(SineTrack(node, m.seconds, position, axis, amplitude, beats));
    };
    track("Body", {0, 0, 0}, {1, 0, 0}, m.dip, 1);
    track("Tail", {0, 0, kTailZ}, {0, 1, 0}, m.tail, m.beats);
    track("FinL", {-kFinX, kFinY, kFinZ}, {0, 0, 1}, m.fins, m.beats);
    track("FinR", {kFinX, kFinY, kFinZ}, {0, 0, 1}, -m.fins, m.beats);
    Save(animation, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: fish <data folder>");
    const std::string folder = std::string(argv[1]) + "/wildlife/fish/";
    Workshop shop;
    static const FishKind kinds[] = {
        {"fish_gold", 12.0f, {0.95f, 0.55f, 0.1f, 1}, {1.0f, 0.7f, 0.2f, 1}},
        {"fish_hi", 16.0f, {0.85f, 0.15f, 0.1f, 1}, {0.95f, 0.3f, 0.2f, 1}},
        {"fish_ki", 15.0f, {0.95f, 0.85f, 0.2f, 1}, {1.0f, 0.95f, 0.5f, 1}},
        {"fish_kohaku", 18.0f, {0.95f, 0.95f, 0.92f, 1}, {0.85f, 0.15f, 0.1f, 1}},
        {"fish_shiro", 17.0f, {0.95f, 0.95f, 0.95f, 1}, {0.1f, 0.1f, 0.1f, 1}},
        {"fish_tashio", 16.0f, {0.92f, 0.92f, 0.9f, 1}, {0.15f, 0.12f, 0.1f, 1}},
        {"fish_tancho", 14.0f, {0.97f, 0.97f, 0.97f, 1}, {0.9f, 0.05f, 0.05f, 1}},
    };
    for (const FishKind& kind : kinds) WriteFish(shop, kind, folder + kind.name + ".ism");
    WriteFood(shop, folder + "fish_food.ism");
    static const Motion motions[] = {
        {"fish_idle", 3.0f, 1, 0.12f, 0.25f, 0.0f},
        {"fish_swim_slow", 1.2f, 1, 0.35f, 0.15f, 0.0f},
        {"fish_swim_fast", 1.0f, 2, 0.55f, 0.1f, 0.0f},
        {"fish_eat", 0.8f, 1, 0.2f, 0.3f, 0.25f},
    };
    for (const Motion& m : motions) WriteMotion(m, folder + m.name + ".isa");
    return 0;
}
