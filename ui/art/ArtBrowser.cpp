/*
 * Runs the modal artwork dialog around a thumbnail grid. BrowseArt builds the dialog on the stack
 * and reads its selection after it closes. The selection is the shared state: the constructor sets
 * it, the grid looks it up when it lists the folder, and clicks in the grid change it through
 * SelectName, which also updates the name and the OK button. A double click ends in PressOK, which
 * takes the same route as the button to OnOK.
 */
#include "ui/art/ArtBrowser.h"

#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/FramePlacement.h"
#include "app/Scene.h"
#include "ui/art/ArtThumbnails.h"

using namespace wnd;

// The selection is made relative here, before any window exists, because the grid compares
// relative paths when it lists the folder. An empty name stays empty and means no selection.
ArtBrowser::ArtBrowser(HWND parent, int category, const std::string& currentFile, const std::string& folder)
    : SkinnedDialog(kTemplate, parent),
      mCategory(category),
      mSelection(currentFile.empty() ? std::string() : MakeRelativePath(currentFile)),
      mFolder(folder) {}

ArtBrowser::~ArtBrowser() = default;

// The grid starts at 1 x 1 pixels and gets its real size from Layout. The stored placement comes
// last, and a change of size from it runs Layout again through WM_SIZE.
bool ArtBrowser::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls({kNameStatic});
    mThumbnails = std::make_unique<ArtThumbnails>(*this);
    mThumbnails->Create(GetHwnd(), {0, 0, 1, 1}, kThumbnailsId);
    if (!mFolder.empty()) {
        // The folder part of the absolute path: a last element without a backslash is a file.
        const PathParts parts = SplitPath(MakeAbsolutePath(mFolder));
        std::string folder = parts.drive + parts.folder;
        AppendBackslash(folder);
        mThumbnails->SetFolder(folder);
    }
    SelectName(mSelection);
    Layout();
    if (const std::optional<FramePlacement> placement = FramePlacement::Load(kPlacementKey)) {
        const RECT& r = placement->normalPosition;
        SetWindowPos(GetHwnd(), nullptr, r.left, r.top, RectWidth(r), RectHeight(r), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // The grid keeps the keyboard focus it took.
    return false;
}

// Any form of path is accepted: the relative form is kept for the caller and the absolute one is
// shown.
void ArtBrowser::SelectName(const std::string& name) {
    mSelection = name.empty() ? std::string() : MakeRelativePath(name);
    SetWindowText(GetDlgItem(kNameStatic), mSelection.empty() ? std::string() : MakeAbsolutePath(mSelection));
    EnableWindow(GetDlgItem(IDOK), !mSelection.empty());
}

void ArtBrowser::PressOK() {
    SendMessage(GetHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, dlg::BN_CLICKED), HandleToParam(GetDlgItem(IDOK)));
}

void ArtBrowser::OnOK() {
    // PressOK sends its command without looking at whether the button is enabled, so an empty
    // selection is refused here too.
    if (mSelection.empty()) return;
    EndDialog(IDOK);
}

void ArtBrowser::OnHelp() {
    if (gScene) gScene->ShowContextHelp();
}

// Buttons and name keep to the bottom edge and the grid takes the rest. With gCharWidth 8,
// across(110) is 220 pixels, so OK starts 220 pixels from the right edge.
void ArtBrowser::Layout() {
    RECT client{};
    if (!GetClientRect(GetHwnd(), &client)) return;
    const int w = client.right, h = client.bottom;
    // Dialog units of the program font: w du across is w * gCharWidth / 4 pixels, down / 8.
    const auto across = [](int du) { return du * gCharWidth / 4; };
    const auto down = [](int du) { return du * gCharHeight / 8; };
    const auto place = [&](HWND control, int x, int y, int width, int height) {
        // A very small client area would give negative sizes, so they are held at 0.
        if (control) MoveWindow(control, x, y, std::max(0, width), std::max(0, height), true);
    };
    place(GetDlgItem(IDOK), w - across(110), h - down(17), across(50), down(14));
    place(GetDlgItem(IDCANCEL), w - across(57), h - down(17), across(50), down(14));
    place(GetDlgItem(kNameStatic), across(4), h - down(16), w - across(118), down(12));
    if (mThumbnails && mThumbnails->GetHwnd()) {
        place(mThumbnails->GetHwnd(), across(2), down(4), w - across(4), h - down(28));
    }
    InvalidateRect(GetHwnd(), nullptr, true);
}

// Size messages can arrive before OnInitDialog has made the grid, which is why Layout and the
// wheel case test mThumbnails.
LRESULT ArtBrowser::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETMINMAXINFO:
            if (auto* info = reinterpret_cast<MINMAXINFO*>(lParam)) info->ptMinTrackSize = {kMinTrackSize, kMinTrackSize};
            return 0;
        case WM_SIZE:
            Layout();
            break;
        case WM_MOUSEWHEEL:
            // The wheel turned over the buttons or the name scrolls the grid all the same.
            if (mThumbnails) mThumbnails->Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
            return 0;
        case WM_DESTROY:
            // The window still exists during WM_DESTROY, so its placement can still be read.
            FramePlacement::Of(GetHwnd()).Store(kPlacementKey);
            break;
        default:
            break;
    }
    return SkinnedDialog::WindowProc(msg, wParam, lParam);
}

// `chosen` keeps its old value when the answer is false. The selection is copied out because the
// browser ends with this call.
bool BrowseArt(HWND owner, int category, const std::string& current, const std::string& folder, std::string& chosen) {
    ArtBrowser browser(owner, category, current, folder);
    if (browser.DoModal() != IDOK || browser.Selection().empty()) return false;
    chosen = browser.Selection();
    return true;
}
