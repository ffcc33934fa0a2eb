// Writes the thumbnail of every fence style (128 x 128, 24-bit), named
// data\deck_fence\fence_style\preview\preview_<style>.bmp, by building one section of that style with the
// program's own fence on flat ground, headless, and drawing it from the front through the
// software device's picture of a model, on a plain light background.
//
//   fence_previews <data folder>
//
// It reads the staged style files, the fence parts and the wood pictures, so it runs after
// them (the build lets it wait for every staged file).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/ImageFilters.h"
#include "app/LogFile.h"
#include "app/math/BoundingBox.h"
#include "assets/bake/BuildTool.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"
#include "render/Camera.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/View.h"
#include "structures/Fence.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPreviewSize = 128;
constexpr std::uint32_t kBackground = 0xFFF2F0EBu;  // a light warm grey
// Room left round the section, as a share of its larger side.
constexpr float kMargin = 0.12f;

// The front view of a section: the eye on the rails' side (-z of a run along +x, the pickets
// stand on +z), where posts, rails, pickets and caps all show, far enough that the whole
// section fits the picture's view angle.
Camera FrontCamera(const BoundingBox& box) {
    const Vec3 centre = (box.min + box.max) * 0.5f;
    const float width = box.max.x - box.min.x;
    const float height = box.max.y - box.min.y;
    const float half = std::max(width, height) * (0.5f + kMargin);
    const float distance = half / std::tan(ViewCamera().fov * 0.5f) + (box.max.z - box.min.z) * 0.5f;
    Camera camera;
    camera.LookAt(Vec3(centre.x, centre.y, centre.z - distance), centre, Vec3(0.0f, 1.0f, 0.0f));
    return camera;
}

bool WritePreview(App& app, const std::string& style, const std::string& out) {
    auto* fence = static_cast<Fence*>(app.CreateObject(kClassFence));
    if (!fence) {
        std::fprintf(stderr, "fence_previews: this build has no fence\n");
        return false;
    }
    // The section's two outline points are its two posts; the style's spacing is one section.
    // Build once for the spacing, then lay the section to it.
    fence->InitFromTool({Vec3(0, 0, 0), Vec3(96, 0, 0)}, "", style, 0.0f, false, false);
    const float spacing = fence->Style().postSpacing;
    fence->InitFromTool({Vec3(0, 0, 0), Vec3(spacing, 0, 0)}, "", style, 0.0f, false, false);
    Model* model = fence->GetModel();
    bool written = false;
    if (model && gDevice) {
        model->Use();
        const BoundingBox box = model->GetBounds();
        std::unique_ptr<Bitmap> picture =
            box.IsValid() ? gDevice->RenderToBitmap(FrontCamera(box), model, kPreviewSize, kPreviewSize, kBackground)
                          : nullptr;
        if (picture) {
            // The file is 24-bit whatever the device's picture holds.
            Bitmap bitmap(kPreviewSize, kPreviewSize, 24);
            for (int y = 0; y < kPreviewSize; ++y) {
                for (int x = 0; x < kPreviewSize; ++x) bitmap.SetPixel(x, y, picture->Pixel(x, y));
            }
            written = SaveBitmapFile(out, bitmap, nullptr);
        }
    }
    app.DeleteNow(fence);
    if (!written) std::fprintf(stderr, "fence_previews: cannot draw %s\n", style.c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fence_previews <data folder>\n");
        return 2;
    }
    const fs::path dataFolder = fs::absolute(argv[1]);
    if (!fs::is_directory(dataFolder) || !buildtool::EnterBaseFolder(dataFolder)) {
        std::fprintf(stderr, "fence_previews: cannot enter %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> styles;
    std::error_code error;
    for (const fs::directory_entry& e : fs::directory_iterator(dataFolder / "deck_fence" / "fence_style", error)) {
        if (e.is_regular_file() && e.path().extension() == ".sty") styles.push_back(e.path().stem().string());
    }
    std::sort(styles.begin(), styles.end());
    fs::create_directories(dataFolder / "deck_fence" / "fence_style" / "preview", error);

    gLog.Open((dataFolder.parent_path() / "fence-previews-log.txt").string().c_str());
    HeadlessOptions options = buildtool::ToolOptions();
    // A flat lot: the section stands on level ground.
    options.scene = HeadlessOptions::SceneStart::kInit;
    HeadlessProgram program;
    int failures = 0;
    if (!program.Start(std::move(options))) {
        std::fprintf(stderr, "fence_previews: %s\n", program.Error().c_str());
        failures = 1;
    } else {
        for (const std::string& base : styles) {
            const std::string style = std::string(Fence::kStyleFolder) + base + ".sty";
            const std::string out = std::string(Fence::kStyleFolder) + "preview\\preview_" + base + ".bmp";
            if (!WritePreview(program.GetApp(), style, out)) ++failures;
        }
    }
    program.End();
    wnd::Shutdown();
    gLog.Close();
    return failures == 0 ? 0 : 1;
}
