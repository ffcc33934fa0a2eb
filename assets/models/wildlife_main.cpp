// Writes the walkthrough's creatures and their animations:
//   data\wildlife\bird\        jay, robin, sparrow (.ism); bird_idle0..5, bird_takeoff,
//                              bird_prepland, bird_land, <species>_fly, <species>_glide (.isa)
//                              <species>_skin.tga (each bird's one picture)
//   data\wildlife\butterfly\   six butterflies (.ism); butterfly_flying, butterfly_idle (.isa);
//                              tex\<species>.tga (wings cut out by alpha, and the body)
//
//   wildlife <data folder>
//
// Every animation of one creature kind moves the same nodes in the same order (cross-fades pair
// tracks by index), never the root (the program places it every frame), and loops end on their
// first pose.

#include <cmath>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "assets/models/CreaturePaint.h"
#include "assets/models/ModelKit.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/ModelNode.h"

using namespace modelkit;
using namespace creaturepaint;

namespace {

// Birds: about 190 long at model size, nose along -z, standing on y = 0. The nodes' places are
// the animations' (they key them there); each bird's skin is one picture of its species:
//   body (0, 0, 128, 128)   wrapped round the body, belly at u 0 and 1, back at 0.5, neck at v 0
//   head (128, 0, 128, 64)  wrapped round the head, the back of the head at v 0, the face at 1
//   beak (128, 64, 64, 32), legs (128, 96, 64, 32)
//   wing (0, 128, 128, 128) the left wing from above, root to tip across, front to back down
//   tail (128, 128, 128, 128) across the tail, root to tip down
// Wings and tail are cut-out cards.
const Vec3 kBirdHead(0, 40, -60), kBirdTail(0, 26, 60), kBirdWingL(-20, 36, 0), kBirdWingR(20, 36, 0);

struct BirdLook {
    const char* name;
    // Paints one of the regions above at the part's (s, t); answers false where it is cut out.
    bool (*body)(float s, float t, float grain, Rgb& c);
    bool (*head)(float s, float t, float grain, Rgb& c);
    Rgb beak, legs;
    bool (*wing)(float s, float t, float grain, Rgb& c);
    bool (*tail)(float s, float t, float grain, Rgb& c);
};

// The outlines every species shares.
bool OnWing(float s, float t) {
    const float lead = 0.05f + 0.08f * s * s;
    // Feathers fan out at the trailing edge and separate into fingers towards the tip.
    const float scallop = (s > 0.6f ? 0.09f : 0.04f) * (0.5f + 0.5f * std::cos(2.0f * kPi * s * 9.0f));
    const float trail = 0.95f - 0.6f * std::pow(s, 1.4f) - scallop;
    return s < 0.98f && t > lead && t < trail;
}

bool OnTail(float s, float t) {
    const float half = 0.2f + 0.26f * t;
    const float tip = 0.97f - 0.05f * std::fabs(std::cos(kPi * (s - 0.5f) * 7.0f));
    return std::fabs(s - 0.5f) < half && t > 0.02f && t < tip;
}

// The eyes on either side of a head, and the feathers' grain over all of it.
bool FinishHead(float s, float t, float grain, Rgb& c) {
    const float ds = (std::min(std::fabs(s - 0.27f), std::fabs(s - 0.73f))) / 0.035f, dt = (t - 0.7f) / 0.07f;
    if (ds * ds + dt * dt < 1.0f) c = {12, 12, 14};
    c = Scale(c, 0.92f + 0.16f * grain);
    return true;
}

// Blue jay: blue back, wings and tail barred black and tipped white, a white face and belly
// and a black necklace.
bool JayBody(float s, float t, float grain, Rgb& c) {
    const float back = Back(s);
    c = Mix(Rgb{226, 228, 232}, Rgb{70, 112, 196}, Smooth(0.45f, 0.6f, back + 0.1f * (grain - 0.5f)));
    if (back < 0.6f && t > 0.1f && t < 0.17f + 0.03f * back) c = {28, 28, 34};
    c = Scale(c, 0.9f + 0.2f * grain);
    return true;
}
bool JayHead(float s, float t, float grain, Rgb& c) {
    const float back = Back(s);
    c = back > 0.55f || t < 0.25f ? Rgb{74, 118, 205} : Rgb{235, 236, 240};
    if (back > 0.3f && back < 0.45f && t > 0.3f) c = {30, 30, 36};
    return FinishHead(s, t, grain, c);
}
bool JayWing(float s, float t, float grain, Rgb& c) {
    c = Rgb{62, 112, 205};
    if (s < 0.72f && Fract((t * 0.9f + s * 0.25f) * 7.0f) < 0.2f) c = {22, 24, 34};
    if (s < 0.62f && t > 0.8f - 0.6f * std::pow(s, 1.4f)) c = {240, 240, 244};
    if (s > 0.85f) c = {30, 40, 70};
    c = Scale(c, 0.88f + 0.24f * grain);
    return OnWing(s, t);
}
bool JayTail(float s, float t, float grain, Rgb& c) {
    c = Fract(t * 6.0f) < 0.16f ? Rgb{22, 24, 34} : Rgb{72, 122, 212};
    if (t > 0.82f && std::fabs(s - 0.5f) > 0.18f) c = {240, 240, 244};
    c = Scale(c, 0.9f + 0.2f * grain);
    return OnTail(s, t);
}

// Robin: olive-brown above, the orange-red breast and face, a pale belly.
bool RobinBody(float s, float t, float grain, Rgb& c) {
    const float back = Back(s);
    const float upper = Smooth(0.5f, 0.62f, back + 0.08f * (grain - 0.5f));
    const Rgb under = t < 0.5f ? Rgb{218, 92, 42} : Rgb{232, 226, 214};
    c = Mix(under, Rgb{122, 102, 72}, upper);
    if (upper < 0.5f && t > 0.45f && t < 0.55f) c = Mix(Rgb{218, 92, 42}, Rgb{232, 226, 214}, (t - 0.45f) * 10.0f);
    c = Scale(c, 0.9f + 0.2f * grain);
    return true;
}
bool RobinHead(float s, float t, float grain, Rgb& c) {
    const float back = Back(s);
    c = back < 0.62f && t > 0.3f ? Rgb{222, 96, 44} : Rgb{120, 100, 70};
    if (back > 0.6f && back < 0.68f && t > 0.3f) c = {150, 150, 156};
    return FinishHead(s, t, grain, c);
}
bool RobinWing(float s, float t, float grain, Rgb& c) {
    c = Rgb{118, 98, 66};
    if (Fract(s * 9.0f) < 0.12f && t > 0.35f) c = Scale(c, 0.72f);
    if (t < 0.3f) c = Mix(c, Rgb{140, 120, 84}, 0.6f);
    c = Scale(c, 0.9f + 0.2f * grain);
    return OnWing(s, t);
}
// A plain tail: eight feathers of `light` with `dark` shafts `shaft` wide.
bool PlainTail(float s, float t, float grain, float shaft, const Rgb& dark, const Rgb& light, Rgb& c) {
    c = Scale(Fract(s * 8.0f) < shaft ? dark : light, 0.9f + 0.2f * grain);
    return OnTail(s, t);
}
bool RobinTail(float s, float t, float grain, Rgb& c) { return PlainTail(s, t, grain, 0.12f, {80, 64, 44}, {108, 86, 60}, c); }

// House sparrow: a brown back streaked black, a grey belly, a grey crown with chestnut sides,
// a black bib and a white wing bar.
bool SparrowBody(float s, float t, float grain, Rgb& c) {
    const float back = Back(s);
    c = Mix(Rgb{192, 188, 178}, Rgb{156, 114, 72}, Smooth(0.48f, 0.6f, back));
    if (back > 0.6f && Fract(s * 12.0f + 0.6f * grain + t * 0.8f) < 0.3f) c = {62, 46, 30};
    if (back < 0.3f && t < 0.18f) c = {30, 28, 26};
    c = Scale(c, 0.9f + 0.2f * grain);
    return true;
}
bool SparrowHead(float s, float t, float grain, Rgb& c) {
    const float back = Back(s);
    c = back > 0.8f ? Rgb{128, 128, 132} : back > 0.5f ? Rgb{152, 82, 40} : Rgb{206, 204, 198};
    if (back < 0.3f && t > 0.35f) c = {28, 26, 24};
    return FinishHead(s, t, grain, c);
}
bool SparrowWing(float s, float t, float grain, Rgb& c) {
    c = Rgb{156, 106, 62};
    if (Fract(s * 8.0f + 0.3f * t) < 0.35f && t > 0.4f) c = {60, 42, 26};
    if (s < 0.6f && t > 0.3f && t < 0.37f) c = {236, 232, 222};
    if (s > 0.7f) c = {96, 72, 48};
    c = Scale(c, 0.88f + 0.24f * grain);
    return OnWing(s, t);
}
bool SparrowTail(float s, float t, float grain, Rgb& c) {
    return PlainTail(s, t, grain, 0.15f, {70, 52, 34}, {104, 78, 52}, c);
}

assetkit::Image PaintBird(const BirdLook& look, const assetkit::TileNoise& noise) {
    assetkit::Image image(256, 256);
    const auto region = [&](int x0, int y0, int w, int h, bool (*paint)(float, float, float, Rgb&)) {
        PaintRegion(image, x0, y0, w, h, [&](float s, float t, Rgb& c) {
            return paint(s, t, noise.Fbm(s, t * static_cast<float>(h) / static_cast<float>(w), 16, 3), c);
        });
    };
    region(0, 0, 128, 128, look.body);
    region(128, 0, 128, 64, look.head);
    PaintRegion(image, 128, 64, 64, 32, [&](float, float, Rgb& c) { return c = look.beak, true; });
    PaintRegion(image, 128, 96, 64, 32, [&](float, float, Rgb& c) { return c = look.legs, true; });
    PaintRegion(image, 192, 64, 64, 64, [&](float, float, Rgb& c) { return c = look.legs, true; });
    region(0, 128, 128, 128, look.wing);
    region(128, 128, 128, 128, look.tail);
    return image;
}

void WriteBird(Workshop& shop, const BirdLook& look, const std::string& folder, const assetkit::TileNoise& noise) {
    const assetkit::Image skin = PaintBird(look, noise);
    assetkit::WriteTga(folder + look.name + "_skin.tga", skin);
    const Material material = shop.Textured(std::string(look.name) + "_skin",
                                            std::string("data\\wildlife\\bird\\") + look.name + "_skin.tga");
    Built b(look.name, look.name);
    float uv[4][2];

    // A plump body tapering to the neck in front and the rump behind, on two thin legs.
    Geometry body;
    const UvRect bodyUv = RegionUv(skin, 0, 0, 128, 128);
    body.AddLoft({{-58, 0, 34, 9, 9},
                  {-48, 0, 31, 14, 14},
                  {-32, 0, 27, 19, 18},
                  {-10, 0, 25, 21, 19},
                  {15, 0, 25, 19, 17},
                  {38, 0, 27, 13, 11},
                  {58, 0, 29, 4, 3}},
                 12, bodyUv.uv0, bodyUv.uv1);
    CardUv(RegionUv(skin, 128, 96, 64, 32), uv);
    for (const float side : {-7.0f, 7.0f}) {
        const Vec3 across[4] = {{side - 1.2f, 10, 4}, {side + 1.2f, 10, 4}, {side + 1.2f, 0, 0}, {side - 1.2f, 0, 0}};
        body.AddCard(across, uv);
        const Vec3 along[4] = {{side, 10, 2.8f}, {side, 10, 5.2f}, {side, 0, 1.2f}, {side, 0, -1.2f}};
        body.AddCard(along, uv);
    }
    AddNode(b.root, "Body")->AddMesh(shop.MakeMesh(body, material));

    // A round head with its beak pointing forward.
    Geometry head;
    const UvRect headUv = RegionUv(skin, 128, 0, 128, 64);
    head.AddLoft({{12, 0, 4, 6, 6}, {6, 0, 6, 11, 11}, {-4, 0, 7, 13, 12}, {-14, 0, 6, 10, 9}, {-20, 0, 5, 5, 5}}, 12,
                 headUv.uv0, headUv.uv1);
    const UvRect beakUv = RegionUv(skin, 128, 64, 64, 32);
    head.AddLoft({{-18, 0, 4, 4, 3.5f}, {-26, 0, 3.5f, 2.2f, 2}, {-34, 0, 3, 0.4f, 0.4f}}, 6, beakUv.uv0, beakUv.uv1);
    AddNode(b.root, "Head", Matrix::Translation(kBirdHead))->AddMesh(shop.MakeMesh(head, material));

    // Wings: cards from the shoulder out, front edge ahead; the right one mirrors the left.
    CardUv(RegionUv(skin, 0, 128, 128, 128), uv);
    for (const float side : {-1.0f, 1.0f}) {
        Geometry wing;
        const Vec3 corners[4] = {{0, 0, -28}, {side * 88, 0, -28}, {side * 88, 0, 40}, {0, 0, 40}};
        wing.AddCard(corners, uv);
        AddNode(b.root, side < 0 ? "WingL" : "WingR", Matrix::Translation(side < 0 ? kBirdWingL : kBirdWingR))
            ->AddMesh(shop.MakeMesh(wing, material));
    }

    // The tail fans back and a little down from the rump.
    Geometry tail;
    CardUv(RegionUv(skin, 128, 128, 128, 128), uv);
    const Vec3 tailCorners[4] = {{-16, 2, -4}, {16, 2, -4}, {16, -4, 40}, {-16, -4, 40}};
    tail.AddCard(tailCorners, uv);
    AddNode(b.root, "Tail", Matrix::Translation(kBirdTail))->AddMesh(shop.MakeMesh(tail, material));
    Save(b.model, folder + look.name + ".ism");
}

// Butterflies: real size, 3 to 4 inches across, heading +z. Each species' picture holds its
// left wing seen from above in (0, 0, 256, 224), span from the root across, front to back down
// (both wings and both faces show it), and the body's colours in the strip (0, 224, 256, 32).
struct ButterflyLook {
    const char* name;
    float span;
    bool swallowtail;  // hind wings drawn out into tails
    // Colours a point of the wing: `edge` is the normalised radius within the wing's outline
    // (1 at the edge), `vein` 1 on a vein, `fore` whether it is on the fore wing.
    Rgb (*wing)(float s, float t, float edge, float vein, bool fore, float grain);
    Rgb body;
};

const Vec3 kWingL(-0.15f, 0, 0), kWingR(0.15f, 0, 0);

// A spot pattern along the margin: 1 on the dots.
float MarginDots(float s, float t, float edge, float count) {
    const float angle = std::atan2(t - 0.5f, s);
    return edge > 0.86f && edge < 0.95f && Fract(angle * count / kPi) < 0.35f ? 1.0f : 0.0f;
}

Rgb Monarch(float s, float t, float edge, float vein, bool fore, float grain) {
    Rgb c = Mix(Rgb{238, 128, 26}, Rgb{250, 160, 60}, grain);
    if (vein > 0.5f || edge > 0.82f) c = {22, 18, 16};
    if (MarginDots(s, t, edge, 14.0f) > 0.0f) c = {240, 236, 226};
    if (fore && s > 0.7f && t < 0.34f) c = Fract(s * 11.0f) < 0.3f && Fract(t * 11.0f) < 0.3f ? Rgb{246, 196, 120} : Rgb{22, 18, 16};
    return c;
}
Rgb Morpho(float s, float t, float edge, float vein, bool fore, float grain) {
    Rgb c = Mix(Rgb{150, 215, 255}, Rgb{30, 110, 225}, edge + 0.3f * grain);
    if (vein > 0.5f) c = Scale(c, 0.8f);
    if (edge > (fore ? 0.7f : 0.85f)) c = {16, 18, 30};
    if (fore && edge > 0.74f && MarginDots(s, t, edge * 0.97f, 10.0f) > 0.0f && s > 0.5f) c = {236, 238, 246};
    return c;
}
Rgb Tiger(float s, float t, float edge, float vein, bool fore, float grain) {
    Rgb c = Mix(Rgb{246, 212, 62}, Rgb{252, 230, 110}, grain);
    if (fore && Fract(s * 4.5f) < 0.24f && s < 0.8f) c = {20, 18, 14};
    if (vein > 0.5f || edge > 0.78f) c = {20, 18, 14};
    if (MarginDots(s, t, edge, 12.0f) > 0.0f) c = fore ? Rgb{246, 212, 62} : Rgb{80, 120, 220};
    if (!fore && std::hypot(s - 0.36f, t - 0.88f) < 0.035f) c = {238, 120, 30};
    return c;
}
Rgb Charaxes(float s, float t, float edge, float vein, bool fore, float grain) {
    Rgb c = Mix(Rgb{200, 100, 32}, Rgb{224, 132, 52}, grain);
    if (vein > 0.5f) c = Scale(c, 0.75f);
    if (edge > 0.72f) c = {68, 34, 16};
    if (fore && edge > 0.62f && edge < 0.7f) c = {240, 214, 150};
    if (!fore && MarginDots(s, t, edge, 10.0f) > 0.0f) c = {70, 90, 160};
    return c;
}
Rgb Ideopsis(float s, float t, float edge, float vein, bool fore, float grain) {
    Rgb c = Mix(Rgb{224, 232, 242}, Rgb{196, 212, 232}, grain);
    if (vein > 0.3f || edge > 0.8f) c = {24, 24, 30};
    if (MarginDots(s, t, edge, 12.0f) > 0.0f) c = {236, 240, 246};
    if (fore && Fract(s * 5.0f) < 0.12f && Fract(t * 6.0f) < 0.2f) c = {24, 24, 30};
    return c;
}
Rgb Loxolomia(float s, float t, float edge, float vein, bool fore, float grain) {
    const float wave = std::sin(s * 26.0f + std::sin(t * 14.0f) * 2.0f);
    Rgb c = Mix(Rgb{118, 84, 56}, Rgb{150, 110, 76}, 0.5f + 0.5f * wave * grain);
    if (std::fabs(edge - 0.62f) < 0.03f) c = {206, 186, 150};
    if (edge > 0.88f) c = {84, 58, 38};
    // The snake's-head mark near the fore wing's tip.
    if (fore) {
        const float d = std::hypot(s - 0.78f, (t - 0.16f) * 1.4f);
        if (d < 0.075f) c = d < 0.035f ? Rgb{30, 22, 16} : Rgb{232, 220, 196};
    }
    (void)vein;
    return c;
}

// The wing's outline as ellipses: fore wing, hind wing and (for swallowtails) the tail. The
// smallest normalised radius among them tells how deep inside the wing a point lies.
float WingEdge(float s, float t, bool swallowtail, bool& fore) {
    const float f = EllipseRadius(s, t, 0.46f, 0.33f, 0.52f, 0.23f, -0.32f);
    const float h = EllipseRadius(s, t, 0.27f, 0.7f, 0.33f, 0.27f, 0.5f);
    const float tail = swallowtail ? EllipseRadius(s, t, 0.45f, 0.9f, 0.14f, 0.04f, 1.2f) : 2.0f;
    fore = f <= h;
    return std::min({f, h, tail});
}

assetkit::Image PaintButterfly(const ButterflyLook& look, const assetkit::TileNoise& noise) {
    assetkit::Image image(256, 256);
    PaintRegion(image, 0, 0, 256, 224, [&](float s, float t, Rgb& c) {
        bool fore = false;
        const float edge = WingEdge(s, t, look.swallowtail, fore);
        // Veins radiate from the root and close the middle cell.
        const float angle = std::atan2(t - 0.45f, s);
        const float vein = (Fract(angle * 3.2f) < 0.06f && std::hypot(s, t - 0.45f) > 0.2f) ||
                                   std::fabs(std::hypot(s, t - 0.45f) - 0.3f) < 0.012f
                               ? 1.0f
                               : 0.0f;
        c = look.wing(s, t, edge, vein, fore, noise.Fbm(s, t, 16, 3));
        return edge < 1.0f && s > 0.0f;
    });
    PaintRegion(image, 0, 224, 256, 32, [&](float, float t, Rgb& c) {
        c = Fract(t * 6.0f) < 0.2f ? Mix(look.body, Rgb{230, 226, 210}, 0.6f) : look.body;
        return true;
    });
    return image;
}

void WriteButterfly(Workshop& shop, const ButterflyLook& look, const std::string& folder, const assetkit::TileNoise& noise) {
    const assetkit::Image picture = PaintButterfly(look, noise);
    assetkit::WriteTga(folder + "tex/" + look.name + ".tga", picture);
    const Material material =
        shop.Textured(std::string(look.name) + "_wings", std::string("data\\wildlife\\butterfly\\tex\\") + look.name + ".tga");
    Built b(look.name, look.name);

    // A slender body, thickest at the thorax, with a small head and two antennae.
    Geometry body;
    const UvRect bodyUv = RegionUv(picture, 0, 224, 256, 32);
    body.AddLoft({{-0.85f, 0, 0, 0.04f, 0.04f},
                  {-0.5f, 0, 0, 0.08f, 0.08f},
                  {0.0f, 0, 0.02f, 0.11f, 0.11f},
                  {0.35f, 0, 0.03f, 0.13f, 0.13f},
                  {0.55f, 0, 0.03f, 0.09f, 0.09f},
                  {0.7f, 0, 0.03f, 0.1f, 0.1f},
                  {0.82f, 0, 0.03f, 0.05f, 0.05f}},
                 8, bodyUv.uv0, bodyUv.uv1);
    float uv[4][2];
    CardUv(bodyUv, uv);
    for (const float side : {-1.0f, 1.0f}) {
        const Vec3 antenna[4] = {{side * 0.03f, 0.06f, 0.78f}, {side * 0.06f, 0.06f, 0.78f},
                                 {side * 0.42f, 0.32f, 1.45f}, {side * 0.38f, 0.32f, 1.45f}};
        body.AddCard(antenna, uv);
    }
    AddNode(b.root, "Body")->AddMesh(shop.MakeMesh(body, material));

    // The wings: one card each from the body out, the front edge at +z.
    const float half = look.span * 0.5f - 0.15f;
    CardUv(RegionUv(picture, 0, 0, 256, 224), uv);
    for (const float side : {-1.0f, 1.0f}) {
        Geometry wing;
        const Vec3 corners[4] = {{0, 0, 1.1f}, {side * half, 0, 1.1f}, {side * half, 0, -1.1f}, {0, 0, -1.1f}};
        wing.AddCard(corners, uv);
        AddNode(b.root, side < 0 ? "WingL" : "WingR", Matrix::Translation(side < 0 ? kWingL : kWingR))
            ->AddMesh(shop.MakeMesh(wing, material));
    }
    Save(b.model, folder + look.name + ".ism");
}

// How a bird's wing lies over an animation: spread for the whole of it (flapping about the
// swing's axis), folded back along the body the whole time (the swing then twitches the fold),
// folding after a spread first half, or unfolding in the first 30 % and then flapping.
enum class Wing { kSpread, kFolded, kFolding, kUnfolding };

// One node's motion: `beats` sine swings about `axis` over the animation, at rest position.
// `fold` is the angle about y that lays a wing back along the body; its sign is the side's.
struct Swing {
    const char* node;
    Vec3 at;
    Vec3 axis;
    float amplitude;
    int beats;
    Wing wing = Wing::kSpread;
    float fold = 0.0f;
};

// The rotation of `s` at `t` (0..1 through the animation). Folding and flapping never mix in
// one key (each is one turn about one axis), and every change between them happens where the
// flap is at rest, so the poses join without a jump.
Quaternion SwingRotation(const Swing& s, float t) {
    const Vec3 up(0, 1, 0);
    const auto flap = [&](float from) {
        const float phase = 2.0f * kPi * static_cast<float>(s.beats) * (t - from) / (1.0f - from);
        return Quaternion::FromAxisAngle(s.axis, s.amplitude * std::sin(phase));
    };
    const auto ease = [](float x) { return x * x * (3.0f - 2.0f * x); };
    switch (s.wing) {
        case Wing::kFolded:
            return Quaternion::FromAxisAngle(
                up, s.fold * (1.0f + s.amplitude * std::sin(2.0f * kPi * static_cast<float>(s.beats) * t)));
        case Wing::kFolding:
            if (t <= 0.5f) {
                const float phase = 2.0f * kPi * static_cast<float>(s.beats) * t / 0.5f;
                return Quaternion::FromAxisAngle(s.axis, s.amplitude * std::sin(phase));
            }
            return Quaternion::FromAxisAngle(up, s.fold * ease((t - 0.5f) / 0.5f));
        case Wing::kUnfolding:
            if (t < 0.3f) return Quaternion::FromAxisAngle(up, s.fold * (1.0f - ease(t / 0.3f)));
            return flap(0.3f);
        case Wing::kSpread:
        default:
            return flap(0.0f);
    }
}

void WriteAnimation(const char* kind, const std::string& path, std::uint32_t durationMs, const std::vector<Swing>& swings) {
    Animation animation(kind);
    animation.SetDurationMs(durationMs);
    const float duration = static_cast<float>(durationMs) * 0.001f;
    for (const Swing& s : swings) {
        AnimationTrack t;
        t.nodeName = s.node;
        const int steps = std::max(8 * std::max(s.beats, 1), s.wing == Wing::kSpread ? 0 : 24);
        for (int i = 0; i <= steps; ++i) {
            const float at = static_cast<float>(i) / static_cast<float>(steps);
            AnimationKey key;
            key.time = duration * at;
            key.position = s.at;
            key.rotation = SwingRotation(s, at);
            t.keys.push_back(key);
        }
        animation.Tracks().push_back(std::move(t));
    }
    Save(animation, path);
}

// A perched bird's wings lie back along its body, tips over the tail.
constexpr float kBirdWingFold = 1.45f;

// The birds' one track list: head, both wings, tail (the body stays with the root).
std::vector<Swing> BirdMotion(float head, const Vec3& headAxis, int headBeats, float wings, int wingBeats, float tail,
                              Wing wing = Wing::kSpread) {
    return {{"Head", kBirdHead, headAxis, head, headBeats},
            {"WingL", kBirdWingL, {0, 0, 1}, wing == Wing::kFolded ? wings : -wings, wingBeats, wing, kBirdWingFold},
            {"WingR", kBirdWingR, {0, 0, 1}, wings, wingBeats, wing, -kBirdWingFold},
            {"Tail", kBirdTail, {1, 0, 0}, tail, std::max(wingBeats, 1)}};
}

void WriteBirds(Workshop& shop, const std::string& folder, const assetkit::TileNoise& noise) {
    const BirdLook looks[] = {{"jay", JayBody, JayHead, {30, 30, 34}, {62, 62, 70}, JayWing, JayTail},
                              {"robin", RobinBody, RobinHead, {44, 36, 30}, {120, 88, 64}, RobinWing, RobinTail},
                              {"sparrow", SparrowBody, SparrowHead, {60, 56, 52}, {150, 110, 90}, SparrowWing, SparrowTail}};
    for (const BirdLook& look : looks) {
        WriteBird(shop, look, folder, noise);
        WriteAnimation("bird", folder + look.name + "_fly.isa", 400, BirdMotion(0.05f, {1, 0, 0}, 1, 1.0f, 1, 0.1f));
        WriteAnimation("bird", folder + look.name + "_glide.isa", 2000, BirdMotion(0.05f, {1, 0, 0}, 1, 0.12f, 1, 0.05f));
    }
    const Vec3 pitch(1, 0, 0), yaw(0, 1, 0), roll(0, 0, 1);
    // Pecks, looks and preens.
    WriteAnimation("bird", folder + "bird_idle0.isa", 1200, BirdMotion(0.7f, pitch, 2, 0.0f, 0, 0.0f, Wing::kFolded));
    WriteAnimation("bird", folder + "bird_idle1.isa", 2000, BirdMotion(0.9f, yaw, 1, 0.0f, 0, 0.1f, Wing::kFolded));
    WriteAnimation("bird", folder + "bird_idle2.isa", 1600, BirdMotion(0.6f, roll, 2, 0.08f, 1, 0.0f, Wing::kFolded));
    WriteAnimation("bird", folder + "bird_idle3.isa", 900, BirdMotion(0.5f, pitch, 3, 0.0f, 0, 0.2f, Wing::kFolded));
    WriteAnimation("bird", folder + "bird_idle4.isa", 2400, BirdMotion(0.5f, yaw, 2, 0.03f, 1, 0.0f, Wing::kFolded));
    WriteAnimation("bird", folder + "bird_idle5.isa", 1500, BirdMotion(0.4f, roll, 1, 0.12f, 2, 0.1f, Wing::kFolded));
    WriteAnimation("bird", folder + "bird_takeoff.isa", 800, BirdMotion(0.2f, pitch, 1, 1.1f, 2, 0.2f, Wing::kUnfolding));
    WriteAnimation("bird", folder + "bird_prepland.isa", 600, BirdMotion(0.1f, pitch, 1, 0.6f, 1, 0.3f));
    WriteAnimation("bird", folder + "bird_land.isa", 700, BirdMotion(0.2f, pitch, 1, 0.9f, 1, 0.3f, Wing::kFolding));
}

void WriteButterflies(Workshop& shop, const std::string& folder, const assetkit::TileNoise& noise) {
    const ButterflyLook looks[] = {{"charaxes", 3.6f, true, Charaxes, {70, 40, 22}},
                                   {"ideopsis", 3.4f, false, Ideopsis, {26, 26, 32}},
                                   {"loxolomia", 4.0f, false, Loxolomia, {104, 74, 50}},
                                   {"monarch", 3.8f, false, Monarch, {22, 18, 16}},
                                   {"morpho", 4.0f, false, Morpho, {40, 34, 30}},
                                   {"tiger", 3.2f, true, Tiger, {24, 22, 18}}};
    for (const ButterflyLook& look : looks) WriteButterfly(shop, look, folder, noise);
    auto motion = [](float wings, int beats) {
        return std::vector<Swing>{{"WingL", kWingL, {0, 0, 1}, -wings, beats}, {"WingR", kWingR, {0, 0, 1}, wings, beats}};
    };
    WriteAnimation("butterfly", folder + "butterfly_flying.isa", 500, motion(1.0f, 2));
    WriteAnimation("butterfly", folder + "butterfly_idle.isa", 3000, motion(0.3f, 1));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: wildlife <data folder>");
    const std::string data = argv[1];
    Workshop shop;
    const assetkit::TileNoise noise(0x5EED25u);
    WriteBirds(shop, data + "/wildlife/bird/", noise);
    WriteButterflies(shop, data + "/wildlife/butterfly/", noise);
    return 0;
}
