#pragma once

// The model tests' ground: a data store holding the effect files, small default textures and
// the generated model files (data\default\, data\test\ of this build's data folder), the log
// captured, and a software device on hidden windows for the meshes to live on. Models and
// animations come from the renderer's own caches, emptied after every test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/math/Matrix.h"
#include "app/math/Projection.h"
#include "platform/system/Paths.h"
#include "render/Animation.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelFormat.h"
#include "render/ModelNode.h"
#include "render/OffscreenDevice.h"
#include "render/RenderContext.h"
#include "render/SwDevice.h"
#include "tests/render/HwTestSupport.h"
#include "tests/support/TestSupport.h"

namespace modeltest {

using Bytes = std::string;

// A file the build's generators wrote into its data folder ("data\test\flapper.ism").
inline Bytes GeneratedFile(const std::string& name) {
    const std::string path = platform::ToNativePath(BuildBaseDir() + name);
    Bytes bytes = testsupport::ReadWholeFile(path);
    EXPECT_FALSE(bytes.empty()) << path << " is missing: build the data package (tw_data_package) first";
    return bytes;
}

inline std::unique_ptr<MemoryStream> StreamOf(const Bytes& bytes) {
    auto stream = std::make_unique<MemoryStream>();
    stream->SetData(bytes.data(), bytes.size());
    return stream;
}

// The bytes a model or animation writes.
template <class T>
Bytes Written(T& resource, std::size_t capacity = 1 << 20) {
    MemoryStream stream;
    stream.Allocate(capacity);
    EXPECT_TRUE(resource.Write(stream));
    return Bytes(reinterpret_cast<const char*>(stream.Data()), static_cast<std::size_t>(stream.Tell()));
}

inline bool Near(const Matrix& a, const Matrix& b, float tolerance = 1e-4f) { return a.NearlyEqual(b, tolerance); }

// Draws whatever the test asks when the device renders a picture.
class DrawHost : public DeviceHost {
public:
    void DrawForBitmap(const Camera& camera, Model* model, int width, int height) override {
        Matrix projection;
        MatrixPerspectiveFovLH(projection, 1.0f, static_cast<float>(width) / static_cast<float>(height), 6.0f, 24000.0f);
        RenderContext rc(camera, projection);
        if (draw) {
            draw(rc);
        } else if (model) {
            model->Draw(rc);
        }
        rc.FlushDeferred();
    }
    std::function<void(RenderContext&)> draw;
};

// Camera looking at `target` from `eye`.
inline Camera LookingAt(const Vec3& eye, const Vec3& target) {
    Camera camera;
    camera.LookAt(eye, target, Vec3(0, 1, 0));
    return camera;
}

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"data\\default\\default.ism", "data\\default\\default.isa", "data\\test\\lit_box.ism",
                                 "data\\test\\textured_plane.ism", "data\\test\\flapper.ism", "data\\test\\flapper_flap.isa",
                                 "data\\test\\flapper_glide.isa", "data\\ui\\camera.ism", "data\\skybox\\skybox.ism"}) {
            data.files->Add(name, GeneratedFile(name));
        }
        SetDeviceHost(&host);
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        gTime = 0.0f;
    }

    void TearDown() override {
        // Models first; the device lets go of the textures it had bound before they go.
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
        SetDeviceHost(nullptr);
        gTime = 0.0f;
    }

    // A file put into the data store under `name`.
    void AddFile(const std::string& name, const Bytes& bytes) { data.files->Add(name, bytes); }

    hwtest::LogCapture log;
    hwtest::DataScope data;
    DrawHost host;
    std::unique_ptr<OffscreenDevice> device;
};

}  // namespace modeltest

namespace modeltest {

// Raw model-file bytes, record by record, so that tests can damage exactly one field.
struct IsmBytes {
    Bytes out;

    void U32(std::uint32_t v) {
        std::uint8_t b[4];
        modelfile::StoreU32(b, v);
        out.append(reinterpret_cast<const char*>(b), 4);
    }
    void F32(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    // A 256-byte name field; without `terminate` the name fills the whole field.
    void Name(const std::string& name, bool terminate = true) {
        Bytes field(modelfile::kNameFieldBytes, '\0');
        std::memcpy(field.data(), name.data(), std::min(name.size(), field.size() - (terminate ? 1 : 0)));
        out += field;
    }
    void Mat(const Matrix& m) {
        for (const auto& row : m.m) {
            for (float f : row) F32(f);
        }
    }
    void Header(std::uint32_t version = modelfile::kModelVersion, std::uint32_t magic = modelfile::kModelMagic) {
        U32(magic);
        U32(version);
    }
    void Node(const std::string& name, std::uint32_t bones, std::uint32_t meshes, std::uint32_t children,
              const Matrix& m = Matrix(), std::uint32_t magic = modelfile::kNodeMagic) {
        U32(magic);
        Name(name);
        Mat(m);
        U32(bones);
        U32(meshes);
        U32(children);
    }
    void Bone(const std::string& name, const Matrix& offset = Matrix()) {
        Name(name);
        Mat(offset);
    }
    // A one-triangle mesh; with skin bones, one skin record per vertex using them.
    void Triangle(const std::string& texture = "", std::vector<std::uint8_t> skinBones = {},
                  std::uint16_t badIndex = 0, std::uint32_t materialMagic = 0x33333333u) {
        U32(Mesh::kMagic);
        U32(3);
        U32(1);
        U32(skinBones.empty() ? 0 : 3);
        U32(materialMagic);
        Name("mat");
        Name(texture);
        for (float c : {0.2f, 0.4f, 0.6f, 1.0f}) F32(c);
        const float v[3][8] = {{0, 0, 0, 0, 0, -1, 0, 0}, {0, 10, 0, 0, 0, -1, 0, 1}, {10, 0, 0, 0, 0, -1, 1, 0}};
        for (const auto& vertex : v) {
            for (float f : vertex) F32(f);
        }
        const std::uint16_t indices[3] = {0, 1, static_cast<std::uint16_t>(badIndex ? badIndex : 2)};
        out.append(reinterpret_cast<const char*>(indices), 6);
        if (!skinBones.empty()) {
            for (int i = 0; i < 3; ++i) {
                F32(1.0f);
                F32(0.0f);
                F32(0.0f);
                for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(k < static_cast<int>(skinBones.size()) ? skinBones[k] : 0));
            }
        }
    }
};

// A small valid file: a root with a mesh and two children, one of them a bone that the other
// (a skinned node) binds to.
inline Bytes SmallModel() {
    IsmBytes f;
    f.Header();
    f.Node("root", 0, 1, 2);
    f.Triangle();
    f.Node("bone", 0, 0, 0, Matrix::Translation({0, 5, 0}));
    f.Node("skinned", 1, 1, 0);
    f.Bone("bone", Matrix::Translation({0, -5, 0}));
    f.Triangle("", {1});
    return f.out;
}

}  // namespace modeltest

namespace modeltest {

// A solid-colour triangle in the z = 0 plane, facing -z.
inline std::unique_ptr<Mesh> TriangleMesh(const Vec3& a = {0, 0, 0}, const Vec3& b = {0, 10, 0}, const Vec3& c = {10, 0, 0}) {
    const MeshVertex v[3] = {{a, {0, 0, -1}, 0, 0}, {b, {0, 0, -1}, 0, 1}, {c, {0, 0, -1}, 1, 0}};
    const std::uint16_t indices[3] = {0, 1, 2};
    return std::make_unique<Mesh>(v, indices, 0, 3, 3, Material(ColorValue(1, 0, 0, 1), nullptr, 0, true, false), false);
}

}  // namespace modeltest
