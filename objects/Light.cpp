// Outdoor lamps.

#include "objects/Light.h"

#include <cstdio>

#include "app/ClassDefaults.h"
#include "app/ColourText.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "platform/res/Resources.h"
#include "render/LightSources.h"
#include "render/Model.h"

namespace {

enum : int {
    kStrLight = 1610,
    kStrColor = 1731,
};

// The value of `context.pass` in which AddToLightmap tints the lamp's meshes.
constexpr int kLightingPass = 3;

// Builds the row for both the class table and a lamp's own panel, so the two agree on id and
// label.
PropEntry ColorRow(std::uint32_t colour) {
    return PropEntry::InitUnsigned(Light::kPropIdColor, colour, kPropColor, res::ResString(kStrColor));
}

}  // namespace

void Light::InitFromTool(const std::string& modelPath, const Vec3& position, float elevation, std::uint32_t colour) {
    // Set before Place, so a rebuild during placement already uses the new colour.
    mColor = colour;
    Place(modelPath, position, Vec3(), Vec3(), elevation, false, true);
}

void Light::UpdateTransform() {
    Accessory::UpdateTransform();
    // The reload waits for the next Update, so several placements in between cost one rebuild.
    mDirty = true;
}

void Light::Update() {
    Accessory::Update();
    // Checked after the base update, so a placement made there through UpdateTransform is handled
    // in the same call.
    if (mDirty) RebuildLights();
}

void Light::OnRemovedFromScene() {
    if (gScene) gScene->RemoveEffectsOf(this);
}

void Light::PrepareRealtime() {
    mDirty = true;
    RebuildLights();
}

void Light::RebuildLights() {
    // The lamp's light from its last rebuild would otherwise shine on beside the new one.
    if (gScene) gScene->RemoveEffectsOf(this);
    std::string path = ModelName();
    // SetModel gets only the part before the first bar: "a.ism|b" becomes "a.ism", and a name
    // without a bar goes in whole.
    const size_t bar = path.find('|');
    if (bar != std::string::npos) path.resize(bar);
    SetModel(path);
    CreateLightSources(this, GetModel(), mColor);
    // Cleared last, so a flag raised during the steps above does not start another rebuild.
    mDirty = false;
}

void Light::AddToLightmap(LightmapContext& context) {
    Accessory::AddToLightmap(context);
    if (context.pass == kLightingPass) TintLightModel(GetModel(), mColor);
}

void Light::Load(Persist& persist) {
    Accessory::Load(persist);
    // Data without the key gives colour 0, not kDefaultColour. The colour must be read before the
    // rebuild that uses it.
    persist.ReadUInt("Color", mColor, 0u);
    RebuildLights();
}

void Light::Save(Persist& persist) {
    Accessory::Save(persist);
    persist.WriteUInt("Color", mColor);
}

void Light::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    if (id != kPropIdColor) {
        Accessory::SetProperty(id, text, raw);
        return;
    }
    std::uint32_t colour = mColor;
    // Text that does not parse leaves the lamp's colour and its light sources as they are.
    if (ParseColourText(text, colour)) SetColor(colour);
}

void Light::GetProperty(int id, std::string& text, PropRawValues* raw) {
    if (id != kPropIdColor) {
        Accessory::GetProperty(id, text, raw);
        return;
    }
    // The largest value, 4294967295, takes ten digits and a terminator, so it fits.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", mColor);
    text = buffer;
}

PropList& Light::PropertyTable() {
    static PropList table;
    return table;
}

void Light::InitClass() {
    if (FillSubclassTable(PropertyTable(), kStrLight, kDefaultModel, kModelFolder)) PropertyTable().PushBack(ColorRow(kDefaultColour));
    ClassDefaults::Register(sClassKey, PropertyTable());
}

void Light::GetProps(PropList& list) {
    GetSubclassProps(list, kStrLight, kModelFolder);
    list.PushBack(ColorRow(mColor));
}
