#pragma once

// An outdoor lamp: a placed model whose "light_" marker node becomes a light effect with a
// corona in the walkthrough under a time of day without the sun, and whose meshes take the
// lamp's colour in the night lightmap (the glass brighter than the rest). The marker itself
// is never drawn. By day the lamp is a plain model.
//
// The light sources are made lazily: creation, adding to the scene, every placement and a
// colour change mark them dirty, and the next update (or the walkthrough start, or a load)
// takes a fresh model instance, whose marker is back, and makes them again. A rebuild first
// removes the lamp's own effects, so a lamp moved in the walkthrough shines from one place.

#include <cstdint>
#include <string>

#include "objects/Accessory.h"

class Light : public Accessory {
public:
    static constexpr int sClassKey = kClassLight;
    static constexpr const char* kDefaultModel = "data\\light\\Garden Light1.ism";
    static constexpr const char* kModelFolder = "data\\light\\";
    static constexpr std::uint32_t kDefaultColour = 12632256u;  // 0xC0C0C0
    static constexpr int kPropIdTitle = 14;
    static constexpr int kPropIdColor = 15;
    static constexpr int kUpdateOrder = 2;

    using Accessory::Accessory;

    TW_OBJECT_CLASS(Accessory, "Light")

    // Terrain follow, then the light sources when they are dirty.
    void Update() override;
    // The accessory's keys, then "Color"; the sources are made at once.
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    int GetUpdateOrder() const override { return kUpdateOrder; }
    void OnAddedToScene() override { mDirty = true; }
    void OnRemovedFromScene() override;
    void PrepareRealtime() override;
    // The model's pass, then in the lighting pass the lamp's night tint.
    void AddToLightmap(LightmapContext& context) override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;
    // The base placement; a moved lamp makes its sources again.
    void UpdateTransform() override;

    // The light Add tool's entry: the colour, then natural size, level, aspect on.
    void InitFromTool(const std::string& modelPath, const Vec3& position, float elevation, std::uint32_t colour);
    // Takes a fresh instance of the model file and makes the light sources from its marker.
    void RebuildLights();

    std::uint32_t Color() const { return mColor; }
    void SetColor(std::uint32_t colour) {
        mColor = colour;
        mDirty = true;
    }
    bool IsDirty() const { return mDirty; }

    static PropList& PropertyTable();
    static void InitClass();

private:
    std::uint32_t mColor = 0;
    bool mDirty = true;
};
