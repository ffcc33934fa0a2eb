#pragma once

// What meshes, models and the terrain do in each pass of the lightmap bake. Mesh, Model and
// Terrain hand their lightmap passes to these, so that the whole bake reads in one place.

class LightmapBuilder;
class Mesh;
class Model;
class Terrain;
struct Matrix;

// One pass of a mesh drawn with `matrix`: the counts (casters; charted triangles or coloured
// vertices), its triangles as shadow casters in light space, then its light: charts on a sheet
// (lightmapped shader) or a colour per vertex (vertex-lit shader).
void LightmapMeshPass(Mesh& mesh, const Matrix& matrix, LightmapBuilder& builder);
// A colour per vertex from the bake's light; the mesh draws vertex-lit.
void LightmapMeshVertices(Mesh& mesh, const Matrix& matrix, LightmapBuilder& builder);
// One pass over a model's visible nodes: nodes that cast shadows in the caster passes, nodes
// that receive light in the others; children first, then the node's meshes.
void LightmapModelPass(Model& model, LightmapBuilder& builder);
// The terrain's lightmap: counted in the second counting pass, baked in the lighting pass.
void LightmapTerrainPass(Terrain& terrain, LightmapBuilder& builder);
