// The fence's geometry: the outline cut into runs, each run one mesh of copied part models
// (posts, rails, pickets, caps) placed by matrices under a root node that carries the
// elevation.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "app/App.h"
#include "app/math/ColorValue.h"
#include "app/math/MathConstants.h"
#include "app/math/Matrix.h"
#include "app/math/Scalar.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/RenderResources.h"
#include "structures/Fence.h"

namespace {

// Half a post: pickets start this far from the centre of the first post, and BoardCount takes a
// half off at both ends of a run.
constexpr float kPostHalf = Fence::kPostThickness * 0.5f;
// How far pickets stand from the post line, towards +z of the run (or -z with switched sides).
constexpr float kBoardSide = 1.25f;
// Build applies this to each axis separately, so the first and last point must agree in height too
// before the outline counts as closed.
constexpr float kClosedTolerance = 0.000001f;
// A fence this long has stopped being a garden fence; the rest of the outline is left bare so
// that a runaway outline cannot stall a rebuild.
constexpr int kMaxRuns = 8192;
// Ground samples of one stepped run: one an inch up to this many, spread evenly beyond.
constexpr int kMaxGroundSamples = 4096;

// Leaves y out, so post spacing is measured in plan and a steep slope does not bring the posts
// closer together.
float HorizontalDistance(const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Filled by Build from the part models it is given; a null model leaves its list empty. Nothing
// here deletes the meshes.
struct PartMeshes {
    std::vector<Mesh*> board, cap, post, rail;
};

// Stretches the post in y alone, so its thickness stays the same at any height. The cap is not
// scaled, just raised by the full height to sit on the post's top.
void AddPost(MeshBuilder& builder, const PartMeshes& parts, const Vec3& at, float height, float heading) {
    const Matrix post = Matrix::RotationY(heading) * Matrix::Scaling(1.0f, height / Fence::kPartLength, 1.0f) *
                        Matrix::Translation(at);
    builder.AddMeshes(parts.post, &post);
    if (parts.cap.empty()) return;
    const Matrix cap = Matrix::RotationY(heading) * Matrix::Translation(at + Vec3(0.0f, height, 0.0f));
    builder.AddMeshes(parts.cap, &cap);
}

// Lays the rails along `direction`, which slopes with the ground unless the run is stepped. The
// model's length lies along x, so it is stretched there first and then turned a quarter about y to
// fit the facing frame. That frame is built once, and only its translation changes from rail to
// rail.
int AddRails(MeshBuilder& builder, const PartMeshes& parts, const Vec3& start, float postHeight, int count,
             const Vec3& direction, float length, float railOffset) {
    Matrix frame;
    MatrixPlaceFacing(frame, Vec3(0.0f, 0.0f, 0.0f), direction, Vec3(0.0f, 1.0f, 0.0f));
    const Matrix stretch = Matrix::Scaling(length / Fence::kPartLength, 1.0f, 1.0f) * Matrix::RotationY(-kPi * 0.5f);
    const std::vector<float> heights = Fence::RailHeights(postHeight, count, railOffset);
    for (float y : heights) {
        frame.SetTranslation(start.x, start.y + y, start.z);
        const Matrix m = stretch * frame;
        builder.AddMeshes(parts.rail, &m);
    }
    return static_cast<int>(heights.size());
}

int AddBoards(MeshBuilder& builder, const PartMeshes& parts, const Vec3& s, const Vec3& e, float heading,
              const FenceStyle& style, bool switchSides) {
    // Pickets are spaced on the plan, so both ends are flattened here and the height is put back
    // per picket below.
    const Vec3 s0(s.x, 0.0f, s.z), e0(e.x, 0.0f, e.z);
    const float h = s0.Distance(e0);
    float gap = 0.0f;
    const int count = Fence::BoardCount(h, style.boardWidth, style.boardSpacing, gap);
    if (count < 1) return 0;
    const float side = switchSides ? -kBoardSide : kBoardSide;
    // The half-width shift comes before the scaling, so it shrinks or grows with the picket and
    // puts its edge, not its middle, at the placing point. The picket is shortened by boardOffset
    // and later lifted by it: height 40 and offset 4 give a 36 tall picket whose top is still at
    // 40.
    const Matrix shape = Matrix::Translation(Vec3(Fence::kBoardModelWidth * 0.5f, 0.0f, side)) *
                         Matrix::Scaling(style.boardWidth / Fence::kBoardModelWidth,
                                         (style.boardHeight - style.boardOffset) / Fence::kPartLength, 1.0f) *
                         Matrix::RotationY(heading);
    // The rise is shared over count - 1 steps, so the first picket stands at s.y and the last at
    // e.y. A single picket stays at s.y, which also avoids a division by zero.
    const float dy = count >= 2 ? (e.y - s.y) / static_cast<float>(count - 1) : 0.0f;
    for (int k = 0; k < count; ++k) {
        const float u = kPostHalf + gap + static_cast<float>(k) * (style.boardWidth + gap);
        Vec3 at = s0 + (e0 - s0) * (u / h);
        at.y = s.y + style.boardOffset + static_cast<float>(k) * dy;
        const Matrix m = shape * Matrix::Translation(at);
        builder.AddMeshes(parts.board, &m);
    }
    return count;
}

}  // namespace

// Spacing below 1 is replaced because CutSegments would return no runs for it. The other measures
// are replaced only when they are not finite, so negative ones pass through.
FenceStyle Fence::UsableStyle(const FenceStyle& style) {
    const FenceStyle defaults;
    FenceStyle s = style;
    if (!std::isfinite(s.postSpacing) || s.postSpacing < 1.0f) {
        App::Log("Fence: post spacing %f cannot be used, using %f", static_cast<double>(s.postSpacing),
                 static_cast<double>(defaults.postSpacing));
        s.postSpacing = defaults.postSpacing;
    }
    // The two arrays are matched by index, so a new field must go into both at the same position.
    float* values[] = {&s.postHeight, &s.boardWidth, &s.boardHeight, &s.boardSpacing, &s.boardOffset, &s.railOffset};
    const float fallback[] = {defaults.postHeight, defaults.boardWidth, defaults.boardHeight,
                              defaults.boardSpacing, defaults.boardOffset, defaults.railOffset};
    for (size_t i = 0; i < std::size(values); ++i) {
        if (!std::isfinite(*values[i])) *values[i] = fallback[i];
    }
    s.numRails = std::min(s.numRails, kMaxRails);
    return s;
}

// Starts from b.y, so b must already lie on the ground, as CutSegments sees to, and then samples
// from a towards b. A distance of 96.5 is sampled at 0, 1, ... 96; one of 8192 gets 4096 samples,
// 2 apart.
float Fence::HighestGround(const Vec3& a, const Vec3& b, const GroundHeight& ground) {
    float highest = b.y;
    const float d = a.Distance(b);
    if (!(d > 0.0f) || !std::isfinite(d)) return highest;
    const int samples = static_cast<int>(std::min(std::ceil(d), static_cast<float>(kMaxGroundSamples)));
    const float step = std::max(1.0f, d / static_cast<float>(samples));
    for (int k = 0; k < samples && static_cast<float>(k) * step < d; ++k) {
        highest = std::max(highest, ground(a + (b - a) * (static_cast<float>(k) * step / d)));
    }
    return highest;
}

// Walks the outline from post to post, measuring what is left to the next point again after each
// run. With spacing 96 and a side of 250 the runs are 96, 96 and 58, so corners get a post of
// their own.
std::vector<FenceSegment> Fence::CutSegments(const std::vector<Vec3>& points, float postSpacing, bool stepped,
                                             bool closed, const GroundHeight& ground) {
    std::vector<FenceSegment> out;
    const size_t n = points.size();
    if (n == 0 || !(postSpacing >= 1.0f)) return out;
    Vec3 current = points[0];
    size_t i = 1;
    // For a closed outline the walk goes one step past the last point, back to the first.
    while (i < n || (closed && i == n)) {
        const Vec3& target = i < n ? points[i] : points[0];
        const float h = HorizontalDistance(current, target);
        // Points too near the last post are passed over while `current` stays put, so a chain of
        // tiny steps still adds up to a run. The negated test also skips a distance that is not a
        // number.
        if (!(h > kShortestRun)) {
            ++i;
            continue;
        }
        if (out.size() >= static_cast<size_t>(kMaxRuns)) {
            App::Log("Fence: more than %d runs, the rest of the outline is left without fence", kMaxRuns);
            break;
        }
        Vec3 next = current + (target - current) * (std::min(postSpacing, h) / h);
        // The interpolated height is dropped for the real ground height. This must come before
        // HighestGround, which takes it as its starting value.
        next.y = ground(next);
        const float level = stepped ? HighestGround(current, next, ground) : current.y;
        out.push_back({current, next, level});
        current = next;
        // The target was reached by this run; otherwise the same target is tried again from the
        // new post.
        if (h <= postSpacing) ++i;
    }
    return out;
}

int Fence::BoardCount(float length, float width, float spacing, float& gap) {
    gap = 0.0f;
    const float pitch = width + spacing;
    if (!(pitch > 0.0f)) return 0;
    // Fits count pickets and count + 1 gaps between the post faces. With 92 clear, width 3.5 and
    // spacing 2.5 the fit is 89.5 / 6 = 14.9, so 14 pickets, and the 43 left over makes 15 gaps of
    // about 2.87. Rounding down means the gap never falls below the requested spacing.
    const float fit = (length - spacing - kPostThickness) / pitch;
    if (!(fit >= 1.0f)) return 0;
    // The limit is compared as a float, before the conversion, because a huge fit would not go
    // into an int.
    const int count = fit >= static_cast<float>(kMaxBoardsPerRun) ? kMaxBoardsPerRun : static_cast<int>(fit);
    gap = (length - kPostThickness - static_cast<float>(count) * width) / static_cast<float>(count + 1);
    return count;
}

std::vector<float> Fence::RailHeights(float postHeight, int count, float railOffset) {
    std::vector<float> heights;
    if (count <= 0) return heights;
    // A single rail goes to mid-height, and returning here keeps count - 1 from being zero below.
    if (count == 1) {
        heights.push_back(postHeight * 0.5f);
        return heights;
    }
    const float low = railOffset + kPostHalf;
    // Mirrors `low` from the top: with height 60 and low 8, three rails lie at 8, 30 and 52. On a
    // post too short for that, all rails fall together at `low`.
    const float high = std::max(low, postHeight - railOffset - kPostHalf);
    for (int k = 0; k < count; ++k) {
        heights.push_back(low + static_cast<float>(k) * (high - low) / static_cast<float>(count - 1));
    }
    return heights;
}

Fence::BuildResult Fence::Build(Model& model, Model* board, Model* cap, Model* post, Model* rail, const Shape& outline,
                                const BuildParams& params, const GroundHeight& ground) {
    BuildResult result;
    const FenceStyle style = UsableStyle(params.style);

    PartMeshes parts;
    if (board) board->GetMeshes(parts.board);
    if (cap) cap->GetMeshes(parts.cap);
    if (post) post->GetMeshes(parts.post);
    if (rail) rail->GetMeshes(parts.rail);

    model.Use();
    auto rootOwner = std::make_unique<ModelNode>("", &model);
    // Taken before the move empties the owner; the model owns the node from then on.
    ModelNode* root = rootOwner.get();
    model.SetRootNode(std::move(rootOwner));
    // Elevation is applied only here, so the runs and ground samples below stay in the outline's
    // own heights.
    root->SetMatrix(Matrix::Translation(Vec3(0.0f, params.elevation, 0.0f)));

    const std::vector<Vec3> points = outline.WorldPoints();
    Material material(ColorValue::FromArgb(0xFFFFFFFFu), params.texture, 0, false, false);
    if (params.texture) material.SetNearDetailTexture(render::GetTexture(kDetailTexture));

    const size_t n = points.size();
    const bool closed = n >= 3 && std::fabs(points[0].x - points[n - 1].x) <= kClosedTolerance &&
                        std::fabs(points[0].y - points[n - 1].y) <= kClosedTolerance &&
                        std::fabs(points[0].z - points[n - 1].z) <= kClosedTolerance;
    result.segments = CutSegments(points, style.postSpacing, params.stepped, closed, ground);
    const std::vector<FenceSegment>& segments = result.segments;

    for (size_t i = 0; i < segments.size(); ++i) {
        const FenceSegment& segment = segments[i];
        // A builder per run gives each run a mesh of its own.
        MeshBuilder builder(false);
        Vec3 s = segment.start, e = segment.end;
        float postHeight = style.postHeight;
        if (params.stepped) {
            s.y = e.y = segment.level;
            const FenceSegment& previous = i > 0 ? segments[i - 1] : (closed ? segments.back() : segment);
            // The post stands on the ground but must reach the higher of the two steps it joins.
            // With ground 10, levels 14 and 12 and height 48 it becomes 52 tall and ends at 62,
            // which is 14 + 48.
            postHeight = style.postHeight + std::max(segment.level, previous.level) - segment.start.y;
        }
        Vec3 direction = e - s;
        const float length = direction.Length();
        if (length > 0.000001f) direction = direction * (1.0f / length);
        const float heading = HeadingAngle(direction);

        AddPost(builder, parts, segment.start, postHeight, heading);
        ++result.posts;
        if (style.numRails != 0) {
            result.rails += AddRails(builder, parts, s, style.postHeight, style.numRails, direction, length, style.railOffset);
        }
        if (style.railStyle != 1) result.boards += AddBoards(builder, parts, s, e, heading, style, params.switchSides);
        // Each run sets just its starting post, so an open fence needs one more at the end. In a
        // closed one the first post serves.
        if (!closed && i + 1 == segments.size()) {
            Vec3 end = segment.end;
            if (params.stepped) end.y = segment.level;
            AddPost(builder, parts, end, style.postHeight, heading);
            ++result.posts;
        }
        // Without a single triangle, for instance when no part model was given, no mesh is
        // created.
        if (builder.GetIndexCount() >= 3) root->AddMesh(builder.CreateMesh(material, false));
    }
    model.MarkBoundsDirty();
    return result;
}
