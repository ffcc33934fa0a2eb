/*
 * Runs a wizard's navigation: it keeps an ordered list of pages, shows one at a time and turns
 * button clicks and Enter into page changes, Finish or Cancel. A move first asks the active page
 * where to go, then ShowPage asks whether that page may be left, creates the target if needed and
 * swaps the two, and only then are the buttons updated. Pages must be added before the dialog
 * initialises, because the first page and the starting buttons are chosen there.
 */
#include "editor/wizards/WizardDlg.h"

#include <algorithm>

#include "app/App.h"
#include "editor/wizards/WizardPage.h"
#include "platform/gdi/Font.h"
#include "platform/window/Paint.h"
#include "platform/window/MessageBox.h"

using namespace wnd;

WizardDlg::WizardDlg(int templateId, HWND parent, int helpTopic)
    : SkinnedDialog(templateId, parent), mHelpTopic(helpTopic) {
    SetHelpId(helpTopic);
}

WizardDlg::~WizardDlg() {
    // Destroys the page windows but not the page objects, which the frame does not own. They must
    // therefore still exist when the frame goes.
    for (WizardPage* page : mPages) page->DestroyPage();
}

void WizardDlg::AddPage(WizardPage* page, int pageId) {
    if (!page) return;
    page->SetPageId(pageId);
    mPages.push_back(page);
}

WizardPage* WizardDlg::FindPage(int pageId) const {
    for (WizardPage* page : mPages) {
        if (page->PageId() == pageId) return page;
    }
    return nullptr;
}

int WizardDlg::IndexOf(const WizardPage* page) const {
    const auto it = std::find(mPages.begin(), mPages.end(), page);
    return it == mPages.end() ? -1 : static_cast<int>(it - mPages.begin());
}

// Names the base handler outright: calling OnHelp here would come straight back through the
// override below and never end.
void WizardDlg::ShowHelp() { SkinnedDialog::OnHelp(); }

void WizardDlg::OnHelp() { ShowHelp(); }

bool WizardDlg::OnInitDialog() {
    ApplyInterfaceLook();
    SkinnedDialog::OnInitDialog();
    // The keyboard walks into the page's controls.
    SetWindowLongPtr(GetHwnd(), GWL_EXSTYLE, GetWindowLongPtr(GetHwnd(), GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    gdi::LogFont spec;
    spec.face = "Trebuchet MS";
    spec.height = -22;
    spec.weight = gdi::FW_BOLD;
    spec.italic = true;
    // The font must exist before the first page is shown, because a page fetches it for its title
    // while it is being created.
    mTitleFont = gdi::Font::Create(spec);
    SkinTemplateControls();

    EnableWindow(GetDlgItem(kBack), false);
    const bool single = mPages.size() < 2;
    ShowButton(kFinish, single);
    ShowButton(kNext, !single);
    if (!mPages.empty()) ShowPage(mPages.front());
    return false;
}

// A hidden button is disabled too. OnOK relies on this, as it tests Next only for being enabled.
void WizardDlg::ShowButton(int id, bool on) {
    if (HWND button = GetDlgItem(id)) {
        ShowWindow(button, on ? SW_SHOW : SW_HIDE);
        EnableWindow(button, on);
    }
}

// When creation fails, the old page is still visible and active, although its OnKillActive has
// already run. Asking for the page that is already active succeeds without calling any page hook.
bool WizardDlg::ShowPage(WizardPage* page) {
    if (!page) return false;
    if (page == mActive) return true;
    // The page being left has the first word: nothing new is made when it refuses.
    if (mActive && !mActive->OnKillActive()) return false;
    if (!page->IsCreated() && !page->CreatePage(*this)) return false;
    // The new page shows before the old one hides, so that the frame's repaint where the old
    // one was takes the new page and its controls with it.
    WizardPage* old = mActive;
    mActive = page;
    page->SetActive(true);
    if (old) old->SetActive(false);
    UpdateWindow(GetHwnd());
    page->OnSetActive();
    return true;
}

// For the third page, index 2, an answer of 0 with step -1 gives index 1. Stepping past either end
// gives null, so the wizard stays where it is.
WizardPage* WizardDlg::Target(int answer, int step) const {
    if (answer < 0) return nullptr;
    if (answer != 0) return FindPage(answer);
    const int at = IndexOf(mActive) + step;
    return at >= 0 && at < static_cast<int>(mPages.size()) ? mPages[static_cast<std::size_t>(at)] : nullptr;
}

void WizardDlg::UpdateButtons(const WizardPage* page) {
    const int at = IndexOf(page);
    const bool last = at == static_cast<int>(mPages.size()) - 1;
    ShowButton(kNext, !last);
    ShowButton(kFinish, last);
    EnableWindow(GetDlgItem(kBack), at > 0);
}

void WizardDlg::PressNext() {
    if (!mActive) return;
    WizardPage* next = Target(mActive->OnWizardNext(), 1);
    if (next && ShowPage(next)) UpdateButtons(next);
}

void WizardDlg::PressBack() {
    if (!mActive) return;
    WizardPage* back = Target(mActive->OnWizardBack(), -1);
    if (back && ShowPage(back)) UpdateButtons(back);
}

// Pages do their work in list order, and the first refusal keeps the dialog open; pages before it
// have then already done theirs. The dialog result is kFinish, by which the caller can tell it
// from a cancel.
void WizardDlg::PressFinish() {
    if (mActive && !mActive->OnKillActive()) return;
    for (WizardPage* page : mPages) {
        if (page->WasShown() && !page->OnWizardFinish()) return;
    }
    UpdateData(true);
    EndDialog(kFinish);
}

void WizardDlg::PressCancel() {
    for (WizardPage* page : mPages) {
        if (page->WasShown() && !page->OnQueryCancel()) return;
    }
    if (App::Prompt(kCancelPrompt, "", wnd::MB_YESNO | wnd::MB_ICONQUESTION) == wnd::IDYES) EndDialog(wnd::IDCANCEL);
}

bool WizardDlg::OnCommand(int id, int code, HWND control) {
    // Only code 0, a plain click or menu command, counts; other notifications from the same
    // buttons must not move the wizard.
    if (code != 0) return false;
    switch (id) {
        case kNext: PressNext(); return true;
        case kBack: PressBack(); return true;
        case kFinish: PressFinish(); return true;
        default: return false;
    }
}

void WizardDlg::OnOK() {
    HWND finish = GetDlgItem(kFinish);
    if (finish && IsWindowVisible(finish) && IsWindowEnabled(finish)) {
        PressFinish();
    } else if (HWND next = GetDlgItem(kNext); next && IsWindowEnabled(next)) {
        PressNext();
    }
}

void WizardDlg::OnCancel() { PressCancel(); }
