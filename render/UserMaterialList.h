#pragma once

// Material overrides on model parts. A model marks the parts whose look the user may change
// by node names beginning with "user_"; a UserMaterialList holds one override (texture or
// colour) per part of one model, reads its defaults from the model, applies the overrides to
// the parts' meshes and gives a hash that tells the thumbnail cache when the look changed.

#include <cstdint>
#include <string>
#include <vector>

class Material;
class Model;

struct UserMaterial {
    enum Mode : int { kDefault = -1, kTexture = 0, kSolidColour = 1 };

    std::string partName;      // the node's full name, "user_" included
    int mode = kDefault;
    std::uint32_t colour = 0;  // 0xAARRGGBB; 0 = none given
    std::string texture;       // package name; empty = none given

    // With `force` the material becomes exactly what the entry says (plain grey 0xFF7F7F7F,
    // solid, when it says nothing usable); without, only what the entry gives is changed.
    void Apply(Material& material, bool force) const;
};

class UserMaterialList {
public:
    // Records the model's name and makes one entry per "user_" part that has meshes, with the
    // part's first material as its defaults.
    void Build(Model* model);
    // Applies every entry to the meshes of its part (and the part's descendants). A list made
    // for another model is rebuilt from this one instead, and nothing is applied this time.
    void Apply(Model* model, bool force);
    // A change-detection sum over the entries (0 for an empty list).
    int Hash() const;
    // Drops the entries; the model name stays.
    void Clear() { mEntries.clear(); }

    std::vector<UserMaterial>& Entries() { return mEntries; }
    const std::vector<UserMaterial>& Entries() const { return mEntries; }
    const std::string& ModelName() const { return mModelName; }

private:
    std::vector<UserMaterial> mEntries;
    std::string mModelName;
};
