/*
 * Runs the crash report's main dialog, from gathering files to mailing the archive. Opening it
 * loads the file list and builds the archive at once; the contents dialog then edits the ticks in
 * mFiles, and OnSend builds the archive again from them before mailing. A timer polls the mouse to
 * give the program's icon a hand cursor, sharing mOverIcon with OnSetCursor. The free functions
 * above the class fill in text resources, find the recipient and wrap the mail call.
 */
#include "faultpost/ReportDlg.h"

#include "faultpost/ProfileFile.h"
#include "faultpost/ReportContentsDlg.h"
#include "platform/desktop/FileProperties.h"
#include "platform/dialog/MessageBox.h"
#include "platform/gdi/Font.h"
#include "platform/mail/Mail.h"
#include "platform/res/IconSection.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "platform/version/FileVersionInfo.h"
#include "platform/window/Input.h"

using namespace wnd;

namespace {

constexpr int kProgramIconId = 128;
constexpr int kBannerText = 200;
constexpr int kSubjectText = 201;
constexpr int kNothingToSendText = 202;
constexpr int kNotSentText = 203;
constexpr int kNotWrittenText = 205;
constexpr int kCaptionText = 206;

constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);
constexpr gdi::COLORREF kBlack = gdi::RGB(0, 0, 0);
constexpr gdi::COLORREF kLinkColour = 0xFF0000;  // as a Windows colour value: blue

std::string Cut(std::string text, std::size_t max) {
    if (text.size() > max) text.resize(max);
    return text;
}

// The mail's fields hold at most 517 characters each, as Simple MAPI's do.
constexpr std::size_t kMaxMailField = 517;

// At most `max` bytes, never ending inside a UTF-8 sequence.
std::string CutUtf8(std::string text, std::size_t max) {
    if (text.size() <= max) return text;
    // text[end] is the first byte dropped. While it is a continuation byte the cut moves back, so
    // a character is kept whole or not at all: 61 C3 A9 cut to 2 starts at A9, steps back to C3
    // and leaves 61.
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

int ShowMessage(HWND owner, const std::string& text) {
    return dlg::MessageBox(owner, text, FormatResText(kCaptionText, {}), MB_OK);
}

}  // namespace

ReportFolders ReportFolders::ForThisProcess() {
    ReportFolders f;
    // The program is looked for beside this executable, the report's files in the working
    // directory, or "." when that cannot be told.
    f.program = platform::ExecutableDir();
    const std::string working = platform::GetWorkingDirectory();
    f.report = working.empty() ? std::string(".") : working;
    return f;
}

// The settings are read anew on each call. The default stands in for a missing file or key, but a
// key with an empty value gives an empty address, which SendMailMapi refuses.
std::string RecipientAddress(const std::string& reportFolder) {
    return ProfileFile::Load(JoinPath(reportFolder, kSettingsFileName))
        .GetString(kMailSection, kMailKey, kDefaultSupportAddress);
}

std::string FormatResText(int id, const std::vector<std::string>& args) {
    const char* format = res::LoadResString(id);
    std::string out;
    std::size_t next = 0;
    // Only "%s" is replaced; any other '%' is copied as it stands. Inserted arguments are not
    // scanned again, so a "%s" inside one stays. "%s: %s" with the single argument "A" gives "A:
    // ", and an unknown id gives an empty text.
    for (const char* p = format ? format : ""; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (next < args.size()) out += args[next++];
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

bool SendMailMapi(HWND window, const std::string& address, const std::string& name, const std::string& subject,
                  const std::string& text, const std::string& attachment) {
    (void)name;
    if (address.empty()) return false;
    // A subject is cut to the field's length. An address or an attachment path cut short would
    // mail a stranger or attach some other file: such a message is not sent, and the caller
    // tells the user where the archive lies.
    if (address.size() > kMaxMailField || attachment.size() > kMaxMailField) return false;
    // The mail program has the user now: this window takes no input until it answers.
    SetCapture(window);
    SetFocus(nullptr);
    EnableWindow(window, false);
    platform::MailResult result = platform::MailResult::Failed;
    try {
        result = platform::SendMail({address, CutUtf8(subject, kMaxMailField), text, attachment});
    } catch (...) {
        // An exception let through here would skip the lines below and leave the dialog disabled.
        result = platform::MailResult::Failed;
    }
    ReleaseCapture();
    // The window is enabled before it is activated and focused, since a disabled one cannot take
    // the focus.
    EnableWindow(window, true);
    SetActiveWindow(window);
    SetFocus(window);
    return result == platform::MailResult::Sent;
}

// Gives null when no icon can be read; otherwise the pixels are moved into the bitmap, not copied.
std::unique_ptr<gdi::Bitmap> ExtractIcon(const std::string& programPath, int index) {
    res::Image image;
    if (!res::ExtractIconImage(programPath, index, dlg::ColorStatic::kIconSize, image)) return nullptr;
    return std::make_unique<gdi::Bitmap>(image.width, image.height, std::move(image.pixels));
}

// ReportDlg ------------------------------------------------------------------------------------

ReportDlg::ReportDlg(std::string programName, ReportFolders folders, HWND parent)
    : dlg::Dialog(kTemplateId, parent), mProgramName(std::move(programName)), mFolders(std::move(folders)) {}

ReportDlg::~ReportDlg() { DestroyCursor(mHandCursor); }

// Any folder in the argument is dropped; just the file name is joined to the program folder.
std::string ReportDlg::ProgramPath() const { return JoinPath(mFolders.program, FileNameOf(mProgramName)); }

// Takes the first that is not empty of the file description, the product name and the bare file
// name, so a program without version information still gets a title.
std::string ReportDlg::Title() const {
    const platform::FileVersionInfo info(ProgramPath());
    std::string title = info.FileDescription();
    if (title.empty()) title = info.ProductName();
    if (title.empty()) title = FileNameOf(mProgramName);
    return Cut(title, kMaxTitle);
}

void ReportDlg::LoadFileList() { mFiles = ::LoadFileList(mFolders.report); }

// Returns -1 on failure, whatever the count; 0 means that nothing was packed and nothing failed.
// mZipPath is set either way, so messages can name it.
int ReportDlg::BuildZip() {
    mZipPath = ZipPathFor(mFolders.report, mProgramName);
    const ZipOutcome outcome = ::BuildZip(mZipPath, mFiles);
    mZippedCount = outcome.count;
    return outcome.failed ? -1 : outcome.count;
}

bool ReportDlg::OnInitDialog() {
    dlg::Dialog::OnInitDialog();
    HWND hwnd = GetHwnd();
    mWindowIcon = gdi::LoadIconResource(kProgramIconId, 32);
    mSmallIcon = gdi::LoadIconResource(kProgramIconId, 16);
    SendMessage(hwnd, dlg::WM_SETICON, dlg::ICON_BIG, reinterpret_cast<LPARAM>(mWindowIcon.get()));
    SendMessage(hwnd, dlg::WM_SETICON, dlg::ICON_SMALL, reinterpret_cast<LPARAM>(mSmallIcon.get()));
    SubclassDlgItem(kBannerId, mBanner);
    SubclassDlgItem(kIconId, mIcon);
    SubclassDlgItem(kLinkId, mLink);
    // The header setup works on the three controls attached just above.
    InitHeader();
    LoadFileList();
    // The archive is on disk before the user decides anything, and stays there after "don't send".
    BuildZip();
    LoadHandCursor();
    SetTimer(hwnd, kHoverTimer, kHoverMs);
    return true;
}

void ReportDlg::InitHeader() {
    HWND hwnd = GetHwnd();
    mBanner.SetTextColor(kBlack, false);
    mBanner.SetBkColor(kWhite, false);
    mBanner.SetBold(true, false);
    mBanner.SetMargins(22, 8);

    const std::string title = Title();
    SetWindowText(hwnd, title);
    SetWindowText(GetDlgItem(kBannerId), FormatResText(kBannerText, {title}));

    mIcon.SetBkColor(kWhite, false);
    mProgramIcon = ExtractIcon(ProgramPath(), 0);
    // The control gets a bare pointer; mProgramIcon owns the bitmap.
    mIcon.SetIcon(mProgramIcon.get());

    SendMessage(GetDlgItem(kDescriptionId), dlg::EM_LIMITTEXT, kDescriptionLimit, 0);
    mLink.SetLinkColor(kLinkColour);
    // The click then reaches this dialog as the message that WindowProc compares with
    // ClickedMessage().
    mLink.SetNotifyParent(true);
}

void ReportDlg::LoadHandCursor() {
    // Every display we run on has the hand shape among its system cursors.
    if (!mHandCursor) mHandCursor = LoadSystemCursor(IDC_HAND);
}

bool ReportDlg::OnCommand(int id, int code, HWND control) {
    if (id == kSendId && code == dlg::BN_CLICKED) OnSend();
    else if (id == kDontSendId && code == dlg::BN_CLICKED) OnDontSend();
    else if (id == kIconId && code == dlg::STN_CLICKED) OnIconClicked();
    else return dlg::Dialog::OnCommand(id, code, control);
    return true;
}

void ReportDlg::OnSend() {
    HWND hwnd = GetHwnd();
    const std::string subject = FormatResText(kSubjectText, {Cut(mProgramName, kMaxTitle)});
    const std::string text = Cut(GetWindowText(GetDlgItem(kDescriptionId)), kMaxText);
    // Packed again, because the ticks may have changed since the dialog opened.
    const int zipped = BuildZip();
    if (zipped < 0) {
        // Mailing a broken archive, or none where files were chosen, would lose the report.
        ShowMessage(hwnd, FormatResText(kNotWrittenText, {mZipPath}));
        return;
    }
    std::string attachment;
    if (zipped > 0) {
        // With nothing packed the attachment stays empty, and a description alone is still mailed.
        attachment = mZipPath;
    } else if (text.empty()) {
        ShowMessage(hwnd, FormatResText(kNothingToSendText, {}));
        return;
    }
    const std::string address = RecipientAddress(mFolders.report);
    // A failed mail closes the dialog too, once the user has been told the archive's path and the
    // address to send it to.
    if (!SendMailMapi(hwnd, address, kSupportName, subject, text, attachment)) {
        ShowMessage(hwnd, FormatResText(kNotSentText, {attachment, address}));
    }
    EndDialog(IDOK);
}

void ReportDlg::OnDontSend() { EndDialog(IDCANCEL); }

void ReportDlg::OnLinkClicked() {
    if (mFiles.empty()) return;
    ReportContentsDlg contents(mFiles, GetHwnd());
    // The result is not needed: the contents dialog changes mFiles only when it is closed with OK.
    contents.DoModal();
}

void ReportDlg::OnIconClicked() { platform::ShowFileProperties(ProgramPath()); }

void ReportDlg::OnTimer() {
    HWND hwnd = GetHwnd();
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    RECT r{};
    GetWindowRect(GetDlgItem(kIconId), &r);
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    // The icon's rectangle comes in screen coordinates; both corners are converted to match the
    // mouse point.
    ScreenToClient(hwnd, &topLeft);
    ScreenToClient(hwnd, &bottomRight);
    const bool inside = PtInRect({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, p);
    // Only a change of side acts. While the mouse rests on the icon, further ticks leave
    // mPreviousCursor alone; otherwise the hand itself would be saved as the cursor to restore.
    if (inside && !mOverIcon) {
        mOverIcon = true;
        if (mHandCursor) mPreviousCursor = SetCursor(mHandCursor);
    } else if (!inside && mOverIcon) {
        mOverIcon = false;
        if (mPreviousCursor) SetCursor(mPreviousCursor);
    }
}

// Windows asks for the cursor again as the mouse moves, so the hand set by the timer would be lost
// without this. True means the cursor is settled.
bool ReportDlg::OnSetCursor() {
    if (!mOverIcon || !mHandCursor) return false;
    SetCursor(mHandCursor);
    return true;
}

LRESULT ReportDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kHoverTimer) {
        OnTimer();
        return 0;
    }
    // Returning 1 stops further handling, which would put another cursor in place; away from the
    // icon the message goes on to the base class.
    if (msg == WM_SETCURSOR && OnSetCursor()) return 1;
    if (msg == dlg::HyperLink::ClickedMessage()) {
        OnLinkClicked();
        return 0;
    }
    return dlg::Dialog::WindowProc(msg, wParam, lParam);
}
