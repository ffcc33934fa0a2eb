#pragma once

// The shader table: each drawing purpose has a small integer (the shader id) that drawing code
// passes to Device::SetShader; the entry names its effect file and the vertex declaration the
// hardware device sets with it. The software device uses the same ids for its span fillers.

namespace shaderid {
enum : int {
    kModel = 0,
    kModelVertexLit = 1,
    kModelLightmap = 2,
    kModelEnv = 3,
    kModelEnvLightmap = 4,
    kTerrain = 5,
    kTerrainLightmap0 = 6,
    kTerrainLightmap1 = 7,
    kRegion = 8,
    kWater = 9,
    kFountain = 10,
    kHeightmap = 11,
    kText = 12,
    kSkybox = 13,
    kSprite2D = 14,
    kSprite3D = 15,
    kLine2D = 16,
    kCorona = 17,
    kCopyTexture = 18,
};
}  // namespace shaderid

// Vertex declarations of the hardware device.
namespace vertexdecl {
enum : int {
    kMesh = 0,           // MeshVertex
    kMeshColour = 1,     // MeshVertex + colour stream
    kMeshLightmap = 2,   // MeshVertex + lightmap UV stream
    kPositionColour = 3, // position + colour
    kPretransformed = 4, // pre-transformed fan vertex
    kLine = 5,           // line vertex
    kFan3D = 6,          // 3-D fan vertex
};
}  // namespace vertexdecl

struct ShaderTableEntry {
    const char* file;
    int declaration;
};

constexpr int kShaderCount = 19;
constexpr int kVertexDeclarationCount = 7;

inline constexpr ShaderTableEntry kShaderTable[kShaderCount] = {
    {"data\\shader\\model.fx", vertexdecl::kMesh},
    {"data\\shader\\model_vlit.fx", vertexdecl::kMeshColour},
    {"data\\shader\\model_lmap.fx", vertexdecl::kMeshLightmap},
    {"data\\shader\\modelenv.fx", vertexdecl::kMesh},
    {"data\\shader\\modelenv_lmap.fx", vertexdecl::kMeshLightmap},
    {"data\\shader\\terrain.fx", vertexdecl::kPositionColour},
    {"data\\shader\\terrain_lmap0.fx", vertexdecl::kPositionColour},
    {"data\\shader\\terrain_lmap1.fx", vertexdecl::kPositionColour},
    {"data\\shader\\region.fx", vertexdecl::kPositionColour},
    {"data\\shader\\water.fx", vertexdecl::kMeshColour},
    {"data\\shader\\fountain.fx", vertexdecl::kMeshColour},
    {"data\\shader\\heightmap.fx", vertexdecl::kPositionColour},
    {"data\\shader\\text.fx", vertexdecl::kMesh},
    {"data\\shader\\skybox.fx", vertexdecl::kMesh},
    {"data\\shader\\sprite2d.fx", vertexdecl::kPretransformed},
    {"data\\shader\\sprite3d.fx", vertexdecl::kFan3D},
    {"data\\shader\\line2d.fx", vertexdecl::kLine},
    {"data\\shader\\corona.fx", vertexdecl::kPretransformed},
    {"data\\shader\\copytexture.fx", vertexdecl::kPretransformed},
};

// The main shader: every parameter is set on it and seen by all effects through the pool; it
// is also the stand-in for a missing or broken effect file.
inline constexpr const char* kMainShader = "data\\shader\\model.fx";
