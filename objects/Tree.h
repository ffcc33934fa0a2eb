#pragma once

// A tree or shrub: a placed model standing on the ground (never on water), vertex-lit with the
// plant detail texture, casting lightmap shadows, and swaying in the walkthrough's wind on the
// hardware device. A tree is no plant: it is hit by every query.

#include <string>

#include "objects/Accessory.h"

class Tree : public Accessory {
public:
    static constexpr int sClassKey = kClassTree;
    static constexpr const char* kDefaultModel = "data\\tree\\maple1.ism";
    static constexpr const char* kModelFolder = "data\\tree\\";
    static constexpr int kPropIdTitle = 14;

    using Accessory::Accessory;

    TW_OBJECT_CLASS(Accessory, "Tree")

    // Dynamic for the walkthrough when it sways, static otherwise.
    void StartRealtime() override;
    void GetProps(PropList& list) override;
    // The base, then vertex-lit meshes with the plant detail, never deferred.
    void SetModel(const std::string& path) override;

    // The tree Add tool's entry: natural size, level, aspect on.
    void InitFromTool(const std::string& modelPath, const Vec3& position, float elevation);

    static PropList& PropertyTable();
    static void InitClass();
};
