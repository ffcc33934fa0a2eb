// Plants and trees: the placed models that sway in the wind.

#include "objects/Plant.h"

#include <vector>

#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/math/HitQuery.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

constexpr int kStrPlant = 1611;

}  // namespace

Plant::Plant(int index, std::uint32_t magic) : Accessory(index, magic) {
    // Plants are lit, but cast no shadow on what lies below them.
    RemoveFlags(kFlagLightmapEven);
}

bool Plant::SwaysInWind() {
    // The device is tested for null first, so without one the answer is no sway rather than a
    // crash.
    const bool hardware = gDevice && !gDevice->IsSoftware();
    return hardware && gSettings && gSettings->windAmt != 0;
}

void Plant::InitFromTool(const std::string& modelPath, const Vec3& position, float elevation) {
    Place(modelPath, position, Vec3(), Vec3(), elevation, false, true);
}

void Plant::SetModel(const std::string& path) {
    Accessory::SetModel(path);
    Model* model = GetModel();
    if (!model) return;
    // The meshes are dressed after the base call because that call supplies the model they belong
    // to.
    DressMeshes(kDetailTexture, true, false, nullptr);
    model->SetTransparencyMode(0);
    std::vector<NodeMatch> nodes;
    model->FindNodesByPrefix("", nodes);
    // The flag is OR-ed in so that whatever flags a node already carries survive.
    for (const NodeMatch& match : nodes) match.node->SetFlags(match.node->GetFlags() | ModelNode::kIgnoredByMode5);
    model->SetDynamic(SwaysInWind(), true);
}

void Plant::HitTest(HitQuery& query) {
    // Queries in other modes leave here untouched, before the accessory test can change the hit
    // distance or the hit object.
    if (query.mode != kSelectionPickMode) return;
    Accessory::HitTest(query);
}

void Plant::PostLoad(Persist& persist) {
    Accessory::PostLoad(persist);
    // Water read after this plant exists now.
    UpdateTransform();
}

void Plant::StartRealtime() {
    UpdateTransform();
    // SwaysInWind is asked again because the answer SetModel used reflects the device and wind
    // setting at that moment, and the setting may have changed before the walkthrough starts.
    if (Model* model = GetModel()) model->SetDynamic(SwaysInWind(), true);
}

PropList& Plant::PropertyTable() {
    static PropList table;
    return table;
}

void Plant::InitClass() {
    FillSubclassTable(PropertyTable(), kStrPlant, kDefaultModel, kModelFolder);
    ClassDefaults::Register(sClassKey, PropertyTable());
}

void Plant::GetProps(PropList& list) { GetSubclassProps(list, kStrPlant, kModelFolder); }
