// The deck's geometry from its outline: a level board surface and underside, the rim, railing
// posts with their caps, support posts down to the ground on a grid, and a railing of two rails
// and balusters along every marked edge, opened where stairs hang. Boxes and polygons only; the
// caps are copies of the cap model's meshes. Lengths in inches, y up.

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/App.h"
#include "app/SceneQueries.h"
#include "app/math/MathConstants.h"
#include "app/math/Polygon.h"
#include "app/math/Scalar.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "structures/Deck.h"

namespace {

constexpr float kPostHalf = 1.75f;       // posts are 3.5 x 3.5
constexpr float kPostWidth = 3.5f;
constexpr float kBalusterHalf = 0.5f;    // balusters are 1 x 1
constexpr float kRailHalfWidth = 1.625f;  // rails are 3.25 wide, 1.5 thick
constexpr float kRailThickness = 1.5f;
constexpr float kBottomRail = 2.5f;       // the bottom rail's underside above the deck
constexpr float kBalusterFoot = 4.0f;
constexpr float kPostTopAboveRail = 2.5f;
constexpr float kGridMargin = 7.0f;
constexpr float kGridScan = 12.0f;
constexpr float kGridRow = 48.0f;
constexpr float kSupportGapFactor = 0.019417476f;  // 1 / 51.5, the largest gap between support posts
constexpr float kSurfaceScale = 0.03f;
constexpr float kBoxScale = 0.08f;
constexpr float kGroundClearance = 1.0f;
constexpr float kDegToRad = 0.017453292f;
// More balusters than one mesh can hold are never asked for; the bound keeps the count an int.
constexpr int kMaxBalusters = 4096;
// A grid scan over a box wider than this (a damaged file's outline) would step by 12 inches
// through numbers that 12 no longer changes: such a deck gets no support posts.
constexpr float kMaxGridExtent = 100000.0f;

Vec3 Lowered(const Vec3& p, float by) { return Vec3(p.x, p.y - by, p.z); }

Matrix PlacedAt(float heading, const Vec3& at) {
    Matrix m = Matrix::RotationY(heading);
    m.SetTranslation(at);
    return m;
}

bool Inside(const std::vector<Vec3>& points, float x, float z) { return PointInPolygon(points, Vec2(x, z)); }

struct SupportGrid {
    const std::vector<Vec3>& points;
    float bottom;
    MeshBuilder& frame;
    Deck::BuildReport* report;

    void Post(float x, float z) const {
        const Vec3 p(x, bottom, z);
        const float ground = SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
        if (ground >= p.y - kGroundClearance) return;
        const BoundingBox box(Vec3(-kPostHalf, ground, -kPostHalf), Vec3(kPostHalf, p.y, kPostHalf));
        frame.AddBox(box, Matrix::Translation(Vec3(p.x, 0.0f, p.z)), kBoxScale, true, true);
        if (report) report->supportPosts.push_back(p);
    }

    // Rows across the outline's box: the first inside point from each end of a row, and
    // between them as many as keep the gaps under 51.5 inches.
    void Place(const BoundingBox& bounds) const {
        const float x0 = bounds.min.x + kGridMargin, x1 = bounds.max.x - kGridMargin;
        const float z1 = bounds.max.z - kGridMargin;
        if (!(x0 < x1)) return;
        if (!(bounds.max.x - bounds.min.x < kMaxGridExtent && bounds.max.z - bounds.min.z < kMaxGridExtent)) return;
        bool placed = false;
        for (float z = bounds.min.z + kGridMargin; z < z1; z += placed ? kGridRow : kGridScan) {
            float left = 0.0f, right = 0.0f;
            bool found = false;
            for (float x = x0; x < x1; x += kGridScan) {
                if (Inside(points, x, z)) {
                    left = x;
                    found = true;
                    break;
                }
            }
            if (!found) continue;
            placed = true;
            Post(left, z);
            found = false;
            for (float x = x1; x > x0; x -= kGridScan) {
                if (Inside(points, x, z)) {
                    right = x;
                    found = true;
                    break;
                }
            }
            if (!found) continue;
            if (right != left) Post(right, z);
            const float distance = right - left;
            const int count = static_cast<int>(distance * kSupportGapFactor);
            for (int k = 1; k <= count; ++k) {
                const float x = left + distance * static_cast<float>(k) / static_cast<float>(count + 1);
                if (Inside(points, x, z)) Post(x, z);
            }
        }
    }
};

// Two rails and the balusters between them along S -> E, both at the deck's height.
int AddRailing(MeshBuilder& builder, const Vec3& s, const Vec3& e, float railHeight, float spacing) {
    const Vec3 along = e - s;
    const float length = along.Length();
    if (!(length > 0.0f)) return 0;
    const float heading = HeadingAngle(along);
    const int n = Deck::BalusterCount(length, spacing);
    if (n > 0) {
        const float step = length / static_cast<float>(n + 1);
        for (int k = 1; k <= n; ++k) {
            const Vec3 p = s + along * (static_cast<float>(k) * step / length);
            const BoundingBox box(Vec3(-kBalusterHalf, p.y + kBalusterFoot, -kBalusterHalf),
                                  Vec3(kBalusterHalf, p.y + railHeight - kRailThickness, kBalusterHalf));
            builder.AddBox(box, PlacedAt(heading, Vec3(p.x, 0.0f, p.z)), kBoxScale, false, true);
        }
    }
    const BoundingBox rail(Vec3(-kRailHalfWidth, 0.0f, -kRailThickness), Vec3(kRailHalfWidth, length, 0.0f));
    Matrix turn = Matrix::RotationX(kPi * 0.5f);
    turn.RotateY(heading + kPi * 0.5f);
    for (float y : {s.y + railHeight - kRailThickness, s.y + kBottomRail}) {
        Matrix m = turn;
        m.SetTranslation(s.x, y, s.z);
        builder.AddBox(rail, m, kBoxScale, true, true);
    }
    return n;
}

}  // namespace

int Deck::BalusterCount(float length, float spacing) {
    // A spacing below 0 would divide by zero at -1 and give runaway counts above it.
    const float gap = std::isfinite(spacing) && spacing > 0.0f ? spacing : 0.0f;
    if (!std::isfinite(length) || length <= 0.0f) return 0;
    return static_cast<int>(std::min(length / (gap + 1.0f), static_cast<float>(kMaxBalusters)));
}

void Deck::OpenRailings(std::vector<Vec3>& points, std::vector<std::uint8_t>& flags,
                        const std::vector<StairOpening>& openings) {
    const int n = static_cast<int>(points.size());
    if (n < 2 || openings.empty() || static_cast<int>(flags.size()) != n) return;
    // The openings of each edge as fractions along it.
    std::vector<std::vector<std::pair<float, float>>> spans(static_cast<size_t>(n));
    for (const StairOpening& o : openings) {
        if (o.edge < 0 || o.edge >= n || !std::isfinite(o.fraction) || !std::isfinite(o.width)) continue;
        const Vec3& a = points[static_cast<size_t>(o.edge)];
        const Vec3& b = points[static_cast<size_t>((o.edge + 1) % n)];
        const float length = a.Distance(b);
        if (!(length > 0.0f)) continue;
        const float half = (o.width + kPostWidth) / length * 0.5f;
        spans[static_cast<size_t>(o.edge)].emplace_back(std::clamp(o.fraction - half, 0.0f, 1.0f),
                                                        std::clamp(o.fraction + half, 0.0f, 1.0f));
    }
    std::vector<Vec3> outPoints;
    std::vector<std::uint8_t> outFlags;
    for (int i = 0; i < n; ++i) {
        const Vec3 a = points[static_cast<size_t>(i)];
        const Vec3 b = points[static_cast<size_t>((i + 1) % n)];
        // The railing restarts past an opening with the edge's own flag, whatever an earlier
        // stair on the edge did to the start of it.
        const std::uint8_t edgeFlag = flags[static_cast<size_t>(i)];
        std::uint8_t startFlag = edgeFlag;
        std::vector<RailingCut> cuts;
        auto& edgeSpans = spans[static_cast<size_t>(i)];
        if (!edgeSpans.empty()) {
            std::stable_sort(edgeSpans.begin(), edgeSpans.end(),
                             [](const auto& l, const auto& r) { return l.first < r.first; });
            // Overlapping openings are one: no railing piece may stand inside a stair.
            std::vector<std::pair<float, float>> merged;
            for (const auto& span : edgeSpans) {
                if (!merged.empty() && span.first <= merged.back().second) {
                    merged.back().second = std::max(merged.back().second, span.second);
                } else {
                    merged.push_back(span);
                }
            }
            const float post = kPostWidth / a.Distance(b);
            for (const auto& [start, end] : merged) {
                if (start > post) {
                    cuts.push_back(RailingCut{i, start, 0});
                } else {
                    startFlag = 0;
                }
                if (1.0f - post > end) cuts.push_back(RailingCut{i, end, edgeFlag});
            }
        }
        outPoints.push_back(a);
        outFlags.push_back(startFlag);
        for (const RailingCut& cut : cuts) {
            outPoints.push_back(a + (b - a) * cut.fraction);
            outFlags.push_back(cut.flag);
        }
    }
    points.swap(outPoints);
    flags.swap(outFlags);
}

void Deck::Build(Model& model, Shape& outline, const BuildParams& params, float& deckHeight, BuildReport* report) {
    model.Use();
    auto rootOwner = std::make_unique<ModelNode>("", &model);
    ModelNode* root = rootOwner.get();
    model.SetRootNode(std::move(rootOwner));
    auto deckOwner = std::make_unique<ModelNode>("Deck", &model);
    ModelNode* deckNode = deckOwner.get();
    root->AddChild(std::move(deckOwner));

    std::vector<Mesh*> capMeshes;
    if (params.capModel) {
        params.capModel->Use();
        params.capModel->GetMeshes(capMeshes);
    }

    std::vector<Vec3> points = outline.WorldPoints();
    const std::vector<Vec3>& curve = outline.Curve();
    float highest = 0.0f;
    if (!curve.empty()) {
        highest = curve[0].y;
        for (const Vec3& c : curve) highest = std::max(highest, c.y);
    }
    deckHeight = highest + params.elevation;
    for (Vec3& p : points) p.y = deckHeight;

    std::vector<std::uint8_t> flags(points.size(), 0);
    if (outline.GetChannelCount() > kRailingChannel) {
        const std::vector<float>& values = outline.GetChannel(kRailingChannel).values;
        for (size_t i = 0; i < points.size() && i < values.size(); ++i) flags[i] = values[i] > 0.0f ? 1 : 0;
    }
    if (points.size() < 3) {
        outline.SetHeights(kSurfaceOwnHeight, deckHeight, -1);
        return;
    }
    OpenRailings(points, flags, params.openings);

    Plane plane;
    PolygonPlane(plane, points.data(), static_cast<int>(points.size()));
    if (plane.Normal().y < 0.0f) {
        // Reversing the points reverses every edge: the flag of the edge that now starts at
        // point k belonged to the point after it.
        std::reverse(points.begin(), points.end());
        std::reverse(flags.begin(), flags.end());
        std::rotate(flags.begin(), flags.begin() + 1, flags.end());
    }

    const ColorValue white(1.0f, 1.0f, 1.0f, 1.0f);
    Texture* detail = render::FetchTexture(Deck::kDetailTexture);
    Material boardMaterial(white, params.boardTexture, 0, false, false);
    boardMaterial.SetNearDetailTexture(detail);
    Material deckMaterial(white, params.texture, 0, false, false);
    deckMaterial.SetNearDetailTexture(detail);

    MeshBuilder board(true);
    MeshBuilder frame(true);
    const int n = static_cast<int>(points.size());
    const float frameHeight = params.frameHeight;

    // Surface and underside, the boards turned by the board direction.
    BoundingBox bounds;
    bounds.AddPoints(points);
    const Vec3 centre = bounds.Center();
    Matrix mapping = Matrix::Translation(-centre);
    mapping.RotateX(-kPi * 0.5f);
    mapping.Scale(kSurfaceScale, kSurfaceScale, 1.0f);
    mapping.RotateZ(params.boardDirDeg * kDegToRad);
    board.AddConcavePoly(points, Vec3(0.0f, 1.0f, 0.0f), mapping);
    std::vector<Vec3> underside;
    for (const Vec3& p : points) underside.push_back(Lowered(p, frameHeight));
    board.AddConcavePoly(underside, Vec3(0.0f, -1.0f, 0.0f), mapping);

    // The rim; a frame of no height has none (and no degenerate faces to refuse).
    if (frameHeight > 0.0f) {
        for (int j = 0; j < n; ++j) {
            const Vec3& a = points[static_cast<size_t>(j)];
            const Vec3& b = points[static_cast<size_t>((j + 1) % n)];
            if (a.DistanceSquared(b) <= 0.0f) continue;
            const std::vector<Vec3> quad = {Lowered(a, frameHeight), Lowered(b, frameHeight), b, a};
            Vec3 normal;
            PolygonNormal(normal, quad);
            Matrix faceMapping;
            MatrixPlanarMapping(faceMapping, quad[1], quad[2], normal, kBoxScale);
            frame.AddConcavePoly(quad, normal, faceMapping);
        }
    }

    // Railing posts at every point that a railing starts or ends at, each with its cap.
    const float bottom = deckHeight - frameHeight;
    const float top = deckHeight + params.railHeight + kPostTopAboveRail;
    for (int i = 0; i < n; ++i) {
        const bool own = flags[static_cast<size_t>(i)] != 0;
        const bool previous = flags[static_cast<size_t>((i + n - 1) % n)] != 0;
        if (!own && !previous) continue;
        const Vec3& p = points[static_cast<size_t>(i)];
        const float heading = HeadingAngle(points[static_cast<size_t>((i + 1) % n)] - p);
        const BoundingBox box(Vec3(-kPostHalf, bottom, -kPostHalf), Vec3(kPostHalf, top, kPostHalf));
        frame.AddBox(box, PlacedAt(heading, Vec3(p.x, 0.0f, p.z)), kBoxScale, true, true);
        if (report) report->posts.push_back(p);
        if (capMeshes.empty()) continue;
        auto cap = std::make_unique<ModelNode>("Cap", &model);
        cap->SetMatrix(PlacedAt(heading, Vec3(p.x, top, p.z)));
        for (Mesh* mesh : capMeshes) {
            auto copy = std::make_unique<Mesh>(*mesh);
            copy->SetMaterial(deckMaterial);
            cap->AddMesh(std::move(copy));
        }
        root->AddChild(std::move(cap));
        if (report) ++report->caps;
    }

    SupportGrid grid{points, bottom, frame, report};
    grid.Place(bounds);

    for (int i = 0; i < n; ++i) {
        if (!flags[static_cast<size_t>(i)]) continue;
        const Vec3& s = points[static_cast<size_t>(i)];
        const Vec3& e = points[static_cast<size_t>((i + 1) % n)];
        MeshBuilder railing(true);
        const int balusters = AddRailing(railing, s, e, params.railHeight, params.railSpacing);
        if (report) report->railings.push_back(BuildReport::Railing{s, e, balusters});
        deckNode->AddMesh(railing.CreateMesh(deckMaterial, false));
    }
    deckNode->AddMesh(board.CreateMesh(boardMaterial, false));
    deckNode->AddMesh(frame.CreateMesh(deckMaterial, false));

    outline.SetHeights(kSurfaceOwnHeight, deckHeight, -1);
}
