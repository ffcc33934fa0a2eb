// The software rasteriser's state and draw entry points: validation of every count against
// the buffers, the vertex stage, triangle assembly with clipping, fans and lines.

#include "render/sw/SwRasteriser.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "render/sw/SwWorkers.h"
#include "render/sw/Sw_local.h"

namespace sw {

// Keeps the render state and turns draw calls into transformed vertices, clip codes and finally
// triangles or lines. The setters only record values, and a draw reads them when it is called.
// Indexed draws and fans meet in DrawTriangles, which checks counts, fills mVertices and mCodes,
// and hands an Assembly to Assemble, on this thread or across bands of rows. Lines go their own
// way through DrawLines and DrawLine, but use the same two buffers. These are sized once here for
// kMaxDrawVertices, so a larger draw has to be refused or split before its vertices are fetched.
Rasteriser::Rasteriser()
    : mState(std::make_unique<State>()),
      mStreams(std::make_unique<Sources>()),
      mVertices(kMaxDrawVertices),
      mCodes(kMaxDrawVertices),
      mSimd(SimdAvailable()) {
    SetThreads(DefaultThreads());
}

// Defaulted here and not in the header because unique_ptr needs the complete types of State,
// Sources and Workers to delete them, and the header only forward-declares these.
Rasteriser::~Rasteriser() = default;

bool Rasteriser::SimdAvailable() {
#if defined(__SSE2__)
    return true;
#else
    return false;
#endif
}

// Asking for SIMD on a build without SSE2 leaves the plain path in use. The choice applies from
// the next triangle draw, which passes mSimd to GetTriangleFn.
void Rasteriser::SetSimd(bool on) { mSimd = on && SimdAvailable(); }

void Rasteriser::SetSubSpanTrace(std::vector<SubSpan>* trace) { mState->trace = trace; }

namespace {
// The drawable area is the smaller of viewport and target on each axis: an 800 x 600 viewport over
// a 640 x 480 target gives 640 x 480. It must be recomputed whenever either size changes.
void UpdateLimits(State& s) {
    s.limitWidth = std::min(s.width, s.targetWidth);
    s.limitHeight = std::min(s.height, s.targetHeight);
}
}  // namespace

void Rasteriser::SetViewport(int width, int height) {
    State& s = *mState;
    // Negative sizes become 0, which makes the limits 0 and lets the draws return kNothingToDraw.
    // The half sizes below follow the viewport, not the limits, so a smaller target crops the
    // picture and does not scale it.
    s.width = std::max(0, width);
    s.height = std::max(0, height);
    s.fWidth = static_cast<float>(s.width);
    s.fHeight = static_cast<float>(s.height);
    s.halfWidth = s.fWidth / 2.0f;
    s.halfHeight = s.fHeight / 2.0f;
    UpdateLimits(s);
}

int Rasteriser::Width() const { return mState->width; }
int Rasteriser::Height() const { return mState->height; }

void Rasteriser::SetTarget(const Target& target) {
    State& s = *mState;
    // A target is taken whole or not at all. One failed condition clears both pointers, the
    // pitches and the sizes, and the null colour pointer is what the draws test for.
    const bool valid = target.colour && target.depth && target.width > 0 && target.height > 0 &&
                       target.colourPitch >= target.width && target.depthPitch >= target.width;
    s.colour = valid ? target.colour : nullptr;
    s.depth = valid ? target.depth : nullptr;
    s.colourPitch = valid ? target.colourPitch : 0;
    s.depthPitch = valid ? target.depthPitch : 0;
    s.targetWidth = valid ? target.width : 0;
    s.targetHeight = valid ? target.height : 0;
    UpdateLimits(s);
}

// The level count and the two flags mark textures as unbound; the old level records stay in State
// until a later call overwrites them. The trace, the SIMD choice and the thread count are not
// touched either.
void Rasteriser::ResetState() {
    State& s = *mState;
    s.shaderId = -1;
    s.worldView = Matrix();
    s.worldViewProj = Matrix();
    s.worldToUv = Matrix();
    s.worldToMaskUv = Matrix();
    s.worldToLightmapUv = Matrix();
    s.worldToDetailUv = Matrix();
    s.lightVector = Vec3(0.0f, 0.0f, 1.0f);
    s.ambient255 = Vec3();
    s.diffuse = Vec3(1.0f, 1.0f, 1.0f);
    std::fill(std::begin(s.materialColour), std::end(s.materialColour), 255.0f);
    s.eye = Vec3();
    s.waterAlpha = 1.0f;
    s.tex0Levels = 0;
    s.tex0Transparent = false;
    s.hasLightmap = false;
    s.hasMask = false;
    *mStreams = Sources{};
}

void Rasteriser::SetShader(int shaderId) { mState->shaderId = shaderId; }
int Rasteriser::GetShader() const { return mState->shaderId; }

void Rasteriser::SetTransforms(const Matrix& worldView, const Matrix& worldViewProjection) {
    mState->worldView = worldView;
    mState->worldViewProj = worldViewProjection;
}
void Rasteriser::SetWorldToUv(const Matrix& m) { mState->worldToUv = m; }
void Rasteriser::SetWorldToMaskUv(const Matrix& m) { mState->worldToMaskUv = m; }
void Rasteriser::SetWorldToLightmapUv(const Matrix& m) { mState->worldToLightmapUv = m; }
void Rasteriser::SetWorldToDetailUv(const Matrix& m) { mState->worldToDetailUv = m; }
void Rasteriser::SetEyePos(const Vec3& eye) { mState->eye = eye; }
void Rasteriser::SetLightVector(const Vec3& towardsLight) { mState->lightVector = towardsLight; }
void Rasteriser::SetAmbient(const Vec3& ambient) { mState->ambient255 = ambient * 255.0f; }
void Rasteriser::SetDiffuse(const Vec3& diffuse) { mState->diffuse = diffuse; }
void Rasteriser::SetWaterAlpha(float alpha) { mState->waterAlpha = alpha; }
float Rasteriser::GetWaterAlpha() const { return mState->waterAlpha; }

void Rasteriser::SetTex0(const TexLevel* levels, int count, bool transparent) {
    State& s = *mState;
    // The count is held to what the tex0 array can store, so levels beyond kMaxLevels are dropped
    // without a report. Null levels give 0, and the copy below then copies nothing.
    s.tex0Levels = levels ? std::clamp(count, 0, State::kMaxLevels) : 0;
    std::copy(levels, levels + s.tex0Levels, s.tex0);
    s.tex0Transparent = transparent;
}

void Rasteriser::SetLightmap(const TexLevel* level) {
    // The level record is copied, so the caller's TexLevel need not outlive the call. With null
    // only the flag changes and the previous record stays behind it.
    mState->hasLightmap = level != nullptr;
    if (level) mState->lightmap = *level;
}

void Rasteriser::SetMask(const MaskLevel* level) {
    mState->hasMask = level != nullptr;
    if (level) mState->mask = *level;
}

namespace {
// T is the record type of the stream. The division rounds down: 100 bytes of 16-byte line vertices
// count as 6 records. A null pointer gives 0 records whatever the byte size says.
template <class T>
void Bind(const void*& pointer, std::size_t& count, const void* data, std::size_t bytes) {
    pointer = data;
    count = data ? bytes / sizeof(T) : 0;
}
}  // namespace

void Rasteriser::SetMeshStream(const void* data, std::size_t bytes) {
    Bind<MeshVertexIn>(mStreams->mesh, mStreams->meshCount, data, bytes);
}
void Rasteriser::SetLineStream(const void* data, std::size_t bytes) {
    Bind<LineVertexIn>(mStreams->line, mStreams->lineCount, data, bytes);
}
void Rasteriser::SetColourStream(const void* data, std::size_t bytes) {
    Bind<std::uint32_t>(mStreams->colour, mStreams->colourCount, data, bytes);
}
void Rasteriser::SetLightmapUvStream(const void* data, std::size_t bytes) {
    Bind<UvIn>(mStreams->lightmapUv, mStreams->lightmapUvCount, data, bytes);
}

DrawStatus Rasteriser::DrawIndexed(const std::uint16_t* indices, std::size_t indexCapacity, int vertexCount, int triangles,
                                   bool strip) {
    if (triangles <= 0) return DrawStatus::kNothingToDraw;
    // A strip of 10 triangles needs 12 indices, a list of 10 needs 30. The sum is done in size_t
    // because three times a large int count would overflow int. Only the number of indices is
    // checked here; their values are checked per triangle in Assemble.
    const std::size_t indexCount = strip ? static_cast<std::size_t>(triangles) + 2 : 3 * static_cast<std::size_t>(triangles);
    if (!indices || indexCount > indexCapacity) return DrawStatus::kIndicesTooShort;
    return DrawTriangles(*mStreams, indices, vertexCount, triangles, strip);
}

namespace {
// A fan as the list (0, i, i + 1).
struct FanList {
    std::uint16_t indices[3 * (kMaxFanVertices - 2)];
    // A count of 5 gives (0, 1, 2), (0, 2, 3), (0, 3, 4). The array holds exactly the 24 indices
    // of a 10-vertex fan and there is no check here, so the caller must have limited the count
    // first.
    explicit FanList(int count) {
        for (int i = 1; i + 1 < count; ++i) {
            indices[3 * (i - 1)] = 0;
            indices[3 * (i - 1) + 1] = static_cast<std::uint16_t>(i);
            indices[3 * (i - 1) + 2] = static_cast<std::uint16_t>(i + 1);
        }
    }
};
}  // namespace

DrawStatus Rasteriser::DrawFan2D(const void* vertices, int count) {
    return DrawFan(vertices, count, &Sources::fan2d, &Sources::fan2dCount);
}

DrawStatus Rasteriser::DrawFan3D(const void* vertices, int count) {
    return DrawFan(vertices, count, &Sources::fan3d, &Sources::fan3dCount);
}

// Shared by both fan draws; the two member pointers say which source the vertices replace. The
// size test comes first, so an oversized fan reports kFanTooLarge even when its pointer is null.
DrawStatus Rasteriser::DrawFan(const void* vertices, int count, const void* Sources::*source, std::size_t Sources::*sourceCount) {
    if (count > kMaxFanVertices) return DrawStatus::kFanTooLarge;
    if (!vertices || count < 3) return DrawStatus::kNothingToDraw;
    // The fan goes into a copy, so the bound streams are unchanged after the draw. The record
    // count is the caller's own count, so the buffer must really hold that many vertices.
    Sources sources = *mStreams;
    sources.*source = vertices;
    sources.*sourceCount = static_cast<std::size_t>(count);
    const FanList list(count);
    return DrawTriangles(sources, list.indices, count, count - 2, false);
}

namespace {

// One draw's triangles after the vertex stage, shared read-only by the bands that draw them.
struct Assembly {
    const State* state;
    const Sources* sources;
    const std::uint16_t* indices;
    int vertexCount;
    int triangles;
    bool strip;
    TriangleFn draw;
    const FetcherEntry* fetcher;
    int mask;
    // All vertices' clip codes ORed together. Zero means that no vertex needs clipping, and
    // Assemble then skips the per-triangle code tests.
    std::uint8_t orCodes;
    const TVertex* vertices;
    const std::uint8_t* codes;
    int bands;
    bool badIndices;  // written by band 0 only
};

// Every triangle of the draw, drawn into one band's rows: trivially accepted, rejected, or
// clipped and drawn as a fan.
void Assemble(void* context, int bandIndex) {
    Assembly& a = *static_cast<Assembly*>(context);
    const State& s = *a.state;
    const Band band{bandIndex, a.bands};
    const TVertex* v = a.vertices;
    bool bad = false;
    for (int t = 0; t < a.triangles; ++t) {
        int i0, i1, i2;
        if (a.strip) {
            i0 = a.indices[t];
            i1 = a.indices[t + 1];
            i2 = a.indices[t + 2];
            // Consecutive strip triangles alternate in winding, and only clockwise ones are drawn.
            // Swapping two corners of the odd ones evens this out: indices 4, 5, 6, 7 give (4, 5,
            // 6) and then (5, 7, 6).
            if (t & 1) std::swap(i1, i2);
        } else {
            i0 = a.indices[3 * t];
            i1 = a.indices[3 * t + 1];
            i2 = a.indices[3 * t + 2];
        }
        // Indices are unsigned, so the upper bound is the only one to test. It must come before
        // any use of v or codes. A bad triangle is skipped and the rest of the draw goes on.
        if (i0 >= a.vertexCount || i1 >= a.vertexCount || i2 >= a.vertexCount) {
            bad = true;
            continue;
        }
        if (a.orCodes == 0) {
            a.draw(s, v[i0], v[i1], v[i2], band);
            continue;
        }
        const std::uint8_t c0 = a.codes[i0], c1 = a.codes[i1], c2 = a.codes[i2];
        // A bit set in all three codes means that the corners lie outside the same plane, so
        // nothing of the triangle can be visible.
        if (c0 & c1 & c2) continue;
        if ((c0 | c1 | c2) == 0) {
            a.draw(s, v[i0], v[i1], v[i2], band);
            continue;
        }
        TVertex poly[kMaxClipVertices];
        // Corners are fetched again because the shared vertices are mixed: those with code 0 are
        // already projected, the others are still in clip space. Clipping needs all three in clip
        // space, and the shared array must stay unchanged for the other bands.
        a.fetcher->fetchOne(s, *a.sources, i0, poly[0]);
        a.fetcher->fetchOne(s, *a.sources, i1, poly[1]);
        a.fetcher->fetchOne(s, *a.sources, i2, poly[2]);
        // Clipping comes before Project, so the division by w sees only the surviving corners. A
        // result of 5 corners is drawn as 3 triangles around poly[0]; fewer than 3 corners draw
        // nothing.
        const int n = ClipPolygon(poly, 3, static_cast<std::uint8_t>(c0 | c1 | c2), a.mask);
        for (int j = 0; j < n; ++j) Project(s, a.mask, poly[j]);
        for (int j = 1; j + 1 < n; ++j) a.draw(s, poly[0], poly[j], poly[j + 1], band);
    }
    // A single writer keeps the bands from racing on the flag.
    if (bandIndex == 0) a.badIndices = bad;  // every band sees the same indices
}

// Whether a draw covers enough of the screen to be worth sharing out: the bounding box of its
// vertices on screen (a vertex at or behind the eye counts as the whole screen) against a
// 128 x 128 block.
bool WorthSharing(const State& s, const TVertex* v, const std::uint8_t* codes, int count) {
    // The box starts inside out, so the first vertex sets all four sides.
    float x0 = s.fWidth, y0 = s.fHeight, x1 = 0.0f, y1 = 0.0f;
    for (int i = 0; i < count; ++i) {
        float x = v[i].x, y = v[i].y;
        if (codes[i] != 0) {
            // Not projected yet: clip space.
            if (!(v[i].w > 0.0f)) return true;
            // Maps -1..1 to the viewport, with y turned to point down. With half sizes 320 and
            // 240, x/w = 0.5 and y/w = 0.5 land on (480, 120).
            x = (v[i].x / v[i].w + 1.0f) * s.halfWidth;
            y = (1.0f - v[i].y / v[i].w) * s.halfHeight;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // The box is cut to the viewport first, so parts off screen do not count. A visible 128 x 128
    // box reaches the threshold exactly, while 200 x 80 = 16,000 stays on one thread.
    const float w = std::min(x1, s.fWidth) - std::max(x0, 0.0f);
    const float h = std::min(y1, s.fHeight) - std::max(y0, 0.0f);
    return w > 0.0f && h > 0.0f && w * h >= 16384.0f;
}

}  // namespace

DrawStatus Rasteriser::DrawTriangles(const Sources& sources, const std::uint16_t* indices, int vertexCount, int triangles,
                                     bool strip) {
    State& s = *mState;
    if (!s.colour || s.limitWidth <= 0 || s.limitHeight <= 0) return DrawStatus::kNothingToDraw;
    const ShaderEntry* shader = GetShaderEntry(s.shaderId);
    if (!shader) return DrawStatus::kNothingToDraw;
    const FillerId filler = shader->chooseFiller(s);
    if (filler == FillerId::kNone || vertexCount <= 0) return DrawStatus::kNothingToDraw;
    // Both this test and SourcesHold must come before fetchAll, which writes vertexCount entries
    // into the fixed-size buffers and reads as many records from the sources.
    if (vertexCount > kMaxDrawVertices) return DrawStatus::kTooManyVertices;
    if (!SourcesHold(shader->fetcher, sources, static_cast<std::size_t>(vertexCount))) return DrawStatus::kSourceTooShort;

    const FetcherEntry& fetcher = GetFetcher(shader->fetcher);
    // The result packs two summaries: the bits from 8 up are non-zero when all vertices share an
    // outside plane, and the low byte is the OR of the codes, kept as orCodes.
    const unsigned combined = fetcher.fetchAll(s, sources, vertexCount, shader->attributeMask, mVertices.data(), mCodes.data());
    if ((combined >> 8) != 0) return DrawStatus::kCulled;

    Assembly a{&s,
               &sources,
               indices,
               vertexCount,
               triangles,
               strip,
               GetTriangleFn(filler, mSimd),
               &fetcher,
               shader->attributeMask,
               static_cast<std::uint8_t>(combined & 0xFF),
               mVertices.data(),
               mCodes.data(),
               1,
               false};
    // The sub-span trace is one list: a traced draw stays on this thread.
    if (mWorkers && !s.trace && WorthSharing(s, a.vertices, a.codes, vertexCount)) {
        // Twice as many bands as threads: whoever is free takes the next.
        a.bands = 2 * mWorkers->Active();
        mWorkers->Run(&Assemble, &a, 2);
    } else {
        Assemble(&a, 0);
    }
    // Bad indices do not undo the draw: the valid triangles are already in the target when this
    // status is returned.
    return a.badIndices ? DrawStatus::kBadIndices : DrawStatus::kDrawn;
}

void Rasteriser::SetThreads(int threads) {
    const int bands = std::clamp(threads, 1, kMaxThreads);  // threads, the caller's included
    // Keeps the existing helpers when the count is unchanged. One thread means no Workers object
    // at all, which DrawTriangles reads as drawing on the caller's thread.
    if (Threads() == bands) return;
    mWorkers = bands > 1 ? std::make_unique<Workers>(bands) : nullptr;
}

int Rasteriser::Threads() const { return mWorkers ? mWorkers->Threads() : 1; }

// hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1, and brings
// 16 down to 8.
int Rasteriser::DefaultThreads() { return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads); }

namespace {
// The vertex colour packed as 0xAARRGGBB (line vertices carry whole bytes).
std::uint32_t LineColour(const TVertex& v) {
    // Clamps before converting, since a float outside the integer's range has no defined
    // conversion. Fractions are cut: 127.9 gives 127, 300 gives 255, and negative values and NaN
    // give 0.
    const auto byte = [](float c) { return c >= 255.0f ? 255u : (c > 0.0f ? static_cast<std::uint32_t>(c) : 0u); };
    return (byte(v.a) << 24) | (byte(v.r) << 16) | (byte(v.g) << 8) | byte(v.b);
}
}  // namespace

DrawStatus Rasteriser::DrawLines(const void* vertices, int count, bool strip) {
    State& s = *mState;
    if (!s.colour || s.limitWidth <= 0 || s.limitHeight <= 0 || !vertices || count < 2) return DrawStatus::kNothingToDraw;
    const FetcherEntry& fetcher = GetFetcher(FetcherId::kLine);
    const int mask = 0;
    bool split = false;
    // More vertices than one draw transforms: drawn in pieces (a strip's pieces share their
    // end vertex, a list's hold whole pairs).
    for (int start = 0; start + 1 < count;) {
        int n = std::min(count - start, kMaxDrawVertices);
        if (!strip) n &= ~1;
        split = split || n < count;
        Sources sources = *mStreams;
        sources.line = static_cast<const std::uint8_t*>(vertices) + static_cast<std::size_t>(start) * sizeof(LineVertexIn);
        sources.lineCount = static_cast<std::size_t>(n);
        const unsigned combined = fetcher.fetchAll(s, sources, n, mask, mVertices.data(), mCodes.data());
        // A piece wholly outside one plane is skipped without leaving the loop, because later
        // pieces may still be visible.
        if ((combined >> 8) == 0) {
            for (int i = 0; i + 1 < n; i += strip ? 1 : 2) {
                const std::uint8_t c0 = mCodes[i], c1 = mCodes[i + 1];
                if (c0 & c1) continue;
                if ((c0 | c1) == 0) {
                    DrawLine(s, mVertices[i], mVertices[i + 1], LineColour(mVertices[i]));
                    continue;
                }
                TVertex a, b;
                // Both ends are fetched again in clip space, as in Assemble: one of the stored
                // pair may already be projected, and ClipSegment cannot work on such a mix.
                fetcher.fetchOne(s, sources, i, a);
                fetcher.fetchOne(s, sources, i + 1, b);
                // The colour is the first vertex's, wherever clipping moves that end.
                const std::uint32_t colour = LineColour(a);
                if (!ClipSegment(a, b, static_cast<std::uint8_t>(c0 | c1), mask)) continue;
                Project(s, mask, a);
                Project(s, mask, b);
                DrawLine(s, a, b, colour);
            }
        }
        // A strip steps back one vertex so that the segment between two pieces is not lost. If the
        // limit were 100, a strip of 150 would be drawn as vertices 0 to 99 and then 99 to 149.
        start += strip ? n - 1 : n;
    }
    return split ? DrawStatus::kTooManyVertices : DrawStatus::kDrawn;
}

void DrawLine(const State& s, const TVertex& a, const TVertex& b, std::uint32_t colour) {
    // Adding 0.5 before truncating rounds to the nearest pixel: 3.6 becomes 4. With both ends
    // clamped into the drawable area the walk between them stays inside it, so the loop has no
    // bounds test. The limits must be at least 1, which DrawLines checks.
    const auto end = [](float v, int limit) { return std::clamp(TruncToInt(v + 0.5f), 0, limit); };
    const int x0 = end(a.x, s.limitWidth - 1), y0 = end(a.y, s.limitHeight - 1);
    const int x1 = end(b.x, s.limitWidth - 1), y1 = end(b.y, s.limitHeight - 1);
    const int ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
    const std::ptrdiff_t stepX = x1 < x0 ? -1 : 1;
    const std::ptrdiff_t stepY = y1 < y0 ? -s.colourPitch : s.colourPitch;
    // Walk the major axis; the minor one advances when the error turns positive. The far end
    // is not written.
    const int major = std::max(ax, ay);
    const int minor = std::min(ax, ay);
    const std::ptrdiff_t majorStep = ax >= ay ? stepX : stepY;
    const std::ptrdiff_t minorStep = ax >= ay ? stepY : stepX;
    std::uint32_t* p = s.colour + static_cast<std::ptrdiff_t>(y0) * s.colourPitch + x0;
    // The error is scaled by 2 to stay in whole numbers. From (0, 0) to (5, 2) it starts at -1 and
    // the pixels written are (0, 0), (1, 0), (2, 1), (3, 1), (4, 2). If both ends fall on the same
    // pixel, major is 0 and nothing is written.
    int error = 2 * minor - major;
    for (int i = 0; i < major; ++i) {
        *p = colour;
        if (error > 0) {
            p += minorStep;
            error -= 2 * major;
        }
        error += 2 * minor;
        p += majorStep;
    }
}

}  // namespace sw
