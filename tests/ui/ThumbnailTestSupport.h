#pragma once

// Thumbnails and the art browser on the program started headless with its main frame's view
// and the software device, over a data folder of the test's own (written thumbnails are read
// back from it) in front of the built package (shaders, default assets).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/LogFile.h"
#include "app/PackageFile.h"
#include "app/PreviewCache.h"
#include "assets/bake/BuildTool.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/image/Image.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "program/HeadlessProgram.h"
#include "render/Material.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/ShaderTable.h"
#include "render/View.h"
#include "tests/support/TestSupport.h"

namespace uitest {

namespace fs = std::filesystem;

// Loose files below the working directory, as the build's tools read them, counting how often
// each name is opened.
class CountingFolder final : public DataSource {
public:
    std::unique_ptr<DataStream> Open(std::string_view path, int flags) override {
        std::unique_ptr<DataStream> stream = mFolder.Open(path, flags);
        if (stream) ++opens[MakeRelativePath(path)];
        return stream;
    }
    bool Exists(std::string_view path) const override { return mFolder.Exists(path); }
    void Enumerate(FileKind kind, std::string_view folder, std::vector<std::string>& out) const override {
        mFolder.Enumerate(kind, folder, out);
    }
    std::map<std::string, int, NoCaseLess> opens;

private:
    buildtool::FolderSource mFolder;
};

class ThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDir = platform::GetWorkingDirectory();
        savedBase = gBaseDir;
        ASSERT_EQ(platform::SetWorkingDirectory(dir.Path()), 0);
        gBaseDir = ToDesignedPath(dir.Path()) + "\\";
        fs::create_directories(dir.File("data/art"));
        gLog.Open(dir.File("log.txt").c_str());

        auto folder = std::make_unique<CountingFolder>();
        files = folder.get();
        store.AddSource(std::move(folder));
        auto package = std::make_unique<PackageFile>();
        ASSERT_TRUE(package->Load(testsupport::BinDir() + "/../tksaver.dat")) << package->LastError();
        store.AddSource(std::move(package));

        ASSERT_TRUE(wnd::Init("null"));
        gSoftwareDevice = true;
        gpu::testing::FailDeviceCreations(1);  // presenting without OpenGL
        HeadlessOptions options;
        options.store = &store;
        options.appCaches = true;
        options.device = HeadlessDevice::kMainFrame;
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        ASSERT_NE(gView, nullptr);
        gView->SetCameraSetting(View::kPerspective);
        cache = gApp->ThumbnailCache();
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override {
        program.End();
        gpu::testing::ClearTestOverrides();
        wnd::Shutdown();
        gLog.Close();
        gBaseDir = savedBase;
        platform::SetWorkingDirectory(savedDir);
    }

    // A picture file of 64 x 32 pixels in the test's data folder: the left half red (or
    // `left`), the right blue.
    void WriteImage(const std::string& name, std::uint32_t left = 0xFFFF0000u) {
        img::Image image(64, 32);
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 64; ++x) image.At(x, y) = x < 32 ? left : 0xFF0000FFu;
        }
        const std::vector<std::uint8_t> png = img::EncodePng(image, false);
        testsupport::WriteWholeFile(dir.File(name), std::string(png.begin(), png.end()));
    }
    // A model file of one green part named "user_body": a box `width` x `height` x `depth`
    // standing on the ground, or (height 0) a board `width` x `depth` lying flat on it.
    void WriteModel(const std::string& name, float width, float height, float depth) {
        MeshBuilder builder;
        const float x = width / 2, z = depth / 2;
        if (height > 0.0f) {
            builder.AddBox(BoundingBox(Vec3(-x, 0, -z), Vec3(x, height, z)), Matrix::Identity(), 0.05f, true, true);
        } else {
            builder.AddQuad(Vec3(-x, 0, -z), Vec3(-x, 0, z), Vec3(x, 0, z), Vec3(x, 0, -z), 0.05f);
        }
        Model model(name);
        model.MakeEmpty();
        auto root = std::make_unique<ModelNode>("user_body", &model);
        root->AddMesh(builder.CreateMesh(Material(ColorValue(0.1f, 0.7f, 0.2f, 1.0f), nullptr, shaderid::kModel, true, false),
                                         false));
        model.SetRootNode(std::move(root));
        ASSERT_TRUE(model.Save(name));
    }
    std::string Log() {
        gLog.Close();
        const std::string text = testsupport::ReadWholeFile(dir.File("log.txt"));
        gLog.Open(dir.File("log.txt").c_str());
        return text;
    }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    // Pixels of a picture that are not the white background.
    static int Drawn(const gdi::Bitmap& picture) {
        int n = 0;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) n += (picture.At(x, y) & 0xFFFFFFu) != 0xFFFFFFu;
        }
        return n;
    }
    bool FileThere(const std::string& relative) const {
        return platform::IsRegularFile(platform::ToNativePath(relative));
    }

    testsupport::TempDir dir;
    std::string savedDir;
    std::string savedBase;
    DataStore store;
    CountingFolder* files = nullptr;
    HeadlessProgram program;
    PreviewCache* cache = nullptr;
};

}  // namespace uitest
