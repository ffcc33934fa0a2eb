/*
 * Draws, picks, measures and moves a scene object through the one model it shows. Draw leans on
 * DrawSimplified for both the null check and the Use call, then hands over to DrawSelection, which
 * makes no Use call of its own. BuiltPlacement keeps state between calls: Built has to follow each
 * build, because Place works out the root matrix from the inverse stored there.
 */
#include "render/ModelObject.h"

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/Shape.h"
#include "app/math/HitQuery.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/RenderContext.h"

namespace modelobject {

bool DrawSimplified(Model* model, const Object& object, RenderContext& rc, std::uint32_t boxColour) {
    if (!model) return true;
    model->Use();
    // A selected object gets its full model even under simplified drawing; false tells the caller
    // that drawing is still to be done.
    if (!gSettings || !gSettings->SimplifiedDrawing() || object.IsSelected()) return false;
    rc.DrawBox(model->GetBounds(), boxColour);
    return true;
}

void Draw(Model* model, const Object& object, RenderContext& rc, std::uint32_t boxColour, const Shape* outline,
          std::uint32_t outlineColour) {
    if (DrawSimplified(model, object, rc, boxColour)) return;
    model->Draw(rc);
    DrawSelection(model, object, rc, outline, outlineColour);
}

void DrawSelection(Model* model, const Object& object, RenderContext& rc, const Shape* outline,
                   std::uint32_t outlineColour) {
    if (!object.IsSelected() || !object.GroupHandle().IsEmpty()) return;
    if (outline) {
        outline->Draw(rc, gScene && gScene->IsEditPoints(), true, outlineColour);
    } else if (model) {
        model->DrawScreenRect(rc, outlineColour);
    }
}

void HitTest(Model* model, Object* object, HitQuery& query, bool forceScreenPick) {
    if (!model || !query.WantsObject(object, false, false)) return;
    // The query carries its nearest distance from object to object, so only a strictly smaller one
    // renames the hit; at a tie the earlier object stays.
    const float before = query.hitDistance;
    model->Use();
    model->HitTest(query, forceScreenPick);
    if (query.hitDistance < before) query.SetHitObject(object);
}

bool GetScreenRect(Model* model, wnd::RECT* out) {
    if (!model || !out) return false;
    model->Use();
    return model->GetScreenRect(*out);
}

BoundingBox GetBounds(Model* model) {
    if (!model) return BoundingBox();
    model->Use();
    return model->GetBounds();
}

const Matrix* RootMatrix(Model* model, const Matrix* fallback) {
    if (!model) return fallback;
    model->Use();
    ModelNode* root = model->GetRootNode();
    // Points into the root node, so it must not be kept beyond that node's life.
    return root ? &root->GetMatrix() : fallback;
}

void BuiltPlacement::Built(const Object& owner, const Shape& outline) {
    Matrix inverse;
    if (MatrixInverse(inverse, outline.Placement())) {
        mBuildInverse = inverse;
    } else {
        App::Log("%s: placement cannot be inverted, keeping the previous one", owner.GetClassName());
    }
}

bool BuiltPlacement::Place(const Object& owner, Shape& outline, Model* model, const Matrix& m) {
    // Tested before either change, so outline and model cannot part ways on a refusal.
    if (!IsUsablePlacement(m)) {
        App::Log("%s: ignoring a placement that cannot be inverted", owner.GetClassName());
        return false;
    }
    outline.SetPlacement(m);
    if (model) {
        // Built at x = 10 and moved to x = 15, the root shifts by -10 + 15 = 5.
        if (ModelNode* root = model->GetRootNode()) root->SetMatrix(mBuildInverse * m);
    }
    return true;
}

}  // namespace modelobject
