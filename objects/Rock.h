#pragma once

// A single rock: a placed model whose colour texture is replaced by a rock texture of the
// object's own (each rock's private model instance takes it, so other rocks of the same model
// file keep theirs), with the rock detail texture. Its panel edits size and angles directly.

#include <string>

#include "objects/Accessory.h"

class Rock : public Accessory {
public:
    static constexpr int sClassKey = kClassRock;
    static constexpr const char* kDefaultModel = "data\\rock\\model\\rock2.ism";
    static constexpr const char* kModelFolder = "data\\rock\\model\\";
    static constexpr const char* kDefaultTexture = "data\\rock\\rock30.jpg";
    static constexpr const char* kTextureFolder = "data\\rock\\";
    static constexpr const char* kDetailTexture = "data\\rock\\detail\\rock_detail.jpg";
    static constexpr int kPropIdTitle = 14;
    static constexpr int kPropIdRockTex = 15;

    Rock(int index, std::uint32_t magic);
    // Drops the texture before the accessory part goes.
    ~Rock() override;

    TW_OBJECT_CLASS(Accessory, "Rock")

    // "RockTex" first, then the accessory's keys.
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // 4: a new model keeps the rock's relative scale; 15: the rock texture. Others as the base.
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;
    // The base, then the rock texture and the rock detail on every mesh.
    void SetModel(const std::string& path) override;

    // The rock Add tool's entry: the texture, then natural size, level, aspect on.
    void InitFromTool(const std::string& modelPath, const Vec3& position, float elevation,
                      const std::string& textureName);

    const std::string& RockTextureName() const { return mRockTexName; }
    Texture* RockTexture() const;
    void SetRockTexture(const std::string& name);

    static PropList& PropertyTable();
    static void InitClass();

private:
    ResourceRef mRockTex;
    // Saved as it is: the scene tools and device-less tests keep the name alone.
    std::string mRockTexName = kDefaultTexture;
};
