/*
 * Manages the life of a wizard page: its window is created once on demand, then shown and hidden
 * without losing the state of its controls, and destroyed by the frame. The page sends Enter and
 * Escape on to the frame, which alone decides what they do.
 */
#include "editor/wizards/WizardPage.h"

#include "editor/wizards/WizardDlg.h"
#include "platform/res/Resources.h"
#include "ui/skin/Skin.h"

using namespace wnd;

WizardPage::WizardPage(int templateId, int captionId) : SkinnedDialog(templateId), mCaptionId(captionId) {}

bool WizardPage::CreatePage(WizardDlg& frame) {
    if (mCreated) return true;
    if (!CreateChild(frame.GetHwnd())) return false;
    // Both members are set before the hook runs, since OnCreatePage reaches the title font through
    // mFrame.
    mCreated = true;
    mFrame = &frame;
    if (!OnCreatePage()) {
        // A page that could not set itself up is no page: it may be tried again later.
        DestroyPage();
        return false;
    }
    return true;
}

// The record of having been shown is kept, and calling this without a window is harmless.
void WizardPage::DestroyPage() {
    if (GetHwnd()) Destroy();
    mCreated = false;
    mActive = false;
}

void WizardPage::SetActive(bool on) {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    if (on) {
        EnableWindow(hwnd, true);
        ShowWindow(hwnd, SW_SHOW);
        mShown = true;
    } else {
        ShowWindow(hwnd, SW_HIDE);
    }
    mActive = on;
}

bool WizardPage::OnCreatePage() {
    if (HWND title = GetDlgItem(kTitle); title && mFrame && mFrame->TitleFont()) {
        // The font stays the frame's property. The frame destroys its pages in its destructor
        // body, before its font member goes, so the title does not outlast the font.
        SendMessage(title, WM_SETFONT, reinterpret_cast<WPARAM>(mFrame->TitleFont()), 1);
    }
    return true;
}

void WizardPage::OnSetActive() {
    if (mCaptionId == 0 || !mFrame) return;
    if (const char* caption = res::LoadResString(mCaptionId)) SetWindowText(mFrame->GetHwnd(), caption);
}

bool WizardPage::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    SkinnedDialog::OnInitDialog();
    // The frame decides where the focus goes.
    return false;
}

gdi::Brush* WizardPage::OnCtlColor(gdi::DC& dc, HWND control, int type) {
    gdi::Brush* brush = SkinnedDialog::OnCtlColor(dc, control, type);
    // Set after the base handler, so that the title's colour replaces whatever text colour the
    // base chose.
    if (control && control == GetDlgItem(kTitle)) dc.SetTextColor(WizardDlg::kTitleColour);
    return brush;
}

void WizardPage::OnOK() {
    if (mFrame) SendMessage(mFrame->GetHwnd(), WM_COMMAND, MAKEWPARAM(wnd::IDOK, 0), 0);
}

void WizardPage::OnCancel() {
    if (mFrame) SendMessage(mFrame->GetHwnd(), WM_COMMAND, MAKEWPARAM(wnd::IDCANCEL, 0), 0);
}
