// A lamp and a spray made through the scene's effect library, drawn by the scene in realtime on
// both devices: the lamp's corona shows, goes when a wall comes between the eye and the lamp,
// and the spray moves from frame to frame. The software renderer draws no coronas at all (its
// corona shader draws nothing), so there the corona's state is checked and its pixels must not
// appear. The frames are kept in $TW_SHOT_DIR when it is set.

#include <gtest/gtest.h>

#include <string>

#include "tests/lighteffects/LightEffectsTestSupport.h"

namespace lighttest {
namespace {

const Vec3 kLamp(0, 30, 0);
const Vec3 kSpray(-30, 50, 0);
const Vec3 kClear(0, 40, -100);
const Vec3 kBlocked(80, 40, -100);

int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
int Brightness(std::uint32_t argb) { return Red(argb) + static_cast<int>(((argb >> 8) & 0xFF) + (argb & 0xFF)); }

struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

template <typename Base>
class EffectScene : public Base {
protected:
    // Where the spray can reach on the screen: around the emitter, down to where its drops fall.
    Box SprayBox() const {
        const wnd::POINT a = this->ScreenOf(kSpray + Vec3(-40, 40, 0));
        const wnd::POINT b = this->ScreenOf(kSpray + Vec3(40, -90, 0));
        return Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Pixels that differ inside and outside the box.
    static void Compare(const img::Image& a, const img::Image& b, const Box& box, int& inside, int& outside) {
        inside = outside = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                if ((a.At(x, y) & 0xFFFFFFu) == (b.At(x, y) & 0xFFFFFFu)) continue;
                ++(box.Holds(x, y) ? inside : outside);
            }
        }
    }
    // The frame without the coronas: what the scene shows beneath them.
    img::Image WithoutCoronas() {
        this->settings->coronas = false;
        img::Image picture = this->Picture();
        this->settings->coronas = true;
        return picture;
    }

    void Run(const std::string& device) {
        auto* settings = this->settings;
        Scene* scene = this->scene;
        const bool drawsCoronas = !this->device->IsSoftware();
        settings->coronas = true;
        settings->SetTimeOfDay(5);  // the evening: lamps at 0.8 of their colour
        this->AddWall(Vec3(20, 0, -40), Vec3(70, 60, -35));
        this->Look(kClear, kLamp);
        ASSERT_TRUE(scene->StartRealtime());

        // As a garden lamp and a fountain make them.
        auto* lamp = static_cast<LightEffect*>(scene->CreateEffect("light_garden_point", kLamp, Vec3(0, 0, 1), nullptr));
        ASSERT_NE(lamp, nullptr);
        lamp->SetColour(Vec3(1.0f, 0.85f, 0.6f));
        auto* spray = static_cast<ParticleEmitter*>(scene->CreateEffect("fountain_spray_sm", kSpray, Vec3(1.5f, 2, 1), nullptr));
        ASSERT_NE(spray, nullptr);
        ASSERT_TRUE(spray->IsKindOf(kClassParticleEmitter));
        spray->ScaleSizes(3.0f);
        this->Frames(20);
        ASSERT_NE(lamp->GetCorona(), nullptr);
        EXPECT_EQ(lamp->GetCorona()->Visibility(), 1.0f);
        EXPECT_GT(spray->LiveCount(), 3u);

        // The corona shows at the lamp, added to whatever lies beneath it.
        const img::Image lit = this->Picture();
        this->Keep(lit, device + "_corona_and_spray");
        const img::Image beneath = WithoutCoronas();
        const wnd::POINT lampAt = this->ScreenOf(kLamp);
        int corona = 0, elsewhere = 0;
        Compare(lit, beneath, Box{lampAt.x - 17, lampAt.y - 17, lampAt.x + 17, lampAt.y + 17}, corona, elsewhere);
        EXPECT_EQ(elsewhere, 0);
        if (drawsCoronas) {
            EXPECT_GT(Red(lit.At(lampAt.x, lampAt.y)), Red(beneath.At(lampAt.x, lampAt.y)) + 80);
            EXPECT_GT(corona, 300);
        } else {
            EXPECT_EQ(corona, 0);
        }

        // The spray moves on from frame to frame, and nothing else does.
        const Box sprayBox = SprayBox();
        int sprayPixels = 0;
        for (int y = 0; y < beneath.height; ++y) {
            for (int x = 0; x < beneath.width; ++x) sprayPixels += sprayBox.Holds(x, y) && Brightness(beneath.At(x, y)) > 60;
        }
        EXPECT_GT(sprayPixels, 40);
        this->Frame();
        const img::Image later = WithoutCoronas();
        this->Keep(later, device + "_spray_next_frame");
        int moved = 0, still = 0;
        Compare(beneath, later, sprayBox, moved, still);
        EXPECT_GT(moved, 40);
        EXPECT_EQ(still, 0);

        // Behind the wall: the next occlusion test hides the corona and it fades out, although it
        // is drawn without any depth test.
        this->Look(kBlocked, kLamp);
        this->Frames(8);
        EXPECT_FALSE(lamp->GetCorona()->IsVisible());
        EXPECT_EQ(lamp->GetCorona()->Visibility(), 0.0f);
        const img::Image hidden = this->Picture();
        this->Keep(hidden, device + "_corona_hidden");
        const wnd::POINT hiddenAt = this->ScreenOf(kLamp);
        EXPECT_GT(Brightness(hidden.At(hiddenAt.x, hiddenAt.y)), 30) << "the wall covers the lamp";
        int differing = 0, none = 0;
        Compare(hidden, WithoutCoronas(), Box{0, 0, 0, 0}, none, differing);
        EXPECT_EQ(differing, 0);

        // Back in the open it fades in again.
        this->Look(kClear, kLamp);
        this->Frames(8);
        EXPECT_EQ(lamp->GetCorona()->Visibility(), 1.0f);
        const img::Image again = this->Picture();
        this->Keep(again, device + "_corona_again");
        if (drawsCoronas) {
            EXPECT_GT(Red(again.At(lampAt.x, lampAt.y)), Red(beneath.At(lampAt.x, lampAt.y)) + 80);
        }
    }
};

using SoftwareEffectScene = EffectScene<LightScene>;
using HardwareEffectScene = EffectScene<HardwareLightScene>;

TEST_F(SoftwareEffectScene, ShowsTheCoronaHidesItBehindTheWallAndAnimatesTheSpray) { Run("software"); }
TEST_F(HardwareEffectScene, ShowsTheCoronaHidesItBehindTheWallAndAnimatesTheSpray) { Run("hardware"); }

}  // namespace
}  // namespace lighttest
