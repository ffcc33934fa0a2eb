#pragma once

// Building blocks of the model generators: geometry collected as quads and boxes, materials
// by colour or texture name, meshes and nodes, and writing through the program's own model and
// animation writers (Model::Save, Animation::Save), so the package holds exactly what the
// reader expects. A generator first makes a Workshop: the device the meshes live on and the
// caches their textures and models come from.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/math/ColorValue.h"
#include "app/math/Matrix.h"
#include "render/Material.h"
#include "render/Animation.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/OffscreenDevice.h"

class Animation;

namespace modelkit {

// Triangles with clockwise front faces, as the renderer draws them.
struct Geometry {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;

    // A flat quad: corners in order around it, uv per corner. The winding is chosen so that
    // the front faces `outward`; the normal is the face's.
    void AddQuad(const Vec3 (&corners)[4], const float (&uv)[4][2], const Vec3& outward);
    void AddTriangle(const Vec3 (&corners)[3], const float (&uv)[3][2], const Vec3& outward);
    // An axis-aligned box, each face mapped 0..1.
    void AddBox(const Vec3& min, const Vec3& max);
    // A closed prism along +z from z0 to z1 with `sides` faces of radius r about (cx, cy), and
    // its end caps.
    void AddPrism(float cx, float cy, float radius, float z0, float z1, int sides);

    // One cross-section of a loft: an ellipse of half-width rx and half-height ry about
    // (cx, cy) in the plane at z.
    struct Ring {
        float z, cx, cy, rx, ry;
    };
    // A smooth closed body through `rings` (at least two, in order along the body) with `sides`
    // faces round it, each end closed by a fan to its ring's centre. The texture wraps round it
    // inside the rectangle uv0..uv1: u runs from the underside (0) over the top (0.5) back to the
    // underside (1), v from the first ring (0) to the last (1). A creature's picture is painted
    // in those coordinates, so its back and belly are where the painter expects them.
    void AddLoft(const std::vector<Ring>& rings, int sides, const float (&uv0)[2], const float (&uv1)[2]);
    // A flat card seen from both sides: corners in order around it, uv per corner.
    void AddCard(const Vec3 (&corners)[4], const float (&uv)[4][2]);
};

// The six faces of the box lo..hi (-z, +z, -x, +x, +y, -y), each as its four corners walked
// around it.
void BoxFaceCorners(const Vec3& lo, const Vec3& hi, Vec3 (&faces)[6][4]);

class Workshop {
public:
    Workshop();
    ~Workshop();
    Workshop(const Workshop&) = delete;
    Workshop& operator=(const Workshop&) = delete;

    // Materials. The texture is only named: generators never load pictures.
    Material Solid(const std::string& name, const ColorValue& colour);
    Material Textured(const std::string& name, const std::string& texture);

    std::unique_ptr<Mesh> MakeMesh(const Geometry& geometry, const Material& material);

private:
    std::unique_ptr<OffscreenDevice> mDevice;
    std::map<std::string, class Texture*> mTextures;
};

// A model built in code; its root node gets `rootName`.
struct Built {
    Model model;
    ModelNode* root;
    Built(const char* name, const char* rootName) : model(name) {
        model.MakeEmpty();
        root = model.GetRootNode();
        root->SetName(rootName);
    }
};

// A new node under `parent` placed by `matrix` (also its rest pose).
ModelNode* AddNode(ModelNode* parent, const std::string& name, const Matrix& matrix = Matrix::Identity());

// A track of `node` kept at `position` that swings `beats` sine cycles of `amplitude` radians
// about `axis` over `seconds` and ends on its first pose, so a looping animation is seamless.
AnimationTrack SineTrack(const char* node, float seconds, const Vec3& position, const Vec3& axis, float amplitude,
                         int beats);

// Write or end the generator with a message.
void Save(Model& model, const std::string& path);
void Save(const Animation& animation, const std::string& path);

}  // namespace modelkit
