/*
 * Finds spots where birds can perch, lends each to one bird at a time, and creates the birds of a
 * wildlife level. A marker is moved onto the surface under it, tested with rays in four headings,
 * and stored only if one heading is open. Claim marks a stored record as taken and Release frees
 * it. Nothing here tests the headings again after a perch is registered.
 */
#include "objects/wildlife/PerchList.h"

#include <cmath>
#include <vector>

#include "app/App.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/BoundingBox.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Random.h"
#include "objects/wildlife/Bird.h"
#include "render/Mesh.h"
#include "render/ModelNode.h"

namespace {

constexpr float kDegToRad = kPi / 180.0f;
constexpr float kClimbAngles[3] = {30.0f * kDegToRad, 45.0f * kDegToRad, 60.0f * kDegToRad};

// A climb out of the perch at that angle towards the heading (heading 0 is +z).
Vec3 ClimbDirection(float heading, float climb) {
    // The climb is applied first, about x, and the turn about y then swings the raised direction
    // to its heading; in the other order the tilt would be about the wrong axis.
    Matrix m;
    m.RotateX(-climb);
    m.RotateY(heading);
    return TransformNormal(Vec3(0.0f, 0.0f, 1.0f), m).Normalized();
}

bool HeadingIsClear(const Vec3& p, float heading) {
    for (float climb : kClimbAngles) {
        const Vec3 d = ClimbDirection(heading, climb);
        // The segment stops 2 units short of the perch, so that the surface under the bird does
        // not count as an obstacle; at the 30 degree climb that end is 2 * sin 30 = 1 unit above
        // it.
        if (RaycastScene(p + d * PerchList::kClearReach, p + d * PerchList::kClearStart, nullptr, nullptr, nullptr,
                         nullptr, nullptr, kHitFirst, 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace

void PerchList::AddPerch(Object* owner, const Vec3& marker) {
    const float h = SurfaceHeightAt(marker, nullptr, nullptr, nullptr, nullptr, kSurfaceScene, nullptr, kHitWater);
    if (std::fabs(h - marker.y) > kMaxSurfaceGap) return;
    Perch perch;
    perch.point = Vec3(marker.x, h, marker.z);
    perch.yaw = RandomFloat(0.0f, 2.0f * kPi);
    // The headings are a quarter turn apart; if only k = 0 and k = 2 are clear, the mask is 1 + 4
    // = 5.
    for (int k = 0; k < 4; ++k) {
        if (HeadingIsClear(perch.point, perch.yaw + static_cast<float>(k) * kPi * 0.5f)) perch.freeHeadings |= 1 << k;
    }
    if (perch.freeHeadings == 0) return;
    mPerches.push_back(perch);
}

void PerchList::AddPerchFromMesh(Object* owner, ModelNode* node, const Matrix& parent) {
    if (!node) return;
    std::vector<Mesh*> meshes;
    node->GetMeshes(meshes);
    if (meshes.empty()) return;
    BoundingBox box;
    meshes.front()->ExtendBounds(box, node->GetMatrix() * parent);
    if (!box.IsValid()) return;
    AddPerch(owner, box.Center());
}

Perch* PerchList::Claim(Bird* bird) {
    if (mPerches.empty()) return nullptr;
    const int last = static_cast<int>(mPerches.size()) - 1;
    const float spacing2 = kClaimSpacing * kClaimSpacing;
    // Picks are random and may repeat, so null can come back even while a free perch exists.
    for (int attempt = 0; attempt < kClaimTries; ++attempt) {
        Perch& candidate = mPerches[static_cast<size_t>(RandomInt(0, last))];
        if (candidate.occupant) continue;
        bool crowded = false;
        for (const Perch& other : mPerches) {
            // A perch this same bird still holds does not crowd its next one.
            if (other.occupant && other.occupant != bird &&
                other.point.DistanceSquared(candidate.point) < spacing2) {
                crowded = true;
                break;
            }
        }
        if (crowded) continue;
        candidate.occupant = bird;
        return &candidate;
    }
    return nullptr;
}

void PerchList::Release(Bird* bird, Perch* perch) {
    if (bird && perch) perch->occupant = nullptr;
}

int PerchList::BirdCount(int wildlifeLevel) {
    switch (wildlifeLevel) {
        case 1: return 2;
        case 2: return 8;
        case 3: return 16;
        default: return 0;
    }
}

void PerchList::SpawnBirds(int wildlifeLevel) {
    if (!gApp || !gScene || !gControlRegistry.FindByKey(kClassBird)) return;
    const int count = BirdCount(wildlifeLevel);
    for (int i = 0; i < count; ++i) {
        Control* c = gApp->CreateObject(kClassBird);
        if (!c || !c->IsKindOf(kClassBird)) continue;
        auto* bird = static_cast<Bird*>(c);
        bird->LoadAssets();
        gScene->AddObject(bird, false);
    }
}
