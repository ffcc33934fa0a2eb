// Writes the parts the tree designer grows its trees from, into data\tree\:
//   bark\maple.jpg               grey-brown bark with wavy vertical furrows, tileable, 256 x 256
//   bark\birch.jpg               creamy white bark with dark horizontal lenticels, tileable
//   tex\maple_leaf.tga           four maple leaves in a 2 x 2 atlas, cut out by alpha
//   branch\maple_branch.ism      three branch parts "branch<g>" with six leaf points each
//   foliage\maple_foliage.ism    three leaf clusters "foliage<g>"
//
//   tree_parts <data folder>
//
// Branch parts grow along +x from their origin (the designer tilts, rolls and turns them onto
// the trunk) and bend a little upwards. Each leaf point "branch<g>_attach<i>" is one small
// triangle: the designer takes the average of its corners as the place of a cluster and the
// triangle's face normal as the direction the cluster grows in. Clusters grow along +x from
// their origin (the designer turns +x onto that normal), their cards spread over x and z.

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
constexpr int kBarkSize = 256;
constexpr int kLeafSize = 256;
constexpr std::uint32_t kSeed = 0x7E3A11u;
constexpr float kBarkRepeat = 12.0f;
constexpr const char* kMapleBark = "data\\tree\\bark\\maple.jpg";
constexpr const char* kLeafTexture = "data\\tree\\tex\\maple_leaf.tga";

struct Colour {
    float r, g, b;
};

Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::uint32_t Opaque(const Colour& c, float shade) {
    return assetkit::Argb(255, static_cast<int>(c.r * shade), static_cast<int>(c.g * shade), static_cast<int>(c.b * shade));
}

// Furrows run up the trunk: ridges across u (a whole number per tile) bent by noise.
assetkit::Image MapleBark() {
    const assetkit::TileNoise bend(kSeed), grain(kSeed + 1), patches(kSeed + 2);
    assetkit::Image image(kBarkSize, kBarkSize);
    for (int y = 0; y < kBarkSize; ++y) {
        for (int x = 0; x < kBarkSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kBarkSize, v = (static_cast<float>(y) + 0.5f) / kBarkSize;
            const float phase = 9.0f * u + 0.6f * bend.Fbm(u, v, 4, 3);
            const float ridge = std::fabs(std::sin(phase * kPi));
            Colour c = Mix({70, 58, 48}, {128, 116, 102}, std::pow(ridge, 0.6f));
            c = Mix(c, {96, 100, 88}, 0.3f * patches.Fbm(u, v, 3, 3));
            image.At(x, y) = Opaque(c, 0.85f + 0.3f * grain.Fbm(u, v, 64, 2));
        }
    }
    return image;
}

// Papery white with short dark dashes across the trunk.
assetkit::Image BirchBark() {
    const assetkit::TileNoise dashes(kSeed + 3), grain(kSeed + 4), tint(kSeed + 5);
    assetkit::Image image(kBarkSize, kBarkSize);
    for (int y = 0; y < kBarkSize; ++y) {
        for (int x = 0; x < kBarkSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kBarkSize, v = (static_cast<float>(y) + 0.5f) / kBarkSize;
            Colour c = Mix({220, 214, 200}, {236, 232, 222}, tint.Fbm(u, v, 4, 2));
            const float band = std::sin(v * 20.0f * 2.0f * kPi);
            if (band > 0.85f && dashes.Fbm(u, v, 16, 2) > 0.6f) c = Mix(c, {48, 44, 40}, 0.85f);
            image.At(x, y) = Opaque(c, 0.92f + 0.12f * grain.Fbm(u, v, 64, 2));
        }
    }
    return image;
}

// Four five-lobed leaves, one per quadrant, each a shade of green with a paler midrib.
assetkit::Image LeafAtlas() {
    const Colour greens[4] = {{78, 134, 48}, {100, 150, 52}, {66, 118, 42}, {120, 158, 60}};
    const assetkit::TileNoise mottle(kSeed + 6);
    assetkit::Image image(kLeafSize, kLeafSize, 0x00000000u);
    const int half = kLeafSize / 2;
    for (int y = 0; y < kLeafSize; ++y) {
        for (int x = 0; x < kLeafSize; ++x) {
            const int cell = (y / half) * 2 + x / half;
            // Leaf space: centre of the cell, stem towards -y of the picture's bottom.
            const float lx = (static_cast<float>(x % half) + 0.5f) / half * 2.0f - 1.0f;
            const float ly = (static_cast<float>(y % half) + 0.5f) / half * 2.0f - 1.0f;
            const float r = std::sqrt(lx * lx + ly * ly);
            const float a = std::atan2(lx, -ly + 0.2f);
            const float edge = 0.55f + 0.3f * std::pow(std::fabs(std::cos(2.5f * a)), 3.0f);
            const bool stem = std::fabs(lx) < 0.03f && ly > 0.3f && ly < 0.95f;
            if (r > edge && !stem) continue;
            Colour c = greens[cell];
            if (std::fabs(lx) < 0.025f || std::fabs(std::fabs(a) - 1.2f) < 0.03f) c = Mix(c, {170, 190, 110}, 0.5f);
            const float shade = 0.8f + 0.35f * mottle.Fbm(static_cast<float>(x) / kLeafSize, static_cast<float>(y) / kLeafSize, 16, 2);
            image.At(x, y) = Opaque(c, shade);
        }
    }
    return image;
}

// A tapered tube along a curve: rings of `sides` corners (plus a seam column), radius r0 at
// the start to r1 at the end; u around the tube, v along it (one repeat per 12 inches).
void AddLimb(Geometry& g, const std::vector<Vec3>& spine, float r0, float r1, int sides) {
    const int n = static_cast<int>(spine.size());
    float along = 0.0f;
    std::vector<float> vs(1, 0.0f);
    for (int i = 1; i < n; ++i) vs.push_back(along += spine[i].Distance(spine[i - 1]));
    const auto ring = [&](int i, int k) {
        const Vec3 dir = (spine[std::min(i + 1, n - 1)] - spine[std::max(i - 1, 0)]).Normalized();
        Vec3 side = dir.Cross(Vec3(0, 0, 1));
        if (side.LengthSquared() < 1e-6f) side = dir.Cross(Vec3(0, 1, 0));
        side.Normalize();
        const Vec3 up = side.Cross(dir).Normalized();
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float radius = r0 + (r1 - r0) * t;
        const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(sides);
        return spine[i] + (side * std::cos(angle) + up * std::sin(angle)) * radius;
    };
    for (int i = 0; i + 1 < n; ++i) {
        for (int k = 0; k < sides; ++k) {
            const Vec3 q[4] = {ring(i, k), ring(i, k + 1), ring(i + 1, k + 1), ring(i + 1, k)};
            const float u0 = static_cast<float>(k) / sides, u1 = static_cast<float>(k + 1) / sides;
            const float v0 = vs[i] / kBarkRepeat, v1 = vs[i + 1] / kBarkRepeat;
            const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            const Vec3 mid = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
            g.AddQuad(q, uv, mid - (spine[i] + spine[i + 1]) * 0.5f);
        }
    }
}

// One small triangle at `at` whose face normal is `facing`.
void AddMarker(ModelNode* parent, Workshop& shop, const std::string& name, const Vec3& at, const Vec3& facing,
               const Material& material) {
    const Vec3 n = facing.Normalized();
    Vec3 u = n.Cross(std::fabs(n.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0)).Normalized();
    const Vec3 v = n.Cross(u).Normalized();
    Geometry g;
    const Vec3 t[3] = {at - u * 0.3f - v * 0.3f, at + u * 0.3f - v * 0.3f, at + v * 0.3f};
    const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    g.AddTriangle(t, uv, n);
    AddNode(parent, name)->AddMesh(shop.MakeMesh(g, material));
}

struct BranchSpec {
    float length;
    float bend;   // rise of the tip over the length
    float twigAt[2];
    float twigAngle[2];
};

void WriteBranches(Workshop& shop, const std::string& path) {
    Model model("maple_branch");
    model.MakeEmpty();
    model.SetRootNode(std::make_unique<ModelNode>("", &model));
    ModelNode* root = model.GetRootNode();
    const Material bark = shop.Textured("maple_bark", kMapleBark);
    const Material marker = shop.Solid("marker", ColorValue(1, 1, 1, 1));
    const BranchSpec specs[3] = {
        {56.0f, 8.0f, {0.35f, 0.6f}, {0.7f, -0.6f}},
        {48.0f, 5.0f, {0.45f, 0.7f}, {-0.8f, 0.5f}},
        {62.0f, 11.0f, {0.3f, 0.55f}, {0.5f, -0.9f}},
    };
    for (int g = 0; g < 3; ++g) {
        const BranchSpec& s = specs[g];
        const auto spinePoint = [&s](float t) { return Vec3(s.length * t, s.bend * t * t, 0.0f); };
        std::vector<Vec3> spine;
        for (int i = 0; i <= 8; ++i) spine.push_back(spinePoint(static_cast<float>(i) / 8.0f));
        Geometry geometry;
        AddLimb(geometry, spine, 1.4f, 0.35f, 5);
        // Two twigs leave the limb sideways and forward; the leaves sit near their tips.
        std::vector<Vec3> tips;
        for (int k = 0; k < 2; ++k) {
            const Vec3 from = spinePoint(s.twigAt[k]);
            const Vec3 dir = Vec3(std::cos(s.twigAngle[k]), 0.25f, std::sin(s.twigAngle[k])).Normalized();
            const float twigLength = s.length * 0.35f;
            std::vector<Vec3> twig;
            for (int i = 0; i <= 3; ++i) twig.push_back(from + dir * (twigLength * static_cast<float>(i) / 3.0f));
            AddLimb(geometry, twig, 0.5f, 0.15f, 4);
            tips.push_back(from + dir * twigLength);
        }
        ModelNode* part = AddNode(root, "branch" + std::to_string(g));
        part->AddMesh(shop.MakeMesh(geometry, bark));

        // Six leaf points: the two twig tips, three along the limb (up, then to either side)
        // and the limb's tip, facing onwards.
        const Vec3 points[6] = {tips[0], tips[1], spinePoint(0.5f), spinePoint(0.7f), spinePoint(0.85f), spinePoint(1.0f)};
        const Vec3 facings[6] = {(tips[0] - spinePoint(s.twigAt[0])), (tips[1] - spinePoint(s.twigAt[1])), Vec3(0.3f, 1, 0),
                                 Vec3(0.3f, 0.2f, 1), Vec3(0.3f, 0.2f, -1), Vec3(1, 0.3f, 0)};
        for (int i = 0; i < 6; ++i) {
            AddMarker(root, shop, "branch" + std::to_string(g) + "_attach" + std::to_string(i), points[i], facings[i], marker);
        }
    }
    Save(model, path);
}

// A cluster of two-sided leaf cards fanning out along +x; each card shows one leaf of the
// atlas.
void WriteFoliage(Workshop& shop, const std::string& path) {
    Model model("maple_foliage");
    model.MakeEmpty();
    model.SetRootNode(std::make_unique<ModelNode>("", &model));
    const Material leaves = shop.Textured("maple_leaves", kLeafTexture);
    const int cardsPerCluster[3] = {10, 12, 9};
    std::uint32_t state = kSeed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFFu) / 65535.0f;
    };
    for (int g = 0; g < 3; ++g) {
        Geometry geometry;
        for (int c = 0; c < cardsPerCluster[g]; ++c) {
            const float x = 2.0f + 12.0f * next();
            const float z = (next() - 0.5f) * 14.0f;
            const float y = (next() - 0.5f) * 4.0f;
            const float size = 6.0f + 4.0f * next();
            const float turn = (next() - 0.5f) * 2.0f;
            const float lift = (next() - 0.5f) * 0.8f;
            const Vec3 along = Vec3(std::cos(turn), lift, std::sin(turn)).Normalized() * size;
            const Vec3 across = Vec3(-std::sin(turn), 0.0f, std::cos(turn)) * size;
            const Vec3 centre(x, y, z);
            const Vec3 q[4] = {centre - along * 0.5f - across * 0.5f, centre + along * 0.5f - across * 0.5f,
                               centre + along * 0.5f + across * 0.5f, centre - along * 0.5f + across * 0.5f};
            const int cell = c % 4;
            const float u0 = 0.5f * static_cast<float>(cell % 2), v0 = 0.5f * static_cast<float>(cell / 2);
            const float uv[4][2] = {{u0, v0 + 0.5f}, {u0, v0}, {u0 + 0.5f, v0}, {u0 + 0.5f, v0 + 0.5f}};
            const Vec3 normal = along.Cross(across).Normalized();
            geometry.AddQuad(q, uv, normal);
            geometry.AddQuad(q, uv, -normal);
        }
        AddNode(model.GetRootNode(), "foliage" + std::to_string(g))->AddMesh(shop.MakeMesh(geometry, leaves));
    }
    Save(model, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: tree_parts <data folder>");
    const std::string data = argv[1];
    assetkit::WriteJpeg(data + "/tree/bark/maple.jpg", MapleBark(), 90);
    assetkit::WriteJpeg(data + "/tree/bark/birch.jpg", BirchBark(), 90);
    assetkit::WriteCutOutTga(data + "/tree/tex/maple_leaf.tga", LeafAtlas());
    Workshop shop;
    WriteBranches(shop, data + "/tree/branch/maple_branch.ism");
    WriteFoliage(shop, data + "/tree/foliage/maple_foliage.ism");
    return 0;
}
