/*
 * Keeps a wall light's 32-bit colour and carries it into the model in two ways: as light sources
 * when a model is taken, and as a tint during lightmap pass 3. SetModel is the meeting point,
 * since a colour edit and the start of the walkthrough both retake the current model through it.
 * The colour must therefore be stored before the model is taken. The remaining work goes to the
 * wall object base, with the colour row added after the base's property rows.
 */
#include "structures/BuildingLight.h"

#include <cstdlib>
#include <string>

#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "platform/res/Resources.h"
#include "render/LightSources.h"
#include "render/Model.h"
#include "app/ColourText.h"

namespace {

constexpr int kNameString = 1644;  // "House Light"
constexpr int kStrColor = 1731;
constexpr int kLightingPass = 3;

PropEntry ColorRow(std::uint32_t colour) {
    return PropEntry::InitUnsigned(BuildingLight::kPropIdColor, colour, kPropColor, res::ResString(kStrColor));
}

}  // namespace

BuildingLight::BuildingLight(int index, std::uint32_t magic) : WallObject(index, magic) {
    AddFlags(kFlagLightmapOdd | kFlagLightmapEven);
}

void BuildingLight::PlaceWithColor(const std::string& path, const Vec3& position, float elevation, std::uint32_t colour) {
    mLightColor = colour;
    PlaceOnWall(path, position, elevation);
}

void BuildingLight::SetModel(const std::string& path, const Matrix& matrix) {
    TakeModel(path, matrix);
    // Without a host no light sources are made, though the model is still taken.
    if (HasHost()) CreateLightSources(this, GetModel(), mLightColor);
}

void BuildingLight::StartRealtime() { SetModel(ModelName(), *GetMatrix()); }

void BuildingLight::AddToLightmap(LightmapContext& context) {
    WallObject::AddToLightmap(context);
    if (context.pass == kLightingPass) TintLightModel(GetModel(), mLightColor);
}

void BuildingLight::Load(Persist& persist) {
    // Read ahead of the base, so the colour is already in place for whatever the base load builds.
    persist.ReadUInt("LightColor", mLightColor, kDefaultColour);
    WallObject::Load(persist);
}

void BuildingLight::Save(Persist& persist) {
    persist.WriteUInt("LightColor", mLightColor);
    WallObject::Save(persist);
}

PropList& BuildingLight::PropertyTable() {
    static PropList table;
    return table;
}

void BuildingLight::InitClass() {
    PropList& t = PropertyTable();
    // A repeated call would otherwise append the same rows twice to the shared table.
    if (t.Empty()) {
        InitFixtureTable(t, kNameString, kDefaultModel, kModelFolder, kDefaultElevation);
        t.PushBack(ColorRow(kDefaultColour));
    }
    ClassDefaults::Register(sClassKey, t);
}

void BuildingLight::GetProps(PropList& list) {
    GetFixtureProps(list, kNameString, kModelFolder);
    list.PushBack(ColorRow(mLightColor));
}

void BuildingLight::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    if (id != kPropIdColor) {
        WallObject::SetProperty(id, text, raw);
        return;
    }
    std::uint32_t colour = 0;
    // Colours are whole 32-bit values: texts beyond the signed range still name a colour.
    if (!ParseColourText(text, colour)) return;
    mLightColor = colour;
    SetModel(ModelName(), *GetMatrix());
}

void BuildingLight::GetProperty(int id, std::string& text, PropRawValues* raw) {
    if (id == kPropIdColor) {
        text = std::to_string(mLightColor);
        return;
    }
    WallObject::GetProperty(id, text, raw);
}
