/*
 * Builds meshes out of simple shapes and writes models and animations to disk. Each shape appends
 * vertices and 16-bit indices to a Geometry, so several shapes can go into one mesh; flat shapes
 * pass through AddFace, while a loft shares its ring vertices between triangles for smooth
 * shading. A Workshop sets up the software device first, then turns a finished Geometry and a
 * material into a Mesh. AddNode hangs nodes in a model's tree, and Save creates the folder before
 * writing. Failures go to assetkit::Fail, not to a return value.
 */
#include "assets/models/ModelKit.h"

#include <algorithm>
#include <cmath>

#include "app/FileHelpers.h"
#include "assets/kit/AssetKit.h"
#include "render/Animation.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/RenderResources.h"
#include "render/Texture.h"

namespace modelkit {

namespace {

// Appends a flat polygon of 3 or 4 corners (a triangle fan), wound so that it faces `outward`.
void AddFace(Geometry& g, const Vec3* c, const float (*uv)[2], int count, const Vec3& outward) {
    // The renderer's face normal of (A, B, C) is (C - A) x (A - B).
    Vec3 normal = (c[2] - c[0]).Cross(c[0] - c[1]);
    normal.Normalize();
    // Only the sign of the dot product matters, so callers may pass an outward direction of any
    // length, such as a face centre minus a box centre.
    const bool flip = normal.Dot(outward) < 0.0f;
    if (flip) normal = -normal;
    // Every face gets vertices of its own, which keeps its normal flat and its uv separate from
    // its neighbours'. Indices are 16 bits wide, so one Geometry can address at most 65536
    // vertices.
    const auto base = static_cast<std::uint16_t>(g.vertices.size());
    for (int i = 0; i < count; ++i) g.vertices.emplace_back(c[i], normal, uv[i][0], uv[i][1]);
    // The fan gives a quad the triangles 0 1 2 and 0 2 3; flipped, they become 0 2 1 and 0 3 2, so
    // the winding agrees with the negated normal.
    for (int k = 1; k + 1 < count; ++k) {
        const int second = flip ? k + 1 : k;
        const int third = flip ? k : k + 1;
        for (int i : {0, second, third}) g.indices.push_back(static_cast<std::uint16_t>(base + i));
    }
}

}  // namespace

void Geometry::AddQuad(const Vec3 (&c)[4], const float (&uv)[4][2], const Vec3& outward) { AddFace(*this, c, uv, 4, outward); }

void Geometry::AddTriangle(const Vec3 (&c)[3], const float (&uv)[3][2], const Vec3& outward) {
    AddFace(*this, c, uv, 3, outward);
}

// Corners run around each face's edge, as the fan in AddFace needs. Corner 0 to 1 is one side and
// corner 0 to 3 the other, which callers such as AddBlock use to measure a face.
void BoxFaceCorners(const Vec3& lo, const Vec3& hi, Vec3 (&faces)[6][4]) {
    const Vec3 corners[6][4] = {
        {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, lo.y, lo.z}},  // -z
        {{hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}},  // +z
        {{lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}},  // -x
        {{hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, lo.y, lo.z}},  // +x
        {{lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}},  // +y
        {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}},  // -y
    };
    std::copy(&corners[0][0], &corners[0][0] + 24, &faces[0][0]);
}

void Geometry::AddBox(const Vec3& lo, const Vec3& hi) {
    constexpr float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vec3 centre = (lo + hi) * 0.5f;
    Vec3 faces[6][4];
    BoxFaceCorners(lo, hi, faces);
    for (const auto& f : faces) {
        const Vec3 faceCentre = (f[0] + f[1] + f[2] + f[3]) * 0.25f;
        AddQuad(f, uv, faceCentre - centre);
    }
}

// The axis runs along z. Nothing is shared between faces, so a prism of 6 sides takes 6 * 4 + 2 *
// 6 * 3 = 60 vertices and 24 triangles.
void Geometry::AddPrism(float cx, float cy, float radius, float z0, float z1, int sides) {
    const auto at = [&](int k, float z) {
        const double a = 2.0 * 3.14159265358979 * k / sides;
        return Vec3(cx + radius * static_cast<float>(std::cos(a)), cy + radius * static_cast<float>(std::sin(a)), z);
    };
    for (int k = 0; k < sides; ++k) {
        const Vec3 q[4] = {at(k, z0), at(k + 1, z0), at(k + 1, z1), at(k, z1)};
        const float u0 = static_cast<float>(k) / sides, u1 = static_cast<float>(k + 1) / sides;
        const float uv[4][2] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
        // The midpoint of the side's lower edge, seen from the axis, gives the outward direction.
        // It needs at least 3 sides: with 2 the midpoint would fall on the axis.
        const Vec3 mid = (q[0] + q[1]) * 0.5f;
        AddQuad(q, uv, Vec3(mid.x - cx, mid.y - cy, 0.0f));
    }
    // End caps: fans around the axis.
    for (int end = 0; end < 2; ++end) {
        const float z = end ? z1 : z0;
        const Vec3 outward(0.0f, 0.0f, end ? 1.0f : -1.0f);
        for (int k = 0; k < sides; ++k) {
            const Vec3 t[3] = {Vec3(cx, cy, z), at(k, z), at(k + 1, z)};
            const float uv[3][2] = {{0.5f, 0.5f}, {0, 0}, {1, 0}};
            AddTriangle(t, uv, outward);
        }
    }
}

// Skins a row of elliptical rings, u running around the body and v along it by ring number, not by
// distance. With 3 rings of 8 sides it adds 3 * 9 + 2 = 29 vertices and 32 + 16 = 48 triangles.
void Geometry::AddLoft(const std::vector<Ring>& rings, int sides, const float (&uv0)[2], const float (&uv1)[2]) {
    constexpr double kTurn = 6.28318530717959;
    const std::size_t count = rings.size();
    // Fewer than two rings or three sides enclose nothing, so the Geometry stays unchanged.
    if (count < 2 || sides < 3) return;
    const auto base = static_cast<std::uint16_t>(vertices.size());
    const auto u = [&](double f) { return uv0[0] + (uv1[0] - uv0[0]) * static_cast<float>(f); };
    const auto v = [&](double f) { return uv0[1] + (uv1[1] - uv0[1]) * static_cast<float>(f); };
    // Rings of sides + 1 vertices (the seam twice, for its two u), normals of the ellipse tilted
    // by the slope of the outline along the body.
    for (std::size_t i = 0; i < count; ++i) {
        const Ring& r = rings[i];
        // Inner rings take the slope between both neighbours; the end rings stand in for their own
        // missing neighbour, leaving a one-sided difference.
        const Ring& before = rings[i == 0 ? 0 : i - 1];
        const Ring& after = rings[i + 1 < count ? i + 1 : i];
        const float dz = after.z - before.z;
        // Change of the mean radius per unit of z. Radii growing from 2 to 3 over a dz of 2 give
        // (6 - 4) * 0.5 / 2 = 0.5. Reversing the ring order changes both signs and leaves the
        // slope alone; rings at equal z count as level.
        const float slope = dz != 0.0f ? ((after.rx + after.ry) - (before.rx + before.ry)) * 0.5f / dz : 0.0f;
        for (int k = 0; k <= sides; ++k) {
            const double a = kTurn * k / sides;
            const float s = static_cast<float>(std::sin(a)), c = static_cast<float>(std::cos(a));
            // Side 0 lies at the bottom of the ring (-y) and half a turn reaches the top, so the u
            // seam runs along the underside.
            const Vec3 p(r.cx + r.rx * s, r.cy - r.ry * c, r.z);
            // An ellipse's normal divides by the radii instead of multiplying by them. The floor
            // of 1e-4 lets a ring shrink to a point without dividing by zero.
            Vec3 n(s / std::max(r.rx, 1e-4f), -c / std::max(r.ry, 1e-4f), 0.0f);
            n.Normalize();
            // A body widening towards +z has normals leaning to -z. The xy part must have unit
            // length first, or the slope would be weighed against the wrong scale.
            n = Vec3(n.x, n.y, -slope);
            n.Normalize();
            vertices.emplace_back(p, n, u(static_cast<double>(k) / sides), v(static_cast<double>(i) / (count - 1)));
        }
    }
    // Each triangle is wound to face the way its vertices' normals point.
    const auto triangle = [&](std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const Vec3& pa = vertices[a].position;
        const Vec3 face = (vertices[c].position - pa).Cross(pa - vertices[b].position);
        const Vec3 outward = vertices[a].normal + vertices[b].normal + vertices[c].normal;
        if (face.Dot(outward) >= 0.0f) {
            indices.insert(indices.end(), {a, b, c});
        } else {
            indices.insert(indices.end(), {a, c, b});
        }
    };
    const int stride = sides + 1;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        for (int k = 0; k < sides; ++k) {
            const auto at = [&](std::size_t ring, int side) { return static_cast<std::uint16_t>(base + ring * stride + side); };
            triangle(at(i, k), at(i, k + 1), at(i + 1, k + 1));
            triangle(at(i, k), at(i + 1, k + 1), at(i + 1, k));
        }
    }
    // End caps: fans to each end ring's centre, facing away from the body.
    for (const std::size_t end : {std::size_t{0}, count - 1}) {
        const Ring& r = rings[end];
        // The first ring faces -z when the rings run towards +z, and +z when they run the other
        // way.
        const float away = (end == 0 ? -1.0f : 1.0f) * (rings[count - 1].z >= rings[0].z ? 1.0f : -1.0f);
        const auto centre = static_cast<std::uint16_t>(vertices.size());
        // Only the centre has the cap's own normal; the rim reuses the ring vertices, so shading
        // blends from cap to side.
        vertices.emplace_back(Vec3(r.cx, r.cy, r.z), Vec3(0, 0, away), u(0.5), v(end == 0 ? 0.0 : 1.0));
        for (int k = 0; k < sides; ++k) {
            const auto a = static_cast<std::uint16_t>(base + end * stride + k);
            const auto b = static_cast<std::uint16_t>(a + 1);
            const Vec3 face = (vertices[b].position - vertices[centre].position)
                                  .Cross(vertices[centre].position - vertices[a].position);
            if (face.z * away >= 0.0f) {
                indices.insert(indices.end(), {centre, a, b});
            } else {
                indices.insert(indices.end(), {centre, b, a});
            }
        }
    }
}

// Two quads with opposite normals make the card visible from both sides under back-face culling,
// at a cost of 8 vertices.
void Geometry::AddCard(const Vec3 (&corners)[4], const float (&uv)[4][2]) {
    Vec3 normal = (corners[1] - corners[0]).Cross(corners[2] - corners[0]);
    normal.Normalize();
    AddQuad(corners, uv, normal);
    AddQuad(corners, uv, -normal);
}

Workshop::Workshop() : mDevice(std::make_unique<OffscreenDevice>()) {
    if (!mDevice->IsReady()) assetkit::Fail("no software device for building meshes");
}

Workshop::~Workshop() {
    render::ReleaseModelCaches();
    // The map holds plain pointers, so clearing it destroys no texture.
    mTextures.clear();
    // The device lets go of what it had bound before the textures go.
    mDevice.reset();
    render::ReleaseResourceCaches();
}

Material Workshop::Solid(const std::string& name, const ColorValue& colour) {
    Material m(colour, nullptr, 0, true, false);
    m.SetName(name);
    return m;
}

Material Workshop::Textured(const std::string& name, const std::string& texture) {
    // A reference to the map's slot, null on first use, so the assignment below also caches the
    // texture for later materials with the same path.
    Texture*& t = mTextures[texture];
    if (!t) t = render::CreateTexture(texture, 4, 4, gpu::FMT_X8R8G8B8);
    Material m(ColorValue(1.0f, 1.0f, 1.0f, 1.0f), t, 0, false, false);
    m.SetName(name);
    return m;
}

std::unique_ptr<Mesh> Workshop::MakeMesh(const Geometry& g, const Material& material) {
    auto mesh = std::make_unique<Mesh>(g.vertices.data(), g.indices.data(), 0, static_cast<int>(g.vertices.size()),
                                       static_cast<int>(g.indices.size()), material, false);
    // A constructor returns no result, so a differing vertex count is the sign that the mesh was
    // not built.
    if (mesh->GetVertexCount() != static_cast<int>(g.vertices.size())) assetkit::Fail("mesh refused by the renderer");
    return mesh;
}

ModelNode* AddNode(ModelNode* parent, const std::string& name, const Matrix& matrix) {
    auto node = std::make_unique<ModelNode>(name, parent->GetModel());
    node->SetMatrix(matrix);
    node->SetRestMatrix(matrix);
    // Taken before the move empties the unique_ptr. The parent receives the node, and the caller
    // must not delete the returned pointer.
    ModelNode* raw = node.get();
    parent->AddChild(std::move(node));
    return raw;
}

namespace {

void MakeParentFolder(const std::string& path) {
    // Only forward slashes count: "data/accessory/bridge1.ism" creates "data/accessory", and a
    // bare file name creates nothing.
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) CreateDirectoryPath(path.substr(0, slash));
}

}  // namespace

void Save(Model& model, const std::string& path) {
    MakeParentFolder(path);
    if (!model.Save(path)) assetkit::Fail("cannot write " + path);
}

void Save(const Animation& animation, const std::string& path) {
    MakeParentFolder(path);
    if (!animation.Save(path)) assetkit::Fail("cannot write " + path);
}

// Swings a node about an axis at a fixed position, for a whole number of beats over the given
// seconds. beats must be at least 1, because the key times divide by the step count.
AnimationTrack SineTrack(const char* node, float seconds, const Vec3& position, const Vec3& axis, float amplitude,
                         int beats) {
    constexpr float kTurn = 6.28318530717959f;
    AnimationTrack track;
    track.nodeName = node;
    // Four keys a beat land on the sine's zeros and peaks: 0, +amplitude, 0, -amplitude. With 2
    // beats in 2 seconds there are 9 keys, 0.25 seconds apart, and the last repeats the first pose
    // so the track can loop without a jump.
    const int steps = 4 * beats;
    for (int i = 0; i <= steps; ++i) {
        AnimationKey key;
        key.time = seconds * static_cast<float>(i) / static_cast<float>(steps);
        key.position = position;
        key.rotation = Quaternion::FromAxisAngle(axis, amplitude * std::sin(kTurn * static_cast<float>(i) / 4.0f));
        track.keys.push_back(key);
    }
    return track;
}

}  // namespace modelkit
