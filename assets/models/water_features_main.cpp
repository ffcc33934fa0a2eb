// Writes the fountains, the jumping jet and the fountain spray's break-up pictures:
//   data\fountain\bell.ism                   a stone basin on a pedestal with a bell spray
//   data\fountain\birdbath1.ism              a shallow bird bath with two perches
//   data\fountain\waterbreakup_mask.tga      streaks of alpha that break the spray up
//   data\fountain\waterbreakup_scroll.tga    finer streaks scrolled over the mask
//   data\jumpingjet\jumping_jet.ism          a nozzle disc with its launch marker
//
//   water_features <data folder>
//
// Markers are small triangles named "fx_...": the program takes the average of a marker's
// vertices as its point and the normal of its first triangle as its direction, and hides the
// node. Both fountains stand with their lowest point at the origin (below 12 inches), so that
// in a pond they float on the water; the bell's two perches lie on its rim more than 48 apart.
// The jet's nozzle looks along +z: the object's default launch angle of 60 degrees turns that
// up and forward.

#include <cmath>
#include <string>

#include "assets/kit/AssetKit.h"
#include "assets/models/ModelKit.h"
#include "render/Model.h"
#include "render/ModelNode.h"

using namespace modelkit;

namespace {

constexpr float kPi = 3.14159265f;

// A closed upright cylinder about (cx, cz) from y0 to y1 with `sides` faces and both caps.
void AddCylinderY(Geometry& g, float cx, float cz, float radius, float y0, float y1, int sides) {
    const float sideUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float capUv[3][2] = {{0.5f, 0.5f}, {1, 0}, {0, 1}};
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const Vec3 p0(cx + radius * std::sin(a0), 0.0f, cz + radius * std::cos(a0));
        const Vec3 p1(cx + radius * std::sin(a1), 0.0f, cz + radius * std::cos(a1));
        const Vec3 side[4] = {Vec3(p0.x, y1, p0.z), Vec3(p1.x, y1, p1.z), Vec3(p1.x, y0, p1.z), Vec3(p0.x, y0, p0.z)};
        const Vec3 mid = (p0 + p1) * 0.5f - Vec3(cx, 0.0f, cz);
        g.AddQuad(side, sideUv, mid);
        const Vec3 top[3] = {Vec3(cx, y1, cz), Vec3(p0.x, y1, p0.z), Vec3(p1.x, y1, p1.z)};
        g.AddTriangle(top, capUv, Vec3(0.0f, 1.0f, 0.0f));
        const Vec3 bottom[3] = {Vec3(cx, y0, cz), Vec3(p1.x, y0, p1.z), Vec3(p0.x, y0, p0.z)};
        g.AddTriangle(bottom, capUv, Vec3(0.0f, -1.0f, 0.0f));
    }
}

// A marker triangle of size `s` at `at`, facing `facing` (a unit axis).
void AddMarker(Workshop& shop, ModelNode* parent, const std::string& name, const Vec3& at, const Vec3& facing) {
    // Two axes across the facing direction.
    const Vec3 across = std::fabs(facing.y) > 0.9f ? Vec3(1.0f, 0.0f, 0.0f) : Vec3(0.0f, 1.0f, 0.0f);
    const Vec3 u = across.Cross(facing).Normalized();
    const Vec3 v = facing.Cross(u).Normalized();
    constexpr float s = 0.6f;
    const Vec3 tri[3] = {at - u * s - v * s, at + u * s - v * s, at + v * s};
    const float uv[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
    Geometry g;
    g.AddTriangle(tri, uv, facing);
    AddNode(parent, name)->AddMesh(shop.MakeMesh(g, shop.Solid("marker", ColorValue(1, 1, 1, 1))));
}

// A stone basin on a pedestal: a foot at the ground, a stem, a wide low bowl and its lip as a
// ring of blocks; heights are the tops of each part, from the ground up.
struct Basin {
    float footRadius, footTop;
    float stemRadius, stemTop;
    float bowlRadius, bowlTop;
    float lipRadius, lipBlock, lipTop;
    int lipBlocks;
};

void AddBasin(Geometry& g, const Basin& b) {
    AddCylinderY(g, 0.0f, 0.0f, b.footRadius, 0.0f, b.footTop, 16);
    AddCylinderY(g, 0.0f, 0.0f, b.stemRadius, b.footTop, b.stemTop, 16);
    AddCylinderY(g, 0.0f, 0.0f, b.bowlRadius, b.stemTop, b.bowlTop, 32);
    for (int i = 0; i < b.lipBlocks; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(b.lipBlocks);
        AddCylinderY(g, b.lipRadius * std::sin(a), b.lipRadius * std::cos(a), b.lipBlock, b.bowlTop, b.lipTop, 6);
    }
}

// Two bird perches facing up on opposite sides of the lip.
void AddPerches(Workshop& shop, ModelNode* root, float radius, float height) {
    AddMarker(shop, root, "fx_bird01", Vec3(radius, height, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    AddMarker(shop, root, "fx_bird02", Vec3(-radius, height, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
}

Model* NewModel(Model& model, const std::string& name) {
    model.MakeEmpty();
    model.GetRootNode()->SetName(name);
    return &model;
}

// A basin of stone on a pedestal: a wide low drum with a raised lip, a water disc inside that
// only the thumbnail shows ("preview"), a stem and a nozzle the spray leaves from.
void WriteBell(Workshop& shop, const std::string& path) {
    Model model("bell");
    NewModel(model, "bell");
    ModelNode* root = model.GetRootNode();
    const Material stone = shop.Solid("fountain_stone", ColorValue(0.62f, 0.6f, 0.56f, 1.0f));
    const Material bronze = shop.Solid("fountain_bronze", ColorValue(0.36f, 0.3f, 0.2f, 1.0f));
    Geometry body;
    AddBasin(body, Basin{7.0f, 3.0f, 4.0f, 18.0f, 27.0f, 21.0f, 25.5f, 3.6f, 24.0f, 24});
    AddCylinderY(body, 0.0f, 0.0f, 3.0f, 21.0f, 30.0f, 12);  // the stem the nozzle sits on
    AddNode(root, "basin")->AddMesh(shop.MakeMesh(body, stone));
    Geometry nozzle;
    AddCylinderY(nozzle, 0.0f, 0.0f, 1.5f, 30.0f, 33.0f, 10);
    AddNode(root, "Nozzle")->AddMesh(shop.MakeMesh(nozzle, bronze));
    Geometry water;
    AddCylinderY(water, 0.0f, 0.0f, 24.0f, 21.0f, 22.5f, 24);
    AddNode(root, "preview_water")->AddMesh(shop.MakeMesh(water, shop.Solid("preview_water", ColorValue(0.3f, 0.45f, 0.6f, 1.0f))));
    AddMarker(shop, root, "fx_bell", Vec3(0.0f, 33.5f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    AddMarker(shop, root, "fx_ripple", Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    AddPerches(shop, root, 25.5f, 24.5f);
    Save(model, path);
}

void WriteBirdbath(Workshop& shop, const std::string& path) {
    Model model("birdbath1");
    NewModel(model, "birdbath1");
    ModelNode* root = model.GetRootNode();
    const Material stone = shop.Solid("birdbath_stone", ColorValue(0.7f, 0.68f, 0.62f, 1.0f));
    Geometry body;
    AddBasin(body, Basin{8.0f, 3.0f, 3.5f, 26.0f, 16.0f, 29.0f, 15.0f, 2.4f, 31.0f, 16});
    AddNode(root, "bath")->AddMesh(shop.MakeMesh(body, stone));
    AddPerches(shop, root, 15.0f, 31.5f);
    Save(model, path);
}

// A low base with a short barrel looking along +z; the launch marker sits at the muzzle.
void WriteJumpingJet(Workshop& shop, const std::string& path) {
    Model model("jumping_jet");
    NewModel(model, "jumping_jet");
    ModelNode* root = model.GetRootNode();
    const Material metal = shop.Solid("jet_metal", ColorValue(0.3f, 0.32f, 0.33f, 1.0f));
    Geometry body;
    AddCylinderY(body, 0.0f, 0.0f, 4.0f, 0.0f, 1.5f, 16);
    body.AddPrism(0.0f, 3.0f, 1.2f, -2.0f, 2.0f, 10);
    body.AddBox(Vec3(-1.0f, 1.5f, -1.0f), Vec3(1.0f, 2.4f, 1.0f));
    AddNode(root, "nozzle")->AddMesh(shop.MakeMesh(body, metal));
    AddMarker(shop, root, "fx_jet", Vec3(0.0f, 3.0f, 2.2f), Vec3(0.0f, 0.0f, 1.0f));
    Save(model, path);
}

// Streaks along v with alpha: the spray shows where the alpha is high.
assetkit::Image Streaks(std::uint32_t seed, int cells, int base, int spread) {
    constexpr int kSize = 128;
    assetkit::TileNoise noise(seed);
    assetkit::Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = static_cast<float>(x) / kSize;
            const float v = static_cast<float>(y) / kSize;
            // Stretched along v: many cells across, few along.
            const float along = noise.Fbm(u, v * 0.125f, cells, 3);
            const float fine = noise.Value(u, v, cells * 2);
            const int a = base + static_cast<int>((along - 0.5f) * 2.0f * spread + (fine - 0.5f) * spread * 0.5f);
            const int c = 220 + static_cast<int>((along - 0.5f) * 40.0f);
            image.At(x, y) = assetkit::Argb(a, c, c, c);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: water_features <data folder>");
    const std::string data = argv[1];
    assetkit::WriteTga(data + "/fountain/waterbreakup_mask.tga", Streaks(0xB3EA4u, 16, 190, 90));
    assetkit::WriteTga(data + "/fountain/waterbreakup_scroll.tga", Streaks(0x5C2011u, 32, 170, 110));
    Workshop shop;
    WriteBell(shop, data + "/fountain/bell.ism");
    WriteBirdbath(shop, data + "/fountain/birdbath1.ism");
    WriteJumpingJet(shop, data + "/jumpingjet/jumping_jet.ism");
    return 0;
}
