// The terrain's lightmap: one texture of baked light over the whole lot, written beside the
// scene when the saver package is made and read back by the saver; and the object that draws
// it over the terrain and the regions.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/ImageFilters.h"
#include "app/Scene.h"
#include "platform/system/Paths.h"
#include "render/Device.h"
#include "render/LightmapBuilder.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"
#include "terrain/RenderTerrainLMap.h"
#include "terrain/Terrain.h"

namespace {

// Where a tool wants the lightmap files written instead of the saver package's folder.
std::string& SaveFolder() {
    static std::string folder;
    return folder;
}

// Numbers the baked lightmap textures, whose names must not repeat in the texture cache.
int gLightmapNumber = 0;

// The scene's name as the settings hold it, when it can name a file in the data folder.
bool SceneNameForFiles(std::string& name) {
    name = gSettings ? gSettings->saverScene : std::string();
    if (name.empty() || !IsSafeDataName("data\\" + name + "_lmap.bmp")) {
        App::Log("Terrain: no usable scene name for the lightmap file ('%s')", name.c_str());
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Files

void Terrain::LightmapSize(int shadowQuality, int& size, int& passes) {
    switch (shadowQuality) {
        case 2:
            size = 512;
            passes = 6;
            break;
        case 3:
            size = 1024;
            passes = 9;
            break;
        default:
            size = 256;
            passes = 3;
            break;
    }
}

std::string Terrain::LightmapFileName(const std::string& sceneName) { return "data\\" + sceneName + "_lmap.bmp"; }

std::string Terrain::LightmapSavePath(const std::string& sceneName) {
    const std::string file = sceneName + "_lmap.bmp";
    if (!SaveFolder().empty()) return SaveFolder() + file;
    return MakeAbsolutePath("saver\\temp\\data\\" + file);
}

void Terrain::SetLightmapSaveFolder(const std::string& folder) {
    SaveFolder() = folder;
    if (!SaveFolder().empty()) AppendBackslash(SaveFolder());
}

const std::string& Terrain::LightmapSaveFolder() { return SaveFolder(); }

void Terrain::SetFullShades() {
    std::fill(mShade.begin(), mShade.end(), std::uint8_t{255});
    SetSkirtShade(255);
    ReleasePatchRect(CellRect{0, 0, mPatchesX, mPatchesZ});
}

void Terrain::ClearLightmap() { mLightmap.Clear(); }

void Terrain::SaveLightmap(DataStream& /*stream*/) {
    auto* lightmap = mLightmap.As<Texture>();
    std::string scene;
    if (!lightmap || !SceneNameForFiles(scene)) return;
    const std::string path = LightmapSavePath(scene);
    CreateDirectoryPath(SplitPath(path).drive + SplitPath(path).folder);
    // A file that could not be written whole is not left behind half written.
    if (!lightmap->SaveToFile(path)) std::remove(platform::ToNativePath(path).c_str());
}

bool Terrain::LoadLightmap(DataStream& /*stream*/) {
    std::string scene;
    if (!SceneNameForFiles(scene)) return true;
    // A missing file gives the default texture (with its log line), drawn as the lightmap.
    mLightmap.Set(render::GetTexture(LightmapFileName(scene)));
    SetFullShades();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Baking

void Terrain::BakeLightmap(TerrainLightSource& light, int shadowQuality) {
    if (mSide < 3 || !gDevice) return;
    int size = 0;
    int passes = 0;
    LightmapSize(shadowQuality, size, passes);
    char name[32];
    std::snprintf(name, sizeof name, "$TerrainLMap_%d", ++gLightmapNumber);
    Texture* texture = render::CreateTexture(name, size, size, gpu::FMT_A8R8G8B8, 1);
    if (!texture) return;
    mLightmap.Set(texture);
    light.SelectLights(mBox);
    {
        TextureLock lock(texture, Texture::kLockReadWrite, 0);
        if (!lock.Bits()) return;
        for (int i = 0; i < size; ++i) {
            std::uint32_t* row = lock.Row(i);
            const int z = static_cast<int>(static_cast<std::int64_t>(i) * mSide / size);
            for (int j = 0; j < size; ++j) {
                const int x = static_cast<int>(static_cast<std::int64_t>(j) * mSide / size);
                if (z <= 0 || z >= mSide - 1 || x < 1 || x >= mSide - 1) {
                    row[j] = kBackgroundTexel;
                    continue;
                }
                const int vertex = z * mSide + x;
                const Vec3 position = GridToWorld(Vec3(static_cast<float>(x),
                                                       static_cast<float>(mHeights[static_cast<size_t>(vertex)]) * kRawToWorld,
                                                       static_cast<float>(z)));
                row[j] = light.LightVertex(position, NormalAt(vertex));
            }
        }
        std::vector<std::uint32_t> scratch(static_cast<size_t>(lock.Pitch() / 4) * static_cast<size_t>(size));
        const TexelRect whole{0, 0, size, size};
        for (int pass = 0; pass < passes; ++pass) {
            DilateTexels(reinterpret_cast<std::uint32_t*>(lock.Bits()), lock.Pitch() / 4, size, whole, false, false,
                         scratch.data());
        }
    }
    SetFullShades();
}

TerrainSunLight::TerrainSunLight(const TimeOfDayPreset& preset)
    : mToSun(-preset.sunDirection), mAmbient(preset.ambientColor), mSun(preset.sunColor) {
    mToSun.Normalize();
}

std::uint32_t TerrainSunLight::LightVertex(const Vec3& position, const Vec3& normal) {
    const float lambert = std::max(0.0f, normal.Dot(mToSun));
    // Baked light is stored at half strength: 0x7F is the light of a plain, unlit texel.
    const auto channel = [&](float ambient, float sun) {
        const float light = std::clamp(ambient + sun * lambert, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(light * 127.0f + 0.5f);
    };
    return 0xFF000000u | channel(mAmbient.x, mSun.x) << 16 | channel(mAmbient.y, mSun.y) << 8 | channel(mAmbient.z, mSun.z);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void Terrain::DrawLightmapPass(RenderContext& rc) {
    if (!gDevice || gDevice->GetCaptureState() == 2 || !mLightmap || mSide < kPatchSize) return;
    FetchTextures();
    gDevice->SetTexture0(mLightmap.As<Texture>());
    gDevice->SetTexture1(mFarDetailTexture.As<Texture>());
    gDevice->SetWorldToUV(mGroundUV);
    gDevice->SetWorldToDetailUV(mDetailUV);
    gDevice->SetWorldToLMapUV(mLightmapUV);
    gDevice->SetShader(shaderid::kTerrainLightmap1);
    DrawPatches(rc, CellRect{0, 0, mPatchesX, mPatchesZ}, true);
    DrawSkirts(rc);
}

RenderTerrainLMap::RenderTerrainLMap(int index, std::uint32_t magic)
    : Object(index, magic), mBox(Vec3(0.0f, 0.0f, 0.0f), Vec3(kLotSize, 0.0f, kLotSize)) {
    SetFlags(kFlagOnePerScene);
}

void RenderTerrainLMap::Render(RenderContext& rc) {
    if (Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr) terrain->DrawLightmapPass(rc);
}

// The builder lights the terrain's own lightmap in its lighting passes; other builders
// (contexts of another kind) have nothing to ask of the ground.
void Terrain::AddToLightmap(LightmapContext& context) {
    if (LightmapBuilder* builder = LightmapBuilder::From(context)) LightmapTerrainPass(*this, *builder);
}

void LightmapTerrainPass(Terrain& terrain, LightmapBuilder& builder) {
    int size = 0;
    int passes = 0;
    Terrain::LightmapSize(builder.ShadowQuality(), size, passes);
    if (builder.Pass() == 1) {
        builder.AddExpected(0, static_cast<std::int64_t>(size) * size, 0);
    } else if (builder.Pass() >= 3) {
        terrain.BakeLightmap(builder, builder.ShadowQuality());
    }
}
