// Thumbnails: the cache of pictures shared by (file, variant) and counted by handles, the
// pictures of images and models and their files beside the art, and the picture control that
// shows one.

#include "app/ImageFilters.h"
#include "platform/window/Paint.h"
#include "platform/window/WindowEvents.h"
#include "render/ModelThumbnail.h"
#include "render/UserMaterialList.h"
#include "tests/ui/ThumbnailTestSupport.h"
#include "ui/art/ThumbButton.h"
#include "ui/skin/Skin.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;
using PreviewCacheTest = ThumbnailTest;

bool White(std::uint32_t pixel) { return (pixel & 0xFFFFFFu) == 0xFFFFFFu; }

// The model drawn across the middle row of the picture from `inset` pixels on each side, and
// white above and below it.
void ExpectFramed(const gdi::Bitmap& picture, int inset) {
    EXPECT_FALSE(White(picture.At(64, 64)));
    EXPECT_FALSE(White(picture.At(inset, 64)));
    EXPECT_FALSE(White(picture.At(127 - inset, 64)));
    EXPECT_TRUE(White(picture.At(64, 4)));
    EXPECT_TRUE(White(picture.At(64, 123)));
}

TEST_F(PreviewCacheTest, ATextureAskedTwiceIsReadOnceAndSharedWhateverTheCaseOfItsName) {
    WriteImage("data/art/stripes.png");
    std::unique_ptr<PreviewRef> first = gApp->GetTextureThumbnail("data\\art\\stripes.png");
    std::unique_ptr<PreviewRef> second = gApp->GetTextureThumbnail("DATA\\Art\\Stripes.PNG");
    ASSERT_NE(first->GetBitmap(), nullptr);
    EXPECT_EQ(first->GetBitmap(), second->GetBitmap());
    EXPECT_EQ(first->Slot(), second->Slot());
    EXPECT_EQ(cache->EntryCount(), 1);
    EXPECT_EQ(cache->GetUseCount(first->Slot()), 2);
    EXPECT_EQ(files->opens["data\\art\\stripes.png"], 1);

    // The image scaled to 128 x 128, and written beside the art as a 24-bit bitmap.
    const gdi::Bitmap& picture = *first->GetBitmap();
    EXPECT_EQ(picture.Width(), PreviewCache::kSize);
    EXPECT_EQ(picture.Height(), PreviewCache::kSize);
    EXPECT_EQ(picture.At(10, 64) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(picture.At(117, 64) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(PreviewCache::GetThumbnailPath("data\\art\\stripes.png"), "data\\art\\preview\\preview_stripes.bmp");
    const std::unique_ptr<Bitmap> stored = LoadBitmapFile("data\\art\\preview\\preview_stripes.bmp");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->bitsPerPixel, 24);
    EXPECT_EQ(stored->width, 128);
    EXPECT_EQ(stored->Pixel(117, 64), 0x0000FFu);

    // Another run (an empty cache) takes the stored picture and leaves the image alone.
    first.reset();
    second.reset();
    cache->PurgeUnused();
    std::unique_ptr<PreviewRef> again = gApp->GetTextureThumbnail("data\\art\\stripes.png");
    ASSERT_NE(again->GetBitmap(), nullptr);
    EXPECT_EQ(files->opens["data\\art\\stripes.png"], 1);
    EXPECT_EQ(again->GetBitmap()->At(117, 64) & 0xFFFFFFu, 0x0000FFu);
}

TEST_F(PreviewCacheTest, AMissingImageIsReportedOnceAndKeptAsNoPicture) {
    std::unique_ptr<PreviewRef> first = gApp->GetTextureThumbnail("data\\art\\gone.png");
    std::unique_ptr<PreviewRef> second = gApp->GetTextureThumbnail("data\\art\\gone.png");
    EXPECT_EQ(first->GetBitmap(), nullptr);
    EXPECT_EQ(first->GetName(), "data\\art\\gone.png");
    EXPECT_EQ(cache->EntryCount(), 1);
    EXPECT_EQ(Count(Log(), "Warning: Error reading data\\art\\gone.png"), 1);
    EXPECT_FALSE(FileThere("data\\art\\preview\\preview_gone.bmp"));
}

TEST_F(PreviewCacheTest, AnEntryOutlivesItsHandlesUntilThePurgeWhichFreesItsSlotForTheNext) {
    WriteImage("data/art/a.png");
    WriteImage("data/art/b.png");
    std::unique_ptr<PreviewRef> a = gApp->GetTextureThumbnail("data\\art\\a.png");
    std::unique_ptr<PreviewRef> b = gApp->GetTextureThumbnail("data\\art\\b.png");
    const int slotA = a->Slot();
    a.reset();
    EXPECT_EQ(cache->GetUseCount(slotA), 0);
    EXPECT_EQ(cache->Find("data\\art\\a.png", 0), slotA) << "held by nothing, but not yet purged";
    cache->PurgeUnused();
    EXPECT_EQ(cache->Find("data\\art\\a.png", 0), -1);
    EXPECT_NE(cache->Find("data\\art\\b.png", 0), -1) << "a handle still holds it";
    EXPECT_NE(b->GetBitmap(), nullptr);
    WriteImage("data/art/c.png");
    std::unique_ptr<PreviewRef> c = gApp->GetTextureThumbnail("data\\art\\c.png");
    EXPECT_EQ(c->Slot(), slotA) << "the freed slot is taken again";
    EXPECT_EQ(cache->SlotTotal(), 2);
}

// A thumbnail that cannot be written (here a file stands where its folder should be) is
// reported and the picture is shown all the same.
TEST_F(PreviewCacheTest, AThumbnailThatCannotBeWrittenIsLoggedAndStillShown) {
    fs::create_directories(dir.File("data/locked"));
    testsupport::WriteWholeFile(dir.File("data/locked/preview"), "in the way");
    WriteImage("data/locked/stripes.png");
    std::unique_ptr<PreviewRef> picture = gApp->GetTextureThumbnail("data\\locked\\stripes.png");
    ASSERT_NE(picture->GetBitmap(), nullptr);
    EXPECT_EQ(picture->GetBitmap()->At(10, 64) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(Count(Log(), "Error writing data\\locked\\preview\\preview_stripes.bmp"), 1);
}

TEST_F(PreviewCacheTest, AModelIsRenderedAloneAndOnlyItsPlainPictureIsKeptBesideIt) {
    WriteModel("data/art/crate.ism", 40.0f, 30.0f, 2.0f);
    std::unique_ptr<PreviewRef> plain = gApp->GetModelThumbnail("data\\art\\crate.ism");
    ASSERT_NE(plain->GetBitmap(), nullptr);
    // Centred and framed: the panel nearly fills the picture's width, with white above and
    // below it.
    ExpectFramed(*plain->GetBitmap(), 6);
    EXPECT_TRUE(FileThere("data\\art\\preview\\preview_crate.bmp"));
    EXPECT_EQ(cache->Find("data\\art\\crate.ism", 0), plain->Slot());

    // With overrides: an entry of its own under the list's hash, and no file.
    std::filesystem::remove(dir.File("data/art/preview/preview_crate.bmp"));
    UserMaterialList overrides;
    overrides.Build(App::GetModel("data\\art\\crate.ism"));
    ASSERT_FALSE(overrides.Entries().empty());
    overrides.Entries()[0].mode = UserMaterial::kSolidColour;
    overrides.Entries()[0].colour = 0xFFC02020u;
    ASSERT_NE(overrides.Hash(), 0);
    std::unique_ptr<PreviewRef> red = gApp->GetModelThumbnail("data\\art\\crate.ism", &overrides);
    ASSERT_NE(red->GetBitmap(), nullptr);
    EXPECT_NE(red->Slot(), plain->Slot());
    EXPECT_EQ(cache->Find("data\\art\\crate.ism", overrides.Hash()), red->Slot());
    EXPECT_FALSE(FileThere("data\\art\\preview\\preview_crate.bmp"));
    const std::uint32_t centre = red->GetBitmap()->At(64, 64);
    EXPECT_GT((centre >> 16) & 0xFF, (centre >> 8) & 0xFF) << "the override's red, not the model's green";
    // The pictures' private copies of the model are gone again.
    int instances = 0;
    for (std::size_t i = 0; i < gApp->ModelCache()->SlotCount(); ++i) {
        const Resource* r = gApp->ModelCache()->Slot(i);
        instances += r && StartsWithNoCase(r->Name(), "data\\art\\crate.ism|");
    }
    EXPECT_EQ(instances, 0);
}

// A deep model (a waterfall's ledge, 200 deep for 40 wide) is framed by its front, not by its
// centre, which would put the eye inside it.
TEST_F(PreviewCacheTest, ADeepModelIsSeenWholeFromInFrontOfIt) {
    WriteModel("data/art/ledge.ism", 40.0f, 30.0f, 200.0f);
    std::unique_ptr<PreviewRef> ledge = gApp->GetModelThumbnail("data\\art\\ledge.ism");
    ASSERT_NE(ledge->GetBitmap(), nullptr);
    ExpectFramed(*ledge->GetBitmap(), 6);
}

// A board less than a unit high would show only its edge: it is turned to face the eye.
TEST_F(PreviewCacheTest, AFlatModelIsRenderedFaceOn) {
    WriteModel("data/art/board.ism", 40.0f, 0.0f, 20.0f);
    std::unique_ptr<PreviewRef> board = gApp->GetModelThumbnail("data\\art\\board.ism");
    ASSERT_NE(board->GetBitmap(), nullptr);
    EXPECT_GT(Drawn(*board->GetBitmap()), 128 * 128 / 8);
}

// The plan view's narrow field puts the eye a dozen model sizes away: a tall model would lie
// beyond 1200 and its picture stay empty; the far plane reaches past it instead.
TEST_F(PreviewCacheTest, ATallModelSeenWithThePlanViewsNarrowFieldIsStillDrawn) {
    WriteModel("data/art/tower.ism", 100.0f, 300.0f, 20.0f);
    gView->ResetCameras(2688.0f, 2688.0f);  // as a new lot sets them: the plan view current
    ASSERT_EQ(gView->CurrentSetting().fov, View::kTopDownFov);
    const float nearBefore = gView->GetNearPlane(), farBefore = gView->GetFarPlane();
    const std::unique_ptr<Bitmap> picture = thumbnail::RenderModel("data\\art\\tower.ism", nullptr, PreviewCache::kSize);
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(Drawn(ToInterfaceBitmap(*picture)), 128 * 128 / 8);
    EXPECT_EQ(gView->GetNearPlane(), nearBefore) << "the view's clip planes are put back";
    EXPECT_EQ(gView->GetFarPlane(), farBefore);
    const BoundingBox tower(Vec3(-50, -150, -10), Vec3(50, 150, 10));
    EXPECT_GT(thumbnail::PictureFarPlane(tower, View::kTopDownFov), thumbnail::kFarPlane);
    EXPECT_EQ(thumbnail::PictureFarPlane(tower, View::kPerspectiveFov), thumbnail::kFarPlane);
}

// The picture control: the frame of its look, the thumbnail inside a dark line, the base name
// as its tip, and a click handed to its parent as a press at the control's centre.
TEST_F(PreviewCacheTest, AThumbButtonShowsItsPictureInItsFrameAndPassesAClickToItsParent) {
    ASSERT_TRUE(CreateInterface());
    WriteImage("data/art/stripes.png");
    std::vector<wnd::POINT> presses;
    wnd::WNDCLASS cls;
    cls.name = "test.thumb.parent";
    cls.proc = [&](wnd::HWND h, wnd::UINT m, wnd::WPARAM w, wnd::LPARAM l) -> wnd::LRESULT {
        if (m == wnd::WM_LBUTTONDOWN) presses.push_back({wnd::GET_X_LPARAM(l), wnd::GET_Y_LPARAM(l)});
        return wnd::DefWindowProc(h, m, w, l);
    };
    wnd::RegisterClass(cls);
    wnd::HWND parent = wnd::CreateWindowEx(0, cls.name, "parent", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, 300, 200, nullptr, 0);
    ASSERT_NE(parent, nullptr);
    SwatchButton swatch(0);
    ASSERT_TRUE(swatch.Create(parent, wnd::POINT{10, 20}, 7));
    EXPECT_NE(swatch.ToolTip(), nullptr);
    swatch.SetFile("data\\art\\stripes.png");
    wnd::UpdateWindow(parent);
    wnd::RECT r{};
    wnd::GetWindowRect(swatch.GetHwnd(), &r);
    EXPECT_EQ(wnd::RectWidth(r), 86);
    EXPECT_EQ(wnd::RectHeight(r), 86);
    EXPECT_EQ(swatch.ToolTipText(), "stripes");
    // Look 0: the picture in {5, 5, 81, 81} with a line of RGB(64, 64, 64) around it.
    EXPECT_EQ(wnd::ReadPixel(swatch.GetHwnd(), 4, 40) & 0xFFFFFFu, 0x404040u);
    EXPECT_EQ(wnd::ReadPixel(swatch.GetHwnd(), 10, 40) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(wnd::ReadPixel(swatch.GetHwnd(), 75, 40) & 0xFFFFFFu, 0x0000FFu);
    // The same file in other letters changes nothing; the empty path shows the empty frame.
    const PreviewRef* shown = swatch.Picture();
    swatch.SetFile("DATA\\ART\\STRIPES.PNG");
    EXPECT_EQ(swatch.Picture(), shown);
    swatch.SetFile("");
    EXPECT_EQ(swatch.Picture(), nullptr);
    wnd::UpdateWindow(parent);
    EXPECT_NE(wnd::ReadPixel(swatch.GetHwnd(), 4, 40) & 0xFFFFFFu, 0x404040u);

    wnd::events::MouseMove(parent, 30, 40);
    wnd::events::MouseButtonEvent(parent, 30, 40, wnd::events::MouseButton::Left, true);
    wnd::events::MouseButtonEvent(parent, 30, 40, wnd::events::MouseButton::Left, false);
    program.Pump();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (wnd::POINT{10 + 43, 20 + 43}));
    wnd::DestroyWindow(parent);
    wnd::UnregisterClass(cls.name);
}

}  // namespace
}  // namespace uitest
