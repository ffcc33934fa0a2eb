#pragma once

// The crash-report sender's main dialog (dialog 102): it tells the user that the program had
// to close, takes a description of what the user was doing, shows the report's contents on
// request, builds the report archive and hands the report to the user's mail program.

#include <memory>
#include <string>
#include <vector>

#include "faultpost/ReportFile.h"
#include "faultpost/ReportFiles.h"
#include "platform/dialog/ColorStatic.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/HyperLink.h"
#include "platform/window/Cursor.h"

// Where things are. The crash handler starts this program from the folder it wrote the crash
// files into; the crashed program lies beside this program's own file.
struct ReportFolders {
    // The folder of the crashed program (this program's own folder).
    std::string program;
    // The crash files, Faultpost.ini and the archive (the working folder at start).
    std::string report;
    static ReportFolders ForThisProcess();
};

// The recipient: Faultpost.ini's "To" of section "Mail", else the maker's support address.
inline constexpr const char* kMailSection = "Mail";
inline constexpr const char* kMailKey = "To";
inline constexpr const char* kDefaultSupportAddress = "support@korvane.example";
inline constexpr const char* kSupportName = "Software Support";
std::string RecipientAddress(const std::string& reportFolder);

// A resource string with each "%s" replaced, in order, by the next argument (textually).
std::string FormatResText(int id, const std::vector<std::string>& args);

// Hands the message to the mail program while the window takes no input. Any failure, the
// user's cancelling included, is "not sent". `name` has no place in what xdg-email passes on.
// The subject is cut to 517 characters; an address or attachment path longer than that is
// refused (not sent) rather than cut.
bool SendMailMapi(wnd::HWND window, const std::string& address, const std::string& name, const std::string& subject,
                  const std::string& text, const std::string& attachment);

// The first icon (by resource id) a program file carries, in the system icon size; null when
// it has none.
std::unique_ptr<gdi::Bitmap> ExtractIcon(const std::string& programPath, int index);

class ReportDlg : public dlg::Dialog {
public:
    static constexpr int kTemplateId = 102;
    static constexpr int kBannerId = 1002;
    static constexpr int kIconId = 1003;
    static constexpr int kDescriptionId = 1007;
    static constexpr int kLinkId = 1008;
    static constexpr int kSendId = 1009;
    static constexpr int kDontSendId = 1010;
    static constexpr wnd::UINT_PTR kHoverTimer = 1;
    static constexpr wnd::UINT kHoverMs = 80;
    static constexpr std::size_t kMaxTitle = 997;
    static constexpr std::size_t kMaxText = 65534;
    static constexpr std::size_t kDescriptionLimit = 0x20000;

    // `programName`: the crashed program's file name exactly as passed on the command line.
    ReportDlg(std::string programName, ReportFolders folders, wnd::HWND parent = nullptr);
    ~ReportDlg() override;

    // The steps of the dialog, public so that the program can run them without a window.
    void LoadFileList();
    int BuildZip();

    const std::string& ProgramName() const { return mProgramName; }
    // The crashed program's file: only the last component of the name counts, so that a name
    // with a folder part cannot lead out of the program folder.
    std::string ProgramPath() const;
    // FileDescription, else ProductName, else the file name (at most 997 characters).
    std::string Title() const;
    const ReportFolders& Folders() const { return mFolders; }
    std::vector<ReportFile>& Files() { return mFiles; }
    const std::string& ZipPath() const { return mZipPath; }
    int ZippedCount() const { return mZippedCount; }
    bool OverIcon() const { return mOverIcon; }
    wnd::HCURSOR HandCursor() const { return mHandCursor; }
    const gdi::Bitmap* ProgramIcon() const { return mProgramIcon.get(); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void InitHeader();
    void LoadHandCursor();
    void OnSend();
    void OnDontSend();
    void OnLinkClicked();
    void OnIconClicked();
    void OnTimer();
    bool OnSetCursor();

    std::string mProgramName;
    ReportFolders mFolders;
    std::vector<ReportFile> mFiles;
    std::string mZipPath;
    int mZippedCount = 0;
    wnd::HCURSOR mHandCursor = nullptr;
    bool mOverIcon = false;
    wnd::HCURSOR mPreviousCursor = nullptr;
    std::unique_ptr<gdi::Bitmap> mWindowIcon;
    std::unique_ptr<gdi::Bitmap> mSmallIcon;
    std::unique_ptr<gdi::Bitmap> mProgramIcon;
    dlg::ColorStatic mBanner;
    dlg::ColorStatic mIcon;
    dlg::HyperLink mLink;
};
