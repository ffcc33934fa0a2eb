/*
 * Builds each wizard's pages as local objects, adds them to a modal frame in a fixed order and
 * answers true when the frame ends with kFinish. Pond and house share one routine fed with ids and
 * paths, while the lot wizard lines up its own longer set. Later pages hold references to earlier
 * ones, so a choice reaches the finishing page through the page objects themselves.
 */
#include "editor/wizards/Wizards.h"

#include "app/ClassKeys.h"
#include "app/Scene.h"
#include "editor/wizards/WizardDlg.h"
#include "editor/wizards/WizardPages.h"

using namespace wizards;

namespace {

// The Pond and House wizards differ in their pages, their style and what centres a template.
struct TemplateWizard {
    int welcome, style, finish;
    int caption, help;
    const char* folder;
    const char* defaultStyle;
    // The list refers to an array that lives no longer than the call expression which wrote it, so
    // a TemplateWizard is to be used within that call and not stored.
    std::initializer_list<int> centreKinds;
};

bool RunTemplateWizard(wnd::HWND parent, const TemplateWizard& w) {
    WizardPage welcome(w.welcome, w.caption);
    StylePage style(w.style, w.caption, w.folder, w.defaultStyle);
    TemplateFinishPage finish(w.finish, w.caption, style, w.centreKinds);
    WizardDlg frame(WizardDlg::kTemplate, parent, w.help);
    // The frame is handed bare pointers; the pages are declared before it and so are destroyed
    // after it.
    for (WizardPage* page : std::initializer_list<WizardPage*>{&welcome, &style, &finish}) {
        frame.AddPage(page, page->TemplateId());
    }
    return frame.DoModal() == WizardDlg::kFinish;
}

}  // namespace

bool RunPondWizard(wnd::HWND parent) {
    return RunTemplateWizard(parent, {2076, 2077, 2078, kPondCaption, kPondHelp, kPondFolder, kPondStyle,
                                      {kClassPond, kClassStream}});
}

bool RunHouseWizard(wnd::HWND parent) {
    return RunTemplateWizard(parent, {2081, 2080, 2079, kHouseCaption, kHouseHelp, kHouseFolder, kHouseStyle,
                                      {kClassBuilding, kClassDeck}});
}

bool RunLotWizard(wnd::HWND parent) {
    if (gScene && !gScene->PromptSaveChanges(kSavePrompt)) return false;
    WizardPage welcome(2025, kLotCaption);
    LotSizePage size(2070, kLotCaption);
    StylePage pond(2071, kLotCaption, kPondFolder, kPondStyle);
    StylePage house(2072, kLotCaption, kHouseFolder, kHouseStyle);
    StylePage fence(2073, kLotCaption, kFenceFolder, kFenceStyle);
    PositionPage positions(2074, kLotCaption, size, pond, house, fence);
    LotFinishPage finish(2075, kLotCaption, positions);
    WizardDlg frame(WizardDlg::kTemplate, parent, kLotHelp);
    for (WizardPage* page : std::initializer_list<WizardPage*>{&welcome, &size, &pond, &house, &fence, &positions, &finish}) {
        frame.AddPage(page, page->TemplateId());
    }
    return frame.DoModal() == WizardDlg::kFinish;
}
