#pragma once

// Materials: how a mesh's surface is drawn. A value type holding a colour, the solid-colour
// flag, four counted texture references (diffuse, lightmap, near detail, far detail), the
// pass-through flag of water surfaces, the shader id and the handle of a Control whose
// OnDrawMaterial runs before each draw. Its 532-byte file record is part of model files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ObjectHandle.h"
#include "app/Resource.h"
#include "app/math/ColorValue.h"
#include "render/Texture.h"

class DataStream;

class Material {
public:
    static constexpr std::uint32_t kMagic = 0x33333333u;
    static constexpr std::size_t kRecordSize = 532;
    static constexpr std::size_t kNameField = 256;

    // Zero colour, not solid, no diffuse texture, the application's default lightmap and
    // detail textures, no pass-through, shader 0, no draw hook.
    Material();
    Material(const ColorValue& colour, Texture* diffuse, int shaderId, bool solid, bool passThrough);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;
    Material(Material&&) = default;
    Material& operator=(Material&&) = default;
    ~Material() = default;

    // The shader a material name selects: 9 (water) for a name whose text after its first
    // "shader_" (any case) is exactly "water" (any case), else 0.
    static int ShaderForName(std::string_view name);

    void SetShader(int shaderId) { mShaderId = shaderId; }
    int GetShader() const { return mShaderId; }
    void SetColour(const ColorValue& colour) { mColour = colour; }
    const ColorValue& GetColour() const { return mColour; }
    // The surface is the colour alone (the device draws it without a diffuse texture).
    void SetSolidColour(bool solid) { mSolid = solid; }
    bool IsSolidColour() const { return mSolid; }
    void SetPassThrough(bool on) { mPassThrough = on; }
    bool IsPassThrough() const { return mPassThrough; }
    // Kept so that a model written back out keeps what the name selects (its water shader).
    void SetName(std::string_view name);
    const std::string& GetName() const { return mName; }

    void SetDiffuseTexture(Texture* texture) { mTextures[0].Set(texture); }
    void SetLightmapTexture(Texture* texture) { mTextures[1].Set(texture); }
    // Also fades the texture's mips toward grey the first time it is used this way.
    void SetNearDetailTexture(Texture* texture);
    void SetFarDetailTexture(Texture* texture) { mTextures[3].Set(texture); }
    // The textures as set; null for tex1..tex3 means the application's default of that slot.
    Texture* GetDiffuseTexture() const { return mTextures[0].As<Texture>(); }
    Texture* GetLightmapTexture() const { return mTextures[1].As<Texture>(); }
    Texture* GetNearDetailTexture() const { return mTextures[2].As<Texture>(); }
    Texture* GetFarDetailTexture() const { return mTextures[3].As<Texture>(); }
    // The texture the device binds for slot 1..3: the one set, else the application default.
    Texture* ResolveTexture(int slot) const;

    void SetDrawHook(const ObjectHandle& handle) { mDrawHook = handle; }
    const ObjectHandle& GetDrawHook() const { return mDrawHook; }

    // Solid colour: alpha below 0.95. Otherwise the diffuse texture's transparency (it is
    // loaded when needed); no texture: false.
    bool IsTransparent() const;

    // The 532-byte record. Read fails on a short read or a wrong magic, Write when fewer than
    // 532 bytes went out.
    bool Write(DataStream& stream) const;
    bool Read(DataStream& stream);

private:
    ColorValue mColour{0.0f, 0.0f, 0.0f, 0.0f};
    bool mSolid = false;
    ResourceRef mTextures[4];
    bool mPassThrough = false;
    int mShaderId = 0;
    ObjectHandle mDrawHook;
    std::string mName;
};
