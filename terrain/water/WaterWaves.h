#pragma once

// Animates a water mesh that comes from a model (a fountain's spray, a jet's arc, a
// waterfall's sheet): each frame every vertex is pushed out along the normal it had at Init by
// a height read from two scrolling layers of a grey height texture, the normals are recomputed,
// and every group of vertices that share a position (split for texturing) is welded back
// together so that seams stay closed. It works in place on the mesh's vertex buffer; the mesh
// belongs to the model and must outlive the animation (or Init(nullptr) first).
//
// Animate allocates nothing; the groups are found once at Init.

#include <cstdint>
#include <vector>

#include "app/math/Vec3.h"

class Mesh;
class Texture;

// One scrolling layer of the height texture.
struct WaveLayer {
    float scaleU = 0.0f;
    float scaleV = 0.0f;
    float speed = 0.0f;
    float amplitude = 0.0f;
};

// Vertices at exactly the same position as the master, which Animate copies to them.
struct WeldGroup {
    int master = 0;
    std::vector<int> members;
};

class WaterWaves {
public:
    WaterWaves() = default;
    ~WaterWaves() = default;
    WaterWaves(const WaterWaves&) = delete;
    WaterWaves& operator=(const WaterWaves&) = delete;

    // Forgets any previous state; with a mesh, records its positions and normals and its weld
    // groups. `bias` is added to every texel value before scaling (a fountain uses -0.25).
    void Init(Mesh* mesh, float bias);
    // Rewrites the mesh's positions and normals for `time` (callers pass -gTime, so a positive
    // speed moves the pattern toward lower texture rows). Nothing without a mesh or texture.
    void Animate(Texture* heightTexture, const WaveLayer& a, const WaveLayer& b, float time, bool normalise);

    // The texel index a layer reads along one axis: the value truncated toward zero to 64 bits,
    // its low 32 bits taken unsigned, reduced modulo `size` (a true modulo for sides that are
    // powers of two: -1 gives the last texel). A value past the 64-bit range or not finite
    // reads texel 0.
    static std::uint32_t WrapTexel(float value, std::uint32_t size);

    Mesh* GetMesh() const { return mMesh; }
    int VertexCount() const { return mVertexCount; }
    float Bias() const { return mBias; }
    const std::vector<WeldGroup>& WeldGroups() const { return mWeldGroups; }
    const std::vector<Vec3>& BasePositions() const { return mBasePositions; }
    const std::vector<Vec3>& Directions() const { return mDirections; }

private:
    void BuildWeldGroups();

    Mesh* mMesh = nullptr;
    std::vector<Vec3> mBasePositions;
    std::vector<Vec3> mDirections;
    int mVertexCount = 0;
    std::vector<WeldGroup> mWeldGroups;
    float mBias = 0.0f;
};
