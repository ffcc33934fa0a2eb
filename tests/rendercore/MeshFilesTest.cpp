// The file records of materials and meshes and the per-mesh lighting record: round trips, and
// damaged records that must fail without touching the mesh, allocating by a lying count or
// leaving an index that reaches past the vertices.

#include <gtest/gtest.h>

#include "render/ShaderTable.h"
#include "tests/rendercore/RenderCoreSupport.h"

namespace rctest {
namespace {

// Builds material, mesh and lighting records byte by byte in memory, reads them through streams
// and compares what the objects then hold or write back. A spec struct describes a good record by
// its defaults; Variants applies one change to a fresh spec, and the record functions turn it into
// bytes, so that header counts can disagree with the data behind them. Good records must come back
// identical when written. Damaged ones must be refused, leaving a fresh mesh empty and a lit mesh
// with its buffers. The remaining tests cover the private poses of skinned copies and the grouping
// of triangles into charts.
class MeshFilesTest : public SwFixture {};

// Variants of a good record, each with one thing changed.
template <class Spec>
struct Variant {
    const char* what;
    Spec spec;
};
// The changes are plain function pointers, so the lambdas passed in must capture nothing, and
// callers name Spec themselves because it cannot be deduced from lambdas.
template <class Spec>
std::vector<Variant<Spec>> Variants(std::initializer_list<std::pair<const char*, void (*)(Spec&)>> changes) {
    std::vector<Variant<Spec>> out;
    for (const auto& [what, change] : changes) {
        // Starts again from the defaults for each change, so that changes do not add up and a
        // failure points at one cause.
        Spec s;
        change(s);
        out.push_back({what, s});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Materials

std::vector<std::uint8_t> MaterialRecord(const std::string& name, const std::string& texture, float alpha = 1.0f) {
    // The layout is the magic, two 256-byte text fields for name and texture, and four floats of
    // colour: 4 + 512 + 16 = 532 bytes.
    std::vector<std::uint8_t> r;
    PutU32(r, Material::kMagic);
    std::vector<std::uint8_t> field(256, 0);
    // At most 255 bytes are copied, so the field keeps a terminating zero even for an overlong
    // name.
    std::memcpy(field.data(), name.data(), std::min<std::size_t>(name.size(), 255));
    r.insert(r.end(), field.begin(), field.end());
    // The field is reused; without clearing it, the tail of a long name would follow a shorter
    // texture name.
    std::fill(field.begin(), field.end(), 0);
    std::memcpy(field.data(), texture.data(), std::min<std::size_t>(texture.size(), 255));
    r.insert(r.end(), field.begin(), field.end());
    // These values are exact in binary, so tests can compare colours for equality.
    for (float f : {0.25f, 0.5f, 0.75f, alpha}) PutF32(r, f);
    return r;
}

// Writes the material's record and reads it into `out`.
bool RoundTrip(const Material& in, Material& out) {
    MemoryStream stream;
    // The stream gets room for exactly one record before writing. The bytes are then read through
    // a second stream, which starts at the beginning.
    stream.Allocate(Material::kRecordSize);
    if (!in.Write(stream)) return false;
    auto back = StreamOf(Written(stream));
    return out.Read(*back);
}

TEST_F(MeshFilesTest, MaterialNameSelectsTheWaterShaderAndSurvivesWriting) {
    struct Case {
        const char* name;
        int shader;
    } cases[] = {
        {"pond_shader_water", shaderid::kWater}, {"POND_SHADER_WATER", shaderid::kWater}, {"shader_Water", shaderid::kWater},
        {"pond_shader_water2", shaderid::kModel}, {"water", shaderid::kModel},          {"", shaderid::kModel},
    };
    // The water shader is chosen when the name ends in shader_water, in any letter case. A further
    // character after it, or water alone, leaves the model shader. The record has no field for a
    // shader id, so the name is the only thing that carries the choice through a file.
    for (const auto& c : cases) {
        Material m;
        auto in = StreamOf(MaterialRecord(c.name, ""));
        ASSERT_TRUE(m.Read(*in)) << c.name;
        EXPECT_EQ(m.GetShader(), c.shader) << c.name;

        // A model written back out and read again keeps what its names selected.
        Material again;
        ASSERT_TRUE(RoundTrip(m, again));
        EXPECT_EQ(again.GetShader(), c.shader) << c.name;
        EXPECT_EQ(again.GetName(), c.name);
    }
}

TEST_F(MeshFilesTest, MaterialMadeInCodeWithTheWaterShaderWritesANameThatSelectsIt) {
    // This material is given a shader but no name, so writing has to supply a name that reading
    // recognises; otherwise it would come back with the model shader.
    Material water(ColorValue(0.2f, 0.3f, 0.4f, 0.5f), nullptr, shaderid::kWater, true, true);
    Material back;
    ASSERT_TRUE(RoundTrip(water, back));
    EXPECT_EQ(back.GetShader(), shaderid::kWater);
}

TEST_F(MeshFilesTest, MaterialTextureOrSolidColourAndShortOrForeignRecords) {
    Material textured;
    auto in = StreamOf(MaterialRecord("bark", "data\\test\\bark.jpg", 0.5f));
    ASSERT_TRUE(textured.Read(*in));
    EXPECT_FALSE(textured.IsSolidColour());
    ASSERT_NE(textured.GetDiffuseTexture(), nullptr);
    EXPECT_EQ(textured.GetDiffuseTexture()->Name(), "data\\test\\bark.jpg");
    EXPECT_EQ(textured.GetColour(), ColorValue(0.25f, 0.5f, 0.75f, 0.5f));

    Material solid;
    in = StreamOf(MaterialRecord("box", ""));
    ASSERT_TRUE(solid.Read(*in));
    EXPECT_TRUE(solid.IsSolidColour());
    EXPECT_EQ(solid.GetDiffuseTexture(), nullptr);

    // A solid colour is transparent below alpha 0.95.
    solid.SetColour(ColorValue(1, 1, 1, 0.94f));
    EXPECT_TRUE(solid.IsTransparent());
    solid.SetColour(ColorValue(1, 1, 1, 0.95f));
    EXPECT_FALSE(solid.IsTransparent());

    std::vector<std::uint8_t> record = MaterialRecord("x", "");
    Material m;
    // One byte short of a full record, so the last float is incomplete.
    auto shortStream = StreamOf(std::vector<std::uint8_t>(record.begin(), record.end() - 1));
    EXPECT_FALSE(m.Read(*shortStream));
    // Only one byte of the magic changes and the length stays right, so the refusal can come from
    // nothing but the magic.
    record[0] = 0x44;
    auto foreign = StreamOf(record);
    EXPECT_FALSE(m.Read(*foreign));
}

// ---------------------------------------------------------------------------------------------
// Mesh records

struct MeshRecordSpec {
    std::uint32_t magic = Mesh::kMagic;
    std::uint32_t vertices = 3;
    std::uint32_t triangles = 1;
    // Number of skin entries claimed: 0 for a rigid mesh, otherwise it must equal the vertex
    // count.
    std::uint32_t skin = 0;
    std::vector<std::uint16_t> indices{0, 1, 2};  // clockwise seen from -z
    std::size_t cut = 0;  // bytes dropped from the end
};

// Writes the header, a material record, the vertices, the indices and, for a skinned mesh, the
// weights. The amount of vertex and skin data follows realVertices and not the counts in the spec,
// which is how a count can lie. The default record has 16 + 532 + 3 x 32 + 6 = 650 bytes.
std::vector<std::uint8_t> MeshRecord(const MeshRecordSpec& s, std::uint32_t realVertices = 3) {
    std::vector<std::uint8_t> r;
    PutU32(r, s.magic);
    PutU32(r, s.vertices);
    PutU32(r, s.triangles);
    PutU32(r, s.skin);
    const std::vector<std::uint8_t> material = MaterialRecord("rock", "");
    r.insert(r.end(), material.begin(), material.end());
    for (std::uint32_t i = 0; i < realVertices; ++i) {
        // Vertex i lies at (i * i, i, 1), giving (0,0,1), (1,1,1) and (4,2,1). The square keeps
        // the three off a common line, so the triangle has an area that rays can hit.
        for (float f : {static_cast<float>(i * i), static_cast<float>(i), 1.0f, 0.0f, 0.0f, -1.0f, 0.5f, 0.25f}) PutF32(r, f);
    }
    for (std::uint16_t i : s.indices) {
        // Indices are stored low byte first.
        r.push_back(static_cast<std::uint8_t>(i));
        r.push_back(static_cast<std::uint8_t>(i >> 8));
    }
    if (s.skin) {
        for (std::uint32_t i = 0; i < realVertices; ++i) {
            // Three weights and four bone indices packed into one value: each vertex hangs
            // entirely on bone 0, so a single matrix can pose the mesh.
            PutF32(r, 1.0f);
            PutF32(r, 0.0f);
            PutF32(r, 0.0f);
            PutU32(r, 0);  // bones 0, 0, 0, 0
        }
    }
    // A cut larger than the record is limited to its size, so a cut of 1000 leaves an empty stream
    // instead of wrapping the length.
    r.resize(r.size() - std::min(s.cut, r.size()));
    return r;
}

TEST_F(MeshFilesTest, MeshRecordRoundTripsByteForByte) {
    const std::vector<std::uint8_t> record = MeshRecord({});
    Mesh mesh;
    auto in = StreamOf(record);
    ASSERT_TRUE(mesh.Read(*in));
    EXPECT_EQ(mesh.GetVertexCount(), 3);
    EXPECT_EQ(mesh.GetTriangleCount(), 1);
    // The largest vertex is (4, 2, 1), so the bounds come from the vertices, as the record stores
    // none.
    EXPECT_EQ(mesh.GetBounds().max, Vec3(4, 2, 1));
    MemoryStream out;
    out.Allocate(record.size());
    ASSERT_TRUE(mesh.Write(out));
    EXPECT_EQ(Written(out), record);
}

// Every count is checked against the stream and the others before anything is allocated, and
// no index may reach past the vertices.
TEST_F(MeshFilesTest, DamagedMeshRecordsFail) {
    // The huge counts also probe the size arithmetic: 0x40000000 vertices of 32 bytes wrap to 0 in
    // 32 bits, and a check computed that way would find enough data in the stream.
    const auto cases = Variants<MeshRecordSpec>({
        {"wrong magic", [](MeshRecordSpec& s) { s.magic = 0x44444445u; }},
        {"index equal to the vertex count", [](MeshRecordSpec& s) { s.indices = {0, 1, 3}; }},
        {"index far beyond the vertices", [](MeshRecordSpec& s) { s.indices = {0, 65535, 1}; }},
        {"more vertices than 16-bit indices reach", [](MeshRecordSpec& s) { s.vertices = 65537; }},
        {"vertex count beyond the stream", [](MeshRecordSpec& s) { s.vertices = 0x40000000u; }},
        {"triangle count beyond the stream", [](MeshRecordSpec& s) { s.triangles = 0xFFFFFFFFu; }},
        {"skin count neither 0 nor the vertex count", [](MeshRecordSpec& s) { s.skin = 2; }},
        {"triangles without vertices", [](MeshRecordSpec& s) { s.vertices = 0; }},
        {"indices cut short", [](MeshRecordSpec& s) { s.cut = 1; }},
        {"header cut short", [](MeshRecordSpec& s) { s.cut = 1000; }},
    });
    for (const auto& c : cases) {
        // A fresh mesh for each case, so that the zero count and null buffer below show that the
        // failed read left nothing behind.
        Mesh mesh;
        auto in = StreamOf(MeshRecord(c.spec));
        EXPECT_FALSE(mesh.Read(*in)) << c.what;
        EXPECT_EQ(mesh.GetVertexCount(), 0) << c.what;
        EXPECT_EQ(mesh.GetVertexBuffer(), nullptr) << c.what;
    }
}

// Skinning poses a private vertex buffer per instance: another instance's hit tests and bounds
// never see that pose, and the model file keeps the rest pose.
TEST_F(MeshFilesTest, SkinnedInstancesKeepTheirOwnPose) {
    MeshRecordSpec spec;
    spec.skin = 3;
    const std::vector<std::uint8_t> record = MeshRecord(spec);
    Mesh base;
    auto in = StreamOf(record);
    ASSERT_TRUE(base.Read(*in));
    ASSERT_TRUE(base.IsSkinned());
    Mesh posed(base);
    Mesh still(base);
    // Copies of a skinned mesh have vertex buffers of their own, since posing rewrites positions,
    // but share the index buffer, which posing does not change.
    EXPECT_NE(posed.GetVertexBuffer(), still.GetVertexBuffer());
    EXPECT_EQ(posed.GetIndexBuffer(), base.GetIndexBuffer());

    // One matrix is enough because every vertex names bone 0 with weight 1; vertex 1 moves from
    // (1,1,1) to (101,1,1).
    posed.SkinVertices(std::vector<Matrix>{Matrix::Translation(Vec3(100, 0, 0))});
    EXPECT_EQ(posed.CopyVertices()[1].position, Vec3(101, 1, 1));
    EXPECT_EQ(still.CopyVertices()[1].position, Vec3(1, 1, 1));
    BoundingBox box;
    still.ExtendBounds(box, Matrix());
    // The rest pose ends at x = 4; had the pose leaked into this instance, it would be 104.
    EXPECT_EQ(box.max.x, 4.0f);

    // A ray at the rest pose hits the instance that was not posed and misses the posed one.
    HitQuery restRay(Vec3(1, 0.8f, -10), Vec3(1, 0.8f, 10), kHitEverything);
    EXPECT_TRUE(still.HitTest(Matrix(), restRay));
    // Each test gets a query of its own, because a hit stores its result in the query, as the
    // distance read below shows.
    HitQuery missRay(Vec3(1, 0.8f, -10), Vec3(1, 0.8f, 10), kHitEverything);
    EXPECT_FALSE(posed.HitTest(Matrix(), missRay));
    HitQuery posedRay(Vec3(101, 0.8f, -10), Vec3(101, 0.8f, 10), kHitEverything);
    EXPECT_TRUE(posed.HitTest(Matrix(), posedRay));
    // From z = -10 to the triangle's plane at z = 1.
    EXPECT_NEAR(posedRay.hitDistance, 11.0f, 1e-4f);

    MemoryStream out;
    out.Allocate(record.size());
    ASSERT_TRUE(posed.Write(out));
    // Written after posing, yet equal to the record that was read: the moved positions must not
    // reach the file.
    EXPECT_EQ(Written(out), record);
}

// ---------------------------------------------------------------------------------------------
// Lighting records

struct LightingSpec {
    std::uint32_t vertices = 4;
    std::uint32_t colours = 4;
    std::uint32_t uvs = 4;
    std::string name = "data\\test\\sheet1.bmp";
    std::uint32_t shader = shaderid::kModelLightmap;
    std::uint32_t nameLength = 0;  // 0: the name's own
    std::size_t cut = 0;
};

std::vector<std::uint8_t> LightingRecord(const LightingSpec& s) {
    std::vector<std::uint8_t> r;
    PutU32(r, s.vertices);
    PutU32(r, s.colours);
    // At most 64 entries are written whatever the count claims, so the case with 0xFFFFFFF0
    // colours stays a small record. Entry i is the grey i * 0x111111 with full alpha, so entry 3
    // is 0xFF333333.
    for (std::uint32_t i = 0; i < std::min(s.colours, 64u); ++i) PutU32(r, 0xFF000000u | (i * 0x111111u));
    PutU32(r, s.uvs);
    for (std::uint32_t i = 0; i < std::min(s.uvs, 64u); ++i) {
        // Steps of one eighth are exact in floats: entry 2 is (0.25, 0.75).
        PutF32(r, 0.125f * static_cast<float>(i));
        PutF32(r, 1.0f - 0.125f * static_cast<float>(i));
    }
    // A non-zero nameLength is written in place of the true length, with the real name and a zero
    // behind it, so the claim can reach past the end of the stream.
    if (s.nameLength) {
        PutU32(r, s.nameLength);
        r.insert(r.end(), s.name.begin(), s.name.end());
        r.push_back(0);
    } else {
        PutString(r, s.name);
    }
    PutU32(r, s.shader);
    r.resize(r.size() - std::min(s.cut, r.size()));
    return r;
}

TEST_F(MeshFilesTest, LightingRecordRoundTrips) {
    const std::vector<std::uint8_t> record = LightingRecord({});
    auto mesh = QuadMesh(SolidMaterial(ColorValue(1, 1, 1, 1)));
    auto in = StreamOf(record);
    ASSERT_TRUE(mesh->ReadLighting(*in));
    EXPECT_EQ(mesh->GetMaterial().GetShader(), shaderid::kModelLightmap);
    ASSERT_NE(mesh->GetMaterial().GetLightmapTexture(), nullptr);
    EXPECT_EQ(mesh->GetMaterial().GetLightmapTexture()->Name(), "data\\test\\sheet1.bmp");
    EXPECT_EQ(mesh->CopyColours()[3], 0xFF333333u);
    EXPECT_EQ(mesh->CopyLightmapUVs()[2].u, 0.25f);

    MemoryStream out;
    // The 16 spare bytes only give room; the comparison below still demands exactly the bytes of
    // the record.
    out.Allocate(record.size() + 16);
    ASSERT_TRUE(mesh->WriteLighting(out));
    EXPECT_EQ(Written(out), record);

    // A record without colours removes the colour buffer.
    LightingSpec plain;
    plain.colours = 0;
    plain.uvs = 0;
    plain.name = "";
    plain.shader = shaderid::kModel;
    in = StreamOf(LightingRecord(plain));
    // Read into the mesh that already has lighting, so the null buffers show that the old ones
    // were dropped and not merely never made.
    ASSERT_TRUE(mesh->ReadLighting(*in));
    EXPECT_EQ(mesh->GetColourBuffer(), nullptr);
    EXPECT_EQ(mesh->GetLightmapUVBuffer(), nullptr);
}

// A damaged record fails before anything of the mesh is released or replaced.
TEST_F(MeshFilesTest, DamagedLightingRecordsLeaveTheMeshAsItWas) {
    // The last cut adds up from the end: 4 for the shader id, 4 x 8 for the coordinates, 4 for
    // their count, 20 for the name and 4 for its length. The further 6 bytes reach into the 16
    // bytes of colours.
    const auto cases = Variants<LightingSpec>({
        {"vertex count of another mesh", [](LightingSpec& s) { s.vertices = 3; }},
        {"colour count neither 0 nor the vertex count", [](LightingSpec& s) { s.colours = 2; }},
        {"huge colour count", [](LightingSpec& s) { s.colours = 0xFFFFFFF0u; }},
        {"lightmap coordinate count neither 0 nor the vertex count", [](LightingSpec& s) { s.uvs = 5; }},
        {"shader id past the shader table", [](LightingSpec& s) { s.shader = kShaderCount; }},
        {"negative shader id", [](LightingSpec& s) { s.shader = 0xFFFFFFFFu; }},
        {"name longer than the stream", [](LightingSpec& s) { s.nameLength = 500; }},
        {"shader id cut short", [](LightingSpec& s) { s.cut = 2; }},
        {"cut inside the colours", [](LightingSpec& s) { s.cut = 4 + 8 * 4 + 4 + 20 + 4 + 6; }},
        {"empty", [](LightingSpec& s) { s.cut = 1000; }},
    });

    auto mesh = QuadMesh(SolidMaterial(ColorValue(1, 1, 1, 1)));
    auto good = StreamOf(LightingRecord({}));
    // The mesh is lit from a good record first, so that a failed read has something to lose.
    ASSERT_TRUE(mesh->ReadLighting(*good));
    // Equal pointers show that the buffers were not replaced; the copied colour values also catch
    // a buffer that was overwritten in place.
    gpu::VertexBuffer* colours = mesh->GetColourBuffer();
    gpu::VertexBuffer* uvs = mesh->GetLightmapUVBuffer();
    Texture* lightmap = mesh->GetMaterial().GetLightmapTexture();
    const std::vector<std::uint32_t> colourValues = mesh->CopyColours();
    for (const auto& c : cases) {
        // The shader id is the last field, so a bad one is found only after the colours,
        // coordinates and name have been parsed. Reading must therefore hold those aside until the
        // whole record has proved good.
        auto in = StreamOf(LightingRecord(c.spec));
        EXPECT_FALSE(mesh->ReadLighting(*in)) << c.what;
        EXPECT_EQ(mesh->GetColourBuffer(), colours) << c.what;
        EXPECT_EQ(mesh->GetLightmapUVBuffer(), uvs) << c.what;
        EXPECT_EQ(mesh->GetMaterial().GetLightmapTexture(), lightmap) << c.what;
        EXPECT_EQ(mesh->GetMaterial().GetShader(), shaderid::kModelLightmap) << c.what;
        EXPECT_EQ(mesh->CopyColours(), colourValues) << c.what;
    }
}

// Charts are groups of triangles joined by shared vertex indices; the vertices are reordered
// chart by chart and none is lost.
TEST_F(MeshFilesTest, LightmapChartsFollowSharedVertices) {
    MeshBuilder twoQuads;
    twoQuads.AddQuad(Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, 0), 1.0f);
    twoQuads.AddQuad(Vec3(5, 1, 0), Vec3(6, 1, 0), Vec3(6, 0, 0), Vec3(5, 0, 0), 1.0f);
    auto quads = twoQuads.CreateMesh(Material(), false);
    ASSERT_NE(quads->GetLightmapCharts(), nullptr);
    ASSERT_EQ(quads->GetLightmapCharts()->size(), 2u);
    // The quads share no vertex, so the second chart starts after the first one's 2 triangles and
    // 4 vertices.
    EXPECT_EQ((*quads->GetLightmapCharts())[1].firstTriangle, 2);
    EXPECT_EQ((*quads->GetLightmapCharts())[1].firstVertex, 4);

    // A closed cube whose corners are shared by its faces is one chart.
    std::vector<MeshVertex> corners;
    // Bits 0, 1 and 2 of i give x, y and z, so corner 5 is (1, 0, 1).
    for (int i = 0; i < 8; ++i) corners.push_back({{float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)}, {}, 0, 0});
    const std::vector<std::uint16_t> faces = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                              2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
    // Unused vertices stay at the end, so the per-vertex streams keep their length.
    corners.push_back({{9, 9, 9}, {}, 0, 0});
    // Nine vertices but only indices 0 to 7 in use: 36 indices make the cube's 12 triangles, and
    // the ninth vertex belongs to none.
    Mesh cube(corners.data(), faces.data(), 0, 9, static_cast<int>(faces.size()), Material(), false);
    ASSERT_NE(cube.GetLightmapCharts(), nullptr);
    EXPECT_EQ(cube.GetLightmapCharts()->size(), 1u);
    EXPECT_EQ(cube.GetVertexCount(), 9);
    // Reordering moves the used vertices to the front, chart by chart, so the unused one must
    // still be at index 8. Dropping it would make the vertex count disagree with lighting records,
    // whose count must match.
    EXPECT_EQ(cube.CopyVertices()[8].position, Vec3(9, 9, 9));
}

}  // namespace
}  // namespace rctest
