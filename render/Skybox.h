#pragma once

// The sky around the landscape: a box model textured for the current time of day, centred on
// the eye so that it never comes closer, with a sun flare during the day (hardware device,
// coronas on, while realtime runs) and the moon in the evening.
//
// Every scene has one. The scene makes it for a new document, and scene files carry it under
// the class name "Skybox" with the plain object keys. A change of the time of day re-textures
// it: the settings reach it through their sky hook, which the class installs at its class
// initialisation.

#include <cstdint>
#include <memory>

#include "app/Object.h"
#include "app/Resource.h"
#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"

class Corona;
class Model;
class Persist;
class RenderContext;
class Texture;
struct TimeOfDayPreset;

class Skybox : public Object {
public:
    static constexpr int sClassKey = kClassSkybox;
    static constexpr const char* kModelName = "data\\skybox\\skybox.ism";
    static constexpr const char* kSunTexture = "data\\skybox\\sun.bmp";
    static constexpr const char* kMoonTexture = "data\\skybox\\moon.tga";
    // The model is a unit cube; the root node scales it to this half size.
    static constexpr float kScale = 2688.0f;
    // How far from the eye the sun flare and the moon stand, towards the sun.
    static constexpr float kSunDistance = 5376.0f;
    static constexpr float kFlareSize = 80.0f;
    static constexpr float kMoonHalfSize = 30.0f;  // pixels
    // Drawn before every other object.
    static constexpr int kRenderPriority = 0x01000000;

    Skybox(int index, std::uint32_t magic);
    ~Skybox() override;
    TW_OBJECT_CLASS(Object, "Skybox")

    // The object property table.
    static void InitClass();
    // The settings' sky hook (AppSettings::SetSkyTimeHook): a live sky takes the time of day
    // (one the scene has just made sets itself up with it); anything else is ignored.
    static void ReceiveTimeOfDay(Object* sky, int preset);

    // Object ----------------------------------------------------------------------------------
    // The sky model about the eye (rotation only), then, in realtime, the flare or the moon.
    // Nothing while the device shows its captured still background (the sky is part of it).
    void Render(RenderContext& rc) override;
    // Keeps the flare towards the sun from the current eye.
    void Update() override;
    // The object keys, then Init.
    void Load(Persist& persist) override;
    // The object keys only.
    void Save(Persist& persist) override;
    int GetRenderPriority() const override { return kRenderPriority; }
    void StartRealtime() override { CreateFlare(); }
    void StopRealtime() override;
    const BoundingBox& GetBounds() override { return mBounds; }
    const Matrix* GetMatrix() override { return &mIdentity; }
    void SetMatrix(const Matrix&) override {}

    // Skybox ----------------------------------------------------------------------------------
    // The current time of day, the model's scale, the scene's sky pointer, the point bounds.
    // Called for a new document and after loading.
    void Init();
    // Re-textures the sky for preset 0..5 with a fresh instance of the sky model; nothing when
    // the preset is the one shown. Without a render device the model and its pictures cannot
    // be read yet: the sky is then made when it is first drawn.
    void SetTimeOfDay(int preset);
    // The sun flare, when the hardware device draws, the preset shows the sun and the
    // "Coronas" setting is on.
    void CreateFlare();

    Model* GetModel() const;
    int PresetIndex() const { return mPreset; }
    Corona* GetFlare() const { return mFlare.get(); }
    Texture* GetMoonTexture() const;

private:
    // Where the flare and the moon stand seen from `eye`: towards the sun of the preset.
    static Vec3 TowardsSun(const Vec3& eye, const TimeOfDayPreset& preset);
    // A fresh model instance textured for the stored preset, and the moon.
    void Retexture();

    ResourceRef mModel;
    BoundingBox mBounds;
    std::unique_ptr<Corona> mFlare;
    ResourceRef mMoon;
    int mPreset = -1;
    // The preset changed while there was no device to read the model with.
    bool mRetexture = false;
    // The root node's matrix: carried from one instance to the next (the 2688 scale).
    Matrix mRootMatrix;
    Matrix mIdentity;
};
