/*
 * Keeps the fish and fish food of a pond by handle, and spawns, updates, draws and finally deletes
 * them. The pond works through an opaque pointer: the create hook makes the object and spawns its
 * fish, and the other hooks cast the pointer back. Handles are resolved afresh at each use, since
 * a listed fish or pellet can be gone by then; Update and NearestFood drop the dead ones they
 * meet. Pellets come in through AddFood and are looked up through NearestFood.
 */
#include "objects/wildlife/PondLife.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Scene.h"
#include "app/math/MathConstants.h"
#include "objects/wildlife/Fish.h"
#include "objects/wildlife/FishFood.h"
#include "render/Model.h"
#include "terrain/water/Pond.h"

namespace {

template <class T>
T* ResolveAs(const ObjectHandle& handle) {
    // The class is checked before the cast, so a handle that resolves to another kind of object
    // counts as dead.
    Control* control = handle.Resolve();
    return control && control->IsKindOf(T::sClassKey) ? static_cast<T*>(control) : nullptr;
}

}  // namespace

PondLife::PondLife(Pond* pond) : mPond(pond) { mFoodModel.Set(App::GetModelInstance(FishFood::kModel, "")); }

PondLife::~PondLife() {
    if (gScene) RemoveAll();
    mFoodModel.Clear();
}

PondLifeHooks PondLife::Hooks() {
    PondLifeHooks hooks;
    hooks.create = [](Pond* pond) -> void* {
        auto* life = new PondLife(pond);
        life->SpawnFish();
        return life;
    };
    hooks.destroy = [](void* life) { delete static_cast<PondLife*>(life); };
    hooks.update = [](void* life) { static_cast<PondLife*>(life)->Update(); };
    hooks.renderFish = [](void* life, RenderContext& rc) { static_cast<PondLife*>(life)->RenderFish(rc); };
    return hooks;
}

int PondLife::FishCount(int wildlifeLevel) {
    switch (wildlifeLevel) {
        case 1: return 2;
        case 2: return 4;
        case 3: return 6;
        default: return 0;
    }
}

void PondLife::SpawnFish() {
    if (!gApp || !gScene || !gSettings) return;
    const int count = FishCount(gSettings->wildlifeAmt);
    for (int i = 0; i < count; ++i) {
        Control* control = gApp->CreateObject(kClassFish);
        if (!control) continue;
        if (!control->IsKindOf(kClassFish)) {
            gApp->DeleteLater(control);
            continue;
        }
        auto* fish = static_cast<Fish*>(control);
        // The index is the number of fish placed so far, so a fish that finds no room leaves no
        // gap in the numbering.
        if (fish->PlaceInPond(mPond, static_cast<int>(mFish.size()))) {
            mFish.emplace_back(fish);
            gScene->AddObject(fish, false);
        } else {
            gApp->DeleteLater(fish);
        }
    }
}

void PondLife::Update() {
    std::vector<Fish*> live;
    for (auto it = mFish.begin(); it != mFish.end();) {
        Fish* fish = ResolveAs<Fish>(*it);
        if (!fish) {
            it = mFish.erase(it);
            continue;
        }
        fish->Update();
        live.push_back(fish);
        ++it;
    }
    // This waits until all fish have been updated, so that they are compared at their new places.
    // Each pair is met twice, as (a, b) and (b, a), and the second meeting starts from where the
    // first one left them.
    for (Fish* a : live) {
        for (Fish* b : live) {
            if (a != b) Separate(*a, *b);
        }
    }
}

void PondLife::RenderFish(RenderContext& rc) {
    for (const ObjectHandle& handle : mFish) {
        if (Fish* fish = ResolveAs<Fish>(handle)) fish->Render(rc);
    }
}

void PondLife::AddFood(FishFood* pellet) {
    if (!pellet) return;
    if (static_cast<int>(mFood.size()) >= kMaxFood) {
        auto stale = std::find_if(mFood.begin(), mFood.end(),
                                  [](const ObjectHandle& h) { return ResolveAs<FishFood>(h) == nullptr; });
        if (stale != mFood.end()) {
            mFood.erase(stale);
        } else {
            // No stale handle was found above, so every entry resolves here and the comparison can
            // use the pointers unchecked.
            auto earliest = std::min_element(mFood.begin(), mFood.end(), [](const ObjectHandle& a, const ObjectHandle& b) {
                return ResolveAs<FishFood>(a)->Expiry() < ResolveAs<FishFood>(b)->Expiry();
            });
            if (gScene) gScene->DeleteObject(ResolveAs<FishFood>(*earliest), false);
            mFood.erase(earliest);
        }
    }
    mFood.emplace_back(pellet);
    if (mPond) mPond->DisturbWater(pellet->GetPosition(), 0.1f);
}

FishFood* PondLife::NearestFood(const Vec3& position, const Vec3& direction, float& distance, float& angle) {
    // Holds a squared distance until the end. If nothing floats, the caller gets null, the root of
    // kFarValue as distance and pi as angle.
    float best = kFarValue;
    angle = kPi;
    FishFood* result = nullptr;
    for (std::size_t i = 0; i < mFood.size();) {
        FishFood* pellet = ResolveAs<FishFood>(mFood[i]);
        if (!pellet) {
            mFood.erase(mFood.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The index moves on only past a live handle; after an erase the next handle already sits
        // in slot i.
        ++i;
        if (pellet->Eaten()) continue;
        Vec3 v = pellet->GetPosition() - position;
        v.y = 0.0f;
        const float d2 = v.LengthSquared();
        if (d2 >= best) continue;
        best = d2;
        // Straight above or below the pellet there is no direction to normalize, and the near-zero
        // vector gives an angle of about pi/2. Otherwise, with direction +z, an offset of 3 in x
        // and 4 in z gives distance 5 and angle acos(0.8), about 0.64; direction must have unit
        // length for this.
        if (std::sqrt(d2) > 1e-6f) v.Normalize();
        // Rounding can take the dot of two unit vectors just past ±1, where acos has no answer.
        angle = std::acos(std::clamp(v.Dot(direction), -1.0f, 1.0f));
        result = pellet;
    }
    distance = std::sqrt(best);
    return result;
}

void PondLife::RemoveAll() {
    if (gScene) {
        for (const ObjectHandle& handle : mFish) {
            if (Fish* fish = ResolveAs<Fish>(handle)) gScene->DeleteObject(fish, false);
        }
        for (const ObjectHandle& handle : mFood) {
            if (FishFood* pellet = ResolveAs<FishFood>(handle)) gScene->DeleteObject(pellet, false);
        }
    }
    mFish.clear();
    mFood.clear();
}

void PondLife::Separate(Fish& a, Fish& b) {
    const Vec3 pa = a.GetPosition();
    const Vec3 pb = b.GetPosition();
    if (std::fabs(pa.y - pb.y) >= 1.0f) return;
    const float ra = 0.4f * std::max(a.Size().x, a.Size().z);
    const float rb = 0.4f * std::max(b.Size().x, b.Size().z);
    Vec3 v = pb - pa;
    const float reach = ra + rb;
    if (reach * reach <= v.LengthSquared()) return;
    const float l = v.Length();
    v.Normalize();
    v.y = 0.0f;
    // Each fish takes half of the overlap. At equal depth, longest sides of 10 give radii of 4 and
    // a reach of 8; at distance 6 each moves (8 - 6) / 2 = 1, which leaves them 8 apart.
    const float push = (reach - l) * 0.5f;
    v.x *= push;
    v.z *= push;
    a.SetPosition(pa - v);
    b.SetPosition(pb + v);
    a.StartSwim();
    b.StartSwim();
}
