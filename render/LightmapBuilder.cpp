// The lightmap bake: passes, lighting, chart layout on the sheets, progress.

#include "render/LightmapBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/FileHelpers.h"
#include "app/Scene.h"
#include "app/math/Clock.h"
#include "platform/dialog/Dialog.h"
#include "platform/res/Resources.h"
#include "platform/window/Window.h"
#include "render/Device.h"
#include "render/EffectManager.h"
#include "render/LightEffect.h"
#include "render/Mesh.h"
#include "render/RenderResources.h"
#include "render/Texture.h"

namespace {

// The sheets of the last bake, by name: they stay in the texture cache after the builder is
// gone, for the writer of the saver's data.
std::vector<std::string>& LastBakeSheets() {
    static std::vector<std::string> names;
    return names;
}

// Numbers the sheets of the whole run: a name is never made twice.
int gSheetNumber = 0;

constexpr float kLightSampleOffset = 0.1f;  // the shadow test starts this far off the surface

float TexelSizeFor(int shadowQuality) {
    switch (shadowQuality) {
        case 2: return 2.0f;
        case 3: return 1.0f;
        default: return 4.0f;
    }
}

// A chart side in texels: the UV extent at the chart's scale, rounded half away from zero, at
// least one texel, plus the border, at most the largest chart.
int ChartSide(float extent, float scale) {
    double side = std::round(static_cast<double>(extent) * static_cast<double>(scale));
    if (!(side >= 1.0)) side = 1.0;  // also NaN
    side += 2.0;
    return static_cast<int>(std::min(side, static_cast<double>(LightmapPacker::kMaxChartSide)));
}

// Where a chart without a place of its own points: the last texel, which packing never hands out.
constexpr LightmapUV kUnlitUV{(LightmapPacker::kSheetSize - 0.5f) / LightmapPacker::kSheetSize,
                              (LightmapPacker::kSheetSize - 0.5f) / LightmapPacker::kSheetSize};

bool IsInput(wnd::UINT message) {
    return (message >= wnd::WM_KEYFIRST && message <= wnd::WM_KEYLAST) ||
           (message >= wnd::WM_MOUSEFIRST && message <= wnd::WM_MOUSELAST);
}

void FillRect(std::uint32_t* texels, int stride, const TexelRect& rect, std::uint32_t value) {
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::fill_n(texels + static_cast<std::ptrdiff_t>(y) * stride + rect.left, rect.right - rect.left, value);
    }
}

}  // namespace

LightmapBuilder::LightmapBuilder(Scene& scene) : LightmapContext(0), mScene(scene) {
    mShadowQuality = gSettings ? gSettings->shadowQuality : 0;
    mTexelSize = TexelSizeFor(mShadowQuality);
    mSceneName = SplitPath(scene.Path()).name;
    LastBakeSheets().clear();

    mProgress = MakeLightmapProgress();
    if (mProgress) {
        const char* caption = res::LoadResString(kStringCalculating);
        if (!mProgress->Open(caption ? caption : "Calculating shadows & lighting...", &mCancelled)) mProgress.reset();
    }

    const TimeOfDayPreset& preset = gSettings ? gSettings->CurrentPreset() : AppSettings::DefaultPreset(0);
    mToSun = -preset.sunDirection;
    mAmbient = preset.ambientColor;
    mSunColour = preset.sunColor;
    BoundingBox bounds;
    scene.GetBounds(bounds);
    mShadowGrid = std::make_unique<ShadowGrid>(preset.sunDirection, bounds);
}

LightmapBuilder::~LightmapBuilder() {
    mProgress.reset();
    // What other windows were sent meanwhile reaches them now, once the scene is no longer
    // being walked.
    for (const wnd::MSG& m : mHeldMessages) wnd::PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

LightmapBuilder* LightmapBuilder::From(LightmapContext& context) { return dynamic_cast<LightmapBuilder*>(&context); }

// ---------------------------------------------------------------------------------------------
// Passes

void LightmapBuilder::RunPass(int number) {
    pass = number;
    mScene.AddToLightmap(*this);
}

bool LightmapBuilder::Build() {
    const std::uint32_t start = GetTimeMs();
    mAllLights.clear();
    for (Effect* effect : mScene.Effects().Manager().Effects()) {
        if (effect && effect->IsKindOf(kClassLightEffect)) mAllLights.push_back(static_cast<const LightEffect*>(effect));
    }
    RunPass(0);
    RunPass(1);
    const std::int64_t total = ExpectedWork();
    while ((total >> mBarShift) > 0x7FFFFFFF) ++mBarShift;
    if (mProgress) mProgress->SetRange(static_cast<int>(total >> mBarShift));

    RunPass(2);
    if (mCancelled) return false;
    mShadowGrid->Sort();
    const std::uint32_t prep = GetTimeMs();

    mPacker = std::make_unique<LightmapPacker>();
    NewSheet();
    RunPass(3);
    mPacker.reset();
    if (mCancelled) return false;

    const std::uint32_t end = GetTimeMs();
    App::Log("Lightmap build time: %d seconds (prep = %d, lighting = %d)", static_cast<int>((end - start) / 1000),
             static_cast<int>((prep - start) / 1000), static_cast<int>((end - prep) / 1000));
    App::Log("%lld lit verts (expected=%lld), %lld lit tris (expected=%lld), %lld shadow casters (expected=%lld)",
             static_cast<long long>(mLitVertices), static_cast<long long>(mExpectedVertices),
             static_cast<long long>(mLitTriangles), static_cast<long long>(mExpectedTriangles),
             static_cast<long long>(mInsertedCasters), static_cast<long long>(mExpectedCasters));
    return true;
}

void LightmapBuilder::AddExpected(std::int64_t litTriangles, std::int64_t litVertices, std::int64_t casterTriangles) {
    mExpectedTriangles += litTriangles;
    mExpectedVertices += litVertices;
    mExpectedCasters += casterTriangles;
}

void LightmapBuilder::AddShadowCasters(const Vec3* positions, const std::uint16_t* indices, int triangleCount) {
    if (mCancelled || triangleCount <= 0 || !positions || !indices) return;
    for (int t = 0; t < triangleCount; ++t) {
        const std::uint16_t* corner = indices + static_cast<std::ptrdiff_t>(t) * 3;
        mShadowGrid->AddTriangle(positions[corner[0]], positions[corner[1]], positions[corner[2]]);
        ++mInsertedCasters;
        if (!UpdateProgress()) break;
    }
}

// ---------------------------------------------------------------------------------------------
// Progress

std::int64_t LightmapBuilder::ExpectedWork() const {
    return mExpectedTriangles * kTriangleWork + mExpectedCasters + mExpectedVertices;
}

std::int64_t LightmapBuilder::WorkDone() const {
    return mInsertedCasters + mLitTriangles * kTriangleWork + mLitVertices;
}

bool LightmapBuilder::UpdateProgress() {
    if (mCancelled) return false;
    const std::int64_t done = WorkDone();
    if (done - mLastProgress > 10) {
        mLastProgress = done;
        if (mProgress && mProgress->IsOpen()) {
            // More work than was announced keeps the bar full.
            const std::int64_t range = ExpectedWork() >> mBarShift;
            mProgress->SetPos(static_cast<int>(std::min(done >> mBarShift, range)));
            PumpProgressMessages();
        }
    }
    return !mCancelled;
}

void LightmapBuilder::PumpProgressMessages() {
    // Only the progress window's own messages are handled while the bake runs: a handler of
    // any other window (the view's paint, the main frame's close, a tool's timer) could draw,
    // change or delete what the bake is walking. Input for the other windows is dropped, as
    // they are disabled meanwhile; everything else sent to them waits for the bake's end.
    constexpr int kMaxSynthesised = 64;  // paints and timers of one round, in case a handler never validates
    wnd::MSG msg;
    while (mProgress && mProgress->IsOpen()) {
        if (!wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_NOREMOVE)) break;
        if (msg.message == wnd::WM_QUIT) {
            // The application is quitting: the bake stops and the quit stays for the main loop.
            wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE);
            wnd::PostQuitMessage(static_cast<int>(msg.wParam));
            mCancelled = true;
            break;
        }
        const wnd::HWND window = mProgress->Window();
        if (msg.message == wnd::WM_PAINT || msg.message == wnd::WM_TIMER) {
            // Paints and timers are made on request and never pile up: those of other windows
            // simply come again after the bake.
            for (int i = 0; i < kMaxSynthesised && mProgress->IsOpen() &&
                            wnd::PeekMessage(&msg, window, wnd::WM_PAINT, wnd::WM_PAINT, wnd::PM_REMOVE);
                 ++i) {
                wnd::DispatchMessage(&msg);
            }
            for (int i = 0; i < kMaxSynthesised && mProgress->IsOpen() &&
                            wnd::PeekMessage(&msg, window, wnd::WM_TIMER, wnd::WM_TIMER, wnd::PM_REMOVE);
                 ++i) {
                wnd::DispatchMessage(&msg);
            }
            break;
        }
        wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE);
        if (msg.hwnd && (msg.hwnd == window || wnd::IsChild(window, msg.hwnd))) {
            if (!dlg::PreTranslateDialogMessage(&msg)) {
                wnd::TranslateMessage(&msg);
                wnd::DispatchMessage(&msg);
            }
        } else if (!IsInput(msg.message)) {
            mHeldMessages.push_back(msg);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lighting

void LightmapBuilder::SelectLights(const BoundingBox& box) {
    mSelectedLights.clear();
    for (const LightEffect* light : mAllLights) {
        if (light->GetBounds().Intersects(box)) mSelectedLights.push_back(light);
    }
}

Vec3 LightmapBuilder::SunLight(const Vec3& position, const Vec3& normal) {
    const float d = mToSun.Dot(normal);
    if (!(d > 0.0f)) return mAmbient + mSunColour * (-d * 0.1f);
    const Vec3 lightSpace = (position + normal * kLightSampleOffset).Transform(mShadowGrid->LightMatrix());
    if (mShadowGrid->IsShadowed(lightSpace)) return mAmbient + mSunColour * (d * 0.25f);
    const float f = d > 0.9f ? d + (d - 0.9f) * 1.5f : d;
    return mAmbient + mSunColour * f;
}

Vec3 LightmapBuilder::SumLights(const Vec3& position, const Vec3& normal) {
    Vec3 sum = SunLight(position, normal);
    for (const LightEffect* light : mSelectedLights) sum += light->Illuminate(position);
    return sum;
}

std::uint32_t LightmapBuilder::LightPoint(const Vec3& position, const Vec3& normal, int samples) {
    // Offsets in the surface plane, in scene units; the first is the point itself.
    static constexpr float kOffsets[9][2] = {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    if (mShadowQuality == 1) samples = 1;
    if (samples > 8) samples = 9;
    Vec3 light;
    if (samples < 2) {
        light = SumLights(position, normal);
    } else {
        Matrix facing;
        MatrixPlaceFacing(facing, Vec3(0.0f, 0.0f, 0.0f), normal, Vec3(-1.0f, 0.0f, 0.0f));
        const Vec3 side(facing.m[0][0], facing.m[0][1], facing.m[0][2]);
        const Vec3 up(facing.m[1][0], facing.m[1][1], facing.m[1][2]);
        for (int i = 0; i < samples; ++i) light += SumLights(position + side * kOffsets[i][0] + up * kOffsets[i][1], normal);
        light *= 1.0f / static_cast<float>(samples);
    }
    // Half the light is stored, so that the drawing can double it back up to twice full.
    const ColorValue stored(std::min(light.x * 0.5f, 1.0f), std::min(light.y * 0.5f, 1.0f), std::min(light.z * 0.5f, 1.0f), 1.0f);
    return stored.ToArgb();
}

std::uint32_t LightmapBuilder::LightVertex(const Vec3& position, const Vec3& normal, bool /*ignored*/, int samples) {
    ++mLitVertices;
    if (!UpdateProgress()) return 0;
    return LightPoint(position, normal, samples);
}

std::uint32_t LightmapBuilder::LightVertex(const Vec3& position, const Vec3& normal) {
    return LightVertex(position, normal, false, kDefaultSamples);
}

std::uint32_t LightmapBuilder::LightTexel(const Vec3& position, const Vec3& normal) {
    return LightPoint(position, normal, kDefaultSamples);
}

// ---------------------------------------------------------------------------------------------
// Sheets and charts

Texture* LightmapBuilder::CurrentSheet() const { return mSheets.empty() ? nullptr : mSheets.back().As<Texture>(); }

void LightmapBuilder::NewSheet() {
    if (mPacker) mPacker->Clear();
    mSolidPatches.clear();
    if (!gDevice) return;
    char name[300];
    std::snprintf(name, sizeof name, "data\\%s_$LMapSheet_%d.bmp", mSceneName.c_str(), ++gSheetNumber);
    Texture* sheet = render::CreateTexture(name, kSheetSize, kSheetSize, gpu::FMT_A8R8G8B8, 1);
    if (!sheet) return;
    {
        TextureLock lock(sheet, Texture::kLockReadWrite, 0);
        if (lock.Bits()) {
            for (int y = 0; y < kSheetSize; ++y) std::fill_n(lock.Row(y), kSheetSize, kBackgroundTexel);
        }
    }
    mSheets.emplace_back(sheet);
    LastBakeSheets().push_back(sheet->Name());
}

void LightmapBuilder::LightMeshTriangles(Mesh& mesh, const Matrix& matrix) {
    if (mCancelled || !mPacker) return;
    const std::vector<LightmapChart>* charts = mesh.GetLightmapCharts();
    const int vertexCount = mesh.GetVertexCount();
    const int triangleCount = mesh.GetTriangleCount();
    if (!charts || charts->empty() || vertexCount == 0) return;
    const std::vector<MeshVertex> vertices = mesh.CopyVertices();
    const std::vector<std::uint16_t> indices = mesh.CopyIndices();
    if (static_cast<int>(vertices.size()) != vertexCount || static_cast<int>(indices.size()) < triangleCount * 3) return;

    // From each chart's record to the next one's, the last to the end of the mesh.
    mCharts.clear();
    for (std::size_t i = 0; i < charts->size(); ++i) {
        const LightmapChart& record = (*charts)[i];
        const bool last = i + 1 == charts->size();
        LightmapChartLayout chart;
        chart.chart = static_cast<int>(i);
        chart.firstVertex = std::min<int>(record.firstVertex, vertexCount);
        chart.vertexCount = std::max(0, std::min<int>(last ? vertexCount : (*charts)[i + 1].firstVertex, vertexCount) - chart.firstVertex);
        chart.firstTriangle = std::min<int>(record.firstTriangle, triangleCount);
        chart.triangleCount =
            std::max(0, std::min<int>(last ? triangleCount : (*charts)[i + 1].firstTriangle, triangleCount) - chart.firstTriangle);
        chart.wrapU = record.wrapU != 0;
        chart.wrapV = record.wrapV != 0;
        PrepareChart(chart, vertices, indices, matrix);
        mCharts.push_back(chart);
    }
    PackCharts();

    Texture* sheet = CurrentSheet();
    if (!sheet) return;
    std::vector<LightmapUV> uvs(static_cast<std::size_t>(vertexCount), kUnlitUV);
    {
        TextureLock lock(sheet, Texture::kLockReadWrite, 0);
        if (!lock.Bits()) return;
        auto* texels = reinterpret_cast<std::uint32_t*>(lock.Bits());
        if (mScratch.empty()) mScratch.resize(static_cast<std::size_t>(lock.Pitch() / 4) * kSheetSize);
        for (LightmapChartLayout& chart : mCharts) {
            if (mCancelled) break;
            RasteriseChart(chart, vertices, indices, matrix, texels, lock.Pitch() / 4, uvs);
        }
    }
    mSelectedLights.clear();
    mesh.EnableLightmapUVs();
    if (gpu::VertexBuffer* buffer = mesh.GetLightmapUVBuffer()) {
        BufferLock lock(buffer, false);
        if (auto* out = lock.As<LightmapUV>()) std::copy(uvs.begin(), uvs.end(), out);
    }
    mesh.GetMaterial().SetLightmapTexture(sheet);
}

void LightmapBuilder::PrepareChart(LightmapChartLayout& chart, const std::vector<MeshVertex>& vertices,
                                   const std::vector<std::uint16_t>& indices, const Matrix& matrix) const {
    for (int i = chart.firstVertex; i < chart.firstVertex + chart.vertexCount; ++i) {
        const MeshVertex& v = vertices[static_cast<std::size_t>(i)];
        chart.minU = std::min(chart.minU, v.u);
        chart.minV = std::min(chart.minV, v.v);
        chart.maxU = std::max(chart.maxU, v.u);
        chart.maxV = std::max(chart.maxV, v.v);
    }
    // The longest edge in the world, against its length in texture space, gives the texels
    // per UV unit that make a texel TexelSize() scene units across.
    float longest = 0.0f;
    float longestUV = 0.0f;
    for (int t = chart.firstTriangle; t < chart.firstTriangle + chart.triangleCount; ++t) {
        for (int e = 0; e < 3; ++e) {
            const MeshVertex& a = vertices[indices[static_cast<std::size_t>(t) * 3 + e]];
            const MeshVertex& b = vertices[indices[static_cast<std::size_t>(t) * 3 + (e + 1) % 3]];
            const float length = a.position.Transform(matrix).Distance(b.position.Transform(matrix));
            if (length > longest) {
                longest = length;
                longestUV = std::hypot(b.u - a.u, b.v - a.v);
            }
        }
    }
    chart.scale = longestUV > 1e-6f ? longest / (longestUV * mTexelSize) : 0.0f;
    chart.width = ChartSide(chart.maxU - chart.minU, chart.scale);
    chart.height = ChartSide(chart.maxV - chart.minV, chart.scale);
}

bool LightmapBuilder::PackAll(bool smallest) {
    for (LightmapChartLayout& chart : mCharts) chart.placed = false;
    for (LightmapChartLayout& chart : mCharts) {
        if (smallest) {
            chart.placed = mPacker->PackChart(LightmapPacker::kMinChartSide, LightmapPacker::kMinChartSide, chart.rect);
            continue;
        }
        if (!mPacker->PackChart(chart.width, chart.height, chart.rect)) return false;
        chart.placed = true;
    }
    return true;
}

void LightmapBuilder::PackCharts() {
    // All charts of a mesh share one sheet (the mesh has one lightmap). A mesh that does not
    // fit beside what the sheet holds moves, whole, to a new sheet; there a chart that still
    // does not fit shrinks.
    const bool sheetWasEmpty = mPacker->IsEmpty();
    if (PackAll(false)) return;
    if (!sheetWasEmpty) {
        NewSheet();
        if (PackAll(false)) return;
    }
    bool fits = true;
    for (LightmapChartLayout& chart : mCharts) {
        if (chart.placed) continue;
        if (!mPacker->PackChartShrinking(chart.width, chart.height, chart.rect)) {
            fits = false;
            break;
        }
        chart.placed = true;
    }
    if (fits) return;
    // Even shrunk the charts do not share one sheet. Rather than lay a chart over texels
    // another one holds, every chart of the mesh goes to a fresh sheet at the smallest size.
    NewSheet();
    PackAll(true);
}

void LightmapBuilder::RasteriseChart(LightmapChartLayout& chart, const std::vector<MeshVertex>& vertices,
                                     const std::vector<std::uint16_t>& indices, const Matrix& matrix,
                                     std::uint32_t* texels, int stride, std::vector<LightmapUV>& uvs) {
    if (!chart.placed) return;  // its vertices keep the unlit texel
    ChartMapping mapping = ChartMapping::InsideBorder(chart.rect, chart.minU, chart.minV, chart.maxU, chart.maxV, kSheetSize);
    const auto corner = [&](std::uint16_t index) {
        const MeshVertex& v = vertices[index];
        LightmapCorner c;
        c.position = v.position.Transform(matrix);
        c.normal = TransformNormal(v.normal, matrix).Normalized();
        const LightmapUV at = mapping.ToSheet(v.u, v.v);
        c.x = at.u * kSheetSize;
        c.y = at.v * kSheetSize;
        return c;
    };

    BoundingBox box;
    for (int i = chart.firstVertex; i < chart.firstVertex + chart.vertexCount; ++i) {
        box.Extend(vertices[static_cast<std::size_t>(i)].position.Transform(matrix));
    }
    SelectLights(box);

    const TexelRect clip{chart.rect.left + 1, chart.rect.top + 1, chart.rect.right - 1, chart.rect.bottom - 1};
    for (int t = chart.firstTriangle; t < chart.firstTriangle + chart.triangleCount; ++t) {
        ++mLitTriangles;
        if (!UpdateProgress()) break;
        const std::size_t at = static_cast<std::size_t>(t) * 3;
        const LightmapCorner corners[3] = {corner(indices[at]), corner(indices[at + 1]), corner(indices[at + 2])};
        RasteriseLightmapTriangle(corners, clip, texels, stride, *this);
    }

    // A chart of one colour needs no area of its own: it shows one texel of a shared patch.
    bool uniform = true;
    std::uint32_t colour = kBackgroundTexel;
    for (int y = clip.top; y < clip.bottom && uniform; ++y) {
        for (int x = clip.left; x < clip.right; ++x) {
            const std::uint32_t texel = texels[static_cast<std::ptrdiff_t>(y) * stride + x];
            if (texel == kBackgroundTexel) continue;
            if (colour == kBackgroundTexel) {
                colour = texel;
            } else if (texel != colour) {
                uniform = false;
                break;
            }
        }
    }
    if (uniform) ReplaceByPatch(chart, colour, texels, stride, mapping);

    for (int i = 0; i < 2; ++i) DilateTexels(texels, stride, kSheetSize, chart.rect, chart.wrapU, chart.wrapV, mScratch.data());
    for (int i = chart.firstVertex; i < chart.firstVertex + chart.vertexCount; ++i) {
        const MeshVertex& v = vertices[static_cast<std::size_t>(i)];
        uvs[static_cast<std::size_t>(i)] = mapping.ToSheet(v.u, v.v);
    }
    mSelectedLights.clear();
}

void LightmapBuilder::ReplaceByPatch(LightmapChartLayout& chart, std::uint32_t colour, std::uint32_t* texels, int stride,
                                     ChartMapping& mapping) {
    const auto found = std::find_if(mSolidPatches.begin(), mSolidPatches.end(),
                                    [colour](const SolidPatch& p) { return p.colour == colour; });
    mPacker->Free(chart.rect);
    TexelRect patch;
    if (found != mSolidPatches.end()) {
        patch = TexelRect{found->x - 1, found->y - 1, found->x + 2, found->y + 2};
    } else if (!mPacker->PackChart(LightmapPacker::kMinChartSide, LightmapPacker::kMinChartSide, patch)) {
        // The chart's own place always has room for a patch; should it not, the chart stays.
        mPacker->Occupy(chart.rect);
        return;
    }
    FillRect(texels, stride, chart.rect, kBackgroundTexel);
    if (found == mSolidPatches.end()) {
        FillRect(texels, stride, patch, colour);
        mSolidPatches.push_back(SolidPatch{colour, patch.left + 1, patch.top + 1});
    }
    chart.rect = patch;
    mapping = ChartMapping::OntoTexel(patch.left + 1, patch.top + 1, chart.minU, chart.minV, chart.maxU, chart.maxV, kSheetSize);
}

// ---------------------------------------------------------------------------------------------
// Files

bool LightmapBuilder::SaveSheets(const std::string& folder, std::string* failed) {
    std::string base = folder;
    AppendBackslash(base);
    bool ok = true;
    for (const std::string& name : LastBakeSheets()) {
        Texture* sheet = render::GetTexture(name);
        // Only what a mesh still shows: the cache holds one use of its own.
        if (!sheet || sheet->UseCount() < 2) continue;
        const PathParts parts = SplitPath(name);
        const std::string path = base + parts.name + parts.extension;
        if (!sheet->SaveToFile(path)) {
            App::Log("Error writing lightmap sheet %s", name.c_str());
            if (failed && ok) *failed = path;
            ok = false;
        }
    }
    return ok;
}
