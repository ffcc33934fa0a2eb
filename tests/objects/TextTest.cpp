// 3-D text: the line layout on a glyph source whose glyphs are boxes, the edits that rebuild
// and those that do not, the limits of its height, and one real line of an outline font laid
// flat and read from above.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/math/HitQuery.h"
#include "objects/Text.h"
#include "platform/text3d/GlyphMesh.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "tests/objects/AnnotationTestSupport.h"

namespace {

// Every glyph a box 0.5 wide, capitals 1 tall and others 0.5, advancing 0.6; a line holding
// "HUGE" comes out with more vertices than 16-bit indices address.
class BoxGlyphs : public text3d::GlyphSource {
public:
    bool SelectFont(const text3d::FontRequest& font) override {
        fonts.push_back(font);
        return true;
    }
    bool CreateText(std::string_view utf8, float, text3d::GlyphMesh& out) override {
        out = text3d::GlyphMesh();
        requested.emplace_back(utf8);
        float pen = 0.0f;
        for (char c : utf8) {
            if (c != ' ') {
                const float top = (c >= 'A' && c <= 'Z') ? 1.0f : 0.5f;
                const auto base = static_cast<std::uint32_t>(out.vertices.size());
                for (const auto& [x, y] : {std::pair{pen, 0.0f}, {pen + 0.5f, 0.0f}, {pen + 0.5f, top}, {pen, top}}) {
                    text3d::GlyphVertex v;
                    v.x = x;
                    v.y = y;
                    out.vertices.push_back(v);
                }
                for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) out.indices.push_back(base + i);
            }
            pen += 0.6f;
        }
        if (utf8 == "HUGE") out.vertices.resize(70000, out.vertices.front());
        return true;
    }
    float LeadingRatio() const override { return 0.25f; }

    std::vector<text3d::FontRequest> fonts;
    std::vector<std::string> requested;
};

class TextTest : public annotationtest::AnnotationFixture {
protected:
    Text* AddText(const std::string& lines, int align = Text::kAlignLeft, float height = 12.0f) {
        auto* t = Make<Text>();
        t->Place(Vec3(), lines, 0, Text::kRegular, 0xFFFFFFFFu, height, 0.0f, align);
        scene->AddObject(t, true);
        t->BuildMeshesWith(glyphs);
        return t;
    }
    static std::vector<ModelNode*> Lines(Text* t) {
        std::vector<ModelNode*> out;
        for (const auto& child : t->GetModel()->GetRootNode()->Children()) out.push_back(child.get());
        return out;
    }
    static Vec3 Offset(ModelNode* node) { return node->GetMatrix().GetTranslation(); }

    BoxGlyphs glyphs;
};

TEST_F(TextTest, LinesStepDownByTheTallestLineAndItsLeadingAndBlankLinesKeepTheirPlace) {
    Text* t = AddText("AB\n\n  xy");
    const std::vector<ModelNode*> lines = Lines(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->GetName(), "Line 0");
    EXPECT_EQ(lines[1]->GetName(), "Line 2");
    // Step = 1 + 1 x 0.25; the third line lies two steps below the first (towards -z).
    EXPECT_NEAR(Offset(lines[0]).z, 0.0f, 1e-5f);
    EXPECT_NEAR(Offset(lines[1]).z, -2.5f, 1e-5f);
    // Leading blanks are not drawn; the glyphs lie flat with their tops towards +z.
    EXPECT_EQ(glyphs.requested, (std::vector<std::string>{"AB", "xy"}));
    const Vec3 top = Vec3(0.0f, 1.0f, 0.0f).Transform(lines[0]->GetMatrix()) - Offset(lines[0]);
    EXPECT_NEAR(top.z, 1.0f, 1e-5f);
    EXPECT_NEAR(top.y, 0.0f, 1e-5f);
    // One line is Height tall.
    EXPECT_FLOAT_EQ(t->LineScale(), 12.0f);
}

TEST_F(TextTest, AlignmentLinesUpTheLinesOnTheWidest) {
    struct Case {
        int align;
        float shortLineX;
    };
    // "AAA" is 1.7 wide, "A" 0.5.
    for (const Case c : {Case{Text::kAlignLeft, 0.0f}, Case{Text::kAlignCenter, 0.6f}, Case{Text::kAlignRight, 1.2f}}) {
        Text* t = AddText("AAA\nA", c.align);
        const std::vector<ModelNode*> lines = Lines(t);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NEAR(Offset(lines[0]).x, 0.0f, 1e-5f) << c.align;
        EXPECT_NEAR(Offset(lines[1]).x, c.shortLineX, 1e-5f) << c.align;
        Remove(t);
    }
}

TEST_F(TextTest, EmptyBlankAndOverlongTextsAndTheFontRequest) {
    Text* t = AddText("");
    EXPECT_EQ(glyphs.requested, (std::vector<std::string>{"Text"}));
    EXPECT_EQ(Lines(t).size(), 1u);

    // An all-blank text shows nothing and keeps the scale it had.
    t->SetProperty(Text::kPropIdHeight, "24", nullptr);
    t->BuildMeshesWith(glyphs);
    EXPECT_FLOAT_EQ(t->LineScale(), 24.0f);
    t->SetProperty(Text::kPropIdText, "   \n ", nullptr);
    t->BuildMeshesWith(glyphs);
    EXPECT_TRUE(Lines(t).empty());
    EXPECT_FLOAT_EQ(t->LineScale(), 24.0f);
    EXPECT_TRUE(std::isfinite(t->GetMatrix()->m[0][0]));

    // A line beyond 16-bit indices shows the notice instead.
    glyphs.requested.clear();
    t->SetProperty(Text::kPropIdText, "HUGE", nullptr);
    t->BuildMeshesWith(glyphs);
    EXPECT_EQ(glyphs.requested, (std::vector<std::string>{"HUGE", Text::kTooLong}));
    ASSERT_EQ(Lines(t).size(), 1u);
    std::vector<Mesh*> meshes;
    t->GetModel()->GetMeshes(meshes);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->GetVertexCount(), 4 * 15);

    // Style 3 asks for bold italic at 12 points.
    t->SetProperty(Text::kPropIdStyle, "3", nullptr);
    t->BuildMeshesWith(glyphs);
    ASSERT_FALSE(glyphs.fonts.empty());
    EXPECT_TRUE(glyphs.fonts.back().bold);
    EXPECT_TRUE(glyphs.fonts.back().italic);
    EXPECT_EQ(glyphs.fonts.back().points, 12);
}

TEST_F(TextTest, AnUnknownFontIndexTakesTheFirstFamily) {
    const std::vector<std::string> families = {"Alpha", "Beta", "Gamma"};
    struct Case {
        int index;
        const char* face;
    };
    for (const Case c : {Case{0, "Alpha"}, Case{2, "Gamma"}, Case{3, "Alpha"}, Case{-1, "Alpha"}, Case{99999, "Alpha"}}) {
        EXPECT_EQ(Text::FaceForIndex(families, c.index), c.face) << c.index;
    }
    EXPECT_EQ(Text::FaceForIndex({}, 4), "");
}

TEST_F(TextTest, EditsRebuildExceptTheAngleAndColoursReadUnsigned) {
    Text* t = AddText("AB");
    ASSERT_FALSE(t->IsDirty());
    t->SetProperty(Text::kPropIdAngle, "90", nullptr);
    EXPECT_FALSE(t->IsDirty());
    const Vec3 x = Vec3(1, 0, 0).Transform(*t->GetMatrix()) - t->GetMatrix()->GetTranslation();
    EXPECT_NEAR(x.z, 12.0f, 1e-3f);  // turned by minus the angle about y

    t->SetProperty(Text::kPropIdColour, "4294901760", nullptr);
    EXPECT_TRUE(t->IsDirty());
    EXPECT_EQ(t->Colour(), 0xFFFF0000u);
    std::string text;
    t->GetProperty(Text::kPropIdColour, text, nullptr);
    EXPECT_EQ(text, "4294901760");
    t->SetProperty(Text::kPropIdColour, "99999999999", nullptr);
    EXPECT_EQ(t->Colour(), 0xFFFF0000u);
}

TEST_F(TextTest, TheScaleToolHoldsTheHeightBetweenSixAnd240) {
    Text* t = AddText("AB");
    struct Case {
        float delta;
        float height;
    };
    for (const Case c : {Case{29.0f, 240.0f}, Case{-0.9f, 6.0f}, Case{1.0f, 24.0f}, Case{-2.0f, 6.0f}}) {
        t->Scale(*t->GetMatrix(), Vec3(), Vec3(), t->GetScale(), Vec3(c.delta, c.delta, c.delta));
        EXPECT_FLOAT_EQ(t->Height(), c.height) << c.delta;
        EXPECT_TRUE(t->IsDirty());
        t->SetProperty(Text::kPropIdHeight, "12", nullptr);
    }
}

TEST_F(TextTest, ARealLineLiesFlatFacesUpAndReadsUnmirroredFromAbove) {
    auto* t = Make<Text>();
    t->Place(Vec3(50, 0, 50), "F", 0, Text::kRegular, 0xFFFFFFFFu, 12.0f, 0.0f, Text::kAlignLeft);
    scene->AddObject(t, true);
    Model* model = t->GetModel();
    const Matrix root = model->GetRootNode()->GetMatrix();
    const std::vector<ModelNode*> lines = Lines(t);
    ASSERT_EQ(lines.size(), 1u);
    const Matrix world = lines[0]->GetMatrix() * root;
    ASSERT_EQ(lines[0]->Meshes().size(), 1u);
    const Mesh& mesh = *lines[0]->Meshes()[0];
    const std::vector<MeshVertex> vertices = mesh.CopyVertices();
    const std::vector<std::uint16_t> indices = mesh.CopyIndices();
    ASSERT_GT(indices.size(), 6u);
    std::vector<Vec3> placed;
    BoundingBox box;
    for (const MeshVertex& v : vertices) {
        placed.push_back(v.position.Transform(world));
        box.Extend(placed.back());
        const Vec3 up = v.normal.Transform(lines[0]->GetMatrix()) - Vec3().Transform(lines[0]->GetMatrix());
        EXPECT_NEAR(up.y, 1.0f, 1e-4f);
    }
    EXPECT_NEAR(box.Size().y, 0.0f, 1e-3f);
    EXPECT_NEAR(box.Size().z, 12.0f, 0.05f);
    EXPECT_GE(box.min.x, 49.0f);
    // Every face is clockwise seen from above, the front-face winding.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3& a = placed[indices[i]];
        const Vec3& b = placed[indices[i + 1]];
        const Vec3& c = placed[indices[i + 2]];
        EXPECT_GE((b - a).Cross(c - a).y, -1e-4f) << "triangle " << i / 3;
    }
    // An "F" read from above: its arms reach right only in the upper half, and its foot is
    // the stem alone, at the left.
    const Vec3 size = box.Size();
    for (const Vec3& p : placed) {
        if (p.x > box.min.x + 0.6f * size.x) {
            EXPECT_GT(p.z, box.min.z + 0.4f * size.z);
        }
        if (p.z < box.min.z + 0.2f * size.z) {
            EXPECT_LT(p.x, box.min.x + 0.5f * size.x);
        }
    }
}

}  // namespace
