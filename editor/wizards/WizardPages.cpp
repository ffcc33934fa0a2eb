/*
 * Supplies the wizards' working pages: choosing a style file, choosing a lot size, arranging the
 * items on a plan, and building the result at Finish. Choices are pulled, not pushed: the
 * positions page holds references to the size and style pages and copies their values into its
 * plan whenever it is refreshed. The lot completion refreshes that plan once more and reads
 * everything from it, while the template completion reads the file of a single style page.
 */
#include "editor/wizards/WizardPages.h"

#include <cstdio>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/Ground.h"
#include "app/ObjectList.h"
#include "app/Scene.h"
#include "editor/wizards/SceneTemplates.h"
#include "editor/wizards/WizardDlg.h"
#include "render/View.h"
#include "ui/art/ArtBrowser.h"
#include "ui/art/ThumbButton.h"

using namespace wnd;

namespace {

// The wait cursor for the length of a completion.
struct WaitCursor {
    // Tied to a scope so that the wait cursor ends on every way out of a completion.
    WaitCursor() {
        if (gApp) gApp->BeginWaitCursor();
    }
    ~WaitCursor() {
        if (gApp) gApp->EndWaitCursor();
    }
};

}  // namespace

// Style pages ---------------------------------------------------------------------------------

StylePage::StylePage(int templateId, int captionId, std::string folder, std::string defaultFile)
    : WizardPage(templateId, captionId), mFolder(std::move(folder)), mFile(std::move(defaultFile)) {}

StylePage::~StylePage() = default;

// Works before the page has a window: the file is remembered here, and OnCreatePage hands it to
// the picture later.
void StylePage::SetFile(const std::string& file) {
    mFile = file;
    if (mPicture && mPicture->GetHwnd()) mPicture->SetFile(file);
}

bool StylePage::OnCreatePage() {
    if (!WizardPage::OnCreatePage()) return false;
    RECT place{};
    if (dlg::TakePlaceholder(GetHwnd(), kPicturePlace, &place)) {
        mPicture = std::make_unique<StylePicture>(2);
        if (mPicture->Create(GetHwnd(), POINT{place.left, place.top}, kPicturePlace)) mPicture->SetFile(mFile);
    }
    // A missing placeholder or picture does not fail the page; the style file can still be held
    // and read without a preview.
    return true;
}

void StylePage::Browse() {
    std::string chosen;
    if (BrowseArt(GetHwnd(), kArtCategory, mFile, mFolder, chosen)) SetFile(chosen);
}

LRESULT StylePage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN && mPicture && mPicture->GetHwnd()) {
        RECT r{};
        GetWindowRect(mPicture->GetHwnd(), &r);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The picture's rectangle is in screen coordinates while the message gives client ones.
        // With the client area at (300, 200), a press at (40, 50) is compared as (340, 250). The
        // right and bottom edges lie outside the picture.
        ClientToScreen(GetHwnd(), &p);
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            Browse();
            return 0;
        }
    }
    return WizardPage::WindowProc(msg, wParam, lParam);
}

// Lot size ------------------------------------------------------------------------------------

LotSizePage::LotSizePage(int templateId, int captionId) : WizardPage(templateId, captionId) {}

// Cuts metres down just as LotInches does, so the label agrees with the side that is built: 50
// feet are 15.24 m and read "15m".
std::string LotSizePage::SizeLabel(int feet, bool metric) {
    char text[16];
    if (metric) {
        std::snprintf(text, sizeof text, "%dm", static_cast<int>(feet * 0.3048));
    } else {
        std::snprintf(text, sizeof text, "%d'", feet);
    }
    return text;
}

bool LotSizePage::OnCreatePage() {
    if (!WizardPage::OnCreatePage()) return false;
    // Widths and lengths share the same four sizes, and each group's buttons must have consecutive
    // ids in the order of kSizes.
    for (int i = 0; i < 4; ++i) {
        const std::string label = SizeLabel(kSizes[i], MetricUnits());
        SetWindowText(GetDlgItem(kFirstWidth + i), label);
        SetWindowText(GetDlgItem(kFirstLength + i), label);
    }
    return true;
}

void LotSizePage::DoDataExchange(dlg::DataExchange& dx) {
    dlg::DDX_Radio(dx, kFirstWidth, mWidthIndex);
    dlg::DDX_Radio(dx, kFirstLength, mLengthIndex);
}

// Reads the radio buttons directly, even while the page is hidden. Before the page has been
// created there are no controls to read, so the stored indices are used, and an index outside 0 to
// 3 falls back to the second size.
void LotSizePage::GetLotSize(int& widthFeet, int& lengthFeet) {
    if (IsCreated()) UpdateData(true);
    const auto size = [](int index) { return kSizes[index >= 0 && index < 4 ? index : 1]; };
    widthFeet = size(mWidthIndex);
    lengthFeet = size(mLengthIndex);
}

// Positions -----------------------------------------------------------------------------------

PositionPage::PositionPage(int templateId, int captionId, LotSizePage& size, StylePage& pond, StylePage& house,
                           StylePage& fence)
    : WizardPage(templateId, captionId), mSize(size), mPond(pond), mHouse(house), mFence(fence) {}

bool PositionPage::OnCreatePage() {
    if (!WizardPage::OnCreatePage()) return false;
    RECT place{};
    // Unlike a style page, this one fails without its placeholder, because the plan is its whole
    // purpose; CreatePage then destroys the window again.
    if (!dlg::TakePlaceholder(GetHwnd(), kPlanPlace, &place)) return false;
    return mPlan.Create(GetHwnd(), place, kPlanId);
}

// Run each time the page is shown and again at Finish, so a size or style changed after going back
// still reaches the plan.
void PositionPage::Refresh() {
    int width = 0, length = 0;
    mSize.GetLotSize(width, length);
    mPlan.SetLotSize(width, length);
    mPlan.SetPondStyle(mPond.File());
    mPlan.SetHouseStyle(mHouse.File());
    mPlan.SetFenceStyle(mFence.File());
}

void PositionPage::OnSetActive() {
    WizardPage::OnSetActive();
    Refresh();
}

// Completions ---------------------------------------------------------------------------------

TemplateFinishPage::TemplateFinishPage(int templateId, int captionId, StylePage& style,
                                       std::initializer_list<int> centreKinds)
    : WizardPage(templateId, captionId), mStyle(style), mKinds(centreKinds) {}

bool TemplateFinishPage::OnWizardFinish() {
    // With no scene there is nothing to build, and answering true lets the wizard close instead of
    // trapping the user in it.
    if (!gScene) return true;
    WaitCursor wait;
    gScene->SetEditPoints(false);
    if (gView) {
        if (const Ground* ground = gScene->GetTerrain<Ground>()) gView->ResetCameras(ground->Extent().x, ground->Extent().z);
    }
    gScene->SetTool(kClassMoveTool);
    // The count is ignored: a template that yields nothing still lets the wizard finish.
    AddTemplateCentred(mStyle.File(), mKinds);
    return true;
}

LotFinishPage::LotFinishPage(int templateId, int captionId, PositionPage& positions)
    : WizardPage(templateId, captionId), mPositions(positions) {}

bool LotFinishPage::OnWizardFinish() {
    if (!gScene) return true;
    WaitCursor wait;
    gScene->New();
    LotPlan& plan = mPositions.Plan();
    // Must come before the positions and centres are read, since a changed style loads new
    // outlines and with them a new centre.
    mPositions.Refresh();
    // The offset carries the outline's centre to the ground point under the item. A centre of
    // (500, 0, 600) dragged to (1344, 0, 1000) gives (844, 0, 400).
    const Vec3 pondOffset = plan.PlanToWorld(plan.ItemPosition(LotPlan::kPond)) - plan.PondCentre();
    const Vec3 houseOffset = plan.PlanToWorld(plan.ItemPosition(LotPlan::kHouse)) - plan.HouseCentre();
    // The fence needs no offset, because its points are generated round this centre.
    const Vec3 fenceCentre = plan.PlanToWorld(plan.ItemPosition(LotPlan::kFence));

    std::vector<Object*> pond, house;
    LoadTemplateObjects(plan.PondStyle(), pond);
    LoadTemplateObjects(plan.HouseStyle(), house);
    for (Object* o : pond) gScene->AddObject(o, false);
    for (Object* o : house) gScene->AddObject(o, false);
    TranslateObjects(pond, pondOffset);
    // The house must be moved before the fence is built, since the fence is cut where the house's
    // world outlines cross the lot.
    TranslateObjects(house, houseOffset);
    gScene->ApplyPendingChanges(true);
    for (Object* o : pond) o->Update();
    for (Object* o : house) o->Update();

    // No fence comes back when the house covers every corner of the lot; the scene then keeps just
    // the pond and the house.
    if (Object* fence = BuildLotFence(plan.FenceStyle(), plan.LotWidth(), plan.LotLength(), MetricUnits(), house, fenceCentre)) {
        gScene->AddObject(fence, false);
    }
    // A second pass is needed because the fence entered the scene after the first one.
    gScene->ApplyPendingChanges(true);
    return true;
}
