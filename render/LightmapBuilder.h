#pragma once

// The lightmap bake: when the walkthrough starts with lightmaps on, the scene's static light is
// worked out once. The sun of the current time of day with its shadows, plus the scene's light
// effects, is summed at every lit point and stored at half strength (0x7F7F7F stands for a
// light of about 1). Meshes with lightmap charts get their charts laid out on shared
// 512 x 512 sheets and lit texel by texel; other meshes and the terrain get a colour per
// vertex or per texel of their own through the same lighting.
//
// Four passes over the scene's objects (Scene::AddToLightmap hands the builder to each object
// that takes part): 0 counts shadow casters, 1 counts lit triangles and vertices, 2 collects
// the casters in light space, 3 lights. Objects ask the builder which pass it is in.
//
// A progress window (the program's, see LightmapProgress) shows the work done and lets the
// user cancel; while it is shown only its own messages are handled, so nothing else can
// change the scene while the bake walks it.
//
// One builder per bake, made and run by Scene::StartRealtime, then destroyed: the progress
// window closes, the shadow grid goes, the sheets stay in the texture cache, held by the
// meshes that use them. Single-threaded (the user-interface thread).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/ImageFilters.h"
#include "app/Object.h"
#include "app/Resource.h"
#include "app/math/BoundingBox.h"
#include "app/math/ColorValue.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "platform/window/MessageLoop.h"
#include "render/LightmapPacker.h"
#include "render/LightmapProgress.h"
#include "render/LightmapRaster.h"
#include "render/ShadowGrid.h"
#include "render/TerrainLightSource.h"

class LightEffect;
class Mesh;
class Scene;
class Texture;

// One chart of a mesh as the bake lays it out (one per LightmapChart, for one mesh at a time).
struct LightmapChartLayout {
    int chart = 0;
    int firstVertex = 0;
    int vertexCount = 0;
    int firstTriangle = 0;
    int triangleCount = 0;
    bool wrapU = false;
    bool wrapV = false;
    float minU = 9999999.0f;
    float minV = 9999999.0f;
    float maxU = -9999999.0f;
    float maxV = -9999999.0f;
    float scale = 0.0f;  // texels per UV unit
    int width = 0;       // texels, the one-texel border on each side included
    int height = 0;
    TexelRect rect;      // on the sheet
    // False while the chart has no place of its own on the sheet (it then shows texel
    // (511, 511), which no chart ever takes and which keeps the unlit value).
    bool placed = false;
};

class LightmapBuilder final : public LightmapContext, public TerrainLightSource, private TexelLighter {
public:
    static constexpr int kSheetSize = LightmapPacker::kSheetSize;
    static constexpr int kStringCalculating = 3600;
    // A lit triangle weighs this many units of progress, a caster or a lit vertex one.
    static constexpr int kTriangleWork = 500;
    // The sample count a lit point gets unless its caller asks otherwise.
    static constexpr int kDefaultSamples = 9;

    // Opens the progress window (when the interface can show one) and builds the shadow grid
    // for the current time of day's sun over the scene's bounds.
    explicit LightmapBuilder(Scene& scene);
    ~LightmapBuilder() override;
    LightmapBuilder(const LightmapBuilder&) = delete;
    LightmapBuilder& operator=(const LightmapBuilder&) = delete;

    // The builder a lightmap pass handed to an object, or null for any other context.
    static LightmapBuilder* From(LightmapContext& context);

    // The four passes; false when the user cancelled (the meshes lit so far stay lit).
    bool Build();

    int Pass() const { return pass; }
    bool IsCasterPass() const { return pass == 0 || pass == 2; }
    bool IsCountingPass() const { return pass == 0 || pass == 1; }
    bool IsCancelled() const override { return mCancelled; }
    int ShadowQuality() const { return mShadowQuality; }
    // Scene units per lightmap texel: 4, 2 at shadow quality 2, 1 at quality 3.
    float TexelSize() const { return mTexelSize; }

    // Counting passes: the work an object will bring.
    void AddExpected(std::int64_t litTriangles, std::int64_t litVertices, std::int64_t casterTriangles);
    // Caster pass: triangles already in light space (see ShadowMatrix).
    void AddShadowCasters(const Vec3* positions, const std::uint16_t* indices, int triangleCount);
    // World space to the shadow grid's light space.
    const Matrix& ShadowMatrix() const { return mShadowGrid->LightMatrix(); }

    // The lights whose reach overlaps the box (touching counts) light what follows.
    void SelectLights(const BoundingBox& box) override;
    // The light of one vertex or terrain texel; 0 once the user cancelled. `ignored` is kept
    // for the callers' shape and plays no part.
    std::uint32_t LightVertex(const Vec3& position, const Vec3& normal, bool ignored, int samples);
    std::uint32_t LightVertex(const Vec3& position, const Vec3& normal) override;
    // Lighting pass: lays the mesh's charts out on a sheet and lights their texels; the mesh
    // gets its lightmap coordinates and the sheet as its lightmap.
    void LightMeshTriangles(Mesh& mesh, const Matrix& matrix);
    // The light of one point (halved, 0xAARRGGBB): the sun with its shadow and the selected
    // lights, averaged over `samples` points around it in the surface plane.
    std::uint32_t LightPoint(const Vec3& position, const Vec3& normal, int samples);

    // Counts the work done, moves the bar and handles the progress window's messages now and
    // then; false once the user cancelled.
    bool UpdateProgress();

    // What the bake made and did.
    const std::vector<ResourceRef>& Sheets() const { return mSheets; }
    Texture* CurrentSheet() const;
    const LightmapPacker* Packer() const { return mPacker.get(); }
    std::int64_t LitTriangles() const { return mLitTriangles; }
    std::int64_t LitVertices() const { return mLitVertices; }
    std::int64_t InsertedCasters() const { return mInsertedCasters; }
    std::int64_t ExpectedWork() const;
    std::int64_t WorkDone() const;
    ShadowGrid& Grid() { return *mShadowGrid; }
    // The charts of the last mesh lit.
    const std::vector<LightmapChartLayout>& LastCharts() const { return mCharts; }
    // The progress window, null when none is shown.
    LightmapProgress* Progress() const { return mProgress.get(); }
    // Stops the bake as the Cancel button does.
    void Cancel() { mCancelled = true; }

    // Writes every lightmap sheet made in this run that a mesh still uses into `folder` (a
    // native or designed folder path) under its file name ("<scene>_$LMapSheet_<n>.bmp"), as
    // the saver package carries them. False when one could not be written, its path then in
    // `failed` (when given).
    static bool SaveSheets(const std::string& folder, std::string* failed = nullptr);

private:
    struct SolidPatch {
        std::uint32_t colour;
        int x;  // the patch's centre texel
        int y;
    };

    std::uint32_t LightTexel(const Vec3& position, const Vec3& normal) override;
    Vec3 SunLight(const Vec3& position, const Vec3& normal);
    Vec3 SumLights(const Vec3& position, const Vec3& normal);
    void RunPass(int number);
    void NewSheet();
    void PrepareChart(LightmapChartLayout& chart, const std::vector<MeshVertex>& vertices,
                      const std::vector<std::uint16_t>& indices, const Matrix& matrix) const;
    void PackCharts();
    // Places every chart of the mesh on the current sheet (at the smallest size with
    // `smallest`); false at the first chart that finds no room.
    bool PackAll(bool smallest);
    void RasteriseChart(LightmapChartLayout& chart, const std::vector<MeshVertex>& vertices,
                        const std::vector<std::uint16_t>& indices, const Matrix& matrix, std::uint32_t* texels,
                        int stride, std::vector<LightmapUV>& uvs);
    void ReplaceByPatch(LightmapChartLayout& chart, std::uint32_t colour, std::uint32_t* texels, int stride,
                        ChartMapping& mapping);
    void PumpProgressMessages();

    Scene& mScene;
    int mShadowQuality = 0;
    float mTexelSize = 4.0f;
    std::string mSceneName;
    std::vector<ResourceRef> mSheets;
    std::unique_ptr<LightmapPacker> mPacker;
    std::vector<SolidPatch> mSolidPatches;
    std::unique_ptr<ShadowGrid> mShadowGrid;
    std::vector<const LightEffect*> mAllLights;
    std::vector<const LightEffect*> mSelectedLights;
    std::vector<LightmapChartLayout> mCharts;
    std::vector<std::uint32_t> mScratch;  // the dilation's copy of the sheet
    Vec3 mToSun;
    Vec3 mAmbient;
    Vec3 mSunColour;

    std::int64_t mExpectedTriangles = 0;
    std::int64_t mExpectedVertices = 0;
    std::int64_t mExpectedCasters = 0;
    std::int64_t mInsertedCasters = 0;
    std::int64_t mLitTriangles = 0;
    std::int64_t mLitVertices = 0;
    std::int64_t mLastProgress = 0;
    // The bar holds an int: the 64-bit work is shifted down until its total fits.
    int mBarShift = 0;
    bool mCancelled = false;
    std::unique_ptr<LightmapProgress> mProgress;
    // Messages for other windows that arrived while the bake ran; posted again at its end.
    std::vector<wnd::MSG> mHeldMessages;
};
