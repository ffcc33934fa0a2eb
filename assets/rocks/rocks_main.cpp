// Writes the rock materials and the rock-border strips of data\rock\:
//   rock30.jpg                      weathered grey-brown stone, tileable, 256 x 256
//   detail\rock_detail.jpg          grey-centred grit for the near detail, tileable
//   rockborder\rock border1.ism     a strip of six rough rocks along +x
//   rockborder\rock border2.ism     the same strip with smoother, rounder rocks
//   model\rock1.ism ... rock3.ism   single rocks about 24 across (a rock object replaces their
//                                   texture by its own)
//
//   rocks <data folder>
//
// The strips are authored at a 12-inch rock size: each rock is a dome about 9 to 14 units
// across sitting on y = 0 (sunk a little below it), a node "rock<n>" of its own, spaced along
// +x so that the strip repeats seamlessly every kStripLength units. A dome seen from above
// never overlaps itself, so its texture coordinates (x and z over the texture's tile) are one
// lightmap chart without folds.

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
constexpr int kSize = 256;
constexpr std::uint32_t kSeed = 0x50C4B0u;
constexpr float kStripLength = 72.0f;
constexpr float kTextureTile = 24.0f;

struct Colour {
    float r, g, b;
};

Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Lichen-flecked stone: two greys in broad patches, cracks from a ridged octave, fine grain.
assetkit::Image RockTexture() {
    const assetkit::TileNoise patches(kSeed), grain(kSeed + 1), cracks(kSeed + 2), lichen(kSeed + 3);
    assetkit::Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
            Colour c = Mix({96, 90, 82}, {150, 144, 134}, patches.Fbm(u, v, 4, 4));
            const float ridge = 1.0f - std::fabs(cracks.Fbm(u, v, 8, 3) * 2.0f - 1.0f);
            if (ridge > 0.9f) c = Mix(c, {48, 44, 40}, (ridge - 0.9f) * 6.0f);
            if (lichen.Fbm(u, v, 16, 2) > 0.7f) c = Mix(c, {120, 128, 84}, 0.35f);
            const float g = 0.85f + 0.3f * grain.Fbm(u, v, 64, 2);
            image.At(x, y) = assetkit::Argb(255, static_cast<int>(c.r * g), static_cast<int>(c.g * g),
                                            static_cast<int>(c.b * g));
        }
    }
    return image;
}

struct RockSpec {
    float x, z;            // centre in the strip
    float radius;          // half the width across
    float height;          // dome height over its radius
    float stretch;         // x radius over z radius
    std::uint32_t seed;
};

// A displaced dome: rings from the top down to a little below the ground.
Geometry Dome(const RockSpec& spec, bool smooth) {
    const int rings = smooth ? 8 : 6;
    const int sides = smooth ? 18 : 12;
    const float bumps = smooth ? 0.06f : 0.2f;
    const assetkit::TileNoise noise(spec.seed);
    Geometry g;
    const auto at = [&](int ring, int side) {
        const float theta = (static_cast<float>(ring) / static_cast<float>(rings)) * (kPi * 0.55f);
        const float phi = (static_cast<float>(side % sides) / static_cast<float>(sides)) * 2.0f * kPi;
        const float n = ring == 0 ? 0.5f : noise.Value(static_cast<float>(side % sides) / sides, theta / kPi, smooth ? 3 : 6);
        const float r = spec.radius * (1.0f + bumps * (n - 0.5f) * 2.0f);
        const float horizontal = r * std::sin(theta);
        return Vec3(spec.x + horizontal * std::cos(phi) * spec.stretch, r * std::cos(theta) * spec.height - 1.0f,
                    spec.z + horizontal * std::sin(phi));
    };
    const auto add = [&](const Vec3& p) {
        MeshVertex v;
        v.position = p;
        v.u = p.x / kTextureTile;
        v.v = p.z / kTextureTile;
        g.vertices.push_back(v);
        return static_cast<std::uint16_t>(g.vertices.size() - 1);
    };
    const std::uint16_t top = add(at(0, 0));
    std::vector<std::uint16_t> previous;
    for (int ring = 1; ring <= rings; ++ring) {
        std::vector<std::uint16_t> current;
        for (int side = 0; side < sides; ++side) current.push_back(add(at(ring, side)));
        for (int side = 0; side < sides; ++side) {
            const int next = (side + 1) % sides;
            // Clockwise seen from outside (above): top, next, this.
            if (ring == 1) {
                g.indices.insert(g.indices.end(), {top, current[next], current[side]});
            } else {
                g.indices.insert(g.indices.end(), {previous[side], previous[next], current[next]});
                g.indices.insert(g.indices.end(), {previous[side], current[next], current[side]});
            }
        }
        previous = current;
    }
    // Normals from the faces around each vertex.
    std::vector<Vec3> normals(g.vertices.size());
    for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
        const Vec3& a = g.vertices[g.indices[t]].position;
        const Vec3& b = g.vertices[g.indices[t + 1]].position;
        const Vec3& c = g.vertices[g.indices[t + 2]].position;
        const Vec3 n = (b - a).Cross(c - a);
        for (size_t k = 0; k < 3; ++k) normals[g.indices[t + k]] = normals[g.indices[t + k]] + n;
    }
    for (size_t i = 0; i < g.vertices.size(); ++i) {
        Vec3 n = normals[i].Normalized();
        // Whatever the handedness of the face cross product, a dome's normals point away from
        // its base centre.
        const Vec3 out = g.vertices[i].position - Vec3(spec.x, -1.0f, spec.z);
        if (n.Dot(out) < 0.0f) n = n * -1.0f;
        g.vertices[i].normal = n;
    }
    return g;
}

void WriteStrip(Workshop& shop, const std::string& path, bool smooth) {
    Model model(smooth ? "rock border2" : "rock border1");
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName("rockborder");
    // Six rocks of varied sizes, staggered a little across the line; gaps keep the strip
    // repeating evenly every kStripLength units.
    const RockSpec rough[] = {
        {6.0f, 1.0f, 6.5f, 0.75f, 1.2f, kSeed + 11}, {17.5f, -2.0f, 5.0f, 0.9f, 1.1f, kSeed + 12},
        {29.0f, 1.5f, 7.0f, 0.7f, 1.25f, kSeed + 13}, {41.0f, -1.0f, 4.5f, 0.95f, 1.0f, kSeed + 14},
        {52.5f, 2.0f, 6.0f, 0.8f, 1.15f, kSeed + 15}, {64.0f, -1.5f, 5.5f, 0.85f, 1.1f, kSeed + 16},
    };
    int n = 0;
    for (const RockSpec& spec : rough) {
        RockSpec s = spec;
        if (smooth) s.height = s.height * 0.85f + 0.1f;
        Geometry g = Dome(s, smooth);
        ModelNode* node = AddNode(root, "rock" + std::to_string(n++));
        node->AddMesh(shop.MakeMesh(g, shop.Textured("rock", "data\\rock\\rock30.jpg")));
    }
    Save(model, path);
}

// A single rock about 24 across: a bumpy dome, longer one way than the other.
void WriteRock(Workshop& shop, const std::string& path, const std::string& name, const RockSpec& spec) {
    Model model(name);
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName(name);
    AddNode(root, "rock")->AddMesh(shop.MakeMesh(Dome(spec, false), shop.Textured("rock", "data\\rock\\rock30.jpg")));
    Save(model, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: rocks <data folder>");
    const std::string data = argv[1];
    assetkit::WriteJpeg(data + "/rock/rock30.jpg", RockTexture(), 90);
    const assetkit::TileNoise detail(kSeed + 40);
    assetkit::WriteJpeg(data + "/rock/detail/rock_detail.jpg", assetkit::GreyDetail(kSize, detail, 32, 3, 40), 90);
    Workshop shop;
    WriteStrip(shop, data + "/rock/rockborder/rock border1.ism", false);
    WriteStrip(shop, data + "/rock/rockborder/rock border2.ism", true);
    WriteRock(shop, data + "/rock/model/rock1.ism", "rock1", {0.0f, 0.0f, 10.0f, 0.7f, 1.25f, kSeed + 21});
    WriteRock(shop, data + "/rock/model/rock2.ism", "rock2", {0.0f, 0.0f, 12.0f, 0.6f, 1.0f, kSeed + 22});
    WriteRock(shop, data + "/rock/model/rock3.ism", "rock3", {0.0f, 0.0f, 9.0f, 0.95f, 1.35f, kSeed + 23});
    return 0;
}
