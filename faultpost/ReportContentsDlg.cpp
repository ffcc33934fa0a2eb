/*
 * Lists the report's files with a tick each and shows one of them on a double click. Row i of the
 * list stands for mFiles[i] throughout: filling, reading back the ticks, double clicks and tips
 * all rely on that index. The ticks live in the list control until OnOK copies them into the
 * caller's vector. A double click empties the viewer and passes the file to ShowFile, which picks
 * plain text or the hex dump.
 */
#include "faultpost/ReportContentsDlg.h"

#include <algorithm>
#include <fstream>

#include "faultpost/FileViewer.h"
#include "faultpost/ReportDlg.h"
#include "faultpost/ReportFiles.h"
#include "platform/archive/FileCopy.h"
#include "platform/dialog/ListView.h"
#include "platform/gdi/Font.h"
#include "platform/window/Cursor.h"

using namespace wnd;

namespace {

constexpr int kHeaderBitmapId = 129;
constexpr int kBannerText = 204;
constexpr gdi::COLORREF kBlueText = 0xFF0000;  // as a Windows colour value
constexpr gdi::COLORREF kWhite = gdi::RGB(255, 255, 255);

// The font a control has, with one thing changed.
template <typename Change>
std::unique_ptr<gdi::Font> Derived(HWND control, Change change) {
    // The description is a copy, so the control's present font stays as it is and the caller owns
    // the new one.
    gdi::LogFont spec = dlg::ControlFont(control)->Spec();
    change(spec);
    return gdi::Font::Create(spec);
}

}  // namespace

ReportContentsDlg::ReportContentsDlg(std::vector<ReportFile>& files, HWND parent)
    : dlg::Dialog(kTemplateId, parent), mFiles(files) {}

ReportContentsDlg::~ReportContentsDlg() = default;

bool ReportContentsDlg::OnInitDialog() {
    dlg::Dialog::OnInitDialog();
    // The controls are attached to their members first, before the calls below set them up.
    SubclassDlgItem(kBannerId, mBanner);
    SubclassDlgItem(kViewerId, mViewer);

    mBanner.SetTextColor(kBlueText, false);
    mBanner.SetBkColor(kWhite, false);
    mBanner.SetMargins(0, 4, false);
    // A negative height measures the characters and a positive one the cell, so growing means
    // moving away from zero: -11 becomes -13, 11 becomes 13.
    mBanner.SetOwnFont(Derived(GetDlgItem(kBannerId), [](gdi::LogFont& f) { f.height += f.height < 0 ? -2 : 2; }), false);
    SetWindowText(GetDlgItem(kBannerId), FormatResText(kBannerText, {}));

    HWND viewer = GetDlgItem(kViewerId);
    mViewerFont = Derived(viewer, [](gdi::LogFont& f) { f.face = "Courier New"; });
    // WM_SETFONT hands over only a pointer; mViewerFont keeps the font alive while the control
    // draws with it.
    if (mViewerFont) SendMessage(viewer, WM_SETFONT, reinterpret_cast<WPARAM>(mViewerFont.get()), 1);
    // A dump is longer than its file: 65536 bytes make 4097 lines of 66 characters, 270404 with
    // the closing line break.
    SendMessage(viewer, dlg::EM_LIMITTEXT, 0x0FFFFFFF, 0);

    // Columns come before rows, because FillList writes into columns 1 to 4.
    InitColumns();
    FillList();
    return true;
}

void ReportContentsDlg::InitColumns() {
    HWND list = GetDlgItem(kListId);
    dlg::ListView_SetExtendedStyle(list, dlg::LVS_EX_CHECKBOXES | dlg::LVS_EX_FULLROWSELECT | dlg::LVS_EX_INFOTIP);
    RECT r{};
    GetWindowRect(list, &r);
    const int w = RectWidth(r) - 2;
    const int widths[4] = {w * 9 / 64, w * 18 / 64, w * 17 / 64, w * 12 / 64};
    // The last column takes what the others leave, rounding included. With w = 640 they get 90,
    // 180, 170 and 120, and 640 - 560 - 2 = 78 is left.
    const int last = w - (widths[0] + widths[1] + widths[2] + widths[3]) - 2;
    dlg::ListView_InsertColumn(list, 0, "Send", widths[0]);
    dlg::ListView_InsertColumn(list, 1, "Name", widths[1]);
    dlg::ListView_InsertColumn(list, 2, "Description", widths[2]);
    dlg::ListView_InsertColumn(list, 3, "Type", widths[3]);
    dlg::ListView_InsertColumn(list, 4, "Size", last, dlg::LVCFMT_RIGHT);

    if (auto strip = gdi::LoadBitmapResource(kHeaderBitmapId)) {
        mHeaderImages = dlg::ImageList::FromStrip(*strip, 16, gdi::RGB(255, 0, 255));
    }
    SendMessage(list, dlg::LVM_SETHEADERIMAGELIST, 0, reinterpret_cast<LPARAM>(mHeaderImages.get()));
    // The "Send" heading shows image 1 of the strip, the other four image 0.
    for (int column = 0; column < 5; ++column) dlg::ListView_SetColumnImage(list, column, column == 0 ? 1 : 0);
}

void ReportContentsDlg::FillList() {
    HWND list = GetDlgItem(kListId);
    // Emptying first lets the list be filled again without doubling its rows.
    dlg::ListView_DeleteAllItems(list);
    for (std::size_t i = 0; i < mFiles.size(); ++i) {
        const ReportFile& f = mFiles[i];
        // The first column has no text; it carries just the check box.
        const int row = dlg::ListView_InsertItem(list, static_cast<int>(i), "");
        dlg::ListView_SetCheckState(list, row, f.send);
        dlg::ListView_SetItemText(list, row, 1, FileNameOf(f.path));
        dlg::ListView_SetItemText(list, row, 2, f.description);
        dlg::ListView_SetItemText(list, row, 3, f.type);
        dlg::ListView_SetItemText(list, row, 4, f.sizeText);
    }
}

void ReportContentsDlg::OnOK() {
    HWND list = GetDlgItem(kListId);
    // The smaller of the two counts keeps the index inside both the list and the vector.
    const int rows = std::min(dlg::ListView_GetItemCount(list), static_cast<int>(mFiles.size()));
    for (int i = 0; i < rows; ++i) mFiles[static_cast<std::size_t>(i)].send = dlg::ListView_GetCheckState(list, i);
    EndDialog(IDOK);
}

void ReportContentsDlg::OnDblClk(POINT at) {
    // The dump is inserted at the end of what the viewer holds, so the old content must go first.
    // It also leaves the viewer empty when the click hits no row or the file cannot be read.
    SetWindowText(GetDlgItem(kViewerId), "");
    const int row = dlg::ListView_HitTest(GetDlgItem(kListId), at);
    if (row >= 0 && row < static_cast<int>(mFiles.size())) ShowFile(mFiles[static_cast<std::size_t>(row)]);
}

void ReportContentsDlg::ShowFile(const ReportFile& file) {
    std::uint64_t size = 0;
    // An empty file ends here, before the cursor changes or any label is touched.
    if (!platform::ReadableFileSize(file.path, size) || size == 0) return;
    std::ifstream in(file.path, std::ios::binary);
    if (!in) return;
    // The limit is applied in 64 bits, before the cast, so a huge size cannot wrap to a small one.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxShownBytes));
    const HCURSOR previous = SetCursor(LoadSystemCursor(IDC_WAIT));
    // Zero-filled beyond what is read: the text test looks at 100 bytes and the dump at whole
    // lines whatever the file's length.
    std::vector<unsigned char> buffer(std::max<std::size_t>(n, 100) + 32, 0);
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(n));
    // The file may yield fewer bytes than its size promised; from here on only what arrived
    // counts.
    const std::size_t got = static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount()));
    if (got > 0) {
        SetWindowText(GetDlgItem(kNameId), FileNameOf(file.path));
        SetWindowText(GetDlgItem(kDescriptionId), file.description);
        // The range is printable ASCII, so each byte of an accented UTF-8 letter uses up
        // allowance.
        if (IsMostlyText(buffer.data(), 100, 5, 32, 126)) {
            // The buffer is at least 32 bytes longer than the data, so a zero always ends the
            // string. A text with a zero byte inside is shown up to it.
            SetWindowText(GetDlgItem(kViewerId), reinterpret_cast<const char*>(buffer.data()));
        } else {
            FormatHexDump(buffer.data(), got);
        }
    }
    SetCursor(previous);
}

void ReportContentsDlg::FormatHexDump(const unsigned char* bytes, std::size_t count) {
    HWND viewer = GetDlgItem(kViewerId);
    // The leading :: picks the free function; without it this method would call itself.
    const std::string dump = ::FormatHexDump(bytes, count);
    // Drawing is held back while the long text goes in, and the viewer is repainted once at the
    // end.
    SendMessage(viewer, WM_SETREDRAW, 0, 0);
    SendMessage(viewer, dlg::EM_SETSEL, 0x7FFFFFFF, 0x7FFFFFFF);
    // An empty selection at the very end makes this an insertion; the 0 keeps it out of the undo
    // buffer.
    SendMessage(viewer, dlg::EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(dump.c_str()));
    SendMessage(viewer, WM_SETREDRAW, 1, 0);
    // The caret goes back to the start, so the dump is seen from its first line.
    SendMessage(viewer, dlg::EM_SETSEL, 0, 0);
    SendMessage(viewer, dlg::EM_SCROLLCARET, 0, 0);
    InvalidateRect(viewer, nullptr, true);
}

LRESULT ReportContentsDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const dlg::NMHDR*>(lParam);
        // The header is checked before the cast, because the sender and code tell which larger
        // structure lParam points to.
        if (hdr && hdr->idFrom == static_cast<UINT_PTR>(kListId) && hdr->code == dlg::NM_DBLCLK) {
            OnDblClk(reinterpret_cast<const dlg::NMITEMACTIVATE*>(lParam)->ptAction);
            return 0;
        }
        if (hdr && hdr->idFrom == static_cast<UINT_PTR>(kListId) && hdr->code == dlg::LVN_GETINFOTIP) {
            // The name column shows the bare name; its tip tells where the file lies.
            auto* tip = reinterpret_cast<dlg::NMLVGETINFOTIP*>(lParam);
            if (tip->iSubItem == kNameColumn && tip->iItem >= 0 && static_cast<std::size_t>(tip->iItem) < mFiles.size()) {
                tip->text = mFiles[static_cast<std::size_t>(tip->iItem)].path;
            }
            return 0;
        }
    }
    return dlg::Dialog::WindowProc(msg, wParam, lParam);
}
