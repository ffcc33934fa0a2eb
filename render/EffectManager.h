#pragma once

// The live effects of the scene, and the scene's effect set (its live effects with its
// definition library) as the Scene and its frame reach them.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "app/ObjectHandle.h"
#include "app/SceneServices.h"

class Effect;
class EffectLibrary;
class Object;
class RenderContext;
struct Vec3;

// An ordered list that owns the effects it holds. Effects leave it through the application's
// deferred deletion (App::DeleteLater): they go from the list at once and from memory at the
// start of the next frame. An effect deleted any other way (the object table's teardown)
// takes itself out of the list first, and a list that goes away lets go of the effects it
// still holds, so neither ever points at the other after its end.
class EffectManager {
public:
    EffectManager() = default;
    // Clears.
    ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Appends and answers the effect's index. An effect already in this list keeps its place
    // (its index is answered); one held by another list moves here; null answers -1.
    int Add(Effect* effect);
    // Every effect's frame step in list order. An effect that answers false is handed to
    // deferred deletion and leaves the list at once; the walk goes on with the effect that
    // took its place, so the rest are still updated in this frame and keep their order.
    void Update();
    // Every effect's Render in list order.
    void Render(RenderContext& rc);
    // Hands every effect to deferred deletion and empties the list. While the application is
    // terminating nothing is deleted through the list (the object table is torn down instead):
    // the list only lets go of its effects.
    void Clear();
    // Deferred deletion of one effect, or of every effect whose owner is `owner`; effects not
    // in the list are left alone.
    void Remove(Effect* effect);
    void RemoveOwnedBy(const ObjectHandle& owner);

    std::size_t Count() const { return mEffects.size(); }
    Effect* At(std::size_t index) const { return mEffects[index]; }
    const std::vector<Effect*>& Effects() const { return mEffects; }
    int IndexOf(const Effect* effect) const;

private:
    friend class Effect;
    // Takes the effect out of the list without deleting it.
    void Forget(Effect* effect);
    // Takes the entry out, hands the effect to deferred deletion.
    void DeleteAt(std::size_t index);

    std::vector<Effect*> mEffects;
};

// The Scene's effects: the live list and the definition library, made with the Scene and
// deleted with it. The library is read once, when the set is made.
//
// The Scene owns one (its constructor makes it, its destructor deletes it); while it exists
// gSceneEffects points at it. The Scene's frame updates and draws Manager() while realtime
// runs.
class SceneEffects final : public SceneEffectList {
public:
    // Loads the library; logs "Error loading effect library" when it cannot be read.
    SceneEffects();
    ~SceneEffects() override;
    SceneEffects(const SceneEffects&) = delete;
    SceneEffects& operator=(const SceneEffects&) = delete;

    EffectManager& Manager() { return mManager; }
    EffectLibrary& Library() { return *mLibrary; }

    // Scene::AddEffect: the owner (null for none) is recorded and the effect appended.
    void AddEffect(Effect* effect, Object* owner) override;
    // Scene::CreateEffect: the library's effect of that definition, added with its owner;
    // null when the library makes none.
    Effect* CreateEffect(std::string_view name, const Vec3& position, const Vec3& direction, Object* owner) override;
    // Scene::RemoveEffectsOf: null removes every effect; otherwise the owner's effects.
    void RemoveEffectsOf(Object* owner) override;
    // Scene::RemoveEffect: nothing when the effect is not in the list.
    void RemoveEffect(Effect* effect) override;
    void UpdateEffects() override { mManager.Update(); }
    void ClearEffects() override { mManager.Clear(); }
    SceneEffects& Full() override { return *this; }

private:
    std::unique_ptr<EffectLibrary> mLibrary;
    // Declared after the library: its effects go before the definitions they were made from.
    EffectManager mManager;
};

extern SceneEffects* gSceneEffects;
