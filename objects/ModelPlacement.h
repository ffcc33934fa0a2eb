#pragma once

// Small placement helpers of the objects that show one model of their own (pictures, texts):
// the rotate tool's turn of a position, and the model root's matrix as the transform tools
// read it.

#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "render/Model.h"
#include "render/ModelNode.h"

// The point turned about the vertical axis through `pivot` by `angle` radians (as
// Matrix::RotateY turns).
inline Vec3 TurnAboutVertical(const Vec3& point, const Vec3& pivot, float angle) {
    Matrix turn = Matrix::Translation(-pivot);
    turn.RotateY(angle);
    turn.Translate(pivot);
    return point.Transform(turn);
}

// The model's root matrix (the model loaded when needed), or `fallback` without a model or
// root.
inline const Matrix* ModelRootMatrix(Model* model, const Matrix* fallback) {
    if (!model) return fallback;
    model->Use();
    ModelNode* root = model->GetRootNode();
    return root ? &root->GetMatrix() : fallback;
}

// `box` := the model's world-space bounds (empty without a model); answers `box`.
inline const BoundingBox& StoreModelBounds(Model* model, BoundingBox& box) {
    box.SetEmpty();
    if (model) {
        model->Use();
        box = model->GetBounds();
    }
    return box;
}
