/*
 * Copies the look of a model's user parts into a list of entries and writes entries back to the
 * meshes. Build takes the defaults from each part's first mesh, and Apply then changes all meshes
 * of the part. Apply compares model names first, because entries find their parts by node name
 * within one model. Hash walks the same entries in order.
 */
#include "render/UserMaterialList.h"

#include "app/FileHelpers.h"
#include "app/math/ColorValue.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/RenderResources.h"
#include "render/Texture.h"

namespace {

constexpr std::uint32_t kPlainGrey = 0xFF7F7F7Fu;

std::vector<Mesh*> PartMeshes(const ModelNode& part) {
    std::vector<Mesh*> meshes;
    part.GetMeshes(meshes);
    return meshes;
}

// The running sum of the hash: every term is shifted by a counter that cycles through 0..15.
struct HashSum {
    std::uint32_t sum = 0;
    int shift = 0;
    void Add(std::uint32_t term) {
        // A term of 3 at shift 4 adds 48. The shift makes the sum depend on order, so swapped
        // characters usually change it; overflow simply wraps in unsigned arithmetic.
        sum += term << shift;
        if (++shift == 16) shift = 0;
    }
    void AddText(const std::string& text) {
        // The cast to signed char gives the same sum whether plain char is signed or not.
        for (char c : text) Add(static_cast<std::uint32_t>(static_cast<int>(static_cast<signed char>(c)) + 16));
    }
};

}  // namespace

void UserMaterial::Apply(Material& material, bool force) const {
    if (force) {
        // A colour of 0 counts as not given, so a solid entry of 0 ends in plain grey, not in
        // transparent black.
        const bool nothingGiven = mode == kDefault || (mode == kSolidColour && colour == 0) ||
                                  (mode == kTexture && texture.empty());
        if (nothingGiven) {
            material.SetDiffuseTexture(nullptr);
            material.SetColour(ColorValue::FromArgb(kPlainGrey));
            material.SetSolidColour(true);
            return;
        }
        // A colour entry names no texture: fetching "" would only load the default picture.
        material.SetDiffuseTexture(texture.empty() ? nullptr : render::GetTexture(texture));
        material.SetColour(ColorValue::FromArgb(colour));
        material.SetSolidColour(mode > 0);
        return;
    }
    if (!texture.empty()) material.SetDiffuseTexture(render::GetTexture(texture));
    if (colour != 0) material.SetColour(ColorValue::FromArgb(colour));
    // kDefault leaves the material's solid flag as it is; of the other modes only kSolidColour
    // sets it.
    if (mode != kDefault) material.SetSolidColour(mode > 0);
}

void UserMaterialList::Build(Model* model) {
    mEntries.clear();
    if (!model) return;
    mModelName = model->GetName();
    std::vector<NodeMatch> parts;
    model->FindNodesByPrefix("user_", parts);
    for (const NodeMatch& part : parts) {
        const std::vector<Mesh*> meshes = PartMeshes(*part.node);
        // A part without meshes has no material to take defaults from and gets no entry.
        if (meshes.empty()) continue;
        const Material& first = meshes.front()->GetMaterial();
        UserMaterial entry;
        entry.partName = part.node->GetName();
        if (Texture* diffuse = first.GetDiffuseTexture()) {
            entry.mode = UserMaterial::kTexture;
            entry.texture = diffuse->Name();
        } else {
            entry.mode = UserMaterial::kSolidColour;
        }
        entry.colour = first.GetColour().ToArgb();
        mEntries.push_back(std::move(entry));
    }
}

void UserMaterialList::Apply(Model* model, bool force) {
    if (!model) return;
    if (!EqualsNoCase(model->GetName(), mModelName)) {
        Build(model);
        return;
    }
    for (const UserMaterial& entry : mEntries) {
        ModelNode* part = model->FindNode(entry.partName);
        // A part that no longer exists under its recorded name is skipped, and the other entries
        // still apply.
        if (!part) continue;
        for (Mesh* mesh : PartMeshes(*part)) entry.Apply(mesh->GetMaterial(), force);
    }
}

int UserMaterialList::Hash() const {
    HashSum h;
    for (const UserMaterial& entry : mEntries) {
        h.AddText(entry.partName);
        h.AddText(entry.texture);
        // Adding 1 turns the modes -1, 0 and 1 into 0, 1 and 2, so no negative value is converted
        // to unsigned.
        h.Add(static_cast<std::uint32_t>(entry.mode + 1));
        h.Add(entry.colour);
    }
    return static_cast<int>(h.sum);
}
