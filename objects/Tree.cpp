// Trees and shrubs: placed models that sway in the wind but stand on the ground.

#include "objects/Tree.h"

#include "app/ClassDefaults.h"
#include "objects/Plant.h"
#include "render/Model.h"

namespace {

// Specialises the accessory for vegetation: loading a model also dresses its meshes, starting
// realtime decides whether it moves, and a property table of its own is registered as the class
// defaults.
constexpr int kStrTree = 1602;

}  // namespace

void Tree::InitFromTool(const std::string& modelPath, const Vec3& position, float elevation) {
    Place(modelPath, position, Vec3(), Vec3(), elevation, false, true);
}

void Tree::SetModel(const std::string& path) {
    Accessory::SetModel(path);
    // Fetched after the base call, because the dressing belongs on the model that call has just
    // set; without one there is nothing to dress.
    Model* model = GetModel();
    if (!model) return;
    DressMeshes(Plant::kDetailTexture, true, false, nullptr);
    model->SetTransparencyMode(0);
}

void Tree::StartRealtime() {
    if (Model* model = GetModel()) model->SetDynamic(Plant::SwaysInWind(), true);
}

PropList& Tree::PropertyTable() {
    static PropList table;
    return table;
}

void Tree::InitClass() {
    FillSubclassTable(PropertyTable(), kStrTree, kDefaultModel, kModelFolder);
    ClassDefaults::Register(sClassKey, PropertyTable());
}

void Tree::GetProps(PropList& list) { GetSubclassProps(list, kStrTree, kModelFolder); }
