// The 3-D text label. Sections: construction and the font list; meshes and layout;
// transforms; drawing and picking; persistence; properties.

#include "objects/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/App.h"
#include "app/PropEntry.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/ColourText.h"
#include "app/FileHelpers.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Scalar.h"
#include "platform/res/Resources.h"
#include "platform/text3d/GlyphMesh.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"

namespace {

// Builds a flat label as a model with one child node per visible line under a root node. The glyph
// meshes are made at a fixed font size and laid out in that size's units; the root matrix then
// scales them to the wanted height, turns them and moves them into place. Changes to wording,
// font, style, alignment, colour or height mark the text dirty and wait for Update to rebuild it,
// while position and angle normally just rewrite the root matrix. Drawing goes through a deferred
// item that finds the text again by handle.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;
constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;
constexpr int kPickMode = 1;
constexpr int kSolidColourShader = 12;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrText = 1641,
    kStrHeight = 1651,
    kStrAngle = 1723,
    kStrStyleNames = 1752,
    kStrStyle = 1753,
    kStrColour = 1755,
    kStrTextRow = 1763,
    kStrAlignNames = 1765,
    kStrAlign = 1766,
    kStrOptions = 1810,
};

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrText)); }

// The program's glyph source, made on first use and kept for the run.
text3d::GlyphSource& ProgramGlyphSource() {
    static std::unique_ptr<text3d::GlyphSource> source = text3d::CreateOutlineGlyphSource();
    return *source;
}

// The deferred draw names the text by handle: a text deleted before the flush draws nothing.
class TextItem : public RenderItem {
public:
    // Text items share this one fixed distance, whatever their place in the scene.
    explicit TextItem(Text* text) : mHandle(text) { distance = 1.0f; }
    void Render(RenderContext& rc) override {
        Control* c = mHandle.Resolve();
        // The handle may resolve to nothing, and the cast below is valid only for a text object.
        if (!c || !c->IsObject() || !c->IsKindOf(kClassText)) return;
        auto* text = static_cast<Text*>(c);
        Model* model = text->GetModel();
        if (!model) return;
        model->Use();
        // With simplified drawing on, a plain box stands in for the glyphs; a selected text is
        // still drawn in full.
        if (gSettings && gSettings->SimplifiedDrawing() && !text->IsSelected()) {
            rc.DrawBox(model->GetBounds(), kDefaultColour);
            return;
        }
        model->Draw(rc);
        // A selected text that belongs to a group gets no frame of its own.
        if (text->IsSelected() && text->GroupHandle().IsEmpty()) model->DrawScreenRect(rc, kDefaultColour);
    }

private:
    ObjectHandle mHandle;
};

// One line's glyph mesh as the model holds it: normals negated and every triangle reversed,
// so that the faces are front faces seen from above once the line is laid flat.
std::unique_ptr<Mesh> MakeLineMesh(const text3d::GlyphMesh& glyphs, std::uint32_t colour) {
    std::vector<MeshVertex> vertices;
    vertices.reserve(glyphs.vertices.size());
    for (const text3d::GlyphVertex& g : glyphs.vertices) {
        vertices.emplace_back(Vec3(g.x, g.y, g.z), Vec3(-g.nx, -g.ny, -g.nz), 0.0f, 0.0f);
    }
    std::vector<std::uint16_t> indices;
    indices.reserve(glyphs.indices.size());
    // Comparing t + 2 avoids the unsigned wrap that size() - 2 would give on an empty list, and
    // skips an incomplete last triangle. Indices 0 1 2 come out as 2 1 0.
    for (size_t t = 0; t + 2 < glyphs.indices.size(); t += 3) {
        // Narrowed to 16 bits, which can number vertices up to 65535; BuildMeshesWith drops lines
        // above kMaxLineVertices before they get here.
        indices.push_back(static_cast<std::uint16_t>(glyphs.indices[t + 2]));
        indices.push_back(static_cast<std::uint16_t>(glyphs.indices[t + 1]));
        indices.push_back(static_cast<std::uint16_t>(glyphs.indices[t]));
    }
    // The colour is part of the mesh's material, which is why a new colour needs a rebuild.
    const Material material(ColorValue::FromArgb(colour), nullptr, kSolidColourShader, true, false);
    return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                                  static_cast<int>(indices.size()), material, false);
}

BoundingBox BoxOf(const text3d::GlyphMesh& glyphs) {
    BoundingBox box;
    for (const text3d::GlyphVertex& g : glyphs.vertices) box.Extend(Vec3(g.x, g.y, g.z));
    return box;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the font list

Text::Text(int index, std::uint32_t magic) : Object(index, magic) {
    // Clears the same two lightmap flags that a rock border sets on itself.
    RemoveFlags(kFlagLightmapOdd | kFlagLightmapEven);
    char name[32];
    std::snprintf(name, sizeof name, "Text%d", render::NextNameNumber());
    mModel.Set(App::CreateModel(name));
    // The line nodes hang under this root and the label's placement is its matrix, so it has to
    // exist before the first build.
    if (Model* model = GetModel(); model && !model->GetRootNode()) {
        model->SetRootNode(std::make_unique<ModelNode>("root", model));
    }
}

Text::~Text() { mModel.Clear(); }

Model* Text::GetModel() const { return mModel.As<Model>(); }

std::vector<std::string> Text::FontFamilies() {
    std::vector<std::string> names;
    if (!gApp) return names;
    const std::string& list = gApp->FontListText();
    // The part before the first comma is the row's label, not a font: "Label,Arial,Other" gives
    // Arial at index 0 and Other at index 1. A list without a comma has no fonts.
    const size_t first = list.find(',');
    if (first == std::string::npos) return names;
    size_t start = first + 1;
    // The equality lets a trailing comma yield an empty last name, so the indices stay in step
    // with the list text.
    while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        names.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return names;
}

// The font is held as an index, so the same number can mean another face where the list differs.
std::string Text::FontFace() const { return FaceForIndex(FontFamilies(), mFont); }

std::string Text::FaceForIndex(const std::vector<std::string>& families, int index) {
    if (families.empty()) return {};
    // An index the list does not have (another machine's fonts, a damaged file) takes the
    // first family rather than reading past the list.
    const bool known = index >= 0 && static_cast<size_t>(index) < families.size();
    return families[known ? static_cast<size_t>(index) : 0];
}

// ---------------------------------------------------------------------------------------------
// Meshes and layout

void Text::Place(const Vec3& position, const std::string& text, int font, int style, std::uint32_t colour,
                 float height, float angleDeg, int align) {
    // Load passes file values through here, so a position or number that is not finite falls back
    // to zero before it can reach the matrix.
    mPos = IsFiniteVec3(position) ? position : Vec3();
    mText = text;
    mFont = font;
    mStyle = style;
    mColour = colour;
    mHeight = std::isfinite(height) ? height : 0.0f;
    mAngle = std::isfinite(angleDeg) ? angleDeg : 0.0f;
    mAlign = align;
    // Builds at once rather than marking the text dirty, so the bounds are right without waiting
    // for Update.
    BuildMeshes();
}

void Text::BuildMeshes() { BuildMeshesWith(ProgramGlyphSource()); }

// Works in two passes: the first makes and measures the lines, the second places them, because
// alignment and line spacing depend on the widest and tallest line of the whole text. Without a
// model, the measuring and the scale still work.
void Text::BuildMeshesWith(text3d::GlyphSource& source) {
    MarkChanged();
    Model* model = GetModel();
    ModelNode* root = model ? model->GetRootNode() : nullptr;
    if (model) model->Use();
    // The old lines must go first, or they would stay visible under the new ones.
    if (root) root->DeleteChildren();

    std::vector<std::string> lines;
    SplitLines(mText, lines);
    if (lines.empty()) lines.emplace_back(kEmptyText);

    text3d::FontRequest font;
    font.face = FontFace();
    // The size is the same for each build; the wanted height comes from the scale computed at the
    // end.
    font.points = kFontPoints;
    font.bold = mStyle == kBold || mStyle == kBoldItalic;
    font.italic = mStyle == kItalic || mStyle == kBoldItalic;
    // When the font can't be selected, each line is skipped below and the text ends up without
    // meshes.
    const bool haveFont = source.SelectFont(font);

    // A width of -1 marks a line that shows nothing; a measured width can't be negative.
    std::vector<float> widths(lines.size(), -1.0f);
    std::vector<ModelNode*> nodes;
    float widest = 0.0f, tallest = 0.0f;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string s = SkipSpaces(lines[i].c_str());
        text3d::GlyphMesh glyphs;
        if (!haveFont || s.empty() || !source.CreateText(s, kDeviation, glyphs)) continue;
        // A line with too many vertices is replaced by a short substitute text, and the next check
        // drops it if that is too large as well.
        if (glyphs.vertices.size() > kMaxLineVertices && !source.CreateText(kTooLong, kDeviation, glyphs)) continue;
        // A line with no outline at all (characters the font lacks) has nothing to show.
        if (glyphs.indices.empty() || glyphs.vertices.size() > kMaxLineVertices) continue;
        const BoundingBox box = BoxOf(glyphs);
        const Vec3 size = box.Size();
        widths[i] = size.x;
        widest = std::max(widest, size.x);
        tallest = std::max(tallest, size.y);
        // Without a root the line still counts for the layout but gets no node, so there can be
        // fewer nodes than measured lines.
        if (!root) continue;
        char name[32];
        std::snprintf(name, sizeof name, "Line %d", static_cast<int>(i));
        auto node = std::make_unique<ModelNode>(name, model);
        // Meshes live in device buffers; without a device only the layout is kept.
        if (gDevice) node->AddMesh(MakeLineMesh(glyphs, mColour));
        // The plain pointer is taken before ownership moves to the root, and serves the second
        // pass.
        nodes.push_back(node.get());
        root->AddChild(std::move(node));
    }

    // With a tallest line of 10 and a leading ratio of 0.2 the step is 12, so three lines start at
    // 0, -12 and -24.
    const float step = tallest + tallest * source.LeadingRatio();
    // The quarter turn lays the upright glyphs flat on the ground. The matrix is reused, with just
    // its translation changing from line to line.
    Matrix m = Matrix::RotationX(kPi * 0.5f);
    float y = 0.0f;
    size_t next = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Nodes exist only for lines that show something, so this index moves on separately from
        // the line index.
        if (widths[i] != -1.0f && next < nodes.size()) {
            float x = 0.0f;
            // With a widest line of 100, a line of 60 is shifted by 20 when centred, by 40 when
            // aligned right and by 0 otherwise.
            if (mAlign == kAlignCenter) x = (widest - widths[i]) * 0.5f;
            if (mAlign == kAlignRight) x = widest - widths[i];
            m.SetTranslation(Vec3(x, 0.0f, y));
            nodes[next++]->SetMatrix(m);
        }
        // Blank lines take a step too and so leave a gap.
        y -= step;
    }
    // A text of blank lines has no glyph height: the last scale stays, and nothing shows.
    if (tallest > 0.0f) mScale = mHeight / tallest;
    UpdateTransform();
    mDirty = false;
}

void Text::UpdateTransform() {
    // The glyphs already lie flat, so x and z carry width and height, while y, their thickness,
    // stays unscaled. Moving comes last so that the position is neither scaled nor turned.
    Matrix m = Matrix::Scaling(mScale, 1.0f, mScale);
    m.RotateY(-mAngle * kDegToRad);
    m.Translate(mPos);
    if (Model* model = GetModel()) {
        model->Use();
        if (ModelNode* root = model->GetRootNode()) root->SetMatrix(m);
    }
}

void Text::Update() {
    // Several property changes between two updates cost a single rebuild.
    if (mDirty) BuildMeshes();
}

// ---------------------------------------------------------------------------------------------
// Transforms

float Text::GetAngle() { return mAngle * kDegToRad; }

void Text::Translate(const Matrix&, const Vec3& startPosition, const Vec3& offset) {
    // Counts from the position at the start of the drag, so repeated calls with a growing offset
    // don't add up.
    mPos = startPosition + offset;
    UpdateTransform();
}

void Text::Rotate(const Matrix&, const Vec3& pivot, const Vec3& startPosition, float angle, float angleDelta) {
    mPos = TurnAboutVertical(startPosition, pivot, angleDelta);
    // The arguments are in radians and the member in degrees: an angle of 1.5 with a delta of 0.5
    // gives 1.0, stored as about 57.3.
    mAngle = WrapAnglePositive(angle - angleDelta) * kRadToDeg;
    UpdateTransform();
}

void Text::Scale(const Matrix&, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
                 const Vec3& scaleDelta) {
    mPos = ScaleAbout(startPosition, pivot, scaleDelta);
    // A delta of 0 means no change: a starting height of 12 with a delta of 0.5 becomes 18. Just
    // the x component counts, so the label keeps its proportions.
    const float height = (scaleDelta.x + 1.0f) * scale.x;
    // Written so that a NaN from a degenerate drag also ends at the floor.
    mHeight = height > kMinHeight ? std::min(height, kMaxHeight) : kMinHeight;
    // The scale is worked out from the height during the build, so the new height and position
    // show after the next Update.
    mDirty = true;
}

// Falls back to the identity matrix, so that callers have one to read.
const Matrix* Text::GetMatrix() { return modelobject::RootMatrix(GetModel(), &mIdentity); }

// ---------------------------------------------------------------------------------------------
// Drawing and picking

const BoundingBox& Text::GetBounds() { return mBounds = modelobject::GetBounds(GetModel()); }

bool Text::GetScreenRect(wnd::RECT* out) { return modelobject::GetScreenRect(GetModel(), out); }

void Text::Render(RenderContext& rc) {
    // Labels are an editing aid and are left out while the scene runs in realtime.
    if (gScene && gScene->IsRealtime()) return;
    rc.AddDeferred(new TextItem(this));
}

void Text::HitTest(HitQuery& query) {
    // Queries in other modes pass through without seeing the text.
    if (query.mode == kPickMode) modelobject::HitTest(GetModel(), this, query, IsSelected());
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Text::Save(Persist& persist) {
    // The scale is not written, since the build derives it from the height and the glyphs.
    Object::Save(persist);
    persist.WriteVec3("Pos", mPos);
    persist.WriteText("Text", mText);
    persist.WriteInt("Font", mFont);
    persist.WriteInt("Align", mAlign);
    persist.WriteUInt("Style", static_cast<std::uint32_t>(mStyle));
    persist.WriteFloat("Height", mHeight);
    persist.WriteUInt("Color", mColour);
    persist.WriteFloat("Angle", mAngle);
}

void Text::Load(Persist& persist) {
    Object::Load(persist);
    Vec3 pos;
    std::string text;
    // Values are read into locals first, so that Place can check them and build the meshes once. A
    // missing key reads as zero or empty text.
    int font = 0, align = 0;
    std::uint32_t style = 0, colour = 0;
    float height = 0.0f, angle = 0.0f;
    persist.ReadVec3("Pos", pos, Vec3());
    persist.ReadText("Text", text, "");
    persist.ReadInt("Font", font, 0);
    persist.ReadInt("Align", align, 0);
    persist.ReadUInt("Style", style, 0);
    persist.ReadFloat("Height", height, 0.0f);
    persist.ReadUInt("Color", colour, 0);
    persist.ReadFloat("Angle", angle, 0.0f);
    Place(pos, text, font, static_cast<int>(style), colour, height, angle, align);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Text::PropertyTable() {
    static PropList table;
    return table;
}

void Text::AppendOptionRows(PropList& list, const std::string& text, int font, int style, int align, float height,
                            float angle, std::uint32_t colour) {
    // The list text carries the row's label before the first comma. Without an application object
    // the text comes from the resources instead.
    const std::string fonts = gApp ? gApp->FontListText() : res::ResString(1764);
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(kPropIdText, text, kPropText, res::ResString(kStrTextRow)));
    list.PushBack(PropEntry::InitIntPlain(kPropIdFont, font, kPropList, fonts));
    // Label and choices are joined into the same label-first form that the font list has.
    list.PushBack(PropEntry::InitIntPlain(kPropIdStyle, style, kPropList,
                                          res::ResString(kStrStyle) + "," + res::ResString(kStrStyleNames)));
    list.PushBack(PropEntry::InitIntPlain(kPropIdAlign, align, kPropList,
                                          res::ResString(kStrAlign) + "," + res::ResString(kStrAlignNames)));
    list.PushBack(PropEntry::InitFloat(kPropIdHeight, 1, height, 1, kMinHeight, kMaxHeight, res::ResString(kStrHeight)));
    list.PushBack(PropEntry::InitFloat(kPropIdAngle, 2, angle, 0, 0.0f, 360.0f, res::ResString(kStrAngle)));
    list.PushBack(PropEntry::InitUnsigned(kPropIdColour, colour, kPropColor, res::ResString(kStrColour)));
}

void Text::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        const std::vector<std::string> families = FontFamilies();
        // The default font is stored as its index, so it must be looked up by name; if it is
        // missing, index 0 picks the first family.
        const auto arial = std::find(families.begin(), families.end(), "Arial");
        const int font = arial == families.end() ? 0 : static_cast<int>(arial - families.begin());
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Copies the base rows from the second on, because the title above takes the place of the
        // first.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendOptionRows(t, kEmptyText, font, kRegular, kAlignLeft, 12.0f, 0.0f, 0xFFFFFFFFu);
    }
    ClassDefaults::Register(sClassKey, t);
}

void Text::GetProps(PropList& list) {
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendOptionRows(list, mText, mFont, mStyle, mAlign, mHeight, mAngle, mColour);
}

// A break leads to the dirty mark at the end; refused values and unknown ids return before it and
// cause no rebuild.
void Text::SetProperty(int id, const std::string& text, const PropRawValues*) {
    switch (id) {
        case kPropIdText:
            mText = text;
            break;
        case kPropIdFont:
            // Text that is no number gives 0, the first family; an index outside the list is dealt
            // with when the face is looked up.
            mFont = std::atoi(text.c_str());
            break;
        case kPropIdAlign:
            mAlign = std::atoi(text.c_str());
            break;
        case kPropIdStyle:
            mStyle = std::atoi(text.c_str());
            break;
        case kPropIdHeight: {
            const float value = static_cast<float>(std::atof(text.c_str()));
            // Keeps the old height when the text reads as infinite or NaN.
            if (!std::isfinite(value)) return;
            mHeight = value;
            break;
        }
        case kPropIdColour:
            // Colours above 0x7FFFFFFF are the usual case: read as unsigned, not through int.
            if (!ParseColourText(text, mColour)) return;
            break;
        case kPropIdAngle: {
            const float value = static_cast<float>(std::atof(text.c_str()));
            if (!std::isfinite(value)) return;
            mAngle = value;
            // Turning leaves the glyphs as they are, so the matrix is updated at once and the
            // dirty mark is skipped.
            UpdateTransform();
            return;
        }
        default:
            return;
    }
    mDirty = true;
}

void Text::GetProperty(int id, std::string& text, PropRawValues*) {
    switch (id) {
        case kPropIdText: text = mText; break;
        case kPropIdFont: text = std::to_string(mFont); break;
        case kPropIdAlign: text = std::to_string(mAlign); break;
        case kPropIdStyle: text = std::to_string(mStyle); break;
        case kPropIdHeight: text = FloatText(mHeight); break;
        // Written as an unsigned decimal number, so opaque white reads "4294967295".
        case kPropIdColour: text = std::to_string(mColour); break;
        case kPropIdAngle: text = FloatText(mAngle); break;
        // An unknown id leaves the caller's text untouched.
        default: break;
    }
}
