/*
 * Holds one model instance and the player that poses it, and keeps the two in step. SetModel
 * creates both, Update advances the player, and Render and PlaceRoot stamp the model as used
 * before working on it. Without a model each of them does nothing.
 */
#include "objects/wildlife/Actor.h"

#include "app/App.h"
#include "app/AppSettings.h"
#include "render/Animation.h"
#include "render/AnimationPlayer.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"

Actor::Actor(int index, std::uint32_t magic) : Object(index, magic) {
    SetFlags(Flags() & ~static_cast<std::uint32_t>(kFlagLightmapOdd | kFlagLightmapEven | kFlagPersisted));
}

// The player poses the model, so it goes before the model's hold is dropped.
Actor::~Actor() {
    mPlayer.reset();
    mModel.Clear();
}

void Actor::SetModel(const std::string& path) {
    // The old player goes first because it works on the model about to be replaced. If loading
    // fails, the actor has no player, so callers must check Player.
    mPlayer.reset();
    mModel.Set(App::GetModelInstance(path, ""));
    Model* model = GetModel();
    if (!model) return;
    model->Use();
    model->SetDynamic(true, true);
    mPlayer = std::make_unique<AnimationPlayer>(model);
}

Model* Actor::GetModel() const { return mModel.As<Model>(); }

void Actor::Update() {
    if (mPlayer) mPlayer->Update();
}

void Actor::Render(RenderContext& rc) {
    if (gSettings && gSettings->SimplifiedDrawing()) return;
    Model* model = GetModel();
    if (!model) return;
    model->Use();
    model->Draw(rc);
}

const BoundingBox& Actor::GetBounds() {
    Model* model = GetModel();
    // Recomputed on every call into a member, so the returned reference changes with the next
    // call.
    mBounds = model ? model->GetBounds() : BoundingBox();
    return mBounds;
}

const Matrix* Actor::GetMatrix() { return modelobject::RootMatrix(GetModel(), &mIdentity); }

void Actor::PlaceRoot(const Matrix& m) {
    Model* model = GetModel();
    if (!model) return;
    model->Use();
    if (ModelNode* root = model->GetRootNode()) root->SetMatrix(m);
}
