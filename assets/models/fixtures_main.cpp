// Writes the fixtures mounted on house walls and their pictures:
//   data\building\door\door1.ism             an arched front door, 40 x 86 with its frame
//   data\building\door\tex\door1.tga
//   data\building\window\window1.ism         a two-by-two pane window, 40 x 52 with frame and sill
//   data\building\window\tex\window1.tga
//   data\building\light\House Light5.ism     a wall lantern with its light marker and glass
//   data\light\Garden Light1.ism              a 30-inch path lamp with its light marker and glass
//
//   fixtures <data folder>
//
// Door and window follow the wall-fixture convention: the origin lies on the wall line at the
// foot of the fixture, +z points into the house and the geometry stays within z -2..0. Their
// pictures say by alpha what each texel is: up to 0x20 cut away (the wall shows through), 0x21
// to 0x9F glass, 0xA0 to 0xEF trim that takes the house's trim colour (so it is painted in
// greys), 0xF0 and above kept as painted. The textures lie in tex\ so that the browsable folders
// hold only models. The lantern carries no texture: by night the house light tints its meshes.

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/kit/AssetKit.h"
#include "assets/models/ModelKit.h"
#include "render/Model.h"
#include "render/ModelNode.h"

using namespace modelkit;

namespace {

// The alpha bands of the fixture pictures.
constexpr int kCutAway = 0x10;
constexpr int kGlass = 0x90;
constexpr int kTrim = 0xC8;
constexpr int kKept = 0xFF;

constexpr float kDepth = 2.0f;  // how far door and window stand out of the wall

struct Rect {
    int x0, y0, x1, y1;  // pixels, end exclusive
    bool Contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Trim is painted light grey with a bevel: lighter towards the top left edge of each band.
std::uint32_t TrimTexel(int x, int y, const Rect& inner, int width) {
    const int fromInner = std::min({std::abs(x - inner.x0), std::abs(x - inner.x1), std::abs(y - inner.y0), std::abs(y - inner.y1)});
    const int shade = 236 - std::min(fromInner, width) * 2 + ((x + y) % 7 == 0 ? -6 : 0);
    return assetkit::Argb(kTrim, shade, shade, shade);
}

std::uint32_t GlassTexel(int x, int y, int height) {
    // A faint sky reflection: lighter at the top of each pane.
    const int t = 40 * y / std::max(height, 1);
    return assetkit::Argb(kGlass, 150 - t, 172 - t, 190 - t / 2);
}

// Outside an arch over the top `rise` rows of a `width` wide picture.
bool OutsideArch(int x, int y, int width, int rise) {
    if (y >= rise) return false;
    const float cx = (width - 1) * 0.5f;
    const float dx = (static_cast<float>(x) - cx) / (width * 0.5f);
    const float top = static_cast<float>(rise) * (1.0f - std::sqrt(std::max(0.0f, 1.0f - dx * dx)));
    return static_cast<float>(y) < top;
}

assetkit::Image DoorPicture() {
    constexpr int kW = 128, kH = 256, kFrame = 10, kRise = 28;
    const Rect panel{kFrame, kFrame, kW - kFrame, kH};
    const Rect light{30, 40, 98, 104};
    assetkit::TileNoise grain(0xD0081u);
    assetkit::Image image(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            std::uint32_t& p = image.At(x, y);
            if (OutsideArch(x, y, kW, kRise)) {
                p = assetkit::Argb(kCutAway, 0, 0, 0);
            } else if (!panel.Contains(x, y) || OutsideArch(x - kFrame, y - kFrame, kW - 2 * kFrame, kRise - kFrame)) {
                p = TrimTexel(x, y, panel, kFrame);
            } else if (light.Contains(x, y)) {
                const bool bar = std::abs(x - 64) < 3 || std::abs(y - 72) < 3;
                p = bar ? TrimTexel(x, y, light, 3) : GlassTexel(x - light.x0, y - light.y0, light.y1 - light.y0);
            } else {
                // The door leaf: painted deep green with sunk panels and a brass knob.
                const float g = grain.Fbm(x / 128.0f, y / 256.0f, 8, 3);
                const bool groove = (y > 120 && (std::abs(x - 64) < 2 || x == 26 || x == 102)) || std::abs(y - 118) < 2 || std::abs(y - 226) < 2;
                const int d = static_cast<int>((g - 0.5f) * 24.0f) - (groove ? 18 : 0);
                p = assetkit::Argb(kKept, 44 + d, 78 + d, 58 + d);
                const int kx = x - 100, ky = y - 150;
                if (kx * kx + ky * ky < 20) p = assetkit::Argb(kKept, 200 - ky * 8, 160 - ky * 6, 70);
            }
        }
    }
    return image;
}

assetkit::Image WindowPicture() {
    constexpr int kW = 128, kH = 128, kFrame = 10, kSill = 14, kBar = 4, kRise = 16;
    const Rect opening{kFrame, kFrame, kW - kFrame, kH - kSill};
    assetkit::Image image(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            std::uint32_t& p = image.At(x, y);
            if (OutsideArch(x, y, kW, kRise)) {
                p = assetkit::Argb(kCutAway, 0, 0, 0);
            } else if (y >= kH - kSill) {
                // The stone sill, kept as painted.
                const int s = 196 - (y - (kH - kSill)) * 3 + ((x * 7 + y * 3) % 11 == 0 ? -10 : 0);
                p = assetkit::Argb(kKept, s, s - 4, s - 12);
            } else if (!opening.Contains(x, y) || OutsideArch(x - kFrame, y - kFrame, kW - 2 * kFrame, kRise - 4)) {
                p = TrimTexel(x, y, opening, kFrame);
            } else if (std::abs(x - kW / 2) < kBar || std::abs(y - (opening.y0 + opening.y1) / 2) < kBar) {
                p = TrimTexel(x, y, opening, kBar);
            } else {
                p = GlassTexel(x - opening.x0, (y - opening.y0) % ((opening.y1 - opening.y0) / 2), (opening.y1 - opening.y0) / 2);
            }
        }
    }
    return image;
}

// A wall fixture: the picture on its face at z = -kDepth and the frame's reveal on its four
// sides, each face a chart of its own. The reveal takes a strip of the trim band.
void WriteFixture(Workshop& shop, const std::string& path, const std::string& name, const std::string& texture,
                  float width, float height) {
    Model model(name);
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName(name);
    Geometry g;
    const float hw = width * 0.5f;
    const Vec3 lo(-hw, 0.0f, -kDepth), hi(hw, height, 0.0f);
    const Vec3 out(0.0f, 0.0f, -1.0f);
    const Vec3 face[4] = {Vec3(-hw, height, -kDepth), Vec3(hw, height, -kDepth), Vec3(hw, 0.0f, -kDepth), Vec3(-hw, 0.0f, -kDepth)};
    const float faceUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    g.AddQuad(face, faceUv, out);
    Vec3 faces[6][4];
    BoxFaceCorners(lo, hi, faces);
    const float stripUv[4][2] = {{0.01f, 0.5f}, {0.06f, 0.5f}, {0.06f, 0.9f}, {0.01f, 0.9f}};
    const Vec3 centre = (lo + hi) * 0.5f;
    for (int f = 2; f < 6; ++f) {  // the four sides; the back lies against the wall
        const Vec3 c = (faces[f][0] + faces[f][1] + faces[f][2] + faces[f][3]) * 0.25f;
        g.AddQuad(faces[f], stripUv, c - centre);
    }
    root->AddMesh(shop.MakeMesh(g, shop.Textured(name, texture)));
    Save(model, path);
}

// The wall lantern, hung 70 inches up by the house light: a back plate on the wall, an arm, and
// a lantern of metal base and cap round four glass panes. Its light marker sits under the
// lantern's cap and faces out of the wall and down.
void WriteHouseLight(Workshop& shop, const std::string& path) {
    Model model("House Light5");
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName("House Light5");
    const Material metal = shop.Solid("lantern_metal", ColorValue(0.16f, 0.15f, 0.14f, 1.0f));
    const Material pane = shop.Solid("lantern_pane", ColorValue(0.92f, 0.88f, 0.72f, 1.0f));

    Geometry bracket;
    bracket.AddBox(Vec3(-2.5f, -1.0f, -1.0f), Vec3(2.5f, 13.0f, 0.0f));      // back plate
    bracket.AddBox(Vec3(-0.6f, 11.0f, -9.0f), Vec3(0.6f, 12.2f, -1.0f));     // arm
    bracket.AddBox(Vec3(-0.4f, 9.2f, -8.4f), Vec3(0.4f, 11.0f, -7.6f));      // hanger
    AddNode(root, "bracket")->AddMesh(shop.MakeMesh(bracket, metal));

    constexpr float kZ = -8.0f, kHalf = 3.2f;
    Geometry frame;
    frame.AddBox(Vec3(-kHalf - 0.4f, -2.0f, kZ - kHalf - 0.4f), Vec3(kHalf + 0.4f, -0.8f, kZ + kHalf + 0.4f));  // base
    frame.AddBox(Vec3(-kHalf - 0.8f, 7.6f, kZ - kHalf - 0.8f), Vec3(kHalf + 0.8f, 8.6f, kZ + kHalf + 0.8f));    // cap
    frame.AddBox(Vec3(-1.6f, 8.6f, kZ - 1.6f), Vec3(1.6f, 9.2f, kZ + 1.6f));                                    // crown
    for (const float x : {-kHalf, kHalf}) {
        for (const float z : {kZ - kHalf, kZ + kHalf}) frame.AddBox(Vec3(x - 0.35f, -0.8f, z - 0.35f), Vec3(x + 0.35f, 7.6f, z + 0.35f));
    }
    AddNode(root, "lantern")->AddMesh(shop.MakeMesh(frame, metal));

    Geometry glass;
    glass.AddBox(Vec3(-kHalf + 0.1f, -0.8f, kZ - kHalf + 0.1f), Vec3(kHalf - 0.1f, 7.6f, kZ + kHalf - 0.1f));
    AddNode(root, "lantern_glass")->AddMesh(shop.MakeMesh(glass, pane));

    // The marker: a small triangle under the cap whose face looks down and a little out of the
    // wall (-z), so that the lantern lights its stretch of wall, the door beside it and the
    // ground at the wall's foot, not the lawn beyond.
    Geometry marker;
    const float s = 0.7f;
    const Vec3 tri[3] = {Vec3(-s, 6.0f - 0.34f * s, kZ + s), Vec3(s, 6.0f - 0.34f * s, kZ + s), Vec3(0.0f, 6.0f + 0.34f * s, kZ - s)};
    const float triUv[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
    marker.AddTriangle(tri, triUv, Vec3(0.0f, -0.94f, -0.34f));
    AddNode(root, "light_house_spot")->AddMesh(shop.MakeMesh(marker, shop.Solid("marker", ColorValue(1, 1, 1, 1))));
    Save(model, path);
}

// The path lamp, 30 inches to the top of its cap: a stepped foot, an eight-sided post, a
// collar, and a lantern head of four glass panes between corner posts under a wide pyramid
// cap with a finial. The metal is a dark bronze rather than black, so that by day the post
// and the head read against the lawn; by night the lamp tints the glass bright and the metal
// dim. Its light marker sits inside the head and faces down.
void WriteGardenLight(Workshop& shop, const std::string& path) {
    Model model("Garden Light1");
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName("Garden Light1");
    const Material metal = shop.Solid("lamp_metal", ColorValue(0.26f, 0.24f, 0.19f, 1.0f));
    const Material pane = shop.Solid("lamp_pane", ColorValue(0.98f, 0.92f, 0.72f, 1.0f));

    Geometry post;
    post.AddBox(Vec3(-3.5f, 0.0f, -3.5f), Vec3(3.5f, 1.2f, 3.5f));  // foot
    post.AddBox(Vec3(-2.5f, 1.2f, -2.5f), Vec3(2.5f, 2.4f, 2.5f));  // its step
    post.AddBox(Vec3(-2.2f, 19.2f, -2.2f), Vec3(2.2f, 20.2f, 2.2f));  // collar under the head
    Geometry shaft;
    shaft.AddPrism(0.0f, 0.0f, 1.4f, 2.4f, 19.2f, 8);
    // The prism runs along +z: stand it up.
    for (MeshVertex& v : shaft.vertices) {
        v.position = Vec3(v.position.x, v.position.z, v.position.y);
        v.normal = Vec3(v.normal.x, v.normal.z, v.normal.y);
    }
    for (size_t i = 0; i + 2 < shaft.indices.size(); i += 3) std::swap(shaft.indices[i + 1], shaft.indices[i + 2]);
    AddNode(root, "post")->AddMesh(shop.MakeMesh(post, metal));
    AddNode(root, "shaft")->AddMesh(shop.MakeMesh(shaft, metal));

    constexpr float kHalf = 3.4f, kBase = 20.2f, kTop = 27.0f;
    Geometry head;
    head.AddBox(Vec3(-kHalf - 0.5f, kBase, -kHalf - 0.5f), Vec3(kHalf + 0.5f, kBase + 0.9f, kHalf + 0.5f));
    for (const float x : {-kHalf, kHalf}) {
        for (const float z : {-kHalf, kHalf}) head.AddBox(Vec3(x - 0.4f, kBase + 0.9f, z - 0.4f), Vec3(x + 0.4f, kTop, z + 0.4f));
    }
    // The cap: a low pyramid reaching well over the panes, and a finial on its point.
    const Vec3 apex(0.0f, 29.6f, 0.0f);
    const float c = kHalf + 2.0f;
    const Vec3 rim[4] = {Vec3(-c, kTop, -c), Vec3(c, kTop, -c), Vec3(c, kTop, c), Vec3(-c, kTop, c)};
    const float capUv[3][2] = {{0, 1}, {1, 1}, {0.5f, 0}};
    for (int k = 0; k < 4; ++k) {
        const Vec3 tri[3] = {rim[k], rim[(k + 1) % 4], apex};
        const Vec3 mid = (rim[k] + rim[(k + 1) % 4]) * 0.5f;
        head.AddTriangle(tri, capUv, Vec3(mid.x, 1.5f * c, mid.z));
    }
    const Vec3 under[4] = {rim[0], rim[3], rim[2], rim[1]};
    const float underUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    head.AddQuad(under, underUv, Vec3(0, -1, 0));
    head.AddBox(Vec3(-0.5f, 29.0f, -0.5f), Vec3(0.5f, 30.0f, 0.5f));
    AddNode(root, "head")->AddMesh(shop.MakeMesh(head, metal));

    Geometry glass;
    glass.AddBox(Vec3(-kHalf + 0.1f, kBase + 0.9f, -kHalf + 0.1f), Vec3(kHalf - 0.1f, kTop, kHalf - 0.1f));
    AddNode(root, "head_glass")->AddMesh(shop.MakeMesh(glass, pane));

    // The marker: a small level triangle in the head whose face looks down.
    Geometry marker;
    const float s = 0.7f, y = kTop - 1.5f;
    const Vec3 tri[3] = {Vec3(-s, y, -s), Vec3(s, y, -s), Vec3(0.0f, y, s)};
    const float triUv[3][2] = {{0, 0}, {1, 0}, {0.5f, 1}};
    marker.AddTriangle(tri, triUv, Vec3(0.0f, -1.0f, 0.0f));
    AddNode(root, "light_garden_point")->AddMesh(shop.MakeMesh(marker, shop.Solid("marker", ColorValue(1, 1, 1, 1))));
    Save(model, path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: fixtures <data folder>");
    const std::string data = argv[1];
    assetkit::WriteTga(data + "/building/door/tex/door1.tga", DoorPicture());
    assetkit::WriteTga(data + "/building/window/tex/window1.tga", WindowPicture());
    Workshop shop;
    WriteFixture(shop, data + "/building/door/door1.ism", "door1", "data\\building\\door\\tex\\door1.tga", 40.0f, 86.0f);
    WriteFixture(shop, data + "/building/window/window1.ism", "window1", "data\\building\\window\\tex\\window1.tga", 40.0f, 52.0f);
    WriteHouseLight(shop, data + "/building/light/House Light5.ism");
    WriteGardenLight(shop, data + "/light/Garden Light1.ism");
    return 0;
}
