#pragma once

// The base of the walkthrough's animated wildlife (birds, butterflies, fish, fish food): a
// scene object showing one private model instance, posed by its own animation player. Actors
// live only while realtime runs: the wildlife makes them at the start, the scene deletes every
// one at the stop. They are never saved, never lit by the lightmap builder and cannot be
// picked or transformed by the editor.
//
// Subclass contract: constructors run this one first; SetModel once when the actor is set up;
// every Update override calls Actor::Update first; the root node's matrix is the whole
// transform (PlaceRoot).

#include <cstdint>
#include <memory>
#include <string>

#include "app/Object.h"
#include "app/Resource.h"
#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"

class AnimationPlayer;
class Model;

class Actor : public Object {
public:
    static constexpr int sClassKey = kClassActor;

    // Not in either lightmap pass and never persisted.
    Actor(int index, std::uint32_t magic);
    ~Actor() override;

    TW_OBJECT_CLASS(Object, "Actor")

    // Advances the animations on the simulation clock; true while one plays.
    void Update() override;
    // The model, unless the settings ask for simplified drawing.
    void Render(RenderContext& rc) override;
    // Nothing of an actor is written or read.
    void Load(Persist& persist) override {}
    void Save(Persist& persist) override {}
    const BoundingBox& GetBounds() override;
    // The model root's matrix (identity without a model).
    const Matrix* GetMatrix() override;
    // The actor places itself; nothing can be imposed.
    void SetMatrix(const Matrix& m) override {}

    // A private instance of the model file, drawn whole every frame, with a new player on it.
    void SetModel(const std::string& path);
    Model* GetModel() const;
    AnimationPlayer* Player() const { return mPlayer.get(); }

protected:
    // The root node's matrix, the model loaded when needed and stamped as used.
    void PlaceRoot(const Matrix& m);

private:
    ResourceRef mModel;
    std::unique_ptr<AnimationPlayer> mPlayer;
    BoundingBox mBounds;
    Matrix mIdentity;
};
