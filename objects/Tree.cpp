// Trees and shrubs: placed models that sway in the wind but stand on the ground.

#include "objects/Tree.h"

#include "app/ClassDefaults.h"
#include "objects/Plant.h"
#include "platform/res/Resources.h"
#include "render/Model.h"

namespace {

enum : int {
    kStrTree = 1602,
    kStrEdit = 1618,
    kStrAdd = 1619,
};

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrTree)); }

}  // namespace

void Tree::InitFromTool(const std::string& modelPath, const Vec3& position, float elevation) {
    Place(modelPath, position, Vec3(), Vec3(), elevation, false, true);
}

void Tree::SetModel(const std::string& path) {
    Accessory::SetModel(path);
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
    Accessory::InitClass();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        AppendSubclassRows(t, Accessory::PropertyTable(), kDefaultModel, kModelFolder);
    }
    ClassDefaults::Register(sClassKey, t);
}

void Tree::GetProps(PropList& list) {
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    PropList own;
    Accessory::GetProps(own);
    AppendSubclassRows(list, own, ModelName(), kModelFolder);
}
