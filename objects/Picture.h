#pragma once

// A flat cut-out standing on the terrain: an upright textured rectangle, two-sided, that keeps
// a fixed heading or turns every frame to face the viewer (except from the top-down camera).
// Width and height are in inches; the foot sits on the terrain raised by an elevation. The
// quad is built once as a unit square; size, heading and place act only through the model's
// root matrix. Pictures take no part in the lightmap and keep no realtime data.

#include <cstdint>
#include <string>

#include "app/Object.h"
#include "app/Polyline.h"
#include "app/Resource.h"

class Model;

class Picture : public Object {
public:
    static constexpr int sClassKey = kClassPicture;
    static constexpr const char* kDefaultTexture = "data\\picture\\tree43.tga";
    static constexpr const char* kTextureFolder = "data\\picture\\";

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdTexture = 4,
        kPropIdWidth = 5,
        kPropIdHeight = 6,
        kPropIdElevation = 7,
        kPropIdAspect = 8,
        kPropIdFacing = 9,
    };

    // The quad model "Picture%d" with the class-default texture; both lightmap flags cleared.
    Picture(int index, std::uint32_t magic);
    ~Picture() override;

    TW_OBJECT_CLASS(Object, "Picture")

    void Render(RenderContext& rc) override;
    // Rebuilt when the terrain changed, and every frame while it faces the viewer.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // Only the mouse pick (query mode 1) sees a picture.
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override { return mOutline.GetScreenRect(out); }
    const BoundingBox& GetBounds() override;
    Vec3 GetPosition() override { return mPos; }
    Vec3 GetScale() override { return Vec3(mWidth, 1.0f, mHeight); }
    float GetAngle() override { return mAngle; }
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

    // The Add tool's and the loader's entry: stores the values (with aspect, width := height),
    // takes the texture and builds the quad.
    void Place(const std::string& texture, const Vec3& position, float width, float height, float angleRad,
               float elevation, bool aspect, bool facing);
    void SetTexture(const std::string& name);
    // The root matrix from size, heading and place; the outline from the placed quad.
    void BuildQuad();

    Model* GetModel() const;
    const std::string& TextureName() const { return mTextureName; }
    float Width() const { return mWidth; }
    float Height() const { return mHeight; }
    float Elevation() const { return mElevation; }
    bool Facing() const { return mFacing; }
    bool Aspect() const { return mAspect; }
    const Polyline& Outline() const { return mOutline; }

    static PropList& PropertyTable();
    static void InitClass();

private:
    static void AppendOptionRows(PropList& list, const std::string& texture, float width, float height,
                                 float elevation, bool aspect, bool facing, int heightLabel);

    ResourceRef mTexture;
    ResourceRef mModel;
    std::string mTextureName;
    Polyline mOutline;
    Vec3 mPos;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mAngle = 0.0f;
    float mElevation = 0.0f;
    bool mFacing = false;
    bool mAspect = false;
    BoundingBox mBounds;
    Matrix mIdentity;
};
