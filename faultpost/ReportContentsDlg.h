#pragma once

// The report's contents (dialog 103): every offered file with a check box that says whether it
// is sent, and a viewer that shows a double-clicked file as text or as a hex dump. "Close"
// keeps the ticks; the close box and Escape leave them as they were.

#include <memory>
#include <vector>

#include "faultpost/ReportFile.h"
#include "platform/dialog/ColorStatic.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/ImageList.h"
#include "platform/dialog/ReadOnlyEdit.h"

class ReportContentsDlg : public dlg::Dialog {
public:
    static constexpr int kTemplateId = 103;
    static constexpr int kBannerId = 1015;
    static constexpr int kListId = 1011;
    static constexpr int kNameId = 1012;
    static constexpr int kDescriptionId = 1013;
    static constexpr int kViewerId = 1014;
    static constexpr std::size_t kMaxShownBytes = 65536;
    static constexpr int kNameColumn = 1;  // the list column of the file names

    // `files` is the main dialog's list; it must outlive this dialog.
    ReportContentsDlg(std::vector<ReportFile>& files, wnd::HWND parent);
    ~ReportContentsDlg() override;

    // Shows the file in the viewer (a file that cannot be read shows nothing).
    void ShowFile(const ReportFile& file);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void InitColumns();
    void FillList();
    void OnDblClk(wnd::POINT at);
    void FormatHexDump(const unsigned char* bytes, std::size_t count);

    std::vector<ReportFile>& mFiles;
    dlg::ColorStatic mBanner;
    dlg::ReadOnlyEdit mViewer;
    std::unique_ptr<gdi::Font> mViewerFont;
    std::unique_ptr<dlg::ImageList> mHeaderImages;
};
