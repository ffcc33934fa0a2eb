/*
 * Asks the user one question and turns the click into a message-box answer. The text is formatted
 * once at construction, and Run chooses between the modal dialog and the platform's message box.
 * In the dialog, OnInitDialog reveals the buttons that ButtonsFor gives for the flags, and a click
 * goes through OnCommand and AnswerOf to EndDialog, whose value DoModal hands back.
 */
#include "ui/dialogs/PromptDlg.h"

#include "platform/res/Resources.h"
#include "platform/window/MessageBox.h"

using namespace wnd;

namespace {

constexpr int kTemplate = 2144;
constexpr int kIcon = 4249;
constexpr int kCaptionString = 1108;
constexpr int kTextPoints = 10;

// The stock icons, by the platform's ids.
constexpr int kIconError = 32513;
constexpr int kIconQuestion = 32514;
constexpr int kIconWarning = 32515;
constexpr int kIconInformation = 32516;

// The button sets: the flags' low four bits that choose them.
unsigned ButtonSet(unsigned flags) {
    // A set the dialog has no buttons for falls back to a lone OK: MB_RETRYCANCEL, for example,
    // comes out as MB_OK.
    const unsigned set = flags & MB_TYPEMASK;
    return (set == MB_OKCANCEL || set == MB_YESNOCANCEL || set == MB_YESNO) ? set : MB_OK;
}

}  // namespace

PromptDlg::PromptDlg(HWND parent, int stringId, const std::string& argument, unsigned flags)
    : SkinnedDialog(kTemplate, parent),
      mText(res::FormatResString(stringId, argument)),
      mFlags(flags),
      mTextFont(gdi::Font::CreatePoint(kTextPoints, "MS Shell Dlg")) {}

PromptDlg::~PromptDlg() = default;

std::string PromptDlg::Caption() {
    const char* caption = res::LoadResString(kCaptionString);
    // A std::string must not be built from a null pointer, so a missing string becomes an empty
    // caption.
    return caption ? caption : "";
}

// Yes and No have other ids in the three-button set than in the pair, and AnswerOf has to know
// both. OnInitDialog makes the first id the default button, so the order matters and no list may
// be empty.
std::vector<int> PromptDlg::ButtonsFor(unsigned flags) {
    switch (ButtonSet(flags)) {
        case MB_OKCANCEL: return {4256, 4251};
        case MB_YESNOCANCEL: return {4254, 4255, 4250};
        case MB_YESNO: return {4252, 4253};
        default: return {1};
    }
}

int PromptDlg::AnswerOf(int buttonId) {
    switch (buttonId) {
        case 1:
        case 4256: return IDOK;
        case 4251:
        case 4250: return IDCANCEL;
        case 4252:
        case 4254: return IDYES;
        case 4253:
        case 4255: return IDNO;
        // Zero tells OnCommand that the control is not one of the answer buttons.
        default: return 0;
    }
}

int PromptDlg::IconFor(unsigned flags) {
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR: return kIconError;
        case MB_ICONQUESTION: return kIconQuestion;
        case MB_ICONINFORMATION: return kIconInformation;
        // Flags without an icon end here too and show the warning icon.
        default: return kIconWarning;
    }
}

bool PromptDlg::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    if (HWND text = GetDlgItem(-1)) {
        if (mTextFont) SendMessage(text, WM_SETFONT, reinterpret_cast<WPARAM>(mTextFont.get()), 0);
        SetWindowText(text, mText);
    }
    const std::vector<int> buttons = ButtonsFor(mFlags);
    // Nothing here hides the buttons of the other sets, so the template has to start with them
    // hidden.
    for (int id : buttons) ShowWindow(GetDlgItem(id), SW_SHOW);
    SendMessage(GetHwnd(), dlg::DM_SETDEFID, static_cast<WPARAM>(buttons.front()), 0);
    mIcon = gdi::LoadIconResource(IconFor(mFlags), 32);
    if (HWND icon = GetDlgItem(kIcon)) {
        // The message passes only a pointer, so the picture is kept in mIcon beyond this function.
        SendMessage(icon, dlg::STM_SETICON, reinterpret_cast<WPARAM>(mIcon.get()), 0);
        ShowWindow(icon, SW_SHOW);
    }
    SetWindowText(GetHwnd(), Caption());
    return SkinnedDialog::OnInitDialog();
}

bool PromptDlg::OnCommand(int id, int code, HWND control) {
    if (code != dlg::BN_CLICKED) return false;
    const int answer = AnswerOf(id);
    if (answer == 0 || id == IDCANCEL) return false;
    EndDialog(answer);
    return true;
}

void PromptDlg::OnOK() { EndDialog(IDOK); }

// Escape and the close box answer Cancel whatever buttons are shown.
void PromptDlg::OnCancel() { EndDialog(IDCANCEL); }

int PromptDlg::Run() {
    const unsigned flags = ButtonSet(mFlags) | (mFlags & MB_ICONMASK);
    if (dlg::CanInteract()) {
        EnsureInterface();
        const int answer = DoModal();
        // An answer of -1 means that the dialog could not be run; the question then still reaches
        // the message box below.
        if (answer != -1) return answer;
    }
    return MessageBox(Owner(), mText, Caption(), flags);
}
