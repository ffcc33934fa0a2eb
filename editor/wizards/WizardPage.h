#pragma once

// One page of a wizard (WizardDlg): a child dialog made inside the frame from its own
// resource the first time it is shown, and kept (hidden while another page shows) until the
// frame goes. Page resources have the title static 4216, the group box 4218 and, on welcome and
// completion pages, the picture frame 4219.

#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class WizardDlg;

class WizardPage : public SkinnedDialog {
public:
    static constexpr int kTitle = 4216;
    static constexpr int kGroupBox = 4218;
    static constexpr int kPictureFrame = 4219;

    // `caption` is the frame's title while the page shows (a string id; 0 keeps it).
    explicit WizardPage(int templateId, int captionId = 0);

    bool IsCreated() const { return mCreated; }
    bool IsActive() const { return mActive; }
    // Shown at least once: only such pages take part in Finish and Cancel.
    bool WasShown() const { return mShown; }
    int PageId() const { return mPageId; }
    WizardDlg* Frame() const { return mFrame; }

    // The frame's steps (WizardDlg calls these).
    void SetPageId(int id) { mPageId = id; }
    bool CreatePage(WizardDlg& frame);
    void DestroyPage();
    void SetActive(bool on);

    // Called once after the page window was made; the default gives the title the frame's
    // title font.
    virtual bool OnCreatePage();
    // May the page be left (Next, Back, Finish)?
    virtual bool OnKillActive() { return true; }
    // The page was shown; the default sets the frame's caption.
    virtual void OnSetActive();
    virtual bool OnQueryCancel() { return true; }
    // -1 stay, 0 the previous (next) page of the list, another value the page with that id.
    virtual int OnWizardBack() { return 0; }
    virtual int OnWizardNext() { return 0; }
    // Does the page's work at Finish; false keeps the wizard open.
    virtual bool OnWizardFinish() { return true; }
    // Takes the controls' values into the page's members.
    virtual void CommitData() { UpdateData(true); }

protected:
    bool OnInitDialog() override;
    gdi::Brush* OnCtlColor(gdi::DC& dc, wnd::HWND control, int type) override;
    // Enter and Escape inside a page belong to the frame.
    void OnOK() override;
    void OnCancel() override;

private:
    int mCaptionId;
    int mPageId = 0;
    WizardDlg* mFrame = nullptr;
    bool mCreated = false;
    bool mActive = false;
    bool mShown = false;
};
