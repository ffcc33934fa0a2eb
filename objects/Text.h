#pragma once

// A label laid flat in the scene: lines of text in an outline font, style and colour, turned
// to any heading, aligned left, centred or right, and scaled so that one line is `Height`
// inches tall. Each non-blank line is one flat glyph mesh in a child node of the model. An
// annotation of the design view: drawn only outside the walkthrough, lit by nothing and
// keeping no realtime data.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Resource.h"

class Model;
namespace text3d {
class GlyphSource;
}

class Text : public Object {
public:
    static constexpr int sClassKey = kClassText;
    static constexpr float kMinHeight = 6.0f;
    static constexpr float kMaxHeight = 240.0f;
    // The glyph meshes' chord deviation (em) and font size.
    static constexpr float kDeviation = 0.001f;
    static constexpr int kFontPoints = 12;
    // 16-bit indices address no more vertices than this.
    static constexpr std::size_t kMaxLineVertices = 65535;
    static constexpr const char* kTooLong = "(Text is too long)";
    static constexpr const char* kEmptyText = "Text";

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdText = 4,
        kPropIdFont = 5,
        kPropIdAlign = 6,
        kPropIdStyle = 7,
        kPropIdHeight = 8,
        kPropIdColour = 9,
        kPropIdAngle = 10,
    };
    enum Align : int { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
    enum Style : int { kRegular = 0, kItalic = 1, kBold = 2, kBoldItalic = 3 };

    // The empty model "Text%d"; no lightmap pass.
    Text(int index, std::uint32_t magic);
    ~Text() override;

    TW_OBJECT_CLASS(Object, "Text")

    // Queues the model's draw after the scene, outside the walkthrough only.
    void Render(RenderContext& rc) override;
    // Rebuilds the meshes when an edit asked for it.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // Only the mouse pick (query mode 1) sees a text.
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    const BoundingBox& GetBounds() override;
    Vec3 GetPosition() override { return mPos; }
    Vec3 GetScale() override { return Vec3(mHeight, mHeight, mHeight); }
    float GetAngle() override;
    void Translate(const Matrix& start, const Vec3& startPosition, const Vec3& offset) override;
    void Rotate(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, float angle,
                float angleDelta) override;
    void Scale(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
               const Vec3& scaleDelta) override;
    const Matrix* GetMatrix() override;
    void SetMatrix(const Matrix& m) override {}
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // The Add tool's and the loader's entry: stores the values and builds the meshes.
    void Place(const Vec3& position, const std::string& text, int font, int style, std::uint32_t colour, float height,
               float angleDeg, int align);
    // The meshes from the program's outline fonts.
    void BuildMeshes();
    // The meshes from the given glyph source (the tests' fake one, or the program's).
    void BuildMeshesWith(text3d::GlyphSource& source);
    // The root matrix: scaled in plan to `Height`, turned by -Angle, moved to Pos.
    void UpdateTransform();

    Model* GetModel() const;
    const std::string& GetText() const { return mText; }
    int Font() const { return mFont; }
    int StyleIndex() const { return mStyle; }
    int AlignIndex() const { return mAlign; }
    std::uint32_t Colour() const { return mColour; }
    float Height() const { return mHeight; }
    float AngleDeg() const { return mAngle; }
    float LineScale() const { return mScale; }
    bool IsDirty() const { return mDirty; }
    // The face of the font list entry `Font`; entry 0 for an index the list does not have,
    // empty when the list is empty (fontconfig then picks its default sans face).
    std::string FontFace() const;
    static std::string FaceForIndex(const std::vector<std::string>& families, int index);

    static PropList& PropertyTable();
    static void InitClass();
    // The family names of the font list (the application's, in its order).
    static std::vector<std::string> FontFamilies();

private:
    static void AppendOptionRows(PropList& list, const std::string& text, int font, int style, int align, float height,
                                 float angle, std::uint32_t colour);

    ResourceRef mModel;
    int mFont = 0;
    Vec3 mPos;
    float mAngle = 0.0f;  // degrees
    std::string mText;
    std::uint32_t mColour = 0xFFFFFFFFu;
    int mStyle = 0;
    float mHeight = 12.0f;
    int mAlign = 0;
    float mScale = 1.0f;
    bool mDirty = true;
    BoundingBox mBounds;
    Matrix mIdentity;
};
