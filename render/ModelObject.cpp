#include "render/ModelObject.h"

#include "app/Object.h"
#include "app/math/HitQuery.h"
#include "render/Model.h"

namespace modelobject {

void HitTest(Model* model, Object* object, HitQuery& query, bool forceScreenPick) {
    if (!model || !query.WantsObject(object, false, false)) return;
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

}  // namespace modelobject
