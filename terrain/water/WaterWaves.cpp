/*
 * Moves the vertices of a model's water mesh along stored directions by heights sampled from a
 * texture. Init copies positions and normals and finds the vertices that coincide; Animate then
 * starts from those copies each time, so it needs a successful Init first. Within Animate the
 * order is displace, recompute normals, then weld, because the weld copies both results from one
 * vertex to its duplicates.
 */
#include "terrain/water/WaterWaves.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "render/Mesh.h"
#include "render/Texture.h"

namespace {

// Exact positions, x then y then z: only identical floats weld.
struct PositionLess {
    // Compares by value, so -0.0 and 0.0 count as the same coordinate and weld too.
    bool operator()(const Vec3& a, const Vec3& b) const {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    }
};

bool IsFinite(const Vec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

std::uint32_t WaterWaves::WrapTexel(float value, std::uint32_t size) {
    if (size == 0) return 0;
    // Outside the 64-bit range the conversion has no value; such a coordinate reads texel 0.
    if (!(std::fabs(value) < 9.2e18f)) return 0;
    const auto whole = static_cast<std::int64_t>(value);
    // For size 256, 300.7 becomes 300 and reads texel 44, and -1.5 becomes -1, then 4294967295,
    // and reads 255. Truncation toward zero sends everything between -1 and 1 to texel 0.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)) % size;
}

void WaterWaves::Init(Mesh* mesh, float bias) {
    mMesh = mesh;
    mBias = bias;
    mBasePositions.clear();
    mDirections.clear();
    mWeldGroups.clear();
    mVertexCount = 0;
    if (!mesh || !mesh->GetVertexBuffer()) return;
    // The smaller of the mesh's own count and what the buffer can hold, so the copy loop never
    // reads past the buffer.
    const int count = std::min<int>(mesh->GetVertexCount(),
                                    static_cast<int>(mesh->GetVertexBuffer()->GetSize() / sizeof(MeshVertex)));
    if (count <= 0) return;
    BufferLock lock(mesh->GetVertexBuffer(), true);
    const auto* vertices = lock.As<const MeshVertex>();
    if (!vertices) return;
    // Set only once the lock has succeeded; after any earlier return it stays 0, which makes
    // Animate do nothing.
    mVertexCount = count;
    mBasePositions.resize(static_cast<size_t>(count));
    mDirections.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        mBasePositions[static_cast<size_t>(i)] = vertices[i].position;
        mDirections[static_cast<size_t>(i)] = vertices[i].normal;
    }
    BuildWeldGroups();
}

void WaterWaves::BuildWeldGroups() {
    // Position -> first vertex seen there, and master -> its group: both looked up, so a mesh
    // of many thousand vertices welds in n log n.
    std::map<Vec3, int, PositionLess> firstAt;
    std::map<int, size_t> groupOf;
    for (int i = 0; i < mVertexCount; ++i) {
        const Vec3& p = mBasePositions[static_cast<size_t>(i)];
        // A NaN position equals nothing, itself included, and would break the map's order.
        if (!IsFinite(p)) continue;
        // An existing entry is left alone, so the lowest index at a position becomes the master.
        // If vertices 0, 3 and 7 coincide, the result is one group with master 0 and members 3 and
        // 7; a vertex that shares its position with no other gets no group.
        const auto [it, inserted] = firstAt.try_emplace(p, i);
        if (inserted) continue;
        const int master = it->second;
        // The size is read before the push, so it is the index the new group will have. An index
        // stays valid when the vector reallocates, where a pointer would not.
        auto [group, made] = groupOf.try_emplace(master, mWeldGroups.size());
        if (made) mWeldGroups.push_back(WeldGroup{master, {}});
        mWeldGroups[group->second].members.push_back(i);
    }
}

void WaterWaves::Animate(Texture* heightTexture, const WaveLayer& a, const WaveLayer& b, float time, bool normalise) {
    if (!mMesh || !heightTexture || mVertexCount == 0) return;
    heightTexture->GetGpuTexture();  // loads it when needed and marks it used this frame
    const int width = heightTexture->Width();
    const int height = heightTexture->Height();
    if (width <= 0 || height <= 0) return;
    TextureLock texels(heightTexture, Texture::kLockReadOnly);
    if (!texels.Bits()) return;
    const auto w = static_cast<std::uint32_t>(width);
    const auto h = static_cast<std::uint32_t>(height);
    const float fw = static_cast<float>(width);
    const float fh = static_cast<float>(height);
    const auto sample = [&](const WaveLayer& layer, float u, float v) {
        // Time is added before scaling by the height, so speed counts texture heights per unit of
        // time: speed 0.1 at time 5 reads row 128 of 256 where v is 0.
        const std::uint32_t row = WrapTexel((time * layer.speed + v * layer.scaleV) * fh, h);
        const std::uint32_t column = WrapTexel(u * layer.scaleU * fw, w);
        const std::uint32_t texel = texels.Row(static_cast<int>(row))[column] & 0xFFu;
        // The low byte is mapped to 0..1. With bias -0.25 and amplitude 4, texel 255 gives 3 and
        // texel 51 gives -0.2. The bias enters once per layer, so twice in the summed offset.
        return (static_cast<float>(texel) * 0.003921569f + mBias) * layer.amplitude;
    };
    gpu::VertexBuffer* buffer = mMesh->GetVertexBuffer();
    if (!buffer || buffer->GetSize() / sizeof(MeshVertex) < static_cast<size_t>(mVertexCount)) return;
    {
        BufferLock lock(buffer, false);
        auto* vertices = lock.As<MeshVertex>();
        if (!vertices) return;
        for (int i = 0; i < mVertexCount; ++i) {
            MeshVertex& vertex = vertices[i];
            const float offset = sample(a, vertex.u, vertex.v) + sample(b, vertex.u, vertex.v);
            // Built from the recorded position, not the current one, so offsets do not pile up
            // from call to call.
            vertex.position = mBasePositions[static_cast<size_t>(i)] + mDirections[static_cast<size_t>(i)] * offset;
        }
    }
    mMesh->ComputeNormals(normalise);
    if (mWeldGroups.empty()) return;
    BufferLock lock(buffer, false);
    auto* vertices = lock.As<MeshVertex>();
    if (!vertices) return;
    // Coinciding vertices can have different texture coordinates and so different offsets, which
    // would open a gap. This has to follow ComputeNormals, which would otherwise replace the
    // copied normals.
    for (const WeldGroup& group : mWeldGroups) {
        const MeshVertex& master = vertices[group.master];
        for (int member : group.members) {
            vertices[member].position = master.position;
            vertices[member].normal = master.normal;
        }
    }
}
