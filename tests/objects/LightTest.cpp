// Outdoor lamps: their light in the walkthrough, the night tint of the lightmap, their colour
// and their scene-file keys.

#include <string>
#include <vector>

#include "app/SceneWriter.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "tests/objects/PlacedModelTestSupport.h"

namespace {

using namespace placedtest;

// Runs real lamps through scene updates and realtime start and stop, then reads back the light
// effects, vertex colours and scene text that result. Each test places its lamp through the
// fixture's AddLight and calls scene->Update() before judging it, because a lamp is left dirty by
// a change until that update. An effect is matched to its lamp through ExcludedObject(), which
// carries the lamp's handle. The last test instead follows the colour out to scene text and back
// in.
constexpr int kSunrise = 0;
constexpr int kNoon = 2;
constexpr int kEvening = 5;
constexpr int kLightingPass = 3;

class LightTest : public PlacedFixture {};

TEST_F(LightTest, ALampShinesFromItsMarkerOnlyInTheWalkthroughWithoutTheSunAndTheMarkerIsNeverDrawn) {
    struct Row {
        const char* what;
        int preset;
        bool realtime;
        size_t lights;
    } rows[] = {
        {"sunrise in the walkthrough", kSunrise, true, 1},
        {"evening in the walkthrough", kEvening, true, 1},
        {"noon in the walkthrough", kNoon, true, 0},
        {"sunrise while editing", kSunrise, false, 0},
    };
    // The rows share one scene, so each ends by stopping realtime and deleting its lamp; a lamp
    // left behind would add to the next row's light count.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        settings->SetTimeOfDay(row.preset);
        Light* lamp = AddLight(Vec3(600, 0, 600), 0xFFE0A040u);
        if (row.realtime) {
            ASSERT_TRUE(scene->StartRealtime());
        }
        scene->Update();
        EXPECT_FALSE(lamp->IsDirty());
        EXPECT_EQ(lamp->GetModel()->FindNode("light_garden_point"), nullptr);
        // Finding the glass in the same model shows that the null result above comes from the
        // marker being gone, not from a model without nodes.
        ASSERT_NE(lamp->GetModel()->FindNode("head_glass"), nullptr);
        const std::vector<LightEffect*> lights = Lights();
        // This must stop the test on a mismatch, since front() below is undefined on an empty
        // vector.
        ASSERT_EQ(lights.size(), row.lights);
        if (row.lights == 1) {
            const LightEffect* l = lights.front();
            EXPECT_EQ(l->ExcludedObject(), ObjectHandle(lamp));
            // Channels map from 0..255 to 0..1, so red 0xE0 is 224 / 255, about 0.878. The top
            // byte of the colour takes no part here.
            EXPECT_NEAR(l->Colour().x, 0xE0 / 255.0f, 1e-5f);
            EXPECT_NEAR(l->Colour().y, 0xA0 / 255.0f, 1e-5f);
            EXPECT_NEAR(l->Colour().z, 0x40 / 255.0f, 1e-5f);
            // In the lamp's head, shining down.
            EXPECT_NEAR(l->Position().x, 600.0f, 0.5f);
            EXPECT_NEAR(l->Position().z, 600.0f, 0.5f);
            EXPECT_GT(l->Position().y, Origin(lamp).y + 20.0f);
            EXPECT_LT(l->Position().y, lamp->GetBounds().max.y);
            // For a unit direction, y below -0.99 means within about 8 degrees of straight down.
            EXPECT_LT(l->Direction().y, -0.99f);
        }
        if (row.realtime) {
            ASSERT_TRUE(scene->StopRealtime());
        }
        scene->DeleteObject(lamp, true);
    }
}

TEST_F(LightTest, ALampMovedInTheWalkthroughShinesFromItsNewPlaceOnly) {
    settings->SetTimeOfDay(kSunrise);
    Light* lamp = AddLight(Vec3(600, 0, 600));
    Light* other = AddLight(Vec3(1200, 0, 600));
    ASSERT_TRUE(scene->StartRealtime());
    ASSERT_EQ(Lights().size(), 2u);
    for (int step = 1; step <= 3; ++step) {
        // The moves add up: from x = 600 the three steps reach 700, 800 and 900, which is what the
        // position check below computes from step.
        lamp->Translate(*lamp->GetMatrix(), lamp->GetPosition(), Vec3(100, 0, 0));
        EXPECT_TRUE(lamp->IsDirty());
        scene->Update();
        // All effects of this lamp are gathered rather than the first match, so that one left at
        // the old place would show up as a second entry.
        std::vector<LightEffect*> own;
        for (LightEffect* l : Lights()) {
            if (l->ExcludedObject() == ObjectHandle(lamp)) own.push_back(l);
        }
        ASSERT_EQ(own.size(), 1u) << "after move " << step;
        EXPECT_NEAR(own.front()->Position().x, 600.0f + 100.0f * static_cast<float>(step), 0.5f);
        EXPECT_EQ(Lights().size(), 2u) << "the other lamp keeps its light";
    }
    // A colour change makes the light again in the new colour, still one.
    lamp->SetProperty(Light::kPropIdColor, "255", nullptr);
    scene->Update();
    ASSERT_EQ(Lights().size(), 2u);
    ASSERT_TRUE(scene->StopRealtime());
    EXPECT_TRUE(Lights().empty());
    (void)other;
}

TEST_F(LightTest, AtNightTheLightingPassTintsTheGlassWithHalfTheColourAndTheRestWithAQuarter) {
    struct Row {
        int preset;
        bool tinted;
    } rows[] = {{kSunrise, true}, {kEvening, true}, {kNoon, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset);
        settings->SetTimeOfDay(row.preset);
        Light* lamp = AddLight(Vec3(600, 0, 600), Light::kDefaultColour);
        scene->Update();
        // The lamp writes its tint into the vertex colours of its own model's meshes, so the test
        // reads them back from there after the pass.
        LightmapContext lighting(kLightingPass);
        lamp->AddToLightmap(lighting);
        std::vector<NodeMatch> nodes;
        lamp->GetModel()->FindNodesByPrefix("", nodes);
        int glass = 0, other = 0;
        for (const NodeMatch& n : nodes) {
            // Glass is recognised by its node name alone; any node with "glass" somewhere in its
            // name, such as head_glass, takes the stronger tint.
            const bool isGlass = n.node->GetName().find("glass") != std::string::npos;
            for (const auto& mesh : n.node->Meshes()) {
                const std::vector<std::uint32_t> colours = mesh->CopyColours();
                // Without a tint the meshes carry no vertex colours at all, not a neutral colour
                // on each vertex.
                if (!row.tinted) {
                    EXPECT_TRUE(colours.empty()) << n.node->GetName();
                    continue;
                }
                // Half and a quarter of a channel of 192 are 96 and 48, which are 0x60 and 0x30.
                // Alpha stays full.
                const std::uint32_t expected = isGlass ? 0xFF606060u : 0xFF303030u;
                // Comparing whole vectors checks the count as well: there must be one colour per
                // vertex, all of them equal.
                EXPECT_EQ(colours, std::vector<std::uint32_t>(mesh->GetVertexCount(), expected)) << n.node->GetName();
                ++(isGlass ? glass : other);
            }
        }
        // The counts keep the loop from passing without having compared both a glass mesh and
        // another one.
        if (row.tinted) {
            EXPECT_GT(glass, 0);
            EXPECT_GT(other, 0);
        }
        scene->DeleteObject(lamp, true);
    }
}

TEST_F(LightTest, ALampsSectionEndsWithItsColourAndAFileWithoutOneReadsBlack) {
    Light* lamp = AddLight(Vec3(600, 0, 600), 0x00FF8000u);
    EXPECT_EQ(Make<Light>()->Color(), 0u) << "a new lamp's own colour; the class default is the Add tool's";
    scene->Update();
    const std::string text = SceneText(*scene);
    // Later searches start from this offset, so keys of objects written earlier in the file cannot
    // match.
    const size_t section = text.find("[Class]=Light\n");
    ASSERT_NE(section, std::string::npos);
    // The key is written in decimal: 0x00FF8000 is 255 * 65536 + 128 * 256 = 16744448.
    const size_t colour = text.find("Color=16744448\n", section);
    ASSERT_NE(colour, std::string::npos);
    EXPECT_LT(text.find("Aspect=1\n", section), colour);
    // "Color=16744448\n" is 15 characters long, so this takes the 8 characters that follow the
    // line, enough to tell a new section header from another key.
    const std::string next = text.substr(colour + 15, 8);
    EXPECT_TRUE(next == "[Class]=" || next == "FilterCo") << "the last key of the section, not " << next;

    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(WithoutNumbers(SceneText(*scene)), WithoutNumbers(text));
    // A count of one shows that opening the text replaces the scene's lamp instead of adding a
    // second beside it.
    ASSERT_EQ(All<Light>().size(), 1u);
    EXPECT_EQ(All<Light>()[0]->Color(), 0x00FF8000u);
    EXPECT_FALSE(All<Light>()[0]->IsDirty()) << "a loaded lamp made its sources at once";

    std::string black = text;
    // Removes the whole line with its newline. The search cannot fail here, as the same text was
    // found above; erase would throw on npos.
    black.erase(black.find("Color=16744448\n"), 15);
    ASSERT_TRUE(OpenText(black));
    ASSERT_EQ(All<Light>().size(), 1u);
    EXPECT_EQ(All<Light>()[0]->Color(), 0u);
    (void)lamp;
}

}  // namespace
