// Materials and their file record.

#include "render/Material.h"

#include <cstring>

#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"

namespace {

constexpr const char* kDefaultSlotTextures[4] = {
    nullptr,
    "data\\default\\default_lmap.jpg",
    "data\\default\\default_near_detail.jpg",
    "data\\default\\default_far_detail.jpg",
};

constexpr std::size_t kTextureField = 256;
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kTextureOffset = kNameOffset + Material::kNameField;
constexpr std::size_t kColourOffset = kTextureOffset + kTextureField;
static_assert(kColourOffset + 16 == Material::kRecordSize);

// A zero-terminated field of at most size - 1 characters, zero-filled after its terminator.
void PutField(std::uint8_t* field, std::size_t size, std::string_view text) {
    std::memset(field, 0, size);
    if (!text.empty()) std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// A field read from a file: up to its first zero, never past its end.
std::string GetField(const std::uint8_t* field, std::size_t size) {
    std::size_t n = 0;
    while (n < size - 1 && field[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(field), n);
}

}  // namespace

Material::Material() = default;

Material::Material(const ColorValue& colour, Texture* diffuse, int shaderId, bool solid, bool passThrough)
    : mColour(colour), mPassThrough(passThrough), mShaderId(shaderId) {
    SetDiffuseTexture(diffuse);
    SetSolidColour(solid);
}

int Material::ShaderForName(std::string_view name) {
    constexpr std::string_view kPrefix = "shader_";
    const std::size_t at = FindNoCase(name, kPrefix);
    if (at == std::string_view::npos) return shaderid::kModel;
    return EqualsNoCase(name.substr(at + kPrefix.size()), "water") ? shaderid::kWater : shaderid::kModel;
}

void Material::SetName(std::string_view name) { mName.assign(name.substr(0, kNameField - 1)); }

void Material::SetNearDetailTexture(Texture* texture) {
    mTextures[2].Set(texture);
    // FadeMipsToGrey does its work only the first time a texture comes through here.
    if (texture) texture->FadeMipsToGrey(true);
}

Texture* Material::ResolveTexture(int slot) const {
    if (slot < 0 || slot > 3) return nullptr;
    if (Texture* t = mTextures[slot].As<Texture>()) return t;
    return kDefaultSlotTextures[slot] ? render::GetTexture(kDefaultSlotTextures[slot]) : nullptr;
}

bool Material::IsTransparent() const {
    if (mSolid) return mColour.a < 0.95f;
    Texture* diffuse = GetDiffuseTexture();
    if (!diffuse) return false;
    diffuse->Use();
    return diffuse->HasTransparency();
}

bool Material::Write(DataStream& stream) const {
    std::uint8_t record[kRecordSize];
    const std::uint32_t magic = kMagic;
    std::memcpy(record, &magic, 4);
    // The name goes out with the material: it is what selects the water shader when the model
    // is read back. A water material made in code gets a name that selects it.
    std::string name = mName;
    if (mShaderId == shaderid::kWater && ShaderForName(name) != shaderid::kWater) name = "shader_water";
    PutField(record + kNameOffset, kNameField, name);
    const Texture* diffuse = mSolid ? nullptr : GetDiffuseTexture();
    PutField(record + kTextureOffset, kTextureField, diffuse ? std::string_view(diffuse->Name()) : std::string_view());
    const float colour[4] = {mColour.r, mColour.g, mColour.b, mColour.a};
    std::memcpy(record + kColourOffset, colour, sizeof colour);
    return stream.Write(record, kRecordSize) == kRecordSize;
}

bool Material::Read(DataStream& stream) {
    std::uint8_t record[kRecordSize];
    if (stream.Read(record, kRecordSize) != kRecordSize) return false;
    std::uint32_t magic = 0;
    std::memcpy(&magic, record, 4);
    if (magic != kMagic) return false;
    float colour[4];
    std::memcpy(colour, record + kColourOffset, sizeof colour);
    mColour = ColorValue(colour[0], colour[1], colour[2], colour[3]);
    const std::string texture = GetField(record + kTextureOffset, kTextureField);
    if (texture.empty()) {
        SetDiffuseTexture(nullptr);
        SetSolidColour(true);
    } else {
        SetDiffuseTexture(render::GetTexture(texture));
        SetSolidColour(false);
    }
    mName = GetField(record + kNameOffset, kNameField);
    mShaderId = ShaderForName(mName);
    return true;
}
