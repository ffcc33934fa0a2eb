#pragma once

// What meshes and models do in each pass of the lightmap bake. Mesh and Model hand their
// lightmap passes to these, so that the whole bake reads in one place (the terrain's pass is
// the terrain's own).

class LightmapBuilder;
class Mesh;
class Model;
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
