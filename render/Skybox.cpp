#include "render/Skybox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/FileHelpers.h"
#include "app/Scene.h"
#include "app/math/Projection.h"
#include "render/Camera.h"
#include "render/Corona.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"
#include "render/View.h"

namespace {

// The sky model's textures are named for the morning; each preset has its own set with its
// name in place of that word.
constexpr std::string_view kMorningWord = "morning";
constexpr std::string_view kMorningMark = "morning_";

// The live skies, so that the settings' hook only ever treats a real Skybox as one.
std::vector<Skybox*>& LiveSkies() {
    static std::vector<Skybox*> skies;
    return skies;
}

const TimeOfDayPreset& PresetOf(int index) {
    const int i = std::clamp(index, 0, AppSettings::kPresetCount - 1);
    return gSettings ? gSettings->Preset(i) : AppSettings::DefaultPreset(i);
}

int CurrentPresetIndex() { return gSettings ? gSettings->timeOfDay : 1; }

// "sky_morning_top.jpg" for "noon" gives "sky_noon_top.jpg"; empty when the name has no
// "morning_" (any case).
std::string PresetTextureName(const std::string& name, const std::string& presetName) {
    const std::size_t at = FindNoCase(name, kMorningMark);
    if (at == std::string::npos) return std::string();
    std::string out = name;
    out.replace(at, kMorningWord.size(), presetName);
    return out;
}

}  // namespace

void Skybox::ReceiveTimeOfDay(Object* sky, int preset) {
    auto& live = LiveSkies();
    if (std::find(live.begin(), live.end(), sky) == live.end()) return;
    auto* skybox = static_cast<Skybox*>(sky);
    // A sky the scene has just made has not been set up yet: Init takes the preset itself.
    if (skybox->PresetIndex() < 0) {
        skybox->Init();
    } else {
        skybox->SetTimeOfDay(preset);
    }
}

Skybox::Skybox(int index, std::uint32_t magic) : Object(index, magic) {
    // The sky is neither lit nor a shadow caster in the lightmap build.
    RemoveFlags(kFlagLightmapOdd | kFlagLightmapEven);
    LiveSkies().push_back(this);
}

Skybox::~Skybox() {
    auto& live = LiveSkies();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    mFlare.reset();
    if (gScene && gScene->GetSkybox() == this) gScene->SetSkybox(nullptr);
}

void Skybox::InitClass() { Object::InitPropertyTable(); }

Model* Skybox::GetModel() const { return mModel.As<Model>(); }

Texture* Skybox::GetMoonTexture() const { return mMoon.As<Texture>(); }

void Skybox::Load(Persist& persist) {
    Object::Load(persist);
    Init();
}

void Skybox::Save(Persist& persist) { Object::Save(persist); }

void Skybox::Init() {
    mRootMatrix = Matrix::Scaling(kScale, kScale, kScale);
    SetTimeOfDay(CurrentPresetIndex());
    if (Model* model = GetModel()) model->GetRootNode()->SetMatrix(mRootMatrix);
    if (gScene) gScene->SetSkybox(this);
    mBounds = BoundingBox(Vec3(), Vec3());
}

void Skybox::SetTimeOfDay(int preset) {
    if (preset == mPreset) return;
    mPreset = preset;
    mRetexture = true;
    // Reading the model and its pictures needs a render device; programs that only build or
    // read scenes have none, and the sky is then made when it is first drawn.
    if (gDevice) Retexture();
}

void Skybox::Retexture() {
    mRetexture = false;
    // Always a fresh instance: its textures still carry the model file's own "morning_" names.
    if (Model* held = GetModel()) mRootMatrix = held->GetRootNode()->GetMatrix();
    Model* model = render::GetModelInstance(kModelName, "");
    mModel.Set(model);
    model->GetRootNode()->SetMatrix(mRootMatrix);

    const TimeOfDayPreset& preset = PresetOf(mPreset);
    std::vector<Mesh*> meshes;
    model->GetMeshes(meshes);
    for (Mesh* mesh : meshes) {
        Material& material = mesh->GetMaterial();
        material.SetShader(shaderid::kSkybox);
        const Texture* diffuse = material.GetDiffuseTexture();
        if (!diffuse) continue;
        const std::string name = PresetTextureName(diffuse->Name(), preset.name);
        if (!name.empty()) material.SetDiffuseTexture(render::GetTexture(name));
    }

    if (preset.moonShown) {
        mMoon.Set(render::GetTexture(kMoonTexture));
    } else {
        mMoon.Clear();
    }
}

void Skybox::CreateFlare() {
    if (!gDevice || gDevice->IsSoftware()) return;
    if (!PresetOf(mPreset < 0 ? CurrentPresetIndex() : mPreset).sunShown) return;
    if (gSettings && !gSettings->coronas) return;
    mFlare = std::make_unique<Corona>(kSunTexture, Vec3(), Vec3(0.0f, -1.0f, 0.0f), 0.0f, 0.0f, kFlareSize,
                                      Corona::kNoFade, Vec3(1.0f, 1.0f, 1.0f), nullptr);
}

void Skybox::StopRealtime() { mFlare.reset(); }

Vec3 Skybox::TowardsSun(const Vec3& eye, const TimeOfDayPreset& preset) {
    return eye + preset.sunDirection.Negate() * kSunDistance;
}

void Skybox::Update() {
    if (!mFlare) return;
    const Vec3 eye = gView ? gView->GetEye() : Vec3();
    mFlare->SetPosition(TowardsSun(eye, PresetOf(mPreset)));
    mFlare->Update();
}

void Skybox::Render(RenderContext& rc) {
    if (gDevice && gDevice->GetCaptureState() == 2) return;
    if (mRetexture && gDevice) Retexture();

    if (Model* model = GetModel()) {
        float aspect = 1.0f;
        if (gDevice) {
            const wnd::RECT viewport = gDevice->GetViewportRect();
            const float height = static_cast<float>(viewport.bottom - viewport.top);
            aspect = static_cast<float>(viewport.right - viewport.left) / (height < 1.0f ? 1.0f : height);
        }
        const float nearPlane = gView ? gView->GetNearPlane() : View::kNearPlane;
        const float farPlane = gView ? gView->GetFarPlane() : View::kFarPlane;
        Matrix projection;
        MatrixPerspectiveFovLH(projection, View::kPerspectiveFov, aspect, nearPlane, farPlane);
        // The sky turns with the camera but never moves: the view without its translation.
        Matrix view = rc.GetViewMatrix();
        view.SetTranslation(0.0f, 0.0f, 0.0f);
        RenderContext sky(Camera(view), projection);
        model->Draw(sky);
    }
    rc.UpdateTransforms();

    if (!gScene || !gScene->IsRealtime()) return;
    if (mFlare) {
        mFlare->Render(rc);
        return;
    }
    const TimeOfDayPreset& preset = PresetOf(mPreset);
    if (preset.moonShown && mMoon) {
        const Vec3& eye = rc.GetEyePos();
        rc.DrawSprite3D(TowardsSun(Vec3(eye.x, 0.0f, eye.z), preset), GetMoonTexture(), kMoonHalfSize, kMoonHalfSize,
                        shaderid::kSprite2D, 0xFFFFFFFFu);
    }
}
