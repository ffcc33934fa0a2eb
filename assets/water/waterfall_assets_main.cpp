// The waterfall's data: the rock model with its water markers and the height texture of its
// falling sheets (the break-up pictures come with the fountains' data).
//   data\waterfall\waterfall1.ism       two ledges over a pool; sheets fx_wfall0_*, fx_wfall1_*,
//                                       the pool fx_pool and three perches fx_bird
//   data\effect\waterfallbump.jpg       grey heights, tileable, streaking along v

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "assets/models/ModelKit.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

using modelkit::Geometry;
using modelkit::Workshop;

// Tileable streaks: noise smeared along v (with wrap-around, so the picture still tiles), then
// stretched to the full range.
std::vector<float> Streaks(int width, int height, std::uint32_t seed, int cells, int smear) {
    assetkit::TileNoise noise(seed);
    std::vector<float> base(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            base[static_cast<size_t>(y * width + x)] =
                noise.Fbm((static_cast<float>(x) + 0.5f) / static_cast<float>(width), (static_cast<float>(y) + 0.5f) / static_cast<float>(height), cells, 3);
        }
    }
    std::vector<float> out(base.size());
    float lo = 1e9f;
    float hi = -1e9f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum = 0.0f;
            for (int k = -smear; k <= smear; ++k) sum += base[static_cast<size_t>(((y + k + height) % height) * width + x)];
            const float v = sum / static_cast<float>(2 * smear + 1);
            out[static_cast<size_t>(y * width + x)] = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    for (float& v : out) v = hi > lo ? (v - lo) / (hi - lo) : 0.5f;
    return out;
}

void WriteBump(const std::string& path) {
    constexpr int kSize = 256;
    const std::vector<float> s = Streaks(kSize, kSize, 0xFA11B0u, 32, 20);
    assetkit::Image image(kSize, kSize);
    for (size_t i = 0; i < s.size(); ++i) image.pixels[i] = assetkit::Grey(static_cast<int>(std::lround(s[i] * 255.0f)));
    assetkit::WriteJpeg(path, image, 92);
}

// A small invisible box: the marker's point is the centre of its bounds.
void AddMarker(Workshop& shop, ModelNode* root, const std::string& name, const Vec3& at) {
    Geometry g;
    g.AddBox(at - Vec3(0.5f, 0.5f, 0.5f), at + Vec3(0.5f, 0.5f, 0.5f));
    ModelNode* node = modelkit::AddNode(root, name);
    node->AddMesh(shop.MakeMesh(g, shop.Solid("marker", {1, 1, 1, 1})));
}

// Rocks of two ledges behind a pool; the pool opens towards +z.
//   upper ledge top y 60 over z -70..-35, lower ledge top y 30 over z -35..-12,
//   the pool's water at y 4 over x -52..52, z -12..52, its floor at y 0.
void WriteWaterfall(Workshop& shop, const std::string& path) {
    Model model("waterfall1");
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName("waterfall1");

    Geometry rock;
    rock.AddBox({-56, 0, -70}, {56, 60, -35});
    rock.AddBox({-48, 0, -35}, {48, 30, -12});
    // Shoulders beside the falls and stones round the pool.
    rock.AddBox({-64, 0, -60}, {-40, 72, -20});
    rock.AddBox({40, 0, -60}, {64, 68, -20});
    rock.AddBox({-64, 0, -12}, {-52, 10, 52});
    rock.AddBox({52, 0, -12}, {64, 10, 52});
    rock.AddBox({-64, 0, 52}, {-12, 8, 60});
    rock.AddBox({12, 0, 52}, {64, 8, 60});
    root->AddMesh(shop.MakeMesh(rock, shop.Solid("waterfall_rock", {0.46f, 0.43f, 0.38f, 1.0f})));

    Geometry floor;
    floor.AddBox({-52, 0, -12}, {52, 1, 52});
    root->AddMesh(shop.MakeMesh(floor, shop.Solid("waterfall_pool_floor", {0.18f, 0.2f, 0.16f, 1.0f})));

    // The wide fall from the upper ledge over the lower one into the pool, and a narrow one
    // from the lower ledge's side. Corners 0 -> 1 run along the top, 3 -> 2 along the bottom,
    // from right to left as seen from the pool, so that the sheets' front faces face it.
    const Vec3 sheets[2][4] = {
        {{24, 60, -44}, {-24, 60, -44}, {-24, 4, 24}, {24, 4, 24}},
        {{42, 30, -24}, {30, 30, -24}, {30, 4, 20}, {42, 4, 20}},
    };
    for (int v = 0; v < 2; ++v) {
        for (int k = 0; k < 4; ++k) {
            AddMarker(shop, root, "fx_wfall" + std::to_string(v) + "_" + std::to_string(k), sheets[v][k]);
        }
    }

    // The pool: a flat grid at the water level, inside the stones.
    Geometry pool;
    constexpr int kCells = 4;
    for (int i = 0; i < kCells; ++i) {
        for (int j = 0; j < kCells; ++j) {
            const float x0 = -52.0f + 104.0f * static_cast<float>(i) / kCells;
            const float x1 = -52.0f + 104.0f * static_cast<float>(i + 1) / kCells;
            const float z0 = -12.0f + 64.0f * static_cast<float>(j) / kCells;
            const float z1 = -12.0f + 64.0f * static_cast<float>(j + 1) / kCells;
            const Vec3 q[4] = {{x0, 4, z0}, {x1, 4, z0}, {x1, 4, z1}, {x0, 4, z1}};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            pool.AddQuad(q, uv, {0, 1, 0});
        }
    }
    ModelNode* poolNode = modelkit::AddNode(root, "fx_pool");
    poolNode->AddMesh(shop.MakeMesh(pool, shop.Solid("pool", {1, 1, 1, 1})));

    for (int i = 0; i < 3; ++i) {
        const Vec3 perches[3] = {{-52, 72, -40}, {52, 68, -40}, {-58, 10, 20}};
        AddMarker(shop, root, "fx_bird", perches[i]);
    }
    modelkit::Save(model, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: waterfall <data folder>");
    const std::string data = argv[1];
    Workshop shop;
    WriteWaterfall(shop, data + "/waterfall/waterfall1.ism");
    WriteBump(data + "/effect/waterfallbump.jpg");
    return 0;
}
