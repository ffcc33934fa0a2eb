// Writes the part models that fences (and the posts of decks and their stairs) are put
// together from, into data\deck_fence\fence_model\:
//   fence_post.ism                     3.5 x 3.5 post, 72 high from its origin
//   fence_rail.ism                     rail 72 along +x from its origin, 3.5 high, 1.5 thick
//   fence_board_square.ism             6 wide picket, 72 high, 1 thick, flat top
//   fence_board_round.ism              ... with a half-round top
//   fence_board_dogear.ism             ... with clipped top corners
//   fence_board_gothic.ism             ... with a pointed top
//   fence_board_frenchgothic.ism       ... with a pointed top over hollow shoulders
//   fence_cap_square.ism               4.5 wide flat cap with a low hip
//   fence_cap_round.ism                ball on a base plate
//   fence_cap_point.ism                pyramid on a base plate
//
//   fence_models <data folder>
//
// The fence builder places these by matrices that assume exactly those sizes: it stretches the
// post's height, the rail's length and the board's width and height, so the boxes carry their
// texture coordinates in inches over one tile of the wood (a stretched part keeps its grain
// running lengthwise). Their own material is a plain wood colour: the fence and the deck put
// their chosen wood on every copy. Boards are centred across their width and thickness, rails vertically
// and across their thickness, posts in x and z; caps sit on their origin. Every face is its own
// lightmap chart.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "assets/models/ModelKit.h"
#include "render/Model.h"
#include "render/ModelNode.h"

using namespace modelkit;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTile = 48.0f;           // inches of wood per texture tile
constexpr float kPostHalf = 1.75f;       // posts are 3.5 thick
constexpr float kLength = 72.0f;         // posts and boards are this high, rails this long
constexpr float kRailHalfThick = 0.75f;
constexpr float kBoardHalfWidth = 3.0f;
constexpr float kBoardHalfThick = 0.5f;
constexpr float kCapHalf = 2.25f;

// A flat polygon given around its edge, wound to face `outward`, its uv the corner positions
// along the two axes `uAxis`, `vAxis` over the tile. A fan from the first corner fits the convex
// faces, a fan from `centre` (when given) the star-shaped board faces.
void AddPolygon(Geometry& g, const std::vector<Vec3>& ring, const Vec3& outward, const Vec3& uAxis, const Vec3& vAxis,
                const Vec3* centre = nullptr) {
    const auto base = static_cast<std::uint16_t>(g.vertices.size());
    const auto add = [&](const Vec3& p) {
        g.vertices.emplace_back(p, outward, p.Dot(uAxis) / kTile, p.Dot(vAxis) / kTile);
    };
    std::vector<std::uint16_t> fan;
    if (centre) add(*centre);
    for (const Vec3& p : ring) add(p);
    const int count = static_cast<int>(ring.size());
    const int first = centre ? 0 : 1;
    const int steps = centre ? count : count - 2;
    for (int k = 0; k < steps; ++k) {
        const int apex = 0;
        const int b = centre ? 1 + k : first + k;
        const int c = centre ? 1 + (k + 1) % count : first + k + 1;
        const Vec3& pa = g.vertices[base + apex].position;
        const Vec3& pb = g.vertices[base + b].position;
        const Vec3& pc = g.vertices[base + c].position;
        // The renderer's face normal of (A, B, C) is (C - A) x (A - B).
        const bool flip = (pc - pa).Cross(pa - pb).Dot(outward) < 0.0f;
        for (int i : {apex, flip ? c : b, flip ? b : c}) g.indices.push_back(static_cast<std::uint16_t>(base + i));
    }
}

// A box lo..hi with each face mapped in inches; the grain (u) runs along `grain`.
void AddWoodBox(Geometry& g, const Vec3& lo, const Vec3& hi, const Vec3& grain) {
    Vec3 faces[6][4];
    BoxFaceCorners(lo, hi, faces);
    const Vec3 centre = (lo + hi) * 0.5f;
    for (const auto& f : faces) {
        const Vec3 mid = (f[0] + f[1] + f[2] + f[3]) * 0.25f;
        Vec3 out = mid - centre;
        // Only the axis the face looks along counts (a flat box is not a cube).
        const Vec3 n = std::fabs(f[0].x - f[2].x) < 1e-4f ? Vec3(out.x > 0 ? 1.0f : -1.0f, 0, 0)
                       : std::fabs(f[0].y - f[2].y) < 1e-4f ? Vec3(0, out.y > 0 ? 1.0f : -1.0f, 0)
                                                            : Vec3(0, 0, out.z > 0 ? 1.0f : -1.0f);
        Vec3 u = grain;
        if (std::fabs(u.Dot(n)) > 0.5f) u = std::fabs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = n.Cross(u);
        AddPolygon(g, {f[0], f[1], f[2], f[3]}, n, u, v);
    }
}

// An upright slab of the given profile (x, y points around it, counter-clockwise seen from +z)
// between z = -halfThick and +halfThick: two faces and the edge strips.
void AddProfileSlab(Geometry& g, const std::vector<Vec3>& profile, float halfThick, const Vec3& centre) {
    std::vector<Vec3> front, back;
    for (const Vec3& p : profile) {
        front.emplace_back(p.x, p.y, halfThick);
        back.emplace_back(p.x, p.y, -halfThick);
    }
    const Vec3 cFront(centre.x, centre.y, halfThick), cBack(centre.x, centre.y, -halfThick);
    AddPolygon(g, front, Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(1, 0, 0), &cFront);
    std::reverse(back.begin(), back.end());
    AddPolygon(g, back, Vec3(0, 0, -1), Vec3(0, 1, 0), Vec3(-1, 0, 0), &cBack);
    const size_t n = profile.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3& a = profile[i];
        const Vec3& b = profile[(i + 1) % n];
        Vec3 along = b - a;
        if (along.Length() < 1e-5f) continue;
        along.Normalize();
        const Vec3 out(along.y, -along.x, 0.0f);  // right of a counter-clockwise walk
        AddPolygon(g, {Vec3(a.x, a.y, halfThick), Vec3(b.x, b.y, halfThick), Vec3(b.x, b.y, -halfThick), Vec3(a.x, a.y, -halfThick)},
                   out, along, Vec3(0, 0, 1));
    }
}

enum class BoardTop { Square, Round, DogEar, Gothic, FrenchGothic };

// The picket outline: up the right side, over the top, down the left, counter-clockwise from +z.
std::vector<Vec3> BoardProfile(BoardTop top) {
    const float w = kBoardHalfWidth, h = kLength;
    std::vector<Vec3> p = {{-w, 0, 0}, {w, 0, 0}};
    switch (top) {
        case BoardTop::Square:
            p.insert(p.end(), {{w, h, 0}, {-w, h, 0}});
            break;
        case BoardTop::Round:
            for (int k = 0; k <= 12; ++k) {
                const float a = kPi * static_cast<float>(k) / 12.0f;
                p.emplace_back(w * std::cos(a), h - w + w * std::sin(a), 0.0f);
            }
            break;
        case BoardTop::DogEar:
            p.insert(p.end(), {{w, h - 1.5f, 0}, {w - 1.5f, h, 0}, {-w + 1.5f, h, 0}, {-w, h - 1.5f, 0}});
            break;
        case BoardTop::Gothic:
            p.insert(p.end(), {{w, h - 4.0f, 0}, {0, h, 0}, {-w, h - 4.0f, 0}});
            break;
        case BoardTop::FrenchGothic:
            // Hollow shoulders under a spear point: a quarter circle cut in each side.
            p.emplace_back(w, h - 6.0f, 0.0f);
            for (int k = 1; k <= 4; ++k) {
                const float a = 0.5f * kPi * static_cast<float>(k) / 4.0f;
                p.emplace_back(w - 1.5f * std::sin(a), h - 6.0f + 1.5f * (1.0f - std::cos(a)) + 0.5f * k / 4.0f, 0.0f);
            }
            p.emplace_back(0.0f, h, 0.0f);
            for (int k = 4; k >= 1; --k) {
                const float a = 0.5f * kPi * static_cast<float>(k) / 4.0f;
                p.emplace_back(-(w - 1.5f * std::sin(a)), h - 6.0f + 1.5f * (1.0f - std::cos(a)) + 0.5f * k / 4.0f, 0.0f);
            }
            p.emplace_back(-w, h - 6.0f, 0.0f);
            break;
    }
    return p;
}

// A ball: latitude rings round a centre, the poles single points.
void AddBall(Geometry& g, const Vec3& centre, float radius) {
    constexpr int kRings = 8, kSides = 12;
    const auto base = static_cast<std::uint16_t>(g.vertices.size());
    for (int ring = 0; ring <= kRings; ++ring) {
        const float theta = kPi * static_cast<float>(ring) / kRings;
        for (int side = 0; side <= kSides; ++side) {
            const float phi = 2.0f * kPi * static_cast<float>(side) / kSides;
            const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            g.vertices.emplace_back(centre + n * radius, n, static_cast<float>(side) / kSides * (2.0f * kPi * radius / kTile),
                                    static_cast<float>(ring) / kRings * (kPi * radius / kTile));
        }
    }
    const auto at = [&](int ring, int side) { return static_cast<std::uint16_t>(base + ring * (kSides + 1) + side); };
    for (int ring = 0; ring < kRings; ++ring) {
        for (int side = 0; side < kSides; ++side) {
            const std::uint16_t a = at(ring, side), b = at(ring, side + 1), c = at(ring + 1, side + 1), d = at(ring + 1, side);
            for (const auto& tri : {std::array<std::uint16_t, 3>{a, b, c}, std::array<std::uint16_t, 3>{a, c, d}}) {
                const Vec3& pa = g.vertices[tri[0]].position;
                const Vec3& pb = g.vertices[tri[1]].position;
                const Vec3& pc = g.vertices[tri[2]].position;
                const Vec3 face = (pc - pa).Cross(pa - pb);
                if (face.Length() < 1e-6f) continue;  // the pole rows collapse to points
                const bool flip = face.Dot((pa + pb + pc) * (1.0f / 3.0f) - centre) < 0.0f;
                g.indices.insert(g.indices.end(), {tri[0], flip ? tri[2] : tri[1], flip ? tri[1] : tri[2]});
            }
        }
    }
}

// A four-sided hip from the square lo..hi at height y0 up to a point at y1.
void AddHip(Geometry& g, float half, float y0, float y1) {
    const Vec3 apex(0, y1, 0);
    const Vec3 c[4] = {{-half, y0, -half}, {half, y0, -half}, {half, y0, half}, {-half, y0, half}};
    for (int k = 0; k < 4; ++k) {
        const Vec3& a = c[k];
        const Vec3& b = c[(k + 1) % 4];
        const Vec3 mid = (a + b) * 0.5f;
        const Vec3 out = Vec3(mid.x, half * 0.5f, mid.z).Normalized();
        Vec3 u = b - a;
        u.Normalize();
        AddPolygon(g, {a, b, apex}, out, u, Vec3(0, 1, 0));
    }
}

void WritePart(Workshop& shop, const std::string& folder, const std::string& name, const Geometry& g) {
    Model model(name);
    model.MakeEmpty();
    ModelNode* root = model.GetRootNode();
    root->SetName(name);
    ModelNode* node = AddNode(root, "part");
    node->AddMesh(shop.MakeMesh(g, shop.Solid("wood", ColorValue(0.62f, 0.47f, 0.31f, 1.0f))));
    Save(model, folder + name + ".ism");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) assetkit::Fail("usage: fence_models <data folder>");
    const std::string folder = std::string(argv[1]) + "/deck_fence/fence_model/";
    Workshop shop;

    Geometry post;
    AddWoodBox(post, Vec3(-kPostHalf, 0, -kPostHalf), Vec3(kPostHalf, kLength, kPostHalf), Vec3(0, 1, 0));
    WritePart(shop, folder, "fence_post", post);

    Geometry rail;
    AddWoodBox(rail, Vec3(0, -kPostHalf, -kRailHalfThick), Vec3(kLength, kPostHalf, kRailHalfThick), Vec3(1, 0, 0));
    WritePart(shop, folder, "fence_rail", rail);

    const std::pair<BoardTop, const char*> boards[] = {
        {BoardTop::Square, "fence_board_square"}, {BoardTop::Round, "fence_board_round"},
        {BoardTop::DogEar, "fence_board_dogear"}, {BoardTop::Gothic, "fence_board_gothic"},
        {BoardTop::FrenchGothic, "fence_board_frenchgothic"},
    };
    for (const auto& [top, name] : boards) {
        Geometry board;
        AddProfileSlab(board, BoardProfile(top), kBoardHalfThick, Vec3(0, kLength * 0.5f, 0));
        WritePart(shop, folder, name, board);
    }

    Geometry square;
    AddWoodBox(square, Vec3(-kCapHalf, 0, -kCapHalf), Vec3(kCapHalf, 1.0f, kCapHalf), Vec3(1, 0, 0));
    AddHip(square, kCapHalf, 1.0f, 1.75f);
    WritePart(shop, folder, "fence_cap_square", square);

    Geometry round;
    AddWoodBox(round, Vec3(-kCapHalf, 0, -kCapHalf), Vec3(kCapHalf, 0.75f, kCapHalf), Vec3(1, 0, 0));
    AddBall(round, Vec3(0, 0.75f + 1.9f, 0), 2.0f);
    WritePart(shop, folder, "fence_cap_round", round);

    Geometry point;
    AddWoodBox(point, Vec3(-kCapHalf, 0, -kCapHalf), Vec3(kCapHalf, 0.75f, kCapHalf), Vec3(1, 0, 0));
    AddHip(point, kCapHalf, 0.75f, 4.5f);
    WritePart(shop, folder, "fence_cap_point", point);
    return 0;
}
