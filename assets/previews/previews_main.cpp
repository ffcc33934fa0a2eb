// Writes the thumbnail of every file the art browser lists ("<folder>preview\preview_<base>.bmp",
// 128 x 128, 24-bit) into the staged data folder, so that the package carries them:
//
//   previews <data folder> <stamp file>
//
// It starts the program headless on the staged files, with the main frame's view and the
// software device, and asks the program's own thumbnail getters for each texture and model
// (which make and write the picture as the editor does: the image scaled, the model rendered
// alone). A fence style has no picture to scale or render: a section of that style is built
// by the program's own fence on flat ground and drawn from the front, on a plain light
// background. The folders are the program's (program/ArtFolders.h); old thumbnails there go
// first, so that every picture is made afresh. The stamp file is written when all succeeded.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/ImageFilters.h"
#include "app/LogFile.h"
#include "app/PreviewCache.h"
#include "app/math/BoundingBox.h"
#include "app/ClassKeys.h"
#include "app/Shape.h"
#include "assets/bake/BuildTool.h"
#include "editor/wizards/LotPlan.h"
#include "editor/wizards/SceneTemplates.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "program/ArtFolders.h"
#include "program/HeadlessProgram.h"
#include "render/Camera.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/View.h"
#include "structures/Fence.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kStyleBackground = 0xFFF2F0EBu;  // a light warm grey
// Room left round a fence section, as a share of its larger side.
constexpr float kStyleMargin = 0.12f;

// The front view of a section: the eye on the rails' side (-z of a run along +x, the pickets
// stand on +z), where posts, rails, pickets and caps all show, far enough that the whole
// section fits the picture's view angle.
Camera FrontCamera(const BoundingBox& box) {
    const Vec3 centre = (box.min + box.max) * 0.5f;
    const float width = box.max.x - box.min.x;
    const float height = box.max.y - box.min.y;
    const float half = std::max(width, height) * (0.5f + kStyleMargin);
    const float fov = gView ? gView->CurrentSetting().fov : ViewCamera().fov;
    const float distance = half / std::tan(fov * 0.5f) + (box.max.z - box.min.z) * 0.5f;
    Camera camera;
    camera.LookAt(Vec3(centre.x, centre.y, centre.z - distance), centre, Vec3(0.0f, 1.0f, 0.0f));
    return camera;
}

bool IsFenceStyle(const std::string& path) {
    std::unique_ptr<DataStream> stream = gDataStore ? gDataStore->Open(path) : nullptr;
    if (!stream) return false;
    std::string head(32, '\0');
    head.resize(stream->Read(head.data(), head.size()));
    return head.rfind("[Class]=Fence", 0) == 0;
}

// One section of the style, built by the fence itself and drawn from the front.
bool WriteFencePreview(App& app, const std::string& style) {
    auto* fence = static_cast<Fence*>(app.CreateObject(kClassFence));
    if (!fence) return false;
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
        const std::unique_ptr<Bitmap> picture =
            box.IsValid() ? gDevice->RenderToBitmap(FrontCamera(box), model, PreviewCache::kSize, PreviewCache::kSize,
                                                    kStyleBackground)
                          : nullptr;
        if (picture) written = SaveBitmapFile(PreviewCache::GetThumbnailPath(style), *picture, nullptr);
    }
    app.DeleteNow(fence);
    return written;
}

// A style template (a small scene of the wizards) as a plan on the background: its water, house
// and deck outlines filled as the wizard's lot plan fills them, and every other object a dot
// of its kind at its place.
bool WriteTemplatePreview(const std::string& style) {
    std::vector<Object*> objects;
    LoadTemplateObjects(style, objects);
    if (objects.empty()) return false;
    BoundingBox box;
    box.SetEmpty();
    for (Object* o : objects) {
        if (Shape* shape = o->GetShape()) {
            for (const Vec3& p : shape->WorldPoints()) box.Extend(p);
        } else {
            box.Extend(o->GetPosition());
        }
    }
    const int size = PreviewCache::kSize;
    const float side = std::max(box.max.x - box.min.x, box.max.z - box.min.z) * (1.0f + 2.0f * kStyleMargin);
    const float scale = side > 1e-6f ? static_cast<float>(size) / side : 1.0f;
    const Vec3 centre = (box.min + box.max) * 0.5f;
    const auto toPlan = [&](const Vec3& p) {
        return wnd::POINT{static_cast<int>(std::lround(size * 0.5f + (p.x - centre.x) * scale)),
                          static_cast<int>(std::lround(size * 0.5f - (p.z - centre.z) * scale))};
    };
    gdi::Bitmap picture(size, size);
    gdi::DC dc(picture);
    gdi::FillSolidRect(dc, {0, 0, size, size}, gdi::FromPixel(kStyleBackground));
    dc.SelectPen({gdi::PS_SOLID, 1, gdi::RGB(96, 96, 96)});
    // Water under the house, the house under the deck, the small things on top.
    const std::pair<int, gdi::COLORREF> outlined[] = {{kClassStream, LotPlan::kPondFill},
                                                      {kClassPond, LotPlan::kPondFill},
                                                      {kClassBuilding, LotPlan::kHouseFill},
                                                      {kClassDeck, LotPlan::kDeckFill}};
    for (const auto& [kind, fill] : outlined) {
        auto brush = gdi::Brush::CreateSolid(fill);
        dc.SelectBrush(brush.get());
        for (Object* o : objects) {
            Shape* shape = o->IsKindOf(kind) ? o->GetShape() : nullptr;
            if (!shape) continue;
            std::vector<wnd::POINT> points;
            for (const Vec3& p : shape->WorldPoints()) points.push_back(toPlan(p));
            if (kind == kClassStream) {
                // A stream's outline is its course: drawn as water of about its width.
                const gdi::Pen old = dc.SelectPen({gdi::PS_SOLID, std::max(3, static_cast<int>(40.0f * scale)), fill});
                for (std::size_t i = 0; i < points.size(); ++i) {
                    if (i == 0) dc.MoveTo(points[i].x, points[i].y);
                    else dc.LineTo(points[i].x, points[i].y);
                }
                dc.SelectPen(old);
            } else if (points.size() >= 3) {
                gdi::Polygon(dc, points.data(), static_cast<int>(points.size()));
            }
        }
        dc.SelectBrush(nullptr);
    }
    for (Object* o : objects) {
        if (o->GetShape()) continue;
        gdi::COLORREF colour = gdi::RGB(120, 120, 120);  // rocks, fixtures
        int radius = 3;
        if (o->IsKindOf(kClassPlant)) {
            colour = gdi::RGB(52, 140, 52);
            radius = 5;
        } else if (o->IsKindOf(kClassFountain) || o->IsKindOf(kClassJumpingJet) || o->IsKindOf(kClassWaterfall)) {
            colour = gdi::RGB(40, 90, 170);
            radius = 4;
        }
        auto brush = gdi::Brush::CreateSolid(colour);
        dc.SelectBrush(brush.get());
        dc.SelectPen({gdi::PS_NULL, 0, 0});
        const wnd::POINT at = toPlan(o->GetPosition());
        gdi::Ellipse(dc, {at.x - radius, at.y - radius, at.x + radius + 1, at.y + radius + 1});
        dc.SelectBrush(nullptr);
        dc.SelectPen({gdi::PS_SOLID, 1, gdi::RGB(96, 96, 96)});
    }
    DeleteTemplateObjects(objects);
    return SaveBitmapFile(PreviewCache::GetThumbnailPath(style), FromInterfaceBitmap(picture), nullptr);
}

// Every file of the folder's kind gets its thumbnail; false when one could not be made.
bool WriteFolder(App& app, const ArtFolder& folder) {
    // Old thumbnails would be taken instead of being made again.
    std::error_code error;
    const fs::path stored = platform::ToNativePath(folder.folder + "preview");
    for (const fs::directory_entry& e : fs::directory_iterator(stored, error)) {
        if (e.is_regular_file() && e.path().extension() == ".bmp") fs::remove(e.path(), error);
    }
    std::vector<std::string> names;
    gDataStore->Enumerate(static_cast<FileKind>(folder.category), folder.folder, names);
    bool ok = true;
    for (const std::string& name : names) {
        const std::string relative = MakeRelativePath(name);
        bool made = false;
        switch (folder.category) {
            case kFileKindImage:
                made = gApp->GetTextureThumbnail(relative)->GetBitmap() != nullptr;
                break;
            case kFileKindModel:
                made = gApp->GetModelThumbnail(relative)->GetBitmap() != nullptr;
                break;
            case kFileKindStyle:
                made = IsFenceStyle(relative) ? WriteFencePreview(app, relative) : WriteTemplatePreview(relative);
                break;
            default:
                break;
        }
        made = made && platform::IsRegularFile(platform::ToNativePath(PreviewCache::GetThumbnailPath(relative)));
        if (!made) std::fprintf(stderr, "previews: no thumbnail for %s\n", relative.c_str());
        ok = ok && made;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: previews <data folder> <stamp file>\n");
        return 2;
    }
    const fs::path dataFolder = fs::absolute(argv[1]);
    const fs::path stamp = fs::absolute(argv[2]);
    if (!fs::is_directory(dataFolder) || !buildtool::EnterBaseFolder(dataFolder)) {
        std::fprintf(stderr, "previews: cannot enter %s\n", argv[1]);
        return 2;
    }
    std::error_code error;
    fs::remove(stamp, error);

    gLog.Open((dataFolder.parent_path() / "previews-log.txt").string().c_str());
    HeadlessOptions options = buildtool::ToolOptions();
    // The thumbnails come through the App's own cache, and model pictures take the field of
    // view and clip planes of the main frame's view, as in the editor.
    options.appCaches = true;
    options.device = HeadlessDevice::kMainFrame;
    // A flat lot: a fence section stands on level ground.
    options.scene = HeadlessOptions::SceneStart::kInit;
    HeadlessProgram program;
    int failures = 0;
    if (!program.Start(std::move(options))) {
        std::fprintf(stderr, "previews: %s\n", program.Error().c_str());
        failures = 1;
    } else {
        // The pictures the editor makes in its usual view, the perspective one.
        if (gView) gView->SetCameraSetting(View::kPerspective);
        for (const ArtFolder& folder : BrowsedArtFolders()) {
            if (!WriteFolder(program.GetApp(), folder)) ++failures;
        }
    }
    program.End();
    wnd::Shutdown();
    gLog.Close();
    if (failures != 0) return 1;
    std::ofstream(stamp) << "thumbnails made\n";
    return 0;
}
