#pragma once

// The placed garden models of data\accessory\ and their wood textures in data\accessory\tex\:
//   bridge1.ism   a wooden footbridge spanning 96 inches along x: two arched stringers, deck
//                 boards across them, and a railing of posts, handrail and mid-rail each side
//   bench1.ism    a garden bench 60 inches long along x, facing -z: legs, seat slats, a
//                 reclined back of slats between two back posts, and arm rests
//
// Both stand with their origin on the ground at the middle of their footprint (the placed-
// model convention). Every part is a box whose faces are charts of their own, mapped with the
// texture's grain along the face's longer side at kInchesPerUv inches a texture, so that the
// lightmap bake gives each face texels in proportion to its size. The meshes are plain
// textured (static, unskinned) meshes: the bake lays their charts on its sheets.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/math/Matrix.h"
#include "assets/kit/AssetKit.h"
#include "assets/models/ModelKit.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace accessorymodels {

inline constexpr float kInchesPerUv = 48.0f;
inline constexpr int kTextureSize = 256;
inline constexpr const char* kBridgeTexture = "data\\accessory\\tex\\bridge_wood.jpg";
inline constexpr const char* kBenchTexture = "data\\accessory\\tex\\bench_wood.jpg";

// A small deterministic generator for the texture offsets of the parts (so that neighbouring
// boards do not show the same grain).
class PartRandom {
public:
    explicit PartRandom(std::uint32_t seed) : mState(seed) {}
    float Next01() {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<float>(mState >> 8) / static_cast<float>(1u << 24);
    }

private:
    std::uint32_t mState;
};

// A box lo..hi in part space, placed by `place`; each face one chart with its own UVs.
inline void AddBlock(modelkit::Geometry& g, const Vec3& lo, const Vec3& hi, const Matrix& place, PartRandom& random) {
    Vec3 faces[6][4];
    modelkit::BoxFaceCorners(lo, hi, faces);
    const Vec3 centre = ((lo + hi) * 0.5f).Transform(place);
    // One grain offset per part: its faces read as one piece of wood.
    const float u0 = random.Next01();
    const float v0 = random.Next01();
    for (const auto& f : faces) {
        const float along = f[0].Distance(f[1]) / kInchesPerUv;
        const float across = f[0].Distance(f[3]) / kInchesPerUv;
        float uv[4][2];
        if (along >= across) {
            const float k[4][2] = {{0, 0}, {along, 0}, {along, across}, {0, across}};
            std::copy(&k[0][0], &k[0][0] + 8, &uv[0][0]);
        } else {
            const float k[4][2] = {{0, 0}, {0, along}, {across, along}, {across, 0}};
            std::copy(&k[0][0], &k[0][0] + 8, &uv[0][0]);
        }
        for (auto& c : uv) {
            c[0] += u0;
            c[1] += v0;
        }
        Vec3 corners[4];
        for (int i = 0; i < 4; ++i) corners[i] = f[i].Transform(place);
        const Vec3 faceCentre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
        g.AddQuad(corners, uv, faceCentre - centre);
    }
}

// A board of square section `thickness` x `height` from a to b (plan and height), its long
// axis along a -> b; `height` is its vertical size when a -> b is level.
inline void AddBeam(modelkit::Geometry& g, const Vec3& a, const Vec3& b, float thickness, float height, PartRandom& random) {
    const Vec3 d = b - a;
    const float length = d.Length();
    if (length < 1e-3f) return;
    const float heading = std::atan2(-d.z, d.x);  // turns +x onto the plan direction
    const float plan = std::sqrt(d.x * d.x + d.z * d.z);
    const float pitch = std::atan2(d.y, plan);    // raises +x towards +y
    Matrix place = Matrix::RotationZ(pitch);
    place.RotateY(heading);
    place.Translate(a);
    AddBlock(g, Vec3(0.0f, -height * 0.5f, -thickness * 0.5f), Vec3(length, height * 0.5f, thickness * 0.5f), place, random);
}

// The deck height of the bridge's arch at x (its ends at `endHeight`, `rise` higher mid-span).
inline float ArchHeight(float x, float halfSpan, float endHeight, float rise) {
    const float t = std::clamp(x / halfSpan, -1.0f, 1.0f);
    return endHeight + rise * (1.0f - t * t);
}

inline void WriteBridge(modelkit::Workshop& shop, const std::string& path) {
    constexpr float kHalfSpan = 48.0f;     // 96 inches from end to end
    constexpr float kHalfWidth = 20.0f;    // deck 40 inches wide
    constexpr float kRise = 8.0f;          // the arch's rise mid-span
    constexpr float kStringerTop = 5.5f;   // stringer top above the ground at the ends
    constexpr float kBoard = 1.25f;        // deck board thickness
    constexpr float kBoardWidth = 5.25f;
    constexpr float kBoardGap = 0.5f;
    constexpr float kRailHeight = 34.0f;   // handrail top above the deck
    constexpr int kArchSegments = 6;
    PartRandom random(0xB41D6Eu);

    Model model("bridge1");
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName("bridge1");
    modelkit::Geometry g;
    const auto stringerTop = [&](float x) { return ArchHeight(x, kHalfSpan, kStringerTop, kRise); };

    // Stringers: an arch of straight pieces under each deck edge, 2 x 5.5, resting on the
    // ground at both ends.
    for (const float z : {-kHalfWidth + 3.0f, kHalfWidth - 3.0f}) {
        for (int i = 0; i < kArchSegments; ++i) {
            const float x0 = -kHalfSpan + 2.0f * kHalfSpan * static_cast<float>(i) / kArchSegments;
            const float x1 = -kHalfSpan + 2.0f * kHalfSpan * static_cast<float>(i + 1) / kArchSegments;
            AddBeam(g, Vec3(x0, stringerTop(x0) - 2.75f, z), Vec3(x1, stringerTop(x1) - 2.75f, z), 2.0f, 5.5f, random);
        }
    }
    // Deck boards across the stringers, following the arch.
    const int boards = static_cast<int>(2.0f * kHalfSpan / (kBoardWidth + kBoardGap));
    const float used = static_cast<float>(boards) * (kBoardWidth + kBoardGap) - kBoardGap;
    for (int i = 0; i < boards; ++i) {
        const float x0 = -used * 0.5f + static_cast<float>(i) * (kBoardWidth + kBoardGap);
        const float x1 = x0 + kBoardWidth;
        const float xm = (x0 + x1) * 0.5f;
        const float slope = (stringerTop(x1) - stringerTop(x0)) / kBoardWidth;
        Matrix place = Matrix::RotationZ(std::atan(slope));
        place.Translate(xm, stringerTop(xm), 0.0f);
        AddBlock(g, Vec3(-kBoardWidth * 0.5f, 0.0f, -kHalfWidth), Vec3(kBoardWidth * 0.5f, kBoard, kHalfWidth), place, random);
    }
    // Railings: five posts each side, a handrail and a mid-rail following the arch.
    const float deck = kBoard;
    for (const float z : {-kHalfWidth + 1.75f, kHalfWidth - 1.75f}) {
        constexpr int kPosts = 5;
        float postX[kPosts];
        for (int i = 0; i < kPosts; ++i) {
            postX[i] = -kHalfSpan + 2.0f + (2.0f * kHalfSpan - 4.0f) * static_cast<float>(i) / (kPosts - 1);
            const float base = stringerTop(postX[i]) + deck;
            AddBlock(g, Vec3(postX[i] - 1.75f, base - 6.0f, z - 1.75f),
                     Vec3(postX[i] + 1.75f, base + kRailHeight + 1.5f, z + 1.75f), Matrix(), random);
        }
        for (int i = 0; i + 1 < kPosts; ++i) {
            const float xa = postX[i], xb = postX[i + 1];
            const Vec3 a(xa, stringerTop(xa) + deck, z), b(xb, stringerTop(xb) + deck, z);
            AddBeam(g, a + Vec3(0.0f, kRailHeight - 0.75f, 0.0f), b + Vec3(0.0f, kRailHeight - 0.75f, 0.0f), 3.5f, 1.5f, random);
            AddBeam(g, a + Vec3(0.0f, kRailHeight * 0.5f, 0.0f), b + Vec3(0.0f, kRailHeight * 0.5f, 0.0f), 1.5f, 3.5f, random);
        }
    }
    root->AddMesh(shop.MakeMesh(g, shop.Textured("bridge_wood", kBridgeTexture)));
    modelkit::Save(model, path);
}

inline void WriteBench(modelkit::Workshop& shop, const std::string& path) {
    constexpr float kHalfLength = 30.0f;  // 60 inches long
    constexpr float kSeatHeight = 17.0f;  // top of the seat slats
    constexpr float kSeatFront = -9.0f;   // the bench faces -z
    constexpr float kSeatBack = 9.0f;
    constexpr float kLeg = 2.5f;
    constexpr float kRecline = 0.26f;     // the back leans back by about 15 degrees
    PartRandom random(0xBE2C41u);

    Model model("bench1");
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName("bench1");
    modelkit::Geometry g;

    // Legs: front legs up to the seat frame, back legs rising on as the back posts, leaning
    // back; rails join each front and back leg under the seat.
    for (const float x : {-kHalfLength + 2.0f, kHalfLength - 2.0f - kLeg}) {
        AddBlock(g, Vec3(x, 0.0f, kSeatFront + 0.5f), Vec3(x + kLeg, kSeatHeight - 1.0f, kSeatFront + 0.5f + kLeg), Matrix(),
                 random);
        AddBlock(g, Vec3(x, 0.0f, kSeatBack - kLeg), Vec3(x + kLeg, kSeatHeight - 1.0f, kSeatBack), Matrix(), random);
        const float xm = x + kLeg * 0.5f;
        AddBeam(g, Vec3(xm, kSeatHeight, kSeatBack - kLeg * 0.5f),
                Vec3(xm, kSeatHeight + 18.0f, kSeatBack - kLeg * 0.5f + 18.0f * kRecline), kLeg, kLeg, random);
        AddBeam(g, Vec3(xm, kSeatHeight - 2.75f, kSeatFront), Vec3(xm, kSeatHeight - 2.75f, kSeatBack), 1.5f, 3.5f, random);
        AddBeam(g, Vec3(xm, 5.0f, kSeatFront + 1.0f), Vec3(xm, 5.0f, kSeatBack - 1.0f), 1.5f, 2.5f, random);
        // The arm rest on a short post above the front leg.
        AddBlock(g, Vec3(x + 0.25f, kSeatHeight - 1.0f, kSeatFront + 1.0f), Vec3(x + kLeg - 0.25f, kSeatHeight + 8.0f, kSeatFront + 3.0f),
                 Matrix(), random);
        AddBlock(g, Vec3(x - 0.5f, kSeatHeight + 8.0f, kSeatFront - 0.5f), Vec3(x + kLeg + 0.5f, kSeatHeight + 9.25f, kSeatBack),
                 Matrix(), random);
    }
    // A stretcher under the seat along the bench.
    AddBlock(g, Vec3(-kHalfLength + 2.0f, 4.0f, -0.75f), Vec3(kHalfLength - 2.0f, 7.0f, 0.75f), Matrix(), random);
    // Seat slats, front to back.
    constexpr int kSlats = 4;
    constexpr float kSlatGap = 0.5f;
    const float slatWidth = (kSeatBack - kSeatFront - (kSlats - 1) * kSlatGap) / kSlats;
    for (int i = 0; i < kSlats; ++i) {
        const float z0 = kSeatFront + static_cast<float>(i) * (slatWidth + kSlatGap);
        AddBlock(g, Vec3(-kHalfLength, kSeatHeight - 1.0f, z0), Vec3(kHalfLength, kSeatHeight, z0 + slatWidth), Matrix(), random);
    }
    // Back slats between the back posts, reclined with them.
    for (const float up : {5.0f, 10.0f, 15.0f}) {
        const float y = kSeatHeight + up;
        const float z = kSeatBack - kLeg * 0.5f + up * kRecline - 1.5f;
        AddBeam(g, Vec3(-kHalfLength + 1.0f, y, z), Vec3(kHalfLength - 1.0f, y, z), 0.9f, 3.5f, random);
    }
    root->AddMesh(shop.MakeMesh(g, shop.Textured("bench_wood", kBenchTexture)));
    modelkit::Save(model, path);
}

// Wood with its grain along u, tileable: long streaks of light and dark wood bent by noise,
// fine fibres, and a few knots. `light` and `dark` are the two wood tones (0..255 RGB).
inline void WriteWoodTexture(const std::string& path, std::uint32_t seed, const float (&light)[3], const float (&dark)[3]) {
    assetkit::TileNoise bend(seed);
    assetkit::TileNoise fibre(seed ^ 0x51F1u);
    assetkit::TileNoise knots(seed ^ 0x7A3Du);
    assetkit::Image image(kTextureSize, kTextureSize);
    constexpr float kTwoPi = 6.28318530718f;
    for (int y = 0; y < kTextureSize; ++y) {
        for (int x = 0; x < kTextureSize; ++x) {
            const float u = static_cast<float>(x) / kTextureSize;
            const float v = static_cast<float>(y) / kTextureSize;
            // The grain: rings across v (11 per tile, so the picture tiles), bent along u.
            const float warp = bend.Fbm(u, v, 4, 3) - 0.5f;
            const float ring = 0.5f + 0.5f * std::sin(kTwoPi * (11.0f * v + 1.6f * warp));
            float t = 0.35f + 0.5f * ring * ring;
            // Fibres: fine streaks along u (one value per row), fading in and out along it.
            t += 0.3f * (fibre.Value(0.0f, v, 64) - 0.5f) * (0.5f + bend.Value(u, v, 2));
            // Knots: dark spots where the knot noise peaks.
            const float k = knots.Value(u, v, 6);
            if (k > 0.82f) t -= (k - 0.82f) * 3.0f;
            t = std::clamp(t, 0.0f, 1.0f);
            int rgb[3];
            for (int c = 0; c < 3; ++c) rgb[c] = static_cast<int>(std::lround(dark[c] + (light[c] - dark[c]) * t));
            image.At(x, y) = assetkit::Argb(255, rgb[0], rgb[1], rgb[2]);
        }
    }
    assetkit::WriteJpeg(path, image, 90);
}

// Everything above into the data folder (a file-system path).
inline void WriteAccessories(modelkit::Workshop& shop, const std::string& data) {
    WriteBridge(shop, data + "/accessory/bridge1.ism");
    WriteBench(shop, data + "/accessory/bench1.ism");
    const float cedarLight[3] = {176.0f, 134.0f, 96.0f}, cedarDark[3] = {112.0f, 80.0f, 56.0f};
    const float teakLight[3] = {196.0f, 150.0f, 98.0f}, teakDark[3] = {128.0f, 88.0f, 50.0f};
    WriteWoodTexture(data + "/accessory/tex/bridge_wood.jpg", 0xCEDA5u, cedarLight, cedarDark);
    WriteWoodTexture(data + "/accessory/tex/bench_wood.jpg", 0x7EAC0u, teakLight, teakDark);
}

}  // namespace accessorymodels
