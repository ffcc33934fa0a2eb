// The pond's fish and their food, written through the program's own model and animation
// writers:
//   data\wildlife\fish\fish_<kind>.ism   seven koi and goldfish, 12 to 18 long, nose +z:
//                                        Body, Tail, FinL, FinR and the feelers' BoundBox
//   data\wildlife\fish\tex\fish_<kind>.tga   each fish's skin, fins and tail cut out by alpha
//   data\wildlife\fish\fish_food.ism     one pellet
//   data\wildlife\fish\fish_idle.isa, fish_swim_slow.isa, fish_swim_fast.isa, fish_eat.isa
// Every fish has the same parts in the same places relative to its length, so one track list
// (Body, Tail, FinL, FinR; the root is never animated) drives them all. The loops end on their
// first pose.

#include <string>

#include "assets/kit/AssetKit.h"
#include "assets/models/CreaturePaint.h"
#include "assets/models/ModelKit.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

using namespace modelkit;
using namespace creaturepaint;

struct FishKind {
    const char* name;
    float length;
    Rgb base;   // the ground colour of back and flanks
    Rgb belly;
    // Paints the variety's markings over the ground at the body's (u round, v tail to nose):
    // `back` is 1 on the back and 0 on the belly, `blot` a smooth noise in 0..1.
    Rgb (*markings)(const Rgb& ground, float u, float v, float back, float blot);
    Rgb fins;
};

// The parts' places are those of a 15-inch fish in every model, since the animations key the
// nodes there; only the geometry grows with the length.
constexpr float kReference = 15.0f;
constexpr float kTailZ = -0.38f * kReference;
constexpr float kFinZ = 0.12f * kReference;
constexpr float kFinX = 0.07f * kReference;
constexpr float kFinY = -0.024f * kReference;

const Rgb kWhite{242, 240, 234}, kRed{214, 52, 30}, kBlack{26, 26, 28};

Rgb Plain(const Rgb& ground, float, float, float, float) { return ground; }

// Kohaku: red patches over the back of a white fish, the head's patch the largest.
Rgb Kohaku(const Rgb& ground, float, float v, float back, float blot) {
    return back > 0.45f && (blot > 0.57f || (v > 0.78f && v < 0.92f)) ? kRed : ground;
}
// Shiro bekko: small black spots on the white back.
Rgb Shiro(const Rgb& ground, float, float v, float back, float blot) {
    return back > 0.5f && blot > 0.6f && v < 0.85f ? kBlack : ground;
}
// Taisho sanke: red patches and small black spots on white.
Rgb Tashio(const Rgb& ground, float u, float v, float back, float blot) {
    if (back > 0.5f && blot > 0.56f) return kRed;
    if (back > 0.4f && blot < 0.3f && std::fabs(std::sin(u * 40.0f) * std::sin(v * 30.0f)) > 0.8f) return kBlack;
    return ground;
}
// Tancho: one round red crown on the head of a white fish.
Rgb Tancho(const Rgb& ground, float u, float v, float, float) {
    return std::hypot((u - 0.5f) * 1.6f, (v - 0.86f)) < 0.07f ? kRed : ground;
}

// The picture of one fish, 256 square:
//   body (0, 0, 256, 128)   wrapped round the body: belly at u 0 and 1, back at 0.5, tail root at
//                           v 0, nose at 1
//   tail (0, 128, 128, 128) the tail fan, across it left to right, root to tip down; cut out
//   fins (128, 128, 128, 128) a fin, root to tip across, front to back down; cut out
assetkit::Image PaintFish(const FishKind& kind, const assetkit::TileNoise& noise) {
    assetkit::Image image(256, 256);
    PaintRegion(image, 0, 0, 256, 128, [&](float u, float v, Rgb& c) {
        const float back = Back(u);
        const float blot = noise.Fbm(u, v * 0.5f, 8, 3);
        c = kind.markings(Mix(kind.belly, kind.base, Smooth(0.15f, 0.55f, back)), u, v, back, blot);
        // Scales: a fine net of slightly darker rows.
        const float net = std::fabs(Fract(u * 36.0f + (Fract(v * 22.0f) < 0.5f ? 0.5f : 0.0f)) - 0.5f);
        c = Scale(c, 0.9f + 0.1f * Smooth(0.05f, 0.2f, net) + 0.05f * blot);
        const float eye = std::hypot(std::min(std::fabs(u - 0.3f), std::fabs(u - 0.7f)) * 2.0f, v - 0.91f);
        if (eye < 0.018f) c = kBlack;
        return true;
    });
    PaintRegion(image, 0, 128, 128, 128, [&](float s, float t, Rgb& c) {
        const float across = std::fabs(s - 0.5f) * 2.0f;
        c = Mix(kind.fins, kind.base, 0.3f * (1.0f - t));
        if (Fract(std::atan2(s - 0.5f, t + 0.1f) * 9.0f) < 0.15f) c = Scale(c, 0.85f);
        // A fan widening from the root to a forked edge.
        return across < 0.2f + 0.8f * t && t < 0.98f - 0.35f * (1.0f - across) * (1.0f - across) && t > 0.01f;
    });
    PaintRegion(image, 128, 128, 128, 128, [&](float s, float t, Rgb& c) {
        c = kind.fins;
        if (Fract(std::atan2(t - 0.3f, s + 0.05f) * 7.0f) < 0.15f) c = Scale(c, 0.86f);
        return EllipseRadius(s, t, 0.0f, 0.5f, 0.96f, 0.48f, 0.35f) < 1.0f && s > 0.0f;
    });
    return image;
}

// A fish along z, nose +z, sized by its length: a tapered body, a tail of two crossed cards, two
// side fins and a fin along the back, all from its one picture, and the hidden box that other
// fish feel.
void WriteFish(Workshop& shop, const FishKind& kind, const std::string& folder, const assetkit::TileNoise& noise) {
    const assetkit::Image picture = PaintFish(kind, noise);
    assetkit::WriteTga(folder + "tex/" + kind.name + ".tga", picture);
    const Material skin =
        shop.Textured(std::string(kind.name) + "_skin", std::string("data\\wildlife\\fish\\tex\\") + kind.name + ".tga");
    Model model(kind.name);
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName(kind.name);
    const float l = kind.length;
    // The feelers' box keeps its old size; the body is a little fuller than it, as koi are.
    const float w = l * 0.14f;
    const float h = l * 0.12f;
    const float bw = l * 0.09f, bh = l * 0.065f;  // the body's half width and half height
    float uv[4][2];

    Geometry body;
    const float z0 = kTailZ;
    const UvRect bodyUv = RegionUv(picture, 0, 0, 256, 128);
    body.AddLoft({{z0, 0, 0, bw * 0.16f, bh * 0.28f},
                  {z0 + l * 0.1f, 0, 0, bw * 0.4f, bh * 0.55f},
                  {z0 + l * 0.3f, 0, 0, bw * 0.82f, bh * 0.9f},
                  {z0 + l * 0.48f, 0, 0, bw, bh},
                  {z0 + l * 0.66f, 0, 0, bw * 0.88f, bh * 0.85f},
                  {z0 + l * 0.78f, 0, -bh * 0.05f, bw * 0.62f, bh * 0.6f},
                  {z0 + l * 0.84f, 0, -bh * 0.1f, bw * 0.2f, bh * 0.22f}},
                 12, bodyUv.uv0, bodyUv.uv1);
    // The fin along the back.
    CardUv(RegionUv(picture, 128, 128, 128, 128), uv);
    const Vec3 dorsal[4] = {{0, bh * 0.9f, z0 + l * 0.62f}, {0, bh * 0.9f + l * 0.07f, z0 + l * 0.5f},
                            {0, bh * 0.9f + l * 0.05f, z0 + l * 0.3f}, {0, bh * 0.55f, z0 + l * 0.2f}};
    body.AddCard(dorsal, uv);
    ModelNode* bodyNode = AddNode(root, "Body");
    bodyNode->AddMesh(shop.MakeMesh(body, skin));

    // The tail hangs from its node at the body's end, so turning the node swings it: an upright
    // fan as a fish has, crossed by a flat one so that it shows from above.
    ModelNode* tail = AddNode(root, "Tail", Matrix::Translation({0, 0, kTailZ}));
    Geometry fan;
    CardUv(RegionUv(picture, 0, 128, 128, 128), uv);
    const float spread = l * 0.09f;
    const Vec3 upright[4] = {{0, -spread, 0.1f}, {0, spread, 0.1f}, {0, spread, -l * 0.16f}, {0, -spread, -l * 0.16f}};
    fan.AddCard(upright, uv);
    const Vec3 flat[4] = {{-spread, 0, 0.1f}, {spread, 0, 0.1f}, {spread, 0, -l * 0.16f}, {-spread, 0, -l * 0.16f}};
    fan.AddCard(flat, uv);
    tail->AddMesh(shop.MakeMesh(fan, skin));

    CardUv(RegionUv(picture, 128, 128, 128, 128), uv);
    for (const float side : {-1.0f, 1.0f}) {
        ModelNode* fin = AddNode(root, side < 0 ? "FinL" : "FinR", Matrix::Translation({side * kFinX, kFinY, kFinZ}));
        Geometry g;
        const Vec3 c[4] = {{0, 0, l * 0.02f}, {side * w * 0.8f, -l * 0.01f, l * 0.02f}, {side * w * 0.8f, -l * 0.01f, -l * 0.13f},
                           {0, 0, -l * 0.13f}};
        g.AddCard(c, uv);
        fin->AddMesh(shop.MakeMesh(g, skin));
    }

    ModelNode* box = AddNode(root, "BoundBox");
    Geometry boxGeometry;
    boxGeometry.AddBox({-w * 0.5f, -h * 0.5f, z0 - l * 0.16f}, {w * 0.5f, h * 0.5f, z0 + l * 0.84f});
    box->AddMesh(shop.MakeMesh(boxGeometry, shop.Solid("fish_boundbox", {1, 1, 1, 1})));
    Save(model, folder + kind.name + ".ism");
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
        {"fish_gold", 12.0f, {236, 128, 26}, {250, 196, 96}, Plain, {246, 160, 60}},
        {"fish_hi", 16.0f, {212, 58, 34}, {236, 150, 112}, Plain, {226, 96, 66}},
        {"fish_ki", 15.0f, {240, 204, 60}, {250, 234, 150}, Plain, {246, 222, 120}},
        {"fish_kohaku", 18.0f, kWhite, kWhite, Kohaku, {246, 244, 238}},
        {"fish_shiro", 17.0f, kWhite, kWhite, Shiro, {240, 238, 232}},
        {"fish_tashio", 16.0f, kWhite, kWhite, Tashio, {244, 242, 236}},
        {"fish_tancho", 14.0f, kWhite, kWhite, Tancho, {246, 244, 240}},
    };

    const assetkit::TileNoise noise(0xF15Bu);
    for (const FishKind& kind : kinds) WriteFish(shop, kind, folder, noise);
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
