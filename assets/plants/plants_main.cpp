// Writes the plants of data\plant\:
//   comanche.ism      the default plant: a fountain of tall ornamental grass with plumes
//   fern.ism          arching fronds
//   hosta.ism         a low mound of broad leaves
//   daylily.ism       strap leaves with orange flowers on tall stalks
//   lavender.ism      grey-green tufts with purple spikes
//   waterlily.ism     the pond plant: floating pads round one flower
//   tex\<plant>.tga   each plant's leaf cards, cut out by alpha
//   detail\plant_detail.jpg   grey-centred fine grain for the near detail
//
//   plants <data folder>
//
// Plants are leaf cards: pictures of leaves on a transparent ground, painted here, on upright
// quads crossed about a stem and seen from both sides. Each stem is a node "stem<k>_wind1"
// whose origin is the stem's foot, so that it sways about its base in the walkthrough's wind.
// Each card's corners are its own vertices, so every card is a lightmap chart of its own (the
// program lights plants per vertex anyway).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "assets/models/ModelKit.h"
#include "render/Model.h"
#include "render/ModelNode.h"

using namespace modelkit;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kCardSize = 128;
constexpr std::uint32_t kSeed = 0x91A47u;

// A small seeded generator of our own, so that the plants never depend on the program's.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : mState(seed) {}
    float Next() {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<float>(mState >> 8) / 16777216.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    std::uint32_t mState;
};

struct Rgb {
    int r, g, b;
};

// One leaf on a card picture: from its base to its tip (in pixels), widest in the middle.
struct Leaf {
    float x0, y0, x1, y1;
    float width;
    Rgb colour;
};

// Leaves painted over a transparent ground, later leaves on top; a midrib darkens each leaf and
// its edge is shaded a little.
assetkit::Image PaintCard(const std::vector<Leaf>& leaves) {
    assetkit::Image image(kCardSize, kCardSize, assetkit::Argb(0, 60, 80, 40));
    for (const Leaf& leaf : leaves) {
        const float dx = leaf.x1 - leaf.x0, dy = leaf.y1 - leaf.y0;
        const float length2 = dx * dx + dy * dy;
        if (length2 <= 0.0f) continue;
        const float length = std::sqrt(length2);
        for (int y = 0; y < kCardSize; ++y) {
            for (int x = 0; x < kCardSize; ++x) {
                const float px = static_cast<float>(x) + 0.5f - leaf.x0, py = static_cast<float>(y) + 0.5f - leaf.y0;
                const float t = (px * dx + py * dy) / length2;
                if (t < 0.0f || t > 1.0f) continue;
                const float across = std::fabs(px * dy - py * dx) / length;
                const float half = leaf.width * 0.5f * std::sin(kPi * std::pow(t, 0.8f));
                if (across > half) continue;
                const float edge = half > 0.0f ? across / half : 1.0f;
                const float shade = (0.8f + 0.35f * (1.0f - t)) * (edge < 0.12f ? 0.8f : 1.0f) * (1.0f - 0.15f * edge);
                image.At(x, y) = assetkit::Argb(255, static_cast<int>(leaf.colour.r * shade),
                                                static_cast<int>(leaf.colour.g * shade),
                                                static_cast<int>(leaf.colour.b * shade));
            }
        }
    }
    return image;
}

// Leaves fanning up from the bottom centre of the card.
std::vector<Leaf> Fan(Dice& dice, int count, float spread, float minLength, float maxLength, float width, const Rgb& colour) {
    std::vector<Leaf> leaves;
    for (int i = 0; i < count; ++i) {
        const float a = (dice.Range(-spread, spread)) * kPi / 180.0f;
        const float l = dice.Range(minLength, maxLength);
        const float x0 = 64.0f + dice.Range(-6.0f, 6.0f);
        const Rgb c{colour.r + static_cast<int>(dice.Range(-12, 12)), colour.g + static_cast<int>(dice.Range(-16, 16)),
                    colour.b + static_cast<int>(dice.Range(-8, 8))};
        leaves.push_back({x0, 127.0f, x0 + l * std::sin(a), 127.0f - l * std::cos(a), width * dice.Range(0.8f, 1.2f), c});
    }
    return leaves;
}

// Small round blossoms (or plume tufts) scattered over a band of the card.
void AddBlossoms(std::vector<Leaf>& leaves, Dice& dice, int count, float top, float bottom, float size, const Rgb& colour) {
    for (int i = 0; i < count; ++i) {
        const float x = dice.Range(24.0f, 104.0f), y = dice.Range(top, bottom);
        const float a = dice.Range(0.0f, 2.0f * kPi);
        leaves.push_back({x - std::cos(a) * size * 0.5f, y - std::sin(a) * size * 0.5f, x + std::cos(a) * size * 0.5f,
                          y + std::sin(a) * size * 0.5f, size * 0.8f, colour});
    }
}

// A frond: a midrib with paired leaflets shrinking towards the tip.
std::vector<Leaf> Frond(const Rgb& colour) {
    std::vector<Leaf> leaves;
    leaves.push_back({64.0f, 127.0f, 64.0f, 6.0f, 4.0f, {colour.r - 20, colour.g - 30, colour.b - 10}});
    for (int i = 0; i < 14; ++i) {
        const float y = 120.0f - static_cast<float>(i) * 8.0f;
        const float reach = 44.0f * (1.0f - static_cast<float>(i) / 16.0f);
        for (const float side : {-1.0f, 1.0f}) {
            leaves.push_back({64.0f, y, 64.0f + side * reach, y - 10.0f, 9.0f * (1.0f - static_cast<float>(i) / 20.0f), colour});
        }
    }
    return leaves;
}

// A floating pad seen from above: a disc with a notch.
assetkit::Image PadPicture() {
    assetkit::Image image(kCardSize, kCardSize, assetkit::Argb(0, 40, 80, 40));
    const assetkit::TileNoise noise(kSeed + 7);
    for (int y = 0; y < kCardSize; ++y) {
        for (int x = 0; x < kCardSize; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - 64.0f, dy = static_cast<float>(y) + 0.5f - 64.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx);
            if (r > 60.0f || (std::fabs(angle) < 0.12f && r > 4.0f)) continue;
            const float vein = std::fabs(std::sin(angle * 9.0f)) < 0.08f ? 0.85f : 1.0f;
            const float g = (0.85f + 0.25f * noise.Fbm(static_cast<float>(x) / kCardSize, static_cast<float>(y) / kCardSize, 8, 2)) * vein;
            image.At(x, y) = assetkit::Argb(255, static_cast<int>(52 * g), static_cast<int>(112 * g), static_cast<int>(44 * g));
        }
    }
    return image;
}

// Two crossed upright cards on a stem, both sides drawn: `height` tall, `width` wide, leaning by
// `lean` (x, z offset of the top) and turned by `turn` radians.
Geometry CrossedCards(float width, float height, float turn, float leanX, float leanZ) {
    Geometry g;
    constexpr float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 2; ++k) {
        const float a = turn + static_cast<float>(k) * kPi * 0.5f;
        const Vec3 side(std::cos(a) * width * 0.5f, 0.0f, std::sin(a) * width * 0.5f);
        const Vec3 top(leanX, height, leanZ);
        const Vec3 quad[4] = {side * -1.0f, side, side + top, top - side};
        const Vec3 normal = Vec3(-std::sin(a), 0.0f, std::cos(a));
        g.AddQuad(quad, uv, normal);
        g.AddQuad(quad, uv, normal * -1.0f);
    }
    return g;
}

struct PlantSpec {
    const char* name;
    int stems;
    float radius;      // how far stems stand from the centre
    float minHeight, maxHeight;
    float width;       // card width
    float lean;        // how far a card's top leans outwards
};

void WriteCardPlant(Workshop& shop, const std::string& data, const PlantSpec& spec, const assetkit::Image& card, std::uint32_t seed) {
    const std::string texture = std::string("data\\plant\\tex\\") + spec.name + ".tga";
    assetkit::WriteCutOutTga(data + "/plant/tex/" + spec.name + ".tga", card);
    Model model(spec.name);
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName(spec.name);
    const Material leaves = shop.Textured(std::string(spec.name) + "_leaves", texture);
    Dice dice(seed);
    for (int k = 0; k < spec.stems; ++k) {
        const float around = 2.0f * kPi * (static_cast<float>(k) + dice.Range(0.0f, 0.6f)) / static_cast<float>(spec.stems);
        const float out = k == 0 ? 0.0f : spec.radius * dice.Range(0.4f, 1.0f);
        const Vec3 foot(std::cos(around) * out, 0.0f, std::sin(around) * out);
        const float lean = k == 0 ? 0.0f : spec.lean;
        const Geometry g = CrossedCards(spec.width * dice.Range(0.85f, 1.15f), dice.Range(spec.minHeight, spec.maxHeight),
                                        dice.Range(0.0f, kPi), std::cos(around) * lean, std::sin(around) * lean);
        ModelNode* stem = AddNode(root, "stem" + std::to_string(k) + "_wind1", Matrix::Translation(foot));
        stem->AddMesh(shop.MakeMesh(g, leaves));
    }
    Save(model, data + "/plant/" + spec.name + ".ism");
}

// The pond plant: pads lying flat just above the water line round a short flower card.
void WriteWaterLily(Workshop& shop, const std::string& data) {
    assetkit::WriteCutOutTga(data + "/plant/tex/waterlily_pad.tga", PadPicture());
    Dice dice(kSeed + 50);
    std::vector<Leaf> petals;
    for (int i = 0; i < 9; ++i) {
        const float a = (-70.0f + 17.5f * static_cast<float>(i)) * kPi / 180.0f;
        petals.push_back({64.0f, 120.0f, 64.0f + 50.0f * std::sin(a), 120.0f - 60.0f * std::cos(a), 22.0f, {236, 190, 214}});
    }
    AddBlossoms(petals, dice, 6, 92.0f, 108.0f, 10.0f, {240, 214, 80});
    assetkit::WriteCutOutTga(data + "/plant/tex/waterlily.tga", PaintCard(petals));

    Model model("waterlily");
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName("waterlily");
    const Material pad = shop.Textured("waterlily_pad", "data\\plant\\tex\\waterlily_pad.tga");
    for (int k = 0; k < 5; ++k) {
        const float around = 2.0f * kPi * static_cast<float>(k) / 5.0f + dice.Range(0.0f, 0.5f);
        const float out = dice.Range(7.0f, 12.0f), size = dice.Range(5.0f, 7.5f);
        const Vec3 c(std::cos(around) * out, 0.3f, std::sin(around) * out);
        Geometry g;
        const Vec3 quad[4] = {c + Vec3(-size, 0, -size), c + Vec3(size, 0, -size), c + Vec3(size, 0, size), c + Vec3(-size, 0, size)};
        constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        g.AddQuad(quad, uv, Vec3(0, 1, 0));
        AddNode(root, "pad" + std::to_string(k))->AddMesh(shop.MakeMesh(g, pad));
    }
    const Material flower = shop.Textured("waterlily_flower", "data\\plant\\tex\\waterlily.tga");
    AddNode(root, "flower_wind0")->AddMesh(shop.MakeMesh(CrossedCards(7.0f, 6.0f, 0.3f, 0.0f, 0.0f), flower));
    Save(model, data + "/plant/waterlily.ism");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: plants <data folder>");
    const std::string data = argv[1];
    const assetkit::TileNoise grain(kSeed);
    assetkit::WriteJpeg(data + "/plant/detail/plant_detail.jpg", assetkit::GreyDetail(256, grain, 48, 3, 36), 90);

    Workshop shop;
    Dice dice(kSeed + 1);

    std::vector<Leaf> grass = Fan(dice, 22, 28.0f, 80.0f, 124.0f, 5.0f, {118, 132, 70});
    AddBlossoms(grass, dice, 26, 4.0f, 34.0f, 9.0f, {214, 196, 150});
    WriteCardPlant(shop, data, {"comanche", 7, 5.0f, 30.0f, 40.0f, 20.0f, 6.0f}, PaintCard(grass), kSeed + 10);

    WriteCardPlant(shop, data, {"fern", 6, 3.0f, 16.0f, 22.0f, 20.0f, 9.0f}, PaintCard(Frond({70, 138, 52})), kSeed + 11);

    const std::vector<Leaf> broad = Fan(dice, 9, 60.0f, 60.0f, 90.0f, 38.0f, {62, 118, 76});
    WriteCardPlant(shop, data, {"hosta", 6, 4.0f, 12.0f, 16.0f, 18.0f, 5.0f}, PaintCard(broad), kSeed + 12);

    std::vector<Leaf> lily = Fan(dice, 16, 35.0f, 60.0f, 100.0f, 8.0f, {84, 140, 56});
    AddBlossoms(lily, dice, 7, 8.0f, 30.0f, 16.0f, {236, 124, 32});
    WriteCardPlant(shop, data, {"daylily", 6, 4.0f, 22.0f, 30.0f, 18.0f, 5.0f}, PaintCard(lily), kSeed + 13);

    std::vector<Leaf> lavender = Fan(dice, 30, 22.0f, 50.0f, 120.0f, 3.5f, {128, 146, 122});
    AddBlossoms(lavender, dice, 40, 6.0f, 40.0f, 6.0f, {132, 96, 182});
    WriteCardPlant(shop, data, {"lavender", 6, 4.0f, 16.0f, 22.0f, 16.0f, 4.0f}, PaintCard(lavender), kSeed + 14);

    WriteWaterLily(shop, data);
    return 0;
}
