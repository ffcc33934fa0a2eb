#pragma once

// Small fixed scenes for the golden pictures, the scalar/SSE2 comparison and the filler
// benchmarks (header only, built into neither program): a tiled ground running from behind
// the eye into the distance (near-plane clipping, every mip level), a turned box (lighting,
// depth), an upright slab through the right screen edge and the near plane, all drawn through
// the shader that selects the filler under test. Everything is generated here; nothing depends on the program's assets.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/math/Matrix.h"
#include "render/ShaderTable.h"
#include "render/sw/SwCanvas.h"

namespace swtest {

// A textured, coloured quad mesh: every four vertices form a quad drawn as (0, 1, 2, 0, 2, 3),
// clockwise when seen from the side its normal faces.
struct QuadMesh {
    struct Vertex {
        Vec3 p;
        Vec3 n;
        float u, v;
        std::uint32_t colour;
        float lu, lv;
    };
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;

    void AddQuad(const Vertex (&q)[4]) {
        const auto base = static_cast<std::uint16_t>(vertices.size());
        for (const Vertex& v : q) vertices.push_back(v);
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + i));
    }
    void Append(const QuadMesh& o) {
        for (std::size_t i = 0; i + 3 < o.vertices.size(); i += 4) {
            AddQuad({o.vertices[i], o.vertices[i + 1], o.vertices[i + 2], o.vertices[i + 3]});
        }
    }
};

inline std::uint32_t MixColour(float t, float s, std::uint32_t alpha) {
    const auto c = [](float x) { return static_cast<std::uint32_t>(std::clamp(x, 0.0f, 255.0f)); };
    return (alpha << 24) | (c(90 + 160 * t) << 16) | (c(220 - 120 * s) << 8) | c(60 + 190 * t * s);
}

// The ground: n x n quads over x in -100..100, z in -60..300 (the eye stands at z -70).
inline QuadMesh Ground(int n, std::uint32_t alpha = 255) {
    QuadMesh m;
    const auto at = [&](int i, int j) {
        const float fx = static_cast<float>(i) / static_cast<float>(n);
        const float fz = static_cast<float>(j) / static_cast<float>(n);
        const float x = -100.0f + 200.0f * fx;
        const float z = -60.0f + 360.0f * fz;
        return QuadMesh::Vertex{{x, 0, z}, {0, 1, 0}, x / 25.0f, z / 25.0f, MixColour(fx, fz, alpha), fx, fz};
    };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) m.AddQuad({at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), at(i, j)});
    }
    return m;
}

// A box of side `size` turned by `angle` about y, one colour per face.
inline QuadMesh Box(const Vec3& centre, float size, float angle, std::uint32_t alpha = 255) {
    QuadMesh m;
    // Built from double-precision sine and cosine: the same in every build (see Perspective).
    const auto c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const auto s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const Matrix turn(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (int f = 0; f < 6; ++f) {
        const Vec3 n = normals[f];
        const Vec3 d = -n;  // looking at the face from outside
        const Vec3 up = std::fabs(n.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        const Vec3 right = up.Cross(d);
        const float h = size / 2.0f;
        const Vec3 corners[4] = {n * h - right * h + up * h, n * h + right * h + up * h, n * h + right * h - up * h,
                                 n * h - right * h - up * h};
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        QuadMesh::Vertex q[4];
        for (int i = 0; i < 4; ++i) {
            const Vec3 p = TransformNormal(corners[i], turn) + centre;
            q[i] = {p,
                    TransformNormal(n, turn),
                    uv[i][0],
                    uv[i][1],
                    MixColour(static_cast<float>(f) / 5.0f, uv[i][1], alpha),
                    uv[i][0] * 0.5f + 0.25f,
                    uv[i][1] * 0.5f + 0.25f};
        }
        m.AddQuad(q);
    }
    return m;
}

// An upright slab facing -x at x = 30 from z -80 (behind the eye) to 90, both sides drawn.
inline QuadMesh Slab(std::uint32_t alpha = 255) {
    QuadMesh m;
    const auto v = [&](float y, float z, float nx) {
        return QuadMesh::Vertex{{30, y, z},
                                {nx, 0, 0},
                                (z + 80) / 40.0f,
                                y / 20.0f,
                                MixColour(y / 40.0f, (z + 80) / 170.0f, alpha),
                                0.1f + (z + 80) / 400.0f,
                                0.9f - y / 100.0f};
    };
    m.AddQuad({v(40, 90, -1), v(40, -80, -1), v(0, -80, -1), v(0, 90, -1)});
    m.AddQuad({v(40, -80, 1), v(40, 90, 1), v(0, 90, 1), v(0, -80, 1)});
    return m;
}

// A texture-coordinate matrix of the terrain and region shaders: world x and z to u and v.
inline Matrix PlanarUv(float uPerX, float vPerZ, float u0 = 0.0f, float v0 = 0.0f) {
    Matrix m;
    m.m[0][0] = uPerX;
    m.m[1][1] = 0.0f;
    m.m[2][1] = vPerZ;
    m.m[3][0] = u0;
    m.m[3][1] = v0;
    return m;
}

// The camera and the picture size of the golden scenes.
struct SceneCamera {
    int width = 96;
    int height = 72;
    Vec3 eye{0, 25, -70};
    Matrix view;
    Matrix projection;
    SceneCamera(int w = 96, int h = 72) : width(w), height(h) {
        MatrixLookAt(view, eye, Vec3(0, 5, 40), Vec3(0, 1, 0));
        projection = Perspective(1.0f, static_cast<float>(w) / static_cast<float>(h), 1.0f, 1000.0f);
    }
};

// The textures of the scenes: level i of the diffuse texture is tinted so that the mip choice
// shows.
struct SceneTextures {
    TestTexture diffuse{64, 64, 7, [](int level, int x, int y) {
                            const int checker = ((x >> 3) ^ (y >> 3)) & 1;
                            const int r = checker ? 230 : 40 + 3 * x;
                            const int g = 60 + 2 * y + 20 * level;
                            const int b = (level * 40) & 0xFF;
                            return Argb(255, std::min(r, 255), std::min(g, 255), b);
                        }};
    // Rings of alpha below and above 128.
    TestTexture transparent{64, 64, 7, [](int level, int x, int y) {
                                const int size = 64 >> level;
                                const float dx = static_cast<float>(x) - static_cast<float>(size) / 2.0f;
                                const float dy = static_cast<float>(y) - static_cast<float>(size) / 2.0f;
                                const float d = std::sqrt(dx * dx + dy * dy) * 64.0f / static_cast<float>(size);
                                const int alpha = (static_cast<int>(d) / 6) % 2 == 0 ? 200 : 90;
                                return Argb(alpha, 250 - 3 * x, 120 + level * 15, 40 + 3 * y);
                            }};
    TestTexture lightmap{32, 32, 1, [](int, int x, int y) {
                             const int v = 60 + (x * 7 + y * 3) % 190;
                             return Argb(255, v, std::min(255, v + 30), 255 - v / 2);
                         }};
    // Soft round sprite: alpha falls off from the middle.
    TestTexture sprite{32, 32, 6, [](int level, int x, int y) {
                           const int size = 32 >> level;
                           const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 0.5f;
                           const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 0.5f;
                           const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy) * 2.0f);
                           return Argb(static_cast<int>(255 * (1 - d)), 255, 200 - 4 * x, 80 + 5 * y);
                       }};
    TestTexture sky{64, 64, 1, [](int, int x, int y) { return Argb(255, 80 + 2 * y, 140 + x, 255 - y); }};
    TestMask mask{32, 32, [](int x, int y) -> std::uint16_t {
                      const int dx = x - 16, dy = y - 16;
                      return static_cast<std::uint16_t>(dx * dx + dy * dy < 120 || (x + y) % 7 == 0 ? 0xFFFF : 0x4000);
                  }};
};

// The streams of a quad mesh in every vertex layout the shaders read.
struct SceneStreams {
    std::vector<MeshVertexIn> mesh;
    std::vector<LineVertexIn> line;
    std::vector<std::uint32_t> colour;
    std::vector<UvIn> lightmapUv;
    std::vector<Fan3DVertexIn> fan3d;
    std::vector<std::uint16_t> indices;

    explicit SceneStreams(const QuadMesh& m) : indices(m.indices) {
        for (const QuadMesh::Vertex& v : m.vertices) {
            mesh.push_back({v.p.x, v.p.y, v.p.z, v.n.x, v.n.y, v.n.z, v.u, v.v});
            line.push_back({v.p.x, v.p.y, v.p.z, v.colour});
            colour.push_back(v.colour);
            lightmapUv.push_back({v.lu, v.lv});
            fan3d.push_back({v.p.x, v.p.y, v.p.z, v.colour, v.u, v.v});
        }
    }
    void Bind(sw::Rasteriser& r) const {
        r.SetMeshStream(mesh.data(), mesh.size() * sizeof(MeshVertexIn));
        r.SetLineStream(line.data(), line.size() * sizeof(LineVertexIn));
        r.SetColourStream(colour.data(), colour.size() * 4);
        r.SetLightmapUvStream(lightmapUv.data(), lightmapUv.size() * sizeof(UvIn));
    }
    // Through the current shader: fans for the sprite shader, indexed lists otherwise.
    void Draw(sw::Rasteriser& r) const {
        Bind(r);
        if (r.GetShader() == shaderid::kSprite3D) {
            for (std::size_t i = 0; i + 3 < fan3d.size(); i += 4) r.DrawFan3D(&fan3d[i], 4);
            return;
        }
        r.DrawIndexed(indices.data(), indices.size(), static_cast<int>(mesh.size()), static_cast<int>(indices.size() / 3), false);
    }
};

// One golden scene per span filler, named after it.
struct FillerScene {
    const char* name;
    int shader;
    bool transparentTex0;
    bool basePass;  // draw the opaque scene first (blends and frame products need a frame)
};

inline const std::vector<FillerScene>& FillerScenes() {
    static const std::vector<FillerScene> scenes = {
        {"tex_nodepth", shaderid::kSkybox, false, false},
        {"tex_opaque", shaderid::kTerrainLightmap0, false, false},
        {"tex_lightmap2", shaderid::kModelLightmap, false, false},
        {"alphatex_lightmap2", shaderid::kModelLightmap, true, false},
        {"frame_tex2", shaderid::kTerrainLightmap1, false, true},
        {"blend_vertex_alpha", shaderid::kWater, false, true},
        {"blend_texel_vertex_alpha", shaderid::kSprite3D, false, true},
        {"tex_colour", shaderid::kModel, false, false},
        {"tex_colour2", shaderid::kModelVertexLit, false, false},
        {"tex_colour_nodepth", shaderid::kText, false, false},
        {"alphatex_colour", shaderid::kModel, true, false},
        {"alphatex_colour2", shaderid::kModelVertexLit, true, false},
        {"masked_tex_colour", shaderid::kRegion, false, true},
        {"alphatex_nodepth", shaderid::kSprite2D, true, false},
    };
    return scenes;
}

// Draws scene `scene` into the rasteriser's target (which the caller has bound and filled).
inline void DrawFillerScene(sw::Rasteriser& r, const SceneCamera& cam, const SceneTextures& tex, const FillerScene& scene) {
    r.ResetState();
    const Matrix viewProj = cam.view * cam.projection;
    r.SetTransforms(cam.view, viewProj);
    r.SetEyePos(cam.eye);
    r.SetLightVector(TransformNormal(Vec3(0.4f, 0.8f, -0.45f), cam.view).Normalized());
    r.SetAmbient(Vec3(0.25f, 0.22f, 0.2f));
    r.SetDiffuse(Vec3(0.9f, 0.85f, 0.7f));
    r.SetWorldToDetailUv(PlanarUv(1.0f / 25.0f, 1.0f / 25.0f));
    r.SetWorldToUv(PlanarUv(1.0f / 25.0f, 1.0f / 25.0f));
    r.SetWorldToLightmapUv(PlanarUv(1.0f / 200.0f, 1.0f / 360.0f, 0.5f, 60.0f / 360.0f));
    r.SetWorldToMaskUv(PlanarUv(1.0f / 120.0f, 1.0f / 150.0f, 0.5f, 0.1f));
    r.SetLightmap(&tex.lightmap.levels[0]);
    r.SetMask(&tex.mask.level);

    QuadMesh all = Ground(6);
    all.Append(Box(Vec3(-15, 12, 30), 22, 0.6f));
    all.Append(Slab());
    const SceneStreams streams(all);

    if (scene.basePass) {
        r.SetShader(shaderid::kTerrain);
        tex.diffuse.BindAsTex0(r);
        streams.Draw(r);
    }
    r.SetShader(scene.shader);
    switch (scene.shader) {
        case shaderid::kWater: {
            tex.sky.BindAsTex0(r);
            r.SetWaterAlpha(0.7f);
            QuadMesh water = Ground(4, 200);
            for (auto& v : water.vertices) v.p.y = 3.0f;
            SceneStreams(water).Draw(r);
            return;
        }
        case shaderid::kSprite3D: {
            tex.sprite.BindAsTex0(r);
            QuadMesh puffs;
            for (int i = 0; i < 5; ++i)
                puffs.Append(Box(Vec3(-40.0f + 20.0f * static_cast<float>(i), 15, 10.0f + 15.0f * static_cast<float>(i)), 18,
                                 0.3f * static_cast<float>(i), 160 + 20 * static_cast<std::uint32_t>(i)));
            SceneStreams(puffs).Draw(r);
            return;
        }
        case shaderid::kSprite2D: {
            tex.transparent.BindAsTex0(r, true);
            // Screen quads with their own depth of field: the right side lies deeper.
            for (int i = 0; i < 4; ++i) {
                const float x = 4.0f + 22.0f * static_cast<float>(i), y = 6.0f + 14.0f * static_cast<float>(i % 2);
                const float s = 26.0f + 6.0f * static_cast<float>(i);
                const Fan2DVertexIn q[4] = {{x, y, 0.5f, 1.0f, 0, 0, 0},
                                            {x + s, y, 0.5f, 0.4f, 0, 1, 0},
                                            {x + s, y + s, 0.5f, 0.4f, 0, 1, 1},
                                            {x, y + s, 0.5f, 1.0f, 0, 0, 1}};
                r.DrawFan2D(q, 4);
            }
            return;
        }
        default:
            break;
    }
    const TestTexture& t0 = scene.transparentTex0 || scene.shader == shaderid::kRegion ? tex.transparent : tex.diffuse;
    t0.BindAsTex0(r, scene.transparentTex0);
    if (scene.shader == shaderid::kRegion) {
        // The region's own coordinates, so that it stands out from the ground below.
        r.SetWorldToUv(PlanarUv(1.0f / 40.0f, 1.0f / 60.0f));
    }
    streams.Draw(r);
    if (scene.shader == shaderid::kTerrainLightmap1) {
        // Lines on top: a strip round the box and a list of rays running off screen.
        std::vector<LineVertexIn> lines;
        for (const auto& v : Box(Vec3(-15, 12, 30), 24, 0.6f).vertices) lines.push_back({v.p.x, v.p.y, v.p.z, 0xFFFFE040u});
        r.DrawLines(lines.data(), static_cast<int>(lines.size()), true);
        std::vector<LineVertexIn> rays;
        for (int i = 0; i < 8; ++i) {
            const float a = 0.785f * static_cast<float>(i);
            rays.push_back({0, 30, 50, 0xFF40E0FFu});
            rays.push_back({200 * std::cos(a), 30 + 200 * std::sin(a), 50, 0xFF40E0FFu});
        }
        r.DrawLines(rays.data(), static_cast<int>(rays.size()), false);
    }
}

}  // namespace swtest
