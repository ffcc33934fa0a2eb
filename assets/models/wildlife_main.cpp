// Writes the walkthrough's creatures and their animations:
//   data\wildlife\bird\        jay, robin, sparrow (.ism); bird_idle0..5, bird_takeoff,
//                              bird_prepland, bird_land, <species>_fly, <species>_glide (.isa)
//   data\wildlife\butterfly\   six butterflies (.ism); butterfly_flying, butterfly_idle (.isa)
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
#include "assets/models/ModelKit.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/ModelNode.h"

using namespace modelkit;

namespace {

constexpr float kPi = 3.14159265358979f;

// A part: a box lo..hi of one colour on its own node at `at`.
void AddPart(Workshop& shop, ModelNode* parent, const char* name, const Vec3& at, const Vec3& lo, const Vec3& hi,
             const ColorValue& colour) {
    Geometry g;
    g.AddBox(lo, hi);
    ModelNode* node = AddNode(parent, name, Matrix::Translation(at));
    node->AddMesh(shop.MakeMesh(g, shop.Solid(std::string(name) + "_" + std::to_string(static_cast<int>(colour.r * 255)),
                                              colour)));
}

// Birds: about 180 long at model size, nose along -z, standing on y = 0.
struct BirdLook {
    const char* name;
    ColorValue body, wing, head;
};

const Vec3 kBirdHead(0, 40, -60), kBirdTail(0, 26, 60), kBirdWingL(-20, 36, 0), kBirdWingR(20, 36, 0);

void WriteBird(Workshop& shop, const BirdLook& look, const std::string& path) {
    Built b(look.name, look.name);
    AddPart(shop, b.root, "Body", Vec3(), Vec3(-20, 4, -60), Vec3(20, 44, 60), look.body);
    AddPart(shop, b.root, "Head", kBirdHead, Vec3(-14, 0, -30), Vec3(14, 28, 0), look.head);
    AddPart(shop, b.root, "WingL", kBirdWingL, Vec3(-80, -2, -30), Vec3(0, 2, 30), look.wing);
    AddPart(shop, b.root, "WingR", kBirdWingR, Vec3(0, -2, -30), Vec3(80, 2, 30), look.wing);
    AddPart(shop, b.root, "Tail", kBirdTail, Vec3(-14, -2, 0), Vec3(14, 2, 56), look.wing);
    Save(b.model, path);
}

// Butterflies: real size, 3 to 4 inches across, heading +z.
struct ButterflyLook {
    const char* name;
    float span;
    ColorValue wing;
};

const Vec3 kWingL(-0.15f, 0, 0), kWingR(0.15f, 0, 0);

void WriteButterfly(Workshop& shop, const ButterflyLook& look, const std::string& path) {
    Built b(look.name, look.name);
    const float half = look.span * 0.5f - 0.15f;
    AddPart(shop, b.root, "Body", Vec3(), Vec3(-0.15f, -0.15f, -0.8f), Vec3(0.15f, 0.15f, 0.8f), {0.15f, 0.1f, 0.05f, 1});
    AddPart(shop, b.root, "WingL", kWingL, Vec3(-half, -0.02f, -1.0f), Vec3(0, 0.02f, 1.0f), look.wing);
    AddPart(shop, b.root, "WingR", kWingR, Vec3(0, -0.02f, -1.0f), Vec3(half, 0.02f, 1.0f), look.wing);
    Save(b.model, path);
}

// One node's motion: `beats` sine swings about `axis` over the animation, at rest position.
struct Swing {
    const char* node;
    Vec3 at;
    Vec3 axis;
    float amplitude;
    int beats;
};

void WriteAnimation(const char* kind, const std::string& path, std::uint32_t durationMs, const std::vector<Swing>& swings) {
    Animation animation(kind);
    animation.SetDurationMs(durationMs);
    const float duration = static_cast<float>(durationMs) * 0.001f;
    for (const Swing& s : swings) {
        AnimationTrack t;
        t.nodeName = s.node;
        const int steps = 8 * std::max(s.beats, 1);
        for (int i = 0; i <= steps; ++i) {
            const float phase = 2.0f * kPi * static_cast<float>(s.beats) * static_cast<float>(i) / static_cast<float>(steps);
            AnimationKey key;
            key.time = duration * static_cast<float>(i) / static_cast<float>(steps);
            key.position = s.at;
            key.rotation = Quaternion::FromAxisAngle(s.axis, s.amplitude * std::sin(phase));
            t.keys.push_back(key);
        }
        animation.Tracks().push_back(std::move(t));
    }
    Save(animation, path);
}

// The birds' one track list: head, both wings, tail (the body stays with the root).
std::vector<Swing> BirdMotion(float head, const Vec3& headAxis, int headBeats, float wings, int wingBeats, float tail) {
    return {{"Head", kBirdHead, headAxis, head, headBeats},
            {"WingL", kBirdWingL, {0, 0, 1}, -wings, wingBeats},
            {"WingR", kBirdWingR, {0, 0, 1}, wings, wingBeats},
            {"Tail", kBirdTail, {1, 0, 0}, tail, std::max(wingBeats, 1)}};
}

void WriteBirds(Workshop& shop, const std::string& folder) {
    const BirdLook looks[] = {{"jay", {0.25f, 0.4f, 0.75f, 1}, {0.15f, 0.25f, 0.6f, 1}, {0.9f, 0.9f, 0.95f, 1}},
                              {"robin", {0.8f, 0.35f, 0.15f, 1}, {0.35f, 0.3f, 0.25f, 1}, {0.3f, 0.25f, 0.2f, 1}},
                              {"sparrow", {0.55f, 0.45f, 0.3f, 1}, {0.4f, 0.3f, 0.2f, 1}, {0.5f, 0.4f, 0.3f, 1}}};
    for (const BirdLook& look : looks) {
        WriteBird(shop, look, folder + look.name + ".ism");
        WriteAnimation("bird", folder + look.name + "_fly.isa", 400, BirdMotion(0.05f, {1, 0, 0}, 1, 1.0f, 1, 0.1f));
        WriteAnimation("bird", folder + look.name + "_glide.isa", 2000, BirdMotion(0.05f, {1, 0, 0}, 1, 0.12f, 1, 0.05f));
    }
    const Vec3 pitch(1, 0, 0), yaw(0, 1, 0), roll(0, 0, 1);
    // Pecks, looks and preens.
    WriteAnimation("bird", folder + "bird_idle0.isa", 1200, BirdMotion(0.7f, pitch, 2, 0.0f, 0, 0.0f));
    WriteAnimation("bird", folder + "bird_idle1.isa", 2000, BirdMotion(0.9f, yaw, 1, 0.0f, 0, 0.1f));
    WriteAnimation("bird", folder + "bird_idle2.isa", 1600, BirdMotion(0.6f, roll, 2, 0.15f, 1, 0.0f));
    WriteAnimation("bird", folder + "bird_idle3.isa", 900, BirdMotion(0.5f, pitch, 3, 0.0f, 0, 0.2f));
    WriteAnimation("bird", folder + "bird_idle4.isa", 2400, BirdMotion(0.5f, yaw, 2, 0.05f, 1, 0.0f));
    WriteAnimation("bird", folder + "bird_idle5.isa", 1500, BirdMotion(0.4f, roll, 1, 0.3f, 2, 0.1f));
    WriteAnimation("bird", folder + "bird_takeoff.isa", 800, BirdMotion(0.2f, pitch, 1, 1.1f, 2, 0.2f));
    WriteAnimation("bird", folder + "bird_prepland.isa", 600, BirdMotion(0.1f, pitch, 1, 0.6f, 1, 0.3f));
    WriteAnimation("bird", folder + "bird_land.isa", 700, BirdMotion(0.2f, pitch, 1, 0.9f, 1, 0.3f));
}

void WriteButterflies(Workshop& shop, const std::string& folder) {
    const ButterflyLook looks[] = {{"charaxes", 3.6f, {0.85f, 0.45f, 0.1f, 1}}, {"ideopsis", 3.4f, {0.85f, 0.9f, 0.95f, 1}},
                                   {"loxolomia", 4.0f, {0.55f, 0.4f, 0.3f, 1}}, {"monarch", 3.8f, {0.95f, 0.5f, 0.05f, 1}},
                                   {"morpho", 4.0f, {0.1f, 0.4f, 0.95f, 1}},    {"tiger", 3.2f, {0.95f, 0.8f, 0.15f, 1}}};
    for (const ButterflyLook& look : looks) WriteButterfly(shop, look, folder + look.name + ".ism");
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
    WriteBirds(shop, data + "/wildlife/bird/");
    WriteButterflies(shop, data + "/wildlife/butterfly/");
    return 0;
}
