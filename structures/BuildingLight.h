#pragma once

// A lantern on a house wall ("House Light"): a wall object whose model's "light_" marker
// becomes a light source of its colour in the walkthrough at night, and whose meshes take
// night-time vertex colours when the lightmaps are baked without the sun. Unlike doors and
// windows it keeps its own textures: the house's trim colour plays no part.
//
// Its light sources are made afresh whenever the model is taken again: each time its building
// changes, when its colour changes, and at the start of the walkthrough.

#include <cstdint>

#include "app/ClassKeys.h"
#include "structures/WallObject.h"

class BuildingLight final : public WallObject {
public:
    static constexpr int sClassKey = kClassBuildingLight;
    static constexpr const char* kDefaultModel = "data\\building\\light\\House Light5.ism";
    static constexpr const char* kModelFolder = "data\\building\\light\\";
    static constexpr float kDefaultElevation = 70.0f;
    static constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;
    static constexpr int kPropIdColor = 7;
    // Help topics of the Add tool's panel and of a selected light's panel.
    static constexpr int kHelpAdd = 716;
    static constexpr int kHelpObject = 717;

    // Both lightmap passes, white light.
    BuildingLight(int index, std::uint32_t magic);

    TW_OBJECT_CLASS(WallObject, "BuildingLight")

    // "LightColor" comes first, before the keys of every base.
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // The light sources are made again for the walkthrough.
    void StartRealtime() override;
    // The model's lightmap pass; in the lighting pass (3) also the night-time vertex colours.
    void AddToLightmap(LightmapContext& context) override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;
    // A fresh instance placed on the wall and, on a building, its light sources; no tint.
    void SetModel(const std::string& path, const Matrix& matrix) override;

    // The Add House Light tool's entry: the colour, then PlaceOnWall.
    void PlaceWithColor(const std::string& path, const Vec3& position, float elevation, std::uint32_t colour);

    std::uint32_t LightColor() const { return mLightColor; }

    static PropList& PropertyTable();
    static void InitClass();

private:
    std::uint32_t mLightColor = kDefaultColour;
};
