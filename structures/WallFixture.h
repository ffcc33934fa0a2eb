#pragma once

// The plain wall objects (doors and windows): a model in a house wall, tinted with the house's
// trim colour, and nothing of their own beyond WallObject. They differ only by the values of
// their traits: class key and name, display name, default model, its browsing folder and the
// default mounting height.

#include "app/ClassDefaults.h"
#include "structures/WallObject.h"

template <class Traits>
class WallFixture : public WallObject {
public:
    static constexpr int sClassKey = Traits::kClassKey;
    static constexpr const char* kDefaultModel = Traits::kDefaultModel;
    static constexpr const char* kModelFolder = Traits::kModelFolder;

    WallFixture(int index, std::uint32_t magic) : WallObject(index, magic) {}

    TW_OBJECT_CLASS(WallObject, Traits::kClassName)

    void GetProps(PropList& list) override { GetFixtureProps(list, Traits::kNameString, Traits::kModelFolder); }

    static PropList& PropertyTable() {
        static PropList table;
        return table;
    }
    static void InitClass() {
        InitFixtureTable(PropertyTable(), Traits::kNameString, Traits::kDefaultModel, Traits::kModelFolder,
                         Traits::kDefaultElevation);
        ClassDefaults::Register(sClassKey, PropertyTable());
    }
};
