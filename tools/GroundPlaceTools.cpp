// The preview over the ground and each class's placement from its defaults.

#include "tools/GroundPlaceTools.h"

#include "app/App.h"
#include "app/Object.h"
#include "app/PropEntry.h"
#include "objects/Accessory.h"
#include "objects/Fountain.h"
#include "objects/JumpingJet.h"
#include "objects/Light.h"
#include "objects/Picture.h"
#include "objects/Plant.h"
#include "objects/Rock.h"
#include "objects/Text.h"
#include "objects/Tree.h"
#include "objects/TreeEditor.h"
#include "objects/Waterfall.h"
#include "tools/PlacementSupport.h"

namespace {
// These counts are the limits TextPlacement::Place hands to ClampedIndex for list entries 7 and 6,
// so valid styles are 0 to 3 and valid alignments 0 to 2.
constexpr int kTextStyles = 4;      // Regular, Italic, Bold, Bold italic
constexpr int kTextAlignments = 3;  // Left, Center, Right
}  // namespace

GroundPreviewTool::~GroundPreviewTool() {
    // The tool owns the preview until a click hands it over. OnLButtonDown clears mPreview first,
    // so an object that went to FinishCreate is not deleted here.
    if (mPreview && gApp && !gApp->IsTerminating()) gApp->DeleteNow(mPreview);
}

void GroundPreviewTool::CreatePreview() {
    if (mPreview || !gApp) return;
    // The cast gives null when no object of the expected base was made, so callers must test
    // mPreview again afterwards. The edit opened here is closed by UpdatePreview for the first
    // placement.
    mPreview = dynamic_cast<Object*>(gApp->CreateObject(Info().objectKey));
    if (mPreview) mPreview->BeginEdit(placement::kPreviewEdit);
}

void GroundPreviewTool::UpdatePreview() {
    Vec3 at;
    // The point comes from LastMousePoint, not from an argument, so a move and a click share this
    // one path.
    if (!placement::PickGround(LastMousePoint(), at)) {
        // The pointer is cleared at once although the deletion is deferred: Render and the
        // destructor then leave the old object alone, and the next hit on the ground makes a new
        // one.
        if (mPreview && gApp) gApp->DeleteLater(mPreview);
        mPreview = nullptr;
        return;
    }
    if (mPreview) {
        PlacePreview(at);
        return;
    }
    CreatePreview();
    if (!mPreview) return;
    // The first placement happens outside the edit bracket, so the new object builds itself
    // completely once; the later ones only move it.
    mPreview->EndEdit();
    PlacePreview(at);
    // Reopening the edit restores the rule that a waiting preview is always inside one open
    // bracket, which the single EndEdit in OnLButtonDown closes.
    mPreview->BeginEdit(placement::kPreviewEdit);
}

bool GroundPreviewTool::OnMouseMove(const CPoint& p) {
    if (CreateTool::OnMouseMove(p)) return true;
    UpdatePreview();
    RequestRedraw();
    return true;
}

bool GroundPreviewTool::OnLButtonDown(const CPoint& p) {
    if (CreateTool::OnLButtonDown(p)) return true;
    // Placing once more makes the drop use the click's position and the current defaults, even if
    // no mouse move came before it.
    UpdatePreview();
    if (Object* made = mPreview) {
        // Ownership passes here, before FinishCreate runs. If the tool stays current, the next
        // UpdatePreview finds no preview and makes a fresh object.
        mPreview = nullptr;
        made->EndEdit();
        FinishCreate(made, GetCommandId());
    }
    return true;
}

void GroundPreviewTool::Render(RenderContext& rc) {
    // The preview is not in the scene yet, so the tool has to draw it itself.
    if (mPreview) mPreview->Render(rc);
}

template <class Placement>
void GroundPlaceTool<Placement>::PlacePreview(const Vec3& point) {
    // DefaultsList may be null while Place takes a reference, hence OrEmpty in between.
    if (mPreview) Placement::Place(*mPreview, placement::OrEmpty(DefaultsList()), point);
}

// ---------------------------------------------------------------------------------------------
// Each class's placement

void AccessoryPlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    // Entry numbers belong to each class's own list: 15 is a colour for a light, a string for a
    // rock and a number for a jumping jet. They can't be carried over from one placement to
    // another.
    if (auto* a = dynamic_cast<Accessory*>(&preview)) {
        a->Place(d.GetString(4, ""), point, Vec3(), Vec3(), d.GetFloat(6, 0.0f), d.GetBool(5, false), true);
    }
}

void FountainPlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    if (auto* f = dynamic_cast<Fountain*>(&preview)) f->InitFromTool(d.GetString(4, ""), point, d.GetFloat(6, 0.0f));
}

void JumpingJetPlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    if (auto* j = dynamic_cast<JumpingJet*>(&preview)) {
        // The entries are passed in the order 15, 6, 18, 19, 17, 20. All are floats, so a swapped
        // pair would still compile.
        j->InitFromTool(point, d.GetFloat(15, 0.0f), d.GetFloat(6, 0.0f), d.GetFloat(18, 0.0f), d.GetFloat(19, 0.0f),
                        d.GetFloat(17, 0.0f), d.GetFloat(20, 0.0f));
    }
}

void LightPlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    if (auto* l = dynamic_cast<Light*>(&preview)) {
        l->InitFromTool(d.GetString(4, ""), point, d.GetFloat(6, 0.0f), placement::ColourEntry(d, 15));
    }
}

void PlantPlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    if (auto* p = dynamic_cast<Plant*>(&preview)) p->InitFromTool(d.GetString(4, ""), point, d.GetFloat(6, 0.0f));
}

void RockPlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    if (auto* r = dynamic_cast<Rock*>(&preview)) {
        r->InitFromTool(d.GetString(4, ""), point, d.GetFloat(6, 0.0f), d.GetString(15, ""));
    }
}

void TreePlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    if (auto* t = dynamic_cast<Tree*>(&preview)) t->InitFromTool(d.GetString(4, ""), point, d.GetFloat(6, 0.0f));
}

void WaterfallPlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    if (auto* w = dynamic_cast<Waterfall*>(&preview)) w->InitFromTool(d.GetString(4, ""), point, d.GetFloat(6, 0.0f));
}

void PicturePlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    if (auto* p = dynamic_cast<Picture*>(&preview)) {
        // The fixed zero sits between entries 6 and 7; the arguments don't map one to one onto
        // consecutive entries.
        p->Place(d.GetString(4, ""), point, d.GetFloat(5, 0.0f), d.GetFloat(6, 0.0f), 0.0f, d.GetFloat(7, 0.0f),
                 d.GetBool(8, false), d.GetBool(9, false));
    }
}

void TextPlacement::Place(Object& preview, const PropList& d, const Vec3& point) {
    auto* t = dynamic_cast<Text*>(&preview);
    if (!t) return;
    // The indices come from a list anyone may edit (a default file, a panel): out of range
    // they would index past the font list and the style and alignment tables.
    const int fonts = static_cast<int>(Text::FontFamilies().size());
    // The argument order differs from the entry order: 5, 7, 9, 8, 10, then 6 last.
    t->Place(point, d.GetString(4, ""), placement::ClampedIndex(d, 5, fonts), placement::ClampedIndex(d, 7, kTextStyles),
             placement::ColourEntry(d, 9), d.GetFloat(8, 0.0f), d.GetFloat(10, 0.0f),
             placement::ClampedIndex(d, 6, kTextAlignments));
}

void TreeEditorPlacement::Place(Object& preview, const PropList&, const Vec3& point) {
    if (auto* t = dynamic_cast<TreeEditor*>(&preview)) t->InitFromTool(point);
}

// PlacePreview is defined only in this file and the header declares these instantiations extern,
// so a new placement needs its own line here or it will not link.
template class GroundPlaceTool<AccessoryPlacement>;
template class GroundPlaceTool<FountainPlacement>;
template class GroundPlaceTool<JumpingJetPlacement>;
template class GroundPlaceTool<LightPlacement>;
template class GroundPlaceTool<PlantPlacement>;
template class GroundPlaceTool<RockPlacement>;
template class GroundPlaceTool<TreePlacement>;
template class GroundPlaceTool<WaterfallPlacement>;
template class GroundPlaceTool<PicturePlacement>;
template class GroundPlaceTool<TextPlacement>;
template class GroundPlaceTool<TreeEditorPlacement>;
