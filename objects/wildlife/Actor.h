#pragma once

// The base of the walkthrough's animated wildlife: one private instance of a model, posed by
// its own animation player. Actors exist only while realtime runs: the scene deletes every
// actor when the walkthrough stops, and none is ever saved or lit by the lightmap bake.
//
// Subclass contract: constructors run this one first; each subclass calls SetModel once when
// it is set up, its Update calls Actor::Update first, and it places the model by writing the
// root node's matrix (the root matrix is the actor's whole transform).

#include <cstdint>
#include <memory>
#include <string>

#include "app/Object.h"
#include "app/Resource.h"
#include "app/math/BoundingBox.h"

class AnimationPlayer;
class Model;

class Actor : public Object {
public:
    static constexpr int sClassKey = kClassActor;

    // Leaves both lightmap passes and the persisted flag off.
    Actor(int index, std::uint32_t magic);
    ~Actor() override;

    TW_OBJECT_CLASS(Object, "Actor")

    // Nothing under simplified drawing; otherwise the model.
    void Render(RenderContext& rc) override;
    // Advances the animations on the simulation clock.
    void Update() override;
    void Load(Persist& persist) override {}
    void Save(Persist& persist) override {}
    const BoundingBox& GetBounds() override;
    const Matrix* GetMatrix() override;
    void SetMatrix(const Matrix& matrix) override {}

    // A private instance of the named model, drawn whole every frame, with a new player on it.
    void SetModel(const std::string& path);
    Model* GetModel() const;
    AnimationPlayer* Player() const { return mPlayer.get(); }

protected:
    // The root matrix of the model, loaded when needed and stamped as used.
    void SetRootMatrix(const Matrix& matrix);

private:
    ResourceRef mModel;
    std::unique_ptr<AnimationPlayer> mPlayer;
    BoundingBox mBounds;
};
