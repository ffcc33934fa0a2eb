// What both devices show of text and of pictures made for thumbnails, drawn through the
// program's own device host: the diagnostic text and labels on the presented picture (never
// left behind in the software device's frame, whose colour is not cleared), and a model drawn
// by RenderToBitmap (exactly as its reference for the software device, within a tolerance for
// OpenGL).
//
// TW_UPDATE_REFERENCE=1 rewrites the references (tests/rendercore/reference/); look at them
// before keeping them.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "app/App.h"
#include "app/ImageFilters.h"
#include "program/HeadlessProgram.h"
#include "program/ProgramHooks.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/TextRenderer.h"
#include "tests/rendercore/RenderCoreSupport.h"
#include "tests/support/ReferencePicture.h"

// The application's frame statistics, which a picture for a thumbnail empties.
class AppTestAccess {
public:
    static void SetFrames(App& app, int frames) { app.mStats.frames = frames; }
};

namespace rctest {
namespace {

using testsupport::DeviceKind;

constexpr int kViewWidth = 128;
constexpr int kViewHeight = 96;

struct DeviceCase {
    const char* name;
    DeviceKind kind;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

// A pixel every channel of which is near white.
bool Bright(std::uint32_t argb) { return ((argb >> 16) & 0xFF) >= 180 && ((argb >> 8) & 0xFF) >= 180 && (argb & 0xFF) >= 180; }

int CountBright(const img::Image& picture, const wnd::RECT& area) {
    int n = 0;
    for (int y = std::max(0, area.top); y < std::min(picture.height, area.bottom); ++y) {
        for (int x = std::max(0, area.left); x < std::min(picture.width, area.right); ++x) n += Bright(picture.At(x, y));
    }
    return n;
}

class DevicePictureTest : public ::testing::TestWithParam<DeviceCase> {
protected:
    void SetUp() override {
        if (!testsupport::CanStartDevice(GetParam().kind)) GTEST_SKIP() << "no OpenGL 3.3 context here";
        wnd::Init();
        // The program's own device host, as its main frame installs it.
        InstallProgramHooks(StartStep::kMainFrame);
        testsupport::CreateViewportWindows(kViewWidth, kViewHeight, frame, viewport);
        fullscreen = std::make_unique<TestFullscreenWindow>();
        device = testsupport::StartDevice(GetParam().kind, viewport, fullscreen.get());
        ASSERT_NE(device, nullptr);
        SetTextDrawing(texts.get());
    }

    void TearDown() override {
        SetTextDrawing(nullptr);
        texts.reset();
        model.reset();
        testsupport::StopDevice(std::move(device), frame, viewport);
        fullscreen.reset();
        program.End();
        RemoveProgramHooks(StartStep::kMainFrame);
    }

    // One frame that draws what `draw` draws, presented; what it shows.
    img::Image Frame(const std::function<void(RenderContext&)>& draw) {
        EXPECT_TRUE(device->BeginFrame());
        RenderContext rc(TestCamera(), TestProjection());
        draw(rc);
        device->EndFrame(rc);
        img::Image shown = testsupport::Opaque(testsupport::ReadBackBuffer(*device));
        device->Present();
        return shown;
    }

    // A lit box with a checker texture, the only thing in its model.
    void MakeBoxModel() {
        MeshBuilder builder;
        builder.AddBox(BoundingBox(Vec3(-10, 0, -10), Vec3(10, 20, 10)), Matrix::RotationY(0.5f), 0.05f, true, true);
        model = std::make_unique<Model>("test\\box");
        model->MakeEmpty();
        auto root = std::make_unique<ModelNode>("root", model.get());
        root->AddMesh(builder.CreateMesh(Material(ColorValue(1, 1, 1, 1), Checker(), shaderid::kModel, false, false), false));
        model->SetRootNode(std::move(root));
    }

    LogCapture log;
    DataScope data;
    wnd::HWND frame = nullptr;
    wnd::HWND viewport = nullptr;
    std::unique_ptr<TestFullscreenWindow> fullscreen;
    std::unique_ptr<Device> device;
    std::unique_ptr<TextRenderer> texts = std::make_unique<TextRenderer>();
    std::unique_ptr<Model> model;
    HeadlessProgram program;
    App* app = nullptr;
};

TEST_P(DevicePictureTest, OverlayTextAndLabelsShowAndTheTextIsGoneInTheNextFrame) {
    const wnd::RECT textArea{0, 0, 70, 26};
    // A label between two points on a horizontal line lies below it, centred on the midpoint.
    const wnd::RECT labelArea{40, 44, 90, 80};
    device->QueueTextOverlay(4, 4, "Hello", 0xFFFFFFFFu);
    const img::Image first =
        Frame([](RenderContext& rc) { rc.DrawLabel2D("12", Vec2(30.0f, 50.0f), Vec2(100.0f, 50.0f), false, 0xFFFFFFFFu); });
    EXPECT_GT(CountBright(first, textArea), 15) << "the overlay text";
    EXPECT_GT(CountBright(first, labelArea), 8) << "the label";
    EXPECT_EQ(CountBright(first, {0, 0, kViewWidth, kViewHeight}), CountBright(first, textArea) + CountBright(first, labelArea))
        << "nothing else is white";

    if (GetParam().kind != DeviceKind::kHardware) {
        // The software device's frame holds the label, which the scene drew, but not the text.
        auto& sw = static_cast<SwDevice&>(*device);
        const img::Image inFrame = testsupport::Opaque(testsupport::ReadTexture(*sw.FrameTexture()));
        EXPECT_EQ(CountBright(inFrame, textArea), 0);
        EXPECT_GT(CountBright(inFrame, labelArea), 8);
    }

    // Nothing queued and nothing drawn: the text does not stay where nothing covers it.
    const img::Image second = Frame([](RenderContext&) {});
    EXPECT_EQ(CountBright(second, textArea), 0);
}

// The lengths of a square's edges on the ground in front of the eye, as labels.
TEST_P(DevicePictureTest, EdgeLengthsShowAsLabels) {
    const std::vector<Vec3> square = {Vec3(-15, 0, -15), Vec3(-15, 0, 15), Vec3(15, 0, 15), Vec3(15, 0, -15)};
    const img::Image shown =
        Frame([&](RenderContext& rc) { rc.DrawEdgeLengths(square, Matrix::Identity(), true, false); });
    EXPECT_GT(CountBright(shown, {0, 0, kViewWidth, kViewHeight}), 60);
    EXPECT_EQ(texts->TextCount(), 1) << "four edges of one length share one label texture";
}

TEST_P(DevicePictureTest, RenderToBitmapDrawsTheModelItIsGivenAndEmptiesTheFrameCount) {
    ASSERT_TRUE(program.Start(HeadlessProgram::AppOptions()));
    app = &program.GetApp();
    AppTestAccess::SetFrames(*app, 12);
    MakeBoxModel();
    constexpr std::uint32_t kBackground = 0xFF203040u;
    // Close in front of the box and above it, as a thumbnail shows a model.
    Camera camera;
    camera.LookAt(Vec3(0.0f, 28.0f, -38.0f), Vec3(0.0f, 8.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    const std::unique_ptr<Bitmap> bitmap = device->RenderToBitmap(camera, model.get(), 64, 48, kBackground);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(app->Stats().frames, 0);
    img::Image picture(bitmap->width, bitmap->height);
    int modelPixels = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            picture.At(x, y) = bitmap->Pixel(x, y) | 0xFF000000u;
            modelPixels += picture.At(x, y) != kBackground;
        }
    }
    EXPECT_GT(modelPixels, 64 * 48 / 8) << "the box covers much of the picture";

    const bool hardware = GetParam().kind == DeviceKind::kHardware;
    testsupport::PictureTolerance tolerance;
    if (hardware) {
        // Filtering and edge rules of OpenGL drivers: pixels along the box's edges may differ.
        tolerance.channel = 16;
        tolerance.offShare = 0.03;
        tolerance.meanPerChannel = 3.0;
    }
    testsupport::ExpectMatchesReference(picture, "tests/rendercore/reference", hardware ? "model_bitmap_hw" : "model_bitmap_sw",
                                        tolerance);
}

INSTANTIATE_TEST_SUITE_P(Devices, DevicePictureTest,
                         ::testing::Values(DeviceCase{"Software", DeviceKind::kExactSoftware},
                                           DeviceCase{"Hardware", DeviceKind::kHardware}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rctest
