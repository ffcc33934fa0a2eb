#include "render/ModelThumbnail.h"

#include <algorithm>
#include <cmath>

#include "app/ImageFilters.h"
#include "app/math/MathConstants.h"
#include "app/math/Matrix.h"
#include "render/Camera.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/UserMaterialList.h"
#include "render/View.h"

namespace thumbnail {

namespace {

// Flatter than this is a picture board: it is turned to face the eye.
constexpr float kFlatHeight = 1.0f;

// Sets the view's clip planes for the picture and puts back what it found.
class PictureClipPlanes {
public:
    explicit PictureClipPlanes(float farPlane) : mView(gView) {
        if (!mView) return;
        mNear = mView->GetNearPlane();
        mFar = mView->GetFarPlane();
        mView->SetClipPlanes(kNearPlane, farPlane);
    }
    ~PictureClipPlanes() {
        if (mView && gView == mView) mView->SetClipPlanes(mNear, mFar);
    }
    PictureClipPlanes(const PictureClipPlanes&) = delete;
    PictureClipPlanes& operator=(const PictureClipPlanes&) = delete;

private:
    View* mView;
    float mNear = View::kNearPlane;
    float mFar = View::kFarPlane;
};

// From the centre: the eye stands r / tan(fov / 2) + 0.1 r in front of the bounds' near side,
// so that the model's front fills the picture's field. (Measured from the centre, as the
// thumbnails were first designed, the eye stood inside a deep model - a waterfall's rock wall -
// and the picture stayed empty.)
float EyeDistance(const BoundingBox& bounds, float fov) {
    const float r = std::max(bounds.max.x, bounds.max.y);
    return r / std::tan(fov * 0.5f) + 0.1f * r + std::max(0.0f, bounds.max.z);
}

}  // namespace

Camera PictureCamera(const BoundingBox& bounds, float fov) {
    Camera camera;
    camera.LookAt(Vec3(0.0f, 0.0f, -EyeDistance(bounds, fov)), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    return camera;
}

float PictureFarPlane(const BoundingBox& bounds, float fov) {
    // The narrow field of the plan view puts the eye a dozen model sizes away: a model more
    // than a hundred units across would lie wholly beyond 1200 and its picture stay empty.
    return std::max(kFarPlane, (EyeDistance(bounds, fov) + bounds.max.z) * 1.01f);
}

std::unique_ptr<Bitmap> RenderModel(const std::string& path, const UserMaterialList* overrides, int size) {
    if (!gDevice || size <= 0) return nullptr;
    Model* model = render::GetModelInstance(path, "");
    if (!model) return nullptr;
    model->Use();
    std::unique_ptr<Bitmap> picture;
    ModelNode* root = model->GetRootNode();
    if (model->IsLoaded() && (model->GetFlags() & Model::kFromOwnFile) && root) {
        if (overrides) {
            UserMaterialList list = *overrides;
            list.Apply(model, true);
        }
        root->SetMatrix(Matrix::Translation(-model->GetBounds().Center()));
        BoundingBox bounds = model->GetBounds();
        if (bounds.IsValid() && bounds.max.y - bounds.min.y < kFlatHeight) {
            root->SetMatrix(Matrix::RotationX(-kPi * 0.5f));
            bounds = model->GetBounds();
        }
        if (bounds.IsValid()) {
            const float fov = gView ? gView->CurrentSetting().fov : ViewCamera().fov;
            const PictureClipPlanes planes(PictureFarPlane(bounds, fov));
            picture = gDevice->RenderToBitmap(PictureCamera(bounds, fov), model, size, size, kBackground);
        }
    }
    // The instance was this picture's alone.
    render::DeleteModelInstance(model);
    return picture;
}

}  // namespace thumbnail
