/*
 * Keeps the scene's live effects in one ordered vector of raw pointers and pairs it with the
 * library that makes new ones. A held effect's mManager points back at its list, and both sides
 * change together when an effect is added, moved or dropped. Removal takes the entry out first and
 * only then queues the object for deletion, so an effect whose step is still running stays in
 * memory. SceneEffects sends the scene's calls to these two parts and publishes itself through
 * gSceneEffects.
 */
#include "render/EffectManager.h"

#include <algorithm>

#include "app/App.h"
#include "app/Object.h"
#include "render/Effect.h"
#include "render/EffectLibrary.h"

SceneEffects* gSceneEffects = nullptr;

namespace {

// True also when there is no application at all, so a caller that gets false may use gApp without
// a null check of its own.
bool Terminating() { return !gApp || gApp->IsTerminating(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// EffectManager

EffectManager::~EffectManager() { Clear(); }

int EffectManager::Add(Effect* effect) {
    if (!effect) return -1;
    if (effect->mManager == this) return IndexOf(effect);
    // The old list has to drop its entry before mManager is overwritten; otherwise two lists would
    // hold, and later delete, the same effect.
    if (effect->mManager) effect->mManager->Forget(effect);
    effect->mManager = this;
    mEffects.push_back(effect);
    return static_cast<int>(mEffects.size()) - 1;
}

int EffectManager::IndexOf(const Effect* effect) const {
    const auto it = std::find(mEffects.begin(), mEffects.end(), effect);
    return it == mEffects.end() ? -1 : static_cast<int>(it - mEffects.begin());
}

void EffectManager::Update() {
    // Indices, not iterators: an effect's step may add effects (or remove others).
    std::size_t i = 0;
    // The size is read again on each turn, so effects appended by a step get their own first step
    // in this same walk.
    while (i < mEffects.size()) {
        Effect* effect = mEffects[i];
        if (effect->UpdateEffect()) {
            ++i;
            continue;
        }
        // The step may have changed the list (removed other effects, or itself); the walk goes
        // on with whatever now follows the effect's place.
        const int at = IndexOf(effect);
        // With A, B, C and i at 1, B's step may remove A and answer false: B is now at 0, is
        // deleted there, and the walk goes on at 0 with C. When the step already took B out, i
        // stays as it is.
        if (at >= 0) {
            DeleteAt(static_cast<std::size_t>(at));
            i = static_cast<std::size_t>(at);
        }
    }
}

void EffectManager::Render(RenderContext& rc) {
    for (std::size_t i = 0; i < mEffects.size(); ++i) mEffects[i]->Render(rc);
}

void EffectManager::Clear() {
    std::vector<Effect*> effects;
    // The member list is already empty before the first effect is handed on.
    effects.swap(mEffects);
    const bool terminating = Terminating();
    for (Effect* effect : effects) {
        effect->mManager = nullptr;
        if (!terminating) gApp->DeleteLater(effect);
    }
}

void EffectManager::Remove(Effect* effect) {
    const int at = IndexOf(effect);
    if (at >= 0) DeleteAt(static_cast<std::size_t>(at));
}

void EffectManager::RemoveOwnedBy(const ObjectHandle& owner) {
    std::size_t i = 0;
    while (i < mEffects.size()) {
        if (mEffects[i]->Owner() == owner) {
            // The next entry slides into index i, so i must not advance here.
            DeleteAt(i);
        } else {
            ++i;
        }
    }
}

void EffectManager::Forget(Effect* effect) {
    const int at = IndexOf(effect);
    if (at >= 0) mEffects.erase(mEffects.begin() + at);
    effect->mManager = nullptr;
}

void EffectManager::DeleteAt(std::size_t index) {
    Effect* effect = mEffects[index];
    mEffects.erase(mEffects.begin() + static_cast<std::ptrdiff_t>(index));
    effect->mManager = nullptr;
    if (!Terminating()) gApp->DeleteLater(effect);
}

// ---------------------------------------------------------------------------------------------
// SceneEffects

SceneEffects::SceneEffects() : mLibrary(std::make_unique<EffectLibrary>()) {
    gSceneEffects = this;
    if (!mLibrary->Load()) App::Log("Error loading effect library");
}

SceneEffects::~SceneEffects() {
    mManager.Clear();
    // A newer set may have taken the pointer over, and it must keep it.
    if (gSceneEffects == this) gSceneEffects = nullptr;
}

void SceneEffects::AddEffect(Effect* effect, Object* owner) {
    if (!effect) return;
    effect->SetOwner(owner ? owner->Handle() : ObjectHandle());
    mManager.Add(effect);
}

Effect* SceneEffects::CreateEffect(std::string_view name, const Vec3& position, const Vec3& direction,
                                   Object* owner) {
    Effect* effect = mLibrary->Create(name, position, direction);
    // A null effect from the library passes through here harmlessly and is returned as null.
    AddEffect(effect, owner);
    return effect;
}

void SceneEffects::RemoveEffectsOf(Object* owner) {
    if (!owner) {
        mManager.Clear();
        return;
    }
    mManager.RemoveOwnedBy(owner->Handle());
}

void SceneEffects::RemoveEffect(Effect* effect) { mManager.Remove(effect); }
