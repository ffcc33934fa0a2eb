// The open and save dialogs. Sections: filter texts and patterns; typed names; the dialog's
// template and layout; the folder list; choosing a name.

#include "platform/dialog/FileDialog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/dialog/ListView.h"
#include "platform/dialog/MessageBox.h"
#include "platform/system/FileSystem.h"

namespace dlg {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters: a negative char, such as a byte of a UTF-8 name, is undefined
// input for std::tolower. TypeText does the same for std::toupper.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Names that differ only in case compare as equivalent, so OpenFolder's std::sort may leave "Map"
// and "map" in either order.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

std::string Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    // A blank text has to return here, since substr with npos as its start would throw.
    if (first == std::string_view::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// The parent of a full path; the root is its own parent.
std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // "/data/maps" gives "/data", while "/data" has its slash at 0 and gives "/" rather than an
    // empty text. FillFolderBar's loop relies on every path reaching "/" this way.
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasExtension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    // The last dot counts only with text on both sides: "a.bmp" has an extension, ".bmp" and "a."
    // have none.
    return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

std::string SizeText(std::uintmax_t bytes) {
    // Rounds up, so a file that holds anything never reads as 0 KB: 1 and 1024 bytes give 1, 1025
    // gives 2, and 0 stays 0.
    const std::uintmax_t kb = (bytes + 1023) / 1024;
    return std::to_string(kb) + " KB";
}

std::string TypeText(const std::string& name) {
    if (!HasExtension(name)) return "File";
    std::string ext = name.substr(name.find_last_of('.') + 1);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext + " File";
}

}  // namespace

// Filter texts and patterns ----------------------------------------------------------------

std::vector<FileFilter> ParseFileFilter(std::string_view filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test is <= so that a text ending in a single bar yields one last empty part, which ends
    // the loop like "||" does. Without a closing bar, the final part sets start past the size and
    // the loop stops there.
    while (start <= filter.size()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos) bar = filter.size();
        const std::string_view part = filter.substr(start, bar - start);
        // "||" ends the text.
        if (part.empty()) break;
        parts.emplace_back(part);
        start = bar + 1;
    }
    std::vector<FileFilter> out;
    // Steps through description and pattern pairs; the i + 1 test leaves out a last description
    // that has no partner.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description = parts[i];
        std::string_view patterns = parts[i + 1];
        while (!patterns.empty()) {
            const std::size_t semi = patterns.find(';');
            // Without a semicolon semi is npos, and substr takes the whole rest. "*.bmp; *.dib"
            // gives "*.bmp" and "*.dib", the blank trimmed away.
            std::string p = Trim(patterns.substr(0, semi));
            if (!p.empty()) f.patterns.push_back(std::move(p));
            if (semi == std::string_view::npos) break;
            patterns.remove_prefix(semi + 1);
        }
        // Dropping a choice whose pattern text was only blanks or semicolons means each filter
        // returned has at least one pattern.
        if (!f.patterns.empty()) out.push_back(std::move(f));
    }
    return out;
}

bool IsFilePattern(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

std::string ResolveTypedName(std::string_view folder, std::string_view name) {
    std::string typed(name);
    std::replace(typed.begin(), typed.end(), '\\', '/');
    // Joins first and cleans up afterwards, so doubled slashes and "." parts need no care here.
    // With folder "/data/maps", the name "..\art\a.bmp" becomes "/data/maps/../art/a.bmp" and ends
    // as "/data/art/a.bmp".
    std::string full = (!typed.empty() && typed[0] == '/') ? typed : std::string(folder) + "/" + typed;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t slash = full.find('/', start);
        if (slash == std::string::npos) slash = full.size();
        const std::string part = full.substr(start, slash - start);
        if (part == "..") {
            // A ".." at the root has nothing to remove and is ignored, so the result cannot climb
            // above "/".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

// Template and layout -----------------------------------------------------------------------

FileDialog::FileDialog(bool open, std::string defaultExtension, std::string fileName, std::uint32_t flags,
                       std::string_view filter, HWND parent)
    : Dialog(MakeTemplate(open, flags), parent),
      mOpen(open),
      mDefaultExtension(std::move(defaultExtension)),
      mFileName(std::move(fileName)),
      mFlags(flags),
      mFilters(ParseFileFilter(filter)) {
    // Keeps mFilters from ever being empty, which CurrentFilter needs when it falls back to
    // front().
    if (mFilters.empty()) mFilters.push_back({"All files (*.*)", {"*.*"}});
}

// Runs while the base class is being constructed, before mOpen and mFlags are set. It therefore
// takes both as arguments and must not depend on members.
DialogTemplate FileDialog::MakeTemplate(bool open, std::uint32_t flags) {
    DialogTemplate t;
    t.caption = open ? "Open" : "Save As";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    if (flags & OFN_ENABLESIZING) t.style |= WS_THICKFRAME;
    t.cx = 300;
    t.cy = 190;
    auto add = [&](const char* cls, int id, const char* text, std::uint32_t style, std::uint32_t exStyle = 0) {
        DialogItemTemplate item;
        item.className = cls;
        item.id = id;
        item.text = text;
        item.style = WS_CHILD | WS_VISIBLE | style;
        item.exStyle = exStyle;
        t.items.push_back(item);
    };
    // Placed by Layout; the order is the tab order.
    add("Static", kFileFolderLabelId, "Look &in:", SS_LEFT);
    add("ComboBox", kFileFolderId, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
    t.items.back().cy = 120;  // a combo box's height in a template is its dropped list's
    add("Button", kFileUpId, "&Up", BS_PUSHBUTTON | WS_TABSTOP);
    add(WC_LISTVIEW, kFileListId, "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE);
    add("Static", kFileNameLabelId, "File &name:", SS_LEFT);
    add("Edit", kFileNameId, "", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, WS_EX_CLIENTEDGE);
    add("Button", IDOK, open ? "&Open" : "&Save", BS_DEFPUSHBUTTON | WS_TABSTOP);
    add("Static", kFileTypeLabelId, open ? "Files of &type:" : "Save as &type:", SS_LEFT);
    add("ComboBox", kFileTypeId, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL);
    t.items.back().cy = 60;
    add("Button", IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}

// Places every control from the current client size, working from the top down: folder bar, list,
// name row, type row. The list takes the height the other rows leave. Runs once from OnInitDialog
// and again on each WM_SIZE.
void FileDialog::Layout() {
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    const SIZE bu = BaseUnits();
    // Dialog units to pixels: a horizontal unit is a quarter of the base width, a vertical one an
    // eighth of the base height. With base units of 8 by 16, 50 across is 100 pixels and 14 down
    // is 28.
    auto px = [&](int du, bool horizontal) { return horizontal ? du * bu.cx / 4 : du * bu.cy / 8; };
    const int margin = px(7, true), gap = px(4, true);
    const int buttonW = std::max(px(50, true), 75), rowH = px(14, false), labelW = px(52, true);
    // The lower bound keeps the name field usable in a narrow window: fieldW comes to at least
    // buttonW + margin - gap. Below that size the controls run past the client edge instead of
    // collapsing.
    const int width = std::max<int>(client.right, labelW + buttonW * 2 + margin * 3);
    const int height = std::max<int>(client.bottom, rowH * 6);
    auto place = [&](int id, int x, int y, int w, int h) {
        if (HWND c = GetDlgItem(id)) MoveWindow(c, x, y, std::max(w, 1), std::max(h, 1), true);
    };
    // A combo box keeps the field height it gave itself; its list drops below.
    auto placeCombo = [&](int id, int x, int y, int w) {
        RECT r{};
        if (HWND c = GetDlgItem(id); c && GetWindowRect(c, &r)) place(id, x, y, w, RectHeight(r));
    };
    // Centres a label 8 units high in a row of 14: with a base height of 16 that is (28 - 16) / 2,
    // or 6 pixels down.
    const int labelDrop = (rowH - px(8, false)) / 2;
    int y = margin;
    place(kFileFolderLabelId, margin, y + labelDrop, labelW, px(8, false));
    const int upW = px(24, true);
    placeCombo(kFileFolderId, margin + labelW, y, width - margin * 2 - labelW - gap - upW);
    place(kFileUpId, width - margin - upW, y, upW, rowH);
    y += rowH + gap;
    // Space kept below the list: a gap, the name row, a gap, the type row and the margin. With
    // base units of 8 by 16 that is 56 + 16 + 14 = 86 pixels. A new row at the bottom must be
    // added here too.
    const int bottomRows = rowH * 2 + gap * 2 + margin;
    const int listH = std::max(rowH * 2, height - y - bottomRows);
    place(kFileListId, margin, y, width - margin * 2, listH);
    y += listH + gap;
    const int fieldW = width - margin * 2 - labelW - gap - buttonW;
    place(kFileNameLabelId, margin, y + labelDrop, labelW, px(8, false));
    place(kFileNameId, margin + labelW, y, fieldW, rowH);
    place(IDOK, width - margin - buttonW, y, buttonW, rowH);
    y += rowH + gap;
    place(kFileTypeLabelId, margin, y + labelDrop, labelW, px(8, false));
    placeCombo(kFileTypeId, margin + labelW, y, fieldW);
    place(IDCANCEL, width - margin - buttonW, y, buttonW, rowH);
    // The name column takes what the size and type columns leave.
    if (HWND list = GetDlgItem(kFileListId)) {
        RECT lr{};
        GetClientRect(list, &lr);
        LVCOLUMN col;
        // Only the width is marked as valid, so the column keeps its title.
        col.mask = LVCF_WIDTH;
        col.cx = std::max(80, static_cast<int>(lr.right) - 2 * px(50, true) - 20);
        SendMessage(list, LVM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&col));
    }
}

// The order matters. The columns must exist before Layout sizes the first one, and the type choice
// and mPattern must be set before OpenFolder, because FillList reads both to decide which files to
// show.
bool FileDialog::OnInitDialog() {
    HWND list = GetDlgItem(kFileListId);
    // Layout subtracts this same 50-unit width twice when it sizes the name column, so the two
    // places must change together.
    const int small = BaseUnits().cx * 50 / 4;
    ListView_InsertColumn(list, 0, "Name", 200);
    ListView_InsertColumn(list, 1, "Size", small, LVCFMT_RIGHT);
    ListView_InsertColumn(list, 2, "Type", small);
    ListView_SetExtendedStyle(list, LVS_EX_FULLROWSELECT);
    HWND types = GetDlgItem(kFileTypeId);
    // Added in the order of mFilters, since CurrentFilter uses the selected index directly as an
    // index into it.
    for (const FileFilter& f : mFilters) SendMessage(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    SendMessage(types, CB_SETCURSEL, 0, 0);
    SetWindowText(GetDlgItem(kFileNameId), mFileName);
    // A starting name such as "*.bmp" acts as a typed pattern and takes the place of the first
    // type's patterns.
    if (IsFilePattern(mFileName)) mPattern = mFileName;
    Layout();
    std::error_code ec;
    const std::string start = mInitialFolder.empty() ? std::string() : ResolveTypedName(fs::current_path(ec).string(), mInitialFolder);
    // A relative initial folder is taken from the working directory, which is also the fallback.
    // If the working directory cannot be found, its path is empty and "." resolves to "/".
    if (start.empty() || !OpenFolder(start)) OpenFolder(ResolveTypedName(fs::current_path(ec).string(), "."));
    // The name field has the focus with its text selected, ready to be typed over.
    GotoDlgCtrl(GetDlgItem(kFileNameId));
    // By Win32 convention, false says that the focus has already been set and is not to be moved
    // to the first control.
    return false;
}

LRESULT FileDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE:
            // A size message can arrive before the controls are created; there is nothing to place
            // until the list exists.
            if (GetDlgItem(kFileListId)) Layout();
            break;
        case WM_NOTIFY: {
            const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            if (!hdr || hdr->idFrom != static_cast<UINT_PTR>(kFileListId)) break;
            if (hdr->code == LVN_ITEMCHANGED) {
                ShowSelectedName();
            } else if (hdr->code == NM_DBLCLK) {
                const int row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
                // A double click beside the rows reports row -1, so the index is checked before it
                // is used on mEntries.
                if (row >= 0 && row < static_cast<int>(mEntries.size())) {
                    if (mEntries[static_cast<std::size_t>(row)].folder) {
                        OpenFolder(ResolveTypedName(mFolder, mEntries[static_cast<std::size_t>(row)].name));
                    } else {
                        // OnOK works from the name field, which ShowSelectedName filled when the
                        // click selected this file.
                        OnOK();
                    }
                }
            }
            return 0;
        }
        default:
            break;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

// The folder list ---------------------------------------------------------------------------

const FileFilter* FileDialog::CurrentFilter() const {
    const LRESULT sel = SendMessage(GetDlgItem(kFileTypeId), CB_GETCURSEL, 0, 0);
    // Having no selection gives CB_ERR, which is negative, and falls back to the first filter. The
    // result is never null, and FillList uses it unchecked.
    if (sel < 0 || sel >= static_cast<LRESULT>(mFilters.size())) return &mFilters.front();
    return &mFilters[static_cast<std::size_t>(sel)];
}

bool FileDialog::OpenFolder(const std::string& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // No member has been touched yet, so a folder that fails to open leaves the list, the bar and
    // mFolder as they were.
    if (ec) return false;
    std::vector<Entry> folders, files;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        // Hidden entries stay hidden, as the desktop's own dialogs keep them.
        if (name.empty() || name[0] == '.') continue;
        // Errors on a single entry go to their own codes, apart from the ec that steers the loop.
        // An entry whose kind cannot be told counts as neither folder nor file and is left out.
        // Links are followed, so a link to a folder is listed as a folder.
        std::error_code kindError;
        if (it->is_directory(kindError)) {
            folders.push_back({name, true, 0});
        } else if (it->is_regular_file(kindError)) {
            std::error_code sizeError;
            const std::uintmax_t size = it->file_size(sizeError);
            // On failure file_size returns the largest uintmax_t, which would overflow the
            // rounding in SizeText; 0 is stored instead.
            files.push_back({name, false, sizeError ? 0 : size});
        }
    }
    auto byName = [](const Entry& a, const Entry& b) { return LessNoCase(a.name, b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // Some callers pass mFolder itself to read the folder again; this is then a self-assignment,
    // which std::string allows.
    mFolder = folder;
    // Each group is sorted on its own and the files are appended, which keeps folders first
    // whatever their names. FillList must run after this, as it filters mEntries in place.
    mEntries = std::move(folders);
    mEntries.reserve(mEntries.size() + files.size());
    for (Entry& f : files) mEntries.push_back(std::move(f));
    FillFolderBar();
    FillList();
    return true;
}

void FileDialog::FillFolderBar() {
    mFolderBar.clear();
    for (std::string p = mFolder;; p = ParentOf(p)) {
        // Walks up from mFolder and inserts at the front, so the root comes first: "/data/maps"
        // gives "/", "/data", "/data/maps". The folder shown is therefore the last entry, the one
        // selected below.
        mFolderBar.insert(mFolderBar.begin(), p);
        if (p == "/") break;
    }
    HWND bar = GetDlgItem(kFileFolderId);
    if (!bar) return;
    SendMessage(bar, CB_RESETCONTENT, 0, 0);
    for (const std::string& p : mFolderBar) SendMessage(bar, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.c_str()));
    SendMessage(bar, CB_SETCURSEL, static_cast<WPARAM>(mFolderBar.size() - 1), 0);
    EnableWindow(GetDlgItem(kFileUpId), mFolder != "/");
}

void FileDialog::FillList() {
    HWND list = GetDlgItem(kFileListId);
    if (!list) return;
    // Filtering discards entries for good, so a wider filter cannot bring them back from mEntries.
    // Whoever changes the type or mPattern has to call OpenFolder, which reads the folder again.
    const FileFilter* filter = CurrentFilter();
    // Files the filter does not show leave the entries, so that rows and entries stay in step.
    std::vector<Entry> shown;
    for (Entry& e : mEntries) {
        bool show = e.folder;
        // A typed pattern replaces the type's patterns rather than adding to them. Folders pass
        // under either, so the user can still move around.
        if (!show && !mPattern.empty()) show = platform::MatchesFilePattern(e.name, mPattern);
        if (!show && mPattern.empty()) {
            for (const std::string& p : filter->patterns) show = show || platform::MatchesFilePattern(e.name, p);
        }
        if (show) shown.push_back(std::move(e));
    }
    mEntries = std::move(shown);
    ListView_DeleteAllItems(list);
    int row = 0;
    for (const Entry& e : mEntries) {
        ListView_InsertItem(list, row, e.name);
        ListView_SetItemText(list, row, 1, e.folder ? "" : SizeText(e.size));
        ListView_SetItemText(list, row, 2, e.folder ? "Folder" : TypeText(e.name));
        ++row;
    }
}

std::vector<std::string> FileDialog::ListedNames() const {
    std::vector<std::string> out;
    for (const Entry& e : mEntries) out.push_back(e.folder ? e.name + "/" : e.name);
    return out;
}

void FileDialog::ShowSelectedName() {
    const int row = ListView_GetSelectedRow(GetDlgItem(kFileListId));
    // mEntries is replaced before the rows are rebuilt, so a row number from the control is
    // checked against it first.
    if (row < 0 || row >= static_cast<int>(mEntries.size())) return;
    const Entry& e = mEntries[static_cast<std::size_t>(row)];
    // Selecting a folder leaves the name field alone, so a name typed for saving survives
    // browsing.
    if (!e.folder) SetWindowText(GetDlgItem(kFileNameId), e.name);
}

bool FileDialog::OnCommand(int id, int code, HWND) {
    if (id == kFileUpId && code == BN_CLICKED) {
        if (mFolder != "/") OpenFolder(ParentOf(mFolder));
        return true;
    }
    if (id == kFileFolderId && code == CBN_SELCHANGE) {
        const LRESULT sel = SendMessage(GetDlgItem(kFileFolderId), CB_GETCURSEL, 0, 0);
        if (sel >= 0 && sel < static_cast<LRESULT>(mFolderBar.size())) {
            // A copy, because OpenFolder leads to FillFolderBar, which clears mFolderBar; a
            // reference into it would not outlive the call.
            const std::string chosen = mFolderBar[static_cast<std::size_t>(sel)];
            // The combo box already shows the folder that failed to open; refilling it puts the
            // selection back on mFolder.
            if (!OpenFolder(chosen)) FillFolderBar();
        }
        return true;
    }
    if (id == kFileTypeId && code == CBN_SELCHANGE) {
        // A typed pattern would override the newly chosen type, so it is dropped before the folder
        // is read again.
        mPattern.clear();
        OpenFolder(mFolder);
        return true;
    }
    return false;
}

// Choosing a name ---------------------------------------------------------------------------

bool FileDialog::Ask(const std::string& text, unsigned style) {
    const int answer = dlg::MessageBox(GetHwnd(), text, Template().caption, style);
    // Yes and OK both count as agreement. For plain MB_OK warnings the callers ignore the result.
    return answer == IDYES || answer == IDOK;
}

void FileDialog::OnOK() {
    HWND list = GetDlgItem(kFileListId);
    HWND nameField = GetDlgItem(kFileNameId);
    // Enter in the list on a folder opens it.
    if (GetFocus() == list) {
        const int row = ListView_GetSelectedRow(list);
        if (row >= 0 && row < static_cast<int>(mEntries.size()) && mEntries[static_cast<std::size_t>(row)].folder) {
            OpenFolder(ResolveTypedName(mFolder, mEntries[static_cast<std::size_t>(row)].name));
            return;
        }
    }
    const std::string typed = Trim(GetWindowText(nameField));
    // An empty field does nothing and the dialog stays open.
    if (typed.empty()) return;
    if (IsFilePattern(typed)) {
        // A pattern filters the list of the folder it names.
        const std::string full = ResolveTypedName(mFolder, typed);
        const std::string folder = ParentOf(full);
        mPattern = FileNameOf(full);
        if (!OpenFolder(folder)) OpenFolder(mFolder);
        SetWindowText(nameField, mPattern);
        GotoDlgCtrl(nameField);
        return;
    }
    std::string path = ResolveTypedName(mFolder, typed);
    if (platform::IsDirectory(path)) {
        if (OpenFolder(path)) {
            // Swaps the folder's name for the pattern in force, or clears the field if there is
            // none, so that pressing Enter again does not resolve the same name inside the new
            // folder.
            SetWindowText(nameField, mPattern);
        } else {
            Ask(path + "\nThe folder cannot be opened.", MB_OK | MB_ICONWARNING);
        }
        GotoDlgCtrl(nameField);
        return;
    }
    // The default extension, unless an existing file was named exactly.
    if (!mDefaultExtension.empty() && !HasExtension(FileNameOf(path)) && !(mOpen && platform::IsRegularFile(path))) {
        // The default extension carries its own dot: with ".bmp", "a" becomes "a.bmp" and "a.txt"
        // stays. When saving, "a" is extended even if a file "a" exists.
        path += mDefaultExtension;
    }
    // Checked only after the extension is added, so the existence test and the overwrite question
    // concern the name that will be returned.
    if (!Acceptable(path)) {
        GotoDlgCtrl(nameField);
        return;
    }
    mPath = path;
    // The file may have been typed with another folder in its path, so mFolder follows it; the
    // list is not refilled, as the dialog is closing.
    mFolder = ParentOf(path);
    EndDialog(IDOK);
}

bool FileDialog::Acceptable(const std::string& path) {
    // The folder is checked first, for opening and saving alike and whatever the flags. The file
    // checks after it each depend on the mode and on a flag; without OFN_FILEMUSTEXIST, opening
    // accepts a name that does not exist yet.
    const std::string folder = ParentOf(path);
    if (!platform::IsDirectory(folder)) {
        Ask(path + "\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (mOpen && (mFlags & OFN_FILEMUSTEXIST) && !platform::IsRegularFile(path)) {
        Ask(path + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
        return false;
    }
    if (!mOpen && (mFlags & OFN_OVERWRITEPROMPT) && platform::IsRegularFile(path)) {
        // The second button, No, is the default, so an absent-minded Enter does not replace the
        // file. Any answer but Yes returns to the dialog with the name still in the field.
        return Ask(FileNameOf(path) + " already exists.\nDo you want to replace it?",
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    }
    return true;
}

int FileDialog::Show() {
    if (!CanInteract()) return IDCANCEL;
    const int answer = DoModal();
    // Drops a path left from an earlier run that ended with OK, so PathName is empty after a
    // cancelled one.
    if (answer != IDOK) mPath.clear();
    // Every result of DoModal other than IDOK is reported as IDCANCEL, so callers have just two
    // cases to handle.
    return answer == IDOK ? IDOK : IDCANCEL;
}

}  // namespace dlg
