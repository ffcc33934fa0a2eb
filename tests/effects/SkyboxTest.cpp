// The sky: what each time of day chooses (textures, moon, flare), what stays across changes,
// and pictures of the sky drawn by the software device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/Persist.h"
#include "render/Corona.h"
#include "render/HwDevice.h"
#include "tests/effects/SkyTestSupport.h"

namespace skytest {
namespace {

const char* const kPresetNames[6] = {"sunrise", "morning", "noon", "afternoon", "sunset", "evening"};

class SkyboxTest : public SkyFixture {};

TEST_F(SkyboxTest, TheSceneMakesTheSkyForTheCurrentTimeOfDayScaledAndAtTheOrigin) {
    Skybox* sky = Sky();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->PresetIndex(), 1);  // the settings' default: morning
    ASSERT_NE(sky->GetModel(), nullptr);
    EXPECT_TRUE(sky->GetModel()->GetRootNode()->GetMatrix().NearlyEqual(Matrix::Scaling(2688, 2688, 2688), 1e-3f));
    EXPECT_EQ(sky->GetBounds().min, Vec3());
    EXPECT_EQ(sky->GetBounds().max, Vec3());
    EXPECT_EQ(sky->GetRenderPriority(), 0x01000000);
    // Neither lit nor casting shadows in the lightmap build; still written to scene files.
    EXPECT_FALSE(sky->HasFlag(Object::kFlagLightmapOdd | Object::kFlagLightmapEven));
    EXPECT_TRUE(sky->HasFlag(Object::kFlagPersisted));
    EXPECT_TRUE(sky->IsKindOf(kClassSkybox));
    EXPECT_STREQ(sky->GetClassName(), "Skybox");
}

TEST_F(SkyboxTest, EachPresetTexturesEveryFaceWithItsOwnPicturesAndChoosesTheMoon) {
    for (int preset : {2, 0, 5, 3, 4, 1, 5}) {
        SCOPED_TRACE(kPresetNames[preset]);
        settings->SetTimeOfDay(preset);
        Skybox* sky = Sky();
        EXPECT_EQ(sky->PresetIndex(), preset);

        std::vector<std::string> expected;
        for (const char* face : {"east", "west", "top", "bottom", "north", "south"}) {
            expected.push_back(std::string("data\\skybox\\sky_") + kPresetNames[preset] + "_" + face + ".jpg");
        }
        EXPECT_EQ(TextureNames(), expected);
        std::vector<Mesh*> meshes;
        sky->GetModel()->GetMeshes(meshes);
        for (Mesh* mesh : meshes) EXPECT_EQ(mesh->GetMaterial().GetShader(), shaderid::kSkybox);
        // The pictures themselves are there: none fell back to the default picture.
        for (Mesh* mesh : meshes) EXPECT_TRUE(mesh->GetMaterial().GetDiffuseTexture()->Flags() & Texture::kLoaded);

        if (preset == AppSettings::kEveningPreset) {
            ASSERT_NE(sky->GetMoonTexture(), nullptr);
            EXPECT_EQ(sky->GetMoonTexture()->Name(), "data\\skybox\\moon.tga");
        } else {
            EXPECT_EQ(sky->GetMoonTexture(), nullptr);
        }
        // The scale survives every change.
        EXPECT_TRUE(sky->GetModel()->GetRootNode()->GetMatrix().NearlyEqual(Matrix::Scaling(2688, 2688, 2688), 1e-3f));
    }
    EXPECT_FALSE(log.Has("Texture data\\skybox\\sky_morning_top.jpg not found, loading default"));
}

TEST_F(SkyboxTest, ChoosingThePresetAlreadyShownChangesNothing) {
    settings->SetTimeOfDay(3);
    Model* shown = Sky()->GetModel();
    settings->SetTimeOfDay(3);
    EXPECT_EQ(Sky()->GetModel(), shown);
    Sky()->SetTimeOfDay(3);
    EXPECT_EQ(Sky()->GetModel(), shown);
    settings->SetTimeOfDay(4);
    EXPECT_NE(Sky()->GetModel(), shown);
}

// Programs that only build or read scenes have no render device: changing the time of day
// there must not read the model or any picture (which needs one); the sky catches up when it
// is first drawn.
TEST_F(SkyboxTest, WithoutADeviceTheSkyWaitsUntilItIsDrawn) {
    Model* shown = Sky()->GetModel();
    Device* saved = gDevice;
    gDevice = nullptr;
    settings->SetTimeOfDay(5);
    EXPECT_EQ(Sky()->PresetIndex(), 5);
    EXPECT_EQ(Sky()->GetModel(), shown);
    EXPECT_EQ(Sky()->GetMoonTexture(), nullptr);
    gDevice = saved;

    RenderSky(Vec3(), Vec3(0, 0, 1));
    EXPECT_NE(Sky()->GetModel(), shown);
    EXPECT_EQ(TextureNames().front(), "data\\skybox\\sky_evening_east.jpg");
    EXPECT_NE(Sky()->GetMoonTexture(), nullptr);
    EXPECT_TRUE(Sky()->GetModel()->GetRootNode()->GetMatrix().NearlyEqual(Matrix::Scaling(2688, 2688, 2688), 1e-3f));
}

TEST_F(SkyboxTest, ASkyReadFromAFileTakesTheTimeOfDayAndBecomesTheScenesSky) {
    settings->SetTimeOfDay(2);
    auto* loaded = static_cast<Skybox*>(app->CreateObject(kClassSkybox));
    EXPECT_EQ(loaded->PresetIndex(), -1);
    MemoryStream stream;
    const std::string text = "Index=-1\nMagic=0\n";
    stream.SetData(text.data(), text.size());
    Persist persist(&stream);
    loaded->Load(persist);
    EXPECT_EQ(loaded->PresetIndex(), 2);
    EXPECT_EQ(scene->GetSkybox(), loaded);
    EXPECT_TRUE(loaded->GetModel()->GetRootNode()->GetMatrix().NearlyEqual(Matrix::Scaling(2688, 2688, 2688), 1e-3f));
    app->DeleteNow(loaded);
    EXPECT_EQ(scene->GetSkybox(), nullptr);
}

TEST_F(SkyboxTest, OnTheSoftwareDeviceThereIsNeverASunFlare) {
    settings->SetTimeOfDay(2);  // noon: the sun is shown
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_EQ(Sky()->GetFlare(), nullptr);
    Sky()->CreateFlare();
    EXPECT_EQ(Sky()->GetFlare(), nullptr);
    scene->StopRealtime();
}

// Pictures: the sky alone, exact to the bit on the software device. A missing reference is
// written and the test fails, so that a person looks at it before it is committed;
// TW_UPDATE_GOLDEN=1 rewrites the references.
}  // namespace

struct Frame {
    const char* name;
    int preset;
    bool realtime;
    Vec3 eye;
    Vec3 target;
};

void PrintTo(const Frame& frame, std::ostream* os) { *os << frame.name; }

namespace {

std::string ReferencePath(const std::string& name) {
    return std::string(TW_SOURCE_DIR) + "/tests/effects/reference/" + name + ".png";
}

bool ReadReference(const std::string& name, img::Image& out) {
    std::ifstream in(ReferencePath(name), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !bytes.empty() && img::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

class SkyFrames : public SkyFixture, public ::testing::WithParamInterface<Frame> {};

TEST_P(SkyFrames, MatchTheirReferencesToTheBit) {
    const Frame& f = GetParam();
    settings->SetTimeOfDay(f.preset);
    if (f.realtime) {
        ASSERT_TRUE(scene->StartRealtime());
    }
    const img::Image picture = RenderSky(f.eye, f.target);
    if (f.realtime) scene->StopRealtime();
    // Drawn from the eye's own place: the same picture from anywhere along the way.
    const img::Image moved = RenderSky(f.eye + Vec3(-900, 40, 2500), f.target + Vec3(-900, 40, 2500));
    if (!f.realtime) {
        EXPECT_EQ(picture.texels, moved.texels) << "the sky moved with the eye";
    }

    const std::string path = ReferencePath(f.name);
    const char* update = std::getenv("TW_UPDATE_GOLDEN");
    img::Image reference;
    if ((update && *update == '1') || !ReadReference(f.name, reference)) {
        const std::vector<std::uint8_t> png = img::EncodePng(picture, false);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        FAIL() << "wrote the reference " << path << "; look at it before committing";
    }
    ASSERT_EQ(reference.width, picture.width);
    ASSERT_EQ(reference.height, picture.height);
    int differing = 0;
    for (std::size_t i = 0; i < picture.texels.size(); ++i) differing += (picture.texels[i] | 0xFF000000u) != (reference.texels[i] | 0xFF000000u);
    EXPECT_EQ(differing, 0) << "pixels differ from " << path;
}

INSTANTIATE_TEST_SUITE_P(
    Sky, SkyFrames,
    ::testing::Values(
        // Towards the setting sun in the west, a little upwards: the horizon band, the sun's disc
        // and the lit clouds.
        Frame{"sky_sunset_west", 4, false, Vec3(1200, 60, 800), Vec3(200, 260, 900)},
        // Up into the noon sky, turned so that three faces and the top meet in the picture.
        Frame{"sky_noon_up", 2, false, Vec3(0, 60, 0), Vec3(300, 700, 300)},
        // The evening in realtime: the starry sky with the moon drawn towards the west.
        Frame{"sky_evening_moon", 5, true, Vec3(400, 60, -300), Vec3(-600, 1060, -300)}),
    [](const auto& info) { return std::string(info.param.name); });

// The sun flare needs the hardware device.
class HardwareSkyTest : public SkyFixture {
protected:
    bool MakeDevice() override {
        if (!gpu::CheckOpenGl().supported) {
            return false;
        }
        auto hw = std::make_unique<HwDevice>();
        EXPECT_TRUE(hw->Init(viewport, fullscreen.get()));
        device = std::move(hw);
        return true;
    }
};

TEST_F(HardwareSkyTest, TheSunFlareLivesFromStartToStopOnlyWhenTheSunShowsAndCoronasAreOn) {
    struct Case {
        int preset;
        bool coronas;
        bool flare;
    };
    for (const Case& c : {Case{2, true, true}, Case{1, true, true}, Case{3, true, true}, Case{0, true, false},
                          Case{4, true, false}, Case{5, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(std::string(kPresetNames[c.preset]) + (c.coronas ? " coronas on" : " coronas off"));
        settings->SetTimeOfDay(c.preset);
        settings->coronas = c.coronas;
        ASSERT_TRUE(scene->StartRealtime());
        Corona* flare = Sky()->GetFlare();
        EXPECT_EQ(flare != nullptr, c.flare);
        if (flare) {
            EXPECT_EQ(flare->GetTexture()->Name(), "data\\skybox\\sun.bmp");
            EXPECT_EQ(flare->Size(), 80.0f);
            EXPECT_GE(flare->FadeEnd(), Corona::kNoFade);
            Sky()->Update();
            // Towards the sun, 5376 units from the eye (the view's eye; none here: the origin).
            const Vec3 towards = AppSettings::DefaultPreset(c.preset).sunDirection.Negate() * 5376.0f;
            EXPECT_NEAR(flare->Position().x, towards.x, 1e-2f);
            EXPECT_NEAR(flare->Position().y, towards.y, 1e-2f);
            EXPECT_NEAR(flare->Position().z, towards.z, 1e-2f);
        }
        // The evening moon does not depend on the coronas.
        EXPECT_EQ(Sky()->GetMoonTexture() != nullptr, c.preset == 5);
        scene->StopRealtime();
        EXPECT_EQ(Sky()->GetFlare(), nullptr);
    }
}

}  // namespace
}  // namespace skytest

namespace skytest {
namespace {

// The hardware device filters the pictures where the software device picks texels, so the two
// pictures agree by area: the mean colour of every 8 x 8 block, within a tolerance.
TEST_F(HardwareSkyTest, DrawsTheSameSkyAsTheSoftwareDeviceWithinATolerance) {
    img::Image reference;
    ASSERT_TRUE(ReadReference("sky_noon_up", reference)) << "run the software pictures first";
    settings->SetTimeOfDay(2);
    const img::Image picture = RenderSky(Vec3(0, 60, 0), Vec3(300, 700, 300));
    ASSERT_EQ(picture.width, reference.width);
    ASSERT_EQ(picture.height, reference.height);
    int worst = 0;
    for (int by = 0; by + 8 <= picture.height; by += 8) {
        for (int bx = 0; bx + 8 <= picture.width; bx += 8) {
            for (int shift : {16, 8, 0}) {
                int a = 0, b = 0;
                for (int y = by; y < by + 8; ++y) {
                    for (int x = bx; x < bx + 8; ++x) {
                        a += static_cast<int>((picture.At(x, y) >> shift) & 0xFFu);
                        b += static_cast<int>((reference.At(x, y) >> shift) & 0xFFu);
                    }
                }
                worst = std::max(worst, std::abs(a - b) / 64);
            }
        }
    }
    EXPECT_LE(worst, 24) << "block means differ by up to " << worst;
}

}  // namespace
}  // namespace skytest

namespace skytest {
namespace {

// While the camera stands still the device draws the static scene once into its capture and
// starts every later frame from it; the sky is part of that picture and draws nothing itself.
void CheckTheCaptureKeepsTheSky(Device& device, hwtest::TestHost& host,
                                const std::function<img::Image()>& draw) {
    const img::Image live = draw();
    host.onRender = [&] { draw(); };
    device.CaptureBackground();
    ASSERT_EQ(device.GetCaptureState(), 2);
    const img::Image still = draw();
    int differing = 0;
    for (std::size_t i = 0; i < live.texels.size(); ++i) differing += live.texels[i] != still.texels[i];
    EXPECT_LE(differing, static_cast<int>(live.texels.size() / 100)) << "the captured frame lost the sky";
    host.onRender = nullptr;
    device.ResetBackgroundCapture();
}

TEST_F(SkyboxTest, TheCapturedStillBackgroundKeepsTheSky) {
    settings->SetTimeOfDay(3);
    CheckTheCaptureKeepsTheSky(*device, host, [&] { return RenderSky(Vec3(0, 60, 0), Vec3(-200, 200, 100)); });
}

TEST_F(HardwareSkyTest, TheCapturedStillBackgroundKeepsTheSky) {
    settings->SetTimeOfDay(3);
    CheckTheCaptureKeepsTheSky(*device, host, [&] { return RenderSky(Vec3(0, 60, 0), Vec3(-200, 200, 100)); });
}

}  // namespace
}  // namespace skytest
