#pragma once

// A flower, grass or water plant: a placed model that may stand on the water of a pond or
// stream, is hit only by the selection pick under the mouse pointer, casts no lightmap shadow,
// is vertex-lit with the plant detail texture, and sways in the walkthrough's wind on the
// hardware device.
//
// A plant stands on whatever water lies under it, so it is placed again once a file has been
// read (a plant written before its pond found only the pond floor while it was read) and at
// the walkthrough start, when the water surfaces have their realtime form.

#include <string>

#include "objects/Accessory.h"

class Plant : public Accessory {
public:
    static constexpr int sClassKey = kClassPlant;
    static constexpr const char* kDefaultModel = "data\\plant\\comanche.ism";
    static constexpr const char* kModelFolder = "data\\plant\\";
    static constexpr const char* kDetailTexture = "data\\plant\\detail\\plant_detail.jpg";
    static constexpr int kPropIdTitle = 14;
    // The only query mode a plant answers: the selection pick under the mouse pointer.
    static constexpr int kSelectionPickMode = 1;

    // An accessory that takes part in the lit pass only.
    Plant(int index, std::uint32_t magic);

    TW_OBJECT_CLASS(Accessory, "Plant")

    void HitTest(HitQuery& query) override;
    void PostLoad(Persist& persist) override;
    // Placed again on the water of the walkthrough, then dynamic when it sways.
    void StartRealtime() override;
    void GetProps(PropList& list) override;
    float GroundHeight(bool includeWater) override { return Accessory::GroundHeight(true); }
    // The base, then vertex-lit meshes with the plant detail, never deferred, every node out
    // of mode-5 queries, dynamic when it sways.
    void SetModel(const std::string& path) override;

    // The plant and tree Add tools' entry: natural size, level, aspect on.
    void InitFromTool(const std::string& modelPath, const Vec3& position, float elevation);

    // Whether plants and trees sway in this walkthrough: on the hardware device with wind.
    static bool SwaysInWind();

    static PropList& PropertyTable();
    static void InitClass();
};
