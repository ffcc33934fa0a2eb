#pragma once

// The frame of the scene wizards: a modal dialog (2069) with Back, Next, Finish, Cancel and Help
// that shows one page at a time inside itself. Pages are added in order and created the first
// time they are shown; the frame asks the page it leaves, and every page the user has seen
// before it finishes or cancels.
//
// Only the page being left may stop a move: it is asked before the next page is made, and the
// buttons change only when the new page is shown. Finish and Cancel ask only the pages the user
// has seen (a page whose creation failed never counts).

#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "ui/dialogs/SkinnedDialog.h"

class WizardPage;

class WizardDlg : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2069;
    static constexpr int kFinish = 4213;
    static constexpr int kNext = 4214;
    static constexpr int kBack = 4215;
    static constexpr int kHelp = dlg::IDHELP;
    static constexpr gdi::COLORREF kTitleColour = 0x800000;  // dark blue
    static constexpr int kCancelPrompt = 3512;

    WizardDlg(int templateId, wnd::HWND parent, int helpTopic);
    ~WizardDlg() override;

    // Appends the page; `pageId` is its dialog resource.
    void AddPage(WizardPage* page, int pageId);

    virtual int GetHelpId() const { return mHelpTopic; }
    virtual void ShowHelp();

    const std::vector<WizardPage*>& Pages() const { return mPages; }
    WizardPage* ActivePage() const { return mActive; }
    // The page with that id, or null.
    WizardPage* FindPage(int pageId) const;
    int IndexOf(const WizardPage* page) const;
    const gdi::Font* TitleFont() const { return mTitleFont.get(); }

    // Shows the page (creating it the first time); false when the page being left refused or
    // the new page could not be made, and everything stays as it was.
    bool ShowPage(WizardPage* page);

    // The buttons, as a click on them does it.
    void PressNext();
    void PressBack();
    void PressFinish();
    void PressCancel();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    // Enter: Finish when it shows, else Next.
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    void ShowButton(int id, bool on);
    // After a move: Next or Finish by whether `page` is the last one, Back by whether it is
    // the first.
    void UpdateButtons(const WizardPage* page);
    // The page a navigation answer leads to (null: stay).
    WizardPage* Target(int answer, int step) const;

    std::vector<WizardPage*> mPages;
    WizardPage* mActive = nullptr;
    std::unique_ptr<gdi::Font> mTitleFont;
    int mHelpTopic;
};
