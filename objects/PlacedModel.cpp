/*
 * Answers where an object stands, how far it reaches and whether a ray hits it, all through its
 * model's root matrix.
 */
#include "objects/PlacedModel.h"

#include "app/Object.h"
#include "app/math/HitQuery.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace placedmodel {

const Matrix* RootMatrix(Model* model, const Matrix* fallback) {
    if (!model) return fallback;
    model->Use();
    ModelNode* root = model->GetRootNode();
    return root ? &root->GetMatrix() : fallback;
}

const BoundingBox& Bounds(Model* model, BoundingBox& out) {
    out.SetEmpty();
    if (model) {
        model->Use();
        out = model->GetBounds();
    }
    return out;
}

bool ScreenRect(Model* model, wnd::RECT* out) {
    if (!model || !out) return false;
    model->Use();
    return model->GetScreenRect(*out);
}

void HitTest(Object& owner, Model* model, HitQuery& query) {
    if (!model || !query.WantsObject(&owner, false, false)) return;
    // Saved because a drop in hitDistance is what shows that this model took the hit; an equal
    // distance leaves the query's hit object alone.
    const float before = query.hitDistance;
    model->Use();
    model->HitTest(query, owner.IsSelected());
    if (query.hitDistance < before) query.SetHitObject(&owner);
}

Vec3 TurnAbout(const Vec3& position, const Vec3& pivot, float angle) {
    // Pivot to the origin, turn, move back: a position equal to the pivot stays put.
    Matrix turn = Matrix::Translation(-pivot);
    turn.RotateY(angle);
    turn.Translate(pivot);
    return position.Transform(turn);
}

}  // namespace placedmodel
