// Dialog creation from templates, the modal run, the dialog's default message handling and
// the dialog manager's keyboard handling. Data exchange is in DataExchange.cpp.

#include "platform/dialog/Dialog.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/dialog/Controls_local.h"
#include "platform/res/Resources.h"
#include "platform/window/Cursor.h"
#include "platform/window/Display.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

namespace dlg {

namespace {

// Creation uses this name and IsDialogWindow compares against it, so both must stay the same for
// the keyboard handling to find a dialog.
constexpr const char* kDialogClass = "#32770";

// A function-local static, made on first use. DoModal runs the hook and CanInteract looks at
// whether one is set.
ModalHook& Hook() {
    static ModalHook hook;
    return hook;
}

std::function<void(int)>& HelpHandler() {
    static std::function<void(int)> handler;
    return handler;
}

void RegisterDialogClass() {
    WNDCLASS existing;
    if (GetClassInfo(kDialogClass, &existing)) return;
    WNDCLASS cls;
    cls.name = kDialogClass;
    cls.cursor = LoadSystemCursor(IDC_ARROW);
    RegisterClass(cls);
}

bool IsDialogWindow(HWND hwnd) { return hwnd && GetClassName(hwnd) == kDialogClass; }

// With a message the control can decide by the key in question; callers that only want to know its
// kind pass null. A null control answers 0, which means no special wishes.
LRESULT DlgCode(HWND control, MSG* msg) {
    if (!control) return 0;
    return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

bool Usable(HWND w) { return IsWindowVisible(w) && IsWindowEnabled(w); }

std::uint32_t StyleOf(HWND w) { return static_cast<std::uint32_t>(GetWindowLongPtr(w, GWL_STYLE)); }

// A hidden page does not count, so CollectControls lists it as a single entry instead of its
// controls. Usable then rejects that entry.
bool IsControlParent(HWND w) {
    return (static_cast<std::uint32_t>(GetWindowLongPtr(w, GWL_EXSTYLE)) & WS_EX_CONTROLPARENT) && IsWindowVisible(w);
}

// The dialog's controls in tab order: a visible child with the control-parent style (a page
// inside a frame dialog) stands for its own controls, so the keyboard enters it.
void CollectControls(HWND parent, std::vector<HWND>& out) {
    for (HWND w : GetChildWindows(parent)) {
        if (IsControlParent(w)) {
            CollectControls(w, out);
        } else {
            out.push_back(w);
        }
    }
}

std::vector<HWND> DialogControls(HWND dialog) {
    std::vector<HWND> out;
    CollectControls(dialog, out);
    return out;
}

// The dialog's control that holds `hwnd` (or is it): its direct child, or a child of a page
// the dialog's controls take in.
HWND DirectChild(HWND dialog, HWND hwnd) {
    // Climbs until the parent is the dialog itself or a visible page inside it. A window without
    // WS_CHILD ends the climb with null, so a popup is not taken for a control of the dialog.
    while (hwnd) {
        HWND parent = GetParent(hwnd);
        if (parent == dialog) return hwnd;
        if (parent && IsControlParent(parent) && IsChild(dialog, parent)) return hwnd;
        if (!(StyleOf(hwnd) & WS_CHILD)) return nullptr;
        hwnd = parent;
    }
    return nullptr;
}

// A disabled control sends nothing. A null control still sends the command, so Escape works in a
// dialog that has no Cancel button.
void ClickButton(HWND dialog, int id, HWND control) {
    if (control && !IsWindowEnabled(control)) return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), HandleToParam(control));
}

// The control a mnemonic leads to: the control itself, or for a label the next control in
// the tab order after it.
bool JumpToMnemonic(HWND dialog, char32_t c) {
    // Mnemonics are compared in upper case: 'a' (97) becomes 'A' (65). Other characters pass
    // unchanged.
    if (c >= U'a' && c <= U'z') c -= 32;
    const std::vector<HWND> children = DialogControls(dialog);
    for (std::size_t i = 0; i < children.size(); ++i) {
        HWND w = children[i];
        if (!IsWindowVisible(w)) continue;
        const std::uint32_t style = StyleOf(w);
        const bool isStatic = GetClassName(w) == "Static";
        // SS_NOPREFIX makes an ampersand ordinary text, so such a label has no mnemonic.
        if (isStatic && (style & SS_NOPREFIX)) continue;
        if (gdi::MnemonicOf(GetWindowText(w)) != c) continue;
        const LRESULT code = DlgCode(w, nullptr);
        if (isStatic || (code & DLGC_STATIC)) {
            // A label: the next control that can take the focus.
            for (std::size_t k = i + 1; k < children.size(); ++k) {
                HWND next = children[k];
                if (!Usable(next) || (DlgCode(next, nullptr) & DLGC_STATIC)) continue;
                GotoDlgCtrl(next);
                return true;
            }
            // The label matched, so the key counts as used even when no later control can take the
            // focus.
            return true;
        }
        // A disabled control does not end the search; a later control with the same letter can
        // still take it.
        if (!IsWindowEnabled(w)) continue;
        GotoDlgCtrl(w);
        // A push button is clicked by sending its command straight to the dialog. Check and radio
        // buttons need BM_CLICK, because they must also change their own state.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            ClickButton(dialog, GetDlgCtrlID(w), w);
        } else if (code & DLGC_BUTTON) {
            SendMessage(w, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

}  // namespace

// Templates ---------------------------------------------------------------------------------

std::optional<DialogTemplate> DialogTemplate::FromResource(int id) {
    const res::DialogResource* r = res::LoadDialogResource(id);
    if (!r) return std::nullopt;
    DialogTemplate t;
    t.id = r->id;
    // The resource may hold null pointers, and a std::string must not be built from null. The
    // caption, face, class name and text therefore each get a fallback.
    t.caption = r->caption ? r->caption : "";
    t.style = r->style;
    t.exStyle = r->exStyle;
    t.x = r->x;
    t.y = r->y;
    t.cx = r->cx;
    t.cy = r->cy;
    t.pointSize = r->pointSize;
    t.face = r->face ? r->face : "MS Shell Dlg";
    t.helpId = r->helpId;
    for (std::size_t i = 0; i < r->itemCount; ++i) {
        const res::DialogItem& in = r->items[i];
        DialogItemTemplate item;
        item.className = in.className ? in.className : "";
        item.text = in.text ? in.text : "";
        item.id = in.id;
        item.x = in.x;
        item.y = in.y;
        item.cx = in.cx;
        item.cy = in.cy;
        item.style = in.style;
        item.exStyle = in.exStyle;
        t.items.push_back(std::move(item));
    }
    return t;
}

// Returns the first match when several items share an id. The pointer leads into `items` and
// becomes invalid when that vector changes.
const DialogItemTemplate* DialogTemplate::Item(int itemId) const {
    for (const DialogItemTemplate& item : items) {
        if (item.id == itemId) return &item;
    }
    return nullptr;
}

// Horizontal dialog units are quarters of the average character width, vertical ones eighths of
// its height. With a width of 6, 7 units give 42/4 = 10.5, which rounds to 11, and -7 units give
// -11.
RECT MapDialogRect(const RECT& du, SIZE bu) {
    // MulDiv: rounded half away from zero.
    auto muldiv = [](int v, int num, int den) {
        const long long p = static_cast<long long>(v) * num;
        return static_cast<int>(p >= 0 ? (p + den / 2) / den : -((-p + den / 2) / den));
    };
    return {muldiv(du.left, bu.cx, 4), muldiv(du.top, bu.cy, 8), muldiv(du.right, bu.cx, 4),
            muldiv(du.bottom, bu.cy, 8)};
}

// Each pair of face and size is created once and kept for the run, so dialogs and controls can
// hold the plain pointer. A failed creation leaves the slot null, and the next call tries again.
const gdi::Font* DialogFont(const std::string& face, int pointSize) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<gdi::Font>> fonts;
    auto& slot = fonts[{face, pointSize}];
    if (!slot) slot = gdi::Font::CreatePoint(pointSize, face);
    return slot.get();
}

// Dialog ------------------------------------------------------------------------------------

Dialog::Dialog(int templateId, HWND parent) : mParent(parent) {
    // Without the resource only the id is kept and mHaveTemplate is not set, so the failure shows
    // up later, when CreateDialogWindow refuses.
    if (auto t = DialogTemplate::FromResource(templateId)) {
        mTemplate = std::move(*t);
        mHaveTemplate = true;
    } else {
        mTemplate.id = templateId;
    }
}

Dialog::Dialog(DialogTemplate dialogTemplate, HWND parent)
    : mTemplate(std::move(dialogTemplate)), mHaveTemplate(true), mParent(parent) {}

Dialog::~Dialog() = default;

// The order matters: classes and font first, since the base units come from the font, then the
// window, its controls, WM_INITDIALOG, and only then showing and focus. Handlers in OnInitDialog
// can therefore rely on all controls being there.
bool Dialog::CreateDialogWindow(bool modal) {
    if (!mHaveTemplate || GetHwnd()) return false;
    RegisterStandardControls();
    RegisterDialogClass();
    mFont = DialogFont(mTemplate.face, mTemplate.pointSize);
    if (!mFont) mFont = gdi::GetDefaultGuiFont();
    if (!mFont) return false;
    mBaseUnits = gdi::GetAverageCharSize(*mFont);
    mModal = modal;
    // Reset for each creation, so the same object can run again after its earlier window is gone.
    mEnded = false;
    mResult = 0;

    HWND parent = mParent;
    if (!parent) {
        // As the class library does: a dialog without a parent belongs to the active window.
        HWND active = GetActiveWindow();
        if (active && IsWindowEnabled(active) && IsWindowVisible(active)) parent = active;
    }
    // The owner is the top-level window above the parent, because DoModal disables the owner, and
    // that must block the whole window and not just one page of it.
    mOwner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;

    // A child template (a page inside a frame dialog) sits at its own place in its parent.
    const bool child = !modal && mParent && (mTemplate.style & WS_CHILD);
    const RECT client = MapDialogRect({0, 0, mTemplate.cx, mTemplate.cy}, mBaseUnits);
    if (child) {
        const RECT at = MapDialogRect({mTemplate.x, mTemplate.y, mTemplate.x, mTemplate.y}, mBaseUnits);
        // Created without WS_VISIBLE whatever the template says, so that the controls are made and
        // filled before anything appears.
        if (!Create(mTemplate.exStyle, kDialogClass, mTemplate.caption, mTemplate.style & ~WS_VISIBLE,
                    {at.left, at.top, at.left + client.right, at.top + client.bottom}, mParent, mTemplate.id)) {
            return false;
        }
    }
    RECT around{};
    // A minimised owner has no useful position, so the dialog is centred on the desktop then, as
    // it is without an owner.
    if (!mOwner || !GetWindowRect(mOwner, &around) || IsIconic(mOwner)) around = GetDesktopRect();
    // Half of the spare space goes to the left: an area from 0 to 800 and a dialog 300 wide give x
    // = 250.
    const int x = around.left + (RectWidth(around) - client.right) / 2;
    const int y = around.top + (RectHeight(around) - client.bottom) / 2;
    // A dialog that is not a page becomes a popup even if its template says WS_CHILD, as happens
    // when such a template is run modally.
    const std::uint32_t style = (mTemplate.style & ~(WS_VISIBLE | WS_CHILD)) | WS_POPUP;
    if (!child && !Create(mTemplate.exStyle, kDialogClass, mTemplate.caption, style,
                          {x, y, x + client.right, y + client.bottom}, mOwner, 0)) {
        return false;
    }
    HWND hwnd = GetHwnd();
    detail::SetWindowFont(hwnd, mFont);
    for (const DialogItemTemplate& item : mTemplate.items) {
        const RECT r = MapDialogRect({item.x, item.y, item.x + item.cx, item.y + item.cy}, mBaseUnits);
        HWND control = CreateWindowEx(item.exStyle, item.className, item.text, item.style | WS_CHILD, r.left, r.top,
                                      RectWidth(r), RectHeight(r), hwnd, item.id);
        if (!control) {
            // Destroying the dialog also takes the controls made so far, so a failure leaves no
            // half-built window behind.
            DestroyWindow(hwnd);
            return false;
        }
        SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(mFont), 0);
        // The default button is taken from the template. If several buttons have the default kind,
        // the last one wins.
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && item.className == "Button") mDefId = item.id;
    }
    HWND first = GetNextDlgTabItem(hwnd, nullptr, false);
    const LRESULT focusFirst = SendMessage(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    // OnInitDialog may destroy the window, and so may handlers that run while it is shown, hence
    // the repeated IsWindow checks.
    if (!IsWindow(hwnd)) return false;
    // A dialog that ended inside its own start is never shown.
    if ((modal || (mTemplate.style & WS_VISIBLE)) && !mEnded) {
        ShowWindow(hwnd, SW_SHOW);
        if (!IsWindow(hwnd)) return false;
    }
    if (focusFirst) {
        // Asked again because OnInitDialog may have hidden, disabled or enabled controls. When it
        // returned false it has chosen the focus itself and nothing is moved.
        first = GetNextDlgTabItem(hwnd, nullptr, false);
        if (first) GotoDlgCtrl(first);
        else SetFocus(hwnd);
    }
    return IsWindow(hwnd);
}

// Returns -1 when the dialog can't be created, otherwise the value given to EndDialog. If the
// window is destroyed without EndDialog, the result stays at the 0 set during creation.
int Dialog::DoModal() {
    if (!CreateDialogWindow(true)) return -1;
    // The owner takes no input while the dialog runs.
    const bool disableOwner = mOwner && IsWindowEnabled(mOwner);
    if (disableOwner) EnableWindow(mOwner, false);
    HWND hwnd = GetHwnd();
    if (Hook() && !mEnded) {
        const ModalHook hook = Hook();  // the hook may run nested dialogs
        hook(*this);
    }
    // The condition is tested after each message, so EndDialog only has to set mEnded and the
    // handler that called it can finish normally.
    while (!mEnded && IsWindow(hwnd)) {
        MSG msg;
        const int got = GetMessage(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The application is quitting: the quit goes back for the outer loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            // A result already given through EndDialog is kept; only a dialog that was still open
            // counts as cancelled.
            if (!mEnded) mResult = IDCANCEL;
            break;
        }
        if (got < 0) {
            if (!mEnded) mResult = -1;
            break;
        }
        // The dialog manager sees each message before translation. A key it uses is not
        // translated, so no character message follows from it.
        if (!PreTranslateDialogMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The owner comes back before the dialog goes, so that it takes the activation.
    if (disableOwner && IsWindow(mOwner)) EnableWindow(mOwner, true);
    if (IsWindow(hwnd)) {
        ShowWindow(hwnd, SW_HIDE);
        if (mOwner && IsWindow(mOwner) && IsWindowVisible(mOwner)) SetActiveWindow(mOwner);
        DestroyWindow(hwnd);
    }
    return mResult;
}

bool Dialog::CreateModeless() { return CreateDialogWindow(false); }

// Needs a template with WS_CHILD; otherwise CreateDialogWindow would build a popup instead of a
// page.
bool Dialog::CreateChild(HWND parent) {
    if (!parent || !(mTemplate.style & WS_CHILD)) return false;
    mParent = parent;
    return CreateDialogWindow(false);
}

// Does not destroy the window. A modal dialog is hidden and destroyed by DoModal once its loop
// sees mEnded; a modeless one is only hidden here, and its window lives on.
void Dialog::EndDialog(int result) {
    mResult = result;
    mEnded = true;
    if (!mModal && GetHwnd()) ShowWindow(GetHwnd(), SW_HIDE);
}

// One DataExchange object carries the direction and the failure state through the whole
// DoDataExchange, so the first failure decides the result.
bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

HWND Dialog::GetDlgItem(int id) const { return GetHwnd() ? wnd::GetDlgItem(GetHwnd(), id) : nullptr; }

bool Dialog::SubclassDlgItem(int id, wnd::Window& control) {
    HWND item = GetDlgItem(id);
    return item && control.SubclassWindow(item);
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::OnOK() {
    // When validation fails the dialog stays open, and Fail has already shown the message and
    // moved the focus.
    if (UpdateData(true)) EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::OnHelp() {
    if (mTemplate.helpId != 0 && HelpHandler()) HelpHandler()(mTemplate.helpId);
}

void Dialog::EraseBackground(const DrawContext& context) {
    gdi::DC dc(context);
    RECT client{};
    GetClientRect(GetHwnd(), &client);
    // The dialog asks itself for its colour, so an OnCtlColor that answers a brush also decides
    // the background. A 0 answer gives the face colour.
    const LRESULT answer =
        SendMessage(GetHwnd(), WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(&dc), HandleToParam(GetHwnd()));
    gdi::FillRect(dc, client, answer ? reinterpret_cast<gdi::Brush*>(answer) : FaceBrush());
}

LRESULT Dialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = GetHwnd();
    LRESULT fontResult = 0;
    if (detail::HandleFontMessage(hwnd, msg, wParam, lParam, fontResult)) {
        // mFont follows the new font only when there is one; a null font is stored in the table
        // but leaves mFont alone.
        if (msg == WM_SETFONT && wParam) mFont = reinterpret_cast<const gdi::Font*>(wParam);
        return fontResult;
    }
    switch (msg) {
        case WM_INITDIALOG:
            return OnInitDialog() ? 1 : 0;
        case WM_COMMAND: {
            // The id is read as signed 16 bits, so 0xFFFF arrives as -1 and matches controls whose
            // id is -1.
            const int id = static_cast<int>(static_cast<std::int16_t>(LOWORD(wParam)));
            const int code = static_cast<int>(HIWORD(wParam));
            HWND control = ParamToHandle(lParam);
            if (OnCommand(id, code, control)) return 0;
            // The default handling of OK, Cancel and Help runs only for a click or for a command
            // without a control, so other notifications from a control with such an id don't close
            // the dialog.
            if (code == BN_CLICKED || !control) {
                if (id == IDOK) OnOK();
                else if (id == IDCANCEL) OnCancel();
                else if (id == IDHELP) OnHelp();
            }
            return 0;
        }
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(IDCANCEL);
            // Closing goes through the Cancel command, so OnCommand and OnCancel see it. A
            // disabled Cancel button blocks closing; a missing one does not.
            if (!cancel || IsWindowEnabled(cancel)) {
                SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), HandleToParam(cancel));
            }
            return 0;
        }
        case WM_HELP:
            OnHelp();
            return 1;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            gdi::DC* dc = reinterpret_cast<gdi::DC*>(wParam);
            if (!dc) return 0;
            return reinterpret_cast<LRESULT>(
                OnCtlColor(*dc, ParamToHandle(lParam), static_cast<int>(msg - WM_CTLCOLORMSGBOX)));
        }
        case WM_ERASEBKGND:
            if (const DrawContext* ctx = reinterpret_cast<const DrawContext*>(wParam)) EraseBackground(*ctx);
            return 1;
        case WM_SETICON:
            if (const auto* icon = reinterpret_cast<const gdi::Bitmap*>(lParam); icon && !icon->Empty()) {
                SetWindowIcon(hwnd, icon->Width(), icon->Height(), icon->Pixels());
            }
            return 0;
        case DM_GETDEFID:
            // The id sits in the low word and the marker in the high word: id 1 gives 0x534B0001.
            // The marker lets the Enter handling tell a real id from the 0 that means none.
            return mDefId ? static_cast<LRESULT>(MAKELPARAM(mDefId, static_cast<int>(DC_HASDEFID))) : 0;
        case DM_SETDEFID: {
            const int id = static_cast<int>(wParam);
            // Only plain push buttons change between normal and default. An owner-drawn button
            // keeps its kind, since changing the style would take its drawing away from the owner.
            if (HWND old = GetDlgItem(mDefId); old && GetClassName(old) == "Button" && ButtonType(old) == BS_DEFPUSHBUTTON) {
                SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, 1);
            }
            mDefId = id;
            if (HWND now = GetDlgItem(id); now && GetClassName(now) == "Button" && ButtonType(now) == BS_PUSHBUTTON) {
                SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
            }
            return 1;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus)) mLastFocus = focus;
            } else if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_MINIMIZE)) {
                // The control that had the focus when the dialog was left gets it back.
                HWND focus = GetFocus();
                // If the focus is already inside the dialog it is left alone. The remembered
                // control is used only while it still exists, belongs to this dialog and is
                // visible and enabled.
                if (!focus || (focus != hwnd && !IsChild(hwnd, focus))) {
                    HWND back = (mLastFocus && IsWindow(mLastFocus) && IsChild(hwnd, mLastFocus) && Usable(mLastFocus))
                                    ? mLastFocus
                                    : GetNextDlgTabItem(hwnd, nullptr, false);
                    SetFocus(back ? back : hwnd);
                }
            }
            return 0;
        case WM_NCDESTROY:
            detail::ForgetWindowFont(hwnd);
            return Default(msg, wParam, lParam);
        default:
            return Default(msg, wParam, lParam);
    }
}

// Data exchange failures -------------------------------------------------------------------

void DataExchange::Fail(HWND control, const std::string& message) {
    // Only the first failure shows a message; later ones in the same exchange are ignored.
    if (mFailed) return;
    mFailed = true;
    wnd::MessageBox(mDialog.GetHwnd(), message, mDialog.Template().caption, MB_ICONWARNING);
    // Comes after the message box, which takes the focus while it is open.
    if (control && IsWindow(control)) GotoDlgCtrl(control);
}

// The dialog manager ------------------------------------------------------------------------

HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous) {
    const std::vector<HWND> all = DialogControls(dialog);
    std::vector<HWND> stops;
    for (HWND w : all) {
        if (Usable(w) && (StyleOf(w) & WS_TABSTOP)) stops.push_back(w);
    }
    if (stops.empty()) return nullptr;
    const HWND from = DirectChild(dialog, control);
    // Where `from` sits among all children, so a control that is no tab stop still counts.
    auto posOf = [&](HWND w) { return std::find(all.begin(), all.end(), w) - all.begin(); };
    // With no starting control, forward begins at the first tab stop and backward at the last.
    if (!from) return previous ? stops.back() : stops.front();
    const auto here = posOf(from);
    // Takes the nearest stop beyond the start and wraps at the end: with stops at 1, 3 and 5,
    // going forward from 4 gives 5, and from 5 it gives 1.
    if (!previous) {
        for (HWND s : stops) {
            if (posOf(s) > here) return s;
        }
        return stops.front();
    }
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
        if (posOf(*it) < here) return *it;
    }
    return stops.back();
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous) {
    const std::vector<HWND> all = DialogControls(dialog);
    HWND from = DirectChild(dialog, control);
    auto it = std::find(all.begin(), all.end(), from);
    if (it == all.end()) return nullptr;
    // The group: from its WS_GROUP member up to the next one.
    auto first = it;
    while (first != all.begin() && !(StyleOf(*first) & WS_GROUP)) --first;
    auto last = it + 1;
    while (last != all.end() && !(StyleOf(*last) & WS_GROUP)) ++last;
    std::vector<HWND> group(first, last);
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    const auto at = std::find(group.begin(), group.end(), from) - group.begin();
    for (std::ptrdiff_t k = 1; k < n; ++k) {
        // The second modulo keeps the index positive when going back: with three members, from 0
        // one step back is ((-1) % 3 + 3) % 3 = 2.
        const std::ptrdiff_t i = ((at + (previous ? -k : k)) % n + n) % n;
        HWND w = group[static_cast<std::size_t>(i)];
        if (Usable(w) && !(DlgCode(w, nullptr) & DLGC_STATIC)) return w;
    }
    // No other member can take the focus, so the start is returned; the arrow-key handling
    // compares against it and then does nothing.
    return from;
}

void GotoDlgCtrl(HWND control) {
    if (!control) return;
    // A control that reports DLGC_HASSETSEL gets its whole text selected (0 to -1), so typing
    // replaces the old content.
    if (DlgCode(control, nullptr) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

// Gives the place of a template control in the dialog's client coordinates and takes the control
// out of use. Hidden and disabled, it is also skipped by Tab and the arrow keys.
bool TakePlaceholder(HWND dialog, int id, RECT* rect) {
    HWND placeholder = wnd::GetDlgItem(dialog, id);
    if (!placeholder) return false;
    RECT r{};
    GetWindowRect(placeholder, &r);
    POINT topLeft{r.left, r.top};
    ScreenToClient(dialog, &topLeft);
    if (rect) *rect = {topLeft.x, topLeft.y, topLeft.x + RectWidth(r), topLeft.y + RectHeight(r)};
    ShowWindow(placeholder, SW_HIDE);
    EnableWindow(placeholder, false);
    return true;
}

// True means the message is used up and must not be dispatched. The control with the focus is
// asked first which keys it wants, and what it claims is left to it.
bool IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !dialog || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))) return false;
    const UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_CHAR && m != WM_SYSCHAR && m != WM_SYSKEYDOWN) return false;
    const LRESULT code = msg->hwnd == dialog ? 0 : DlgCode(msg->hwnd, msg);
    if (code & DLGC_WANTALLKEYS) return false;

    // Letters and digits are taken on the key press itself. A key that matches no mnemonic goes on
    // and may come back as WM_SYSCHAR, which also covers other characters.
    if (m == WM_SYSKEYDOWN) {
        const int vk = static_cast<int>(msg->wParam);
        const bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
        return letter && JumpToMnemonic(dialog, static_cast<char32_t>(vk));
    }
    if (m == WM_SYSCHAR) return JumpToMnemonic(dialog, static_cast<char32_t>(msg->wParam));
    if (m == WM_CHAR) {
        const auto c = static_cast<char32_t>(msg->wParam);
        // The characters of the keys handled below never reach the controls.
        if (c == U'\t') return !(code & DLGC_WANTTAB);
        if (c == U'\r' || c == 27) return true;
        // A control that takes typed characters keeps them; elsewhere a mnemonic works without
        // Alt.
        if (code & DLGC_WANTCHARS) return false;
        return JumpToMnemonic(dialog, c);
    }

    const int vk = static_cast<int>(msg->wParam);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (vk) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) return false;
            if (HWND next = GetNextDlgTabItem(dialog, msg->hwnd == dialog ? nullptr : msg->hwnd, shift)) {
                GotoDlgCtrl(next);
            }
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) return false;
            // With the focus on the dialog itself there is no group to move in, so the key is used
            // up without effect.
            if (msg->hwnd == dialog) return true;
            HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, vk == VK_LEFT || vk == VK_UP);
            if (next && next != DirectChild(dialog, msg->hwnd)) {
                GotoDlgCtrl(next);
                // Moving onto a radio button chooses it, as a click would.
                if ((DlgCode(next, nullptr) & DLGC_RADIOBUTTON) && SendMessage(next, BM_GETCHECK, 0, 0) != BST_CHECKED) {
                    SendMessage(next, BM_CLICK, 0, 0);
                }
            }
            return true;
        }
        case VK_RETURN: {
            // Enter clicks a focused push button first. Otherwise it goes to the default button of
            // the dialog, or to IDOK when DM_GETDEFID names none.
            HWND focus = msg->hwnd == dialog ? nullptr : DirectChild(dialog, msg->hwnd);
            if (focus && (DlgCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                ClickButton(dialog, GetDlgCtrlID(focus), focus);
                return true;
            }
            const LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
            const int id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? static_cast<int>(LOWORD(static_cast<std::uintptr_t>(def))) : IDOK;
            HWND button = wnd::GetDlgItem(dialog, id);
            // A hidden or disabled default button swallows the key. Without a button the command
            // is sent all the same, so OnOK can run.
            if (!button || Usable(button)) ClickButton(dialog, id, button);
            return true;
        }
        case VK_ESCAPE:
            ClickButton(dialog, IDCANCEL, wnd::GetDlgItem(dialog, IDCANCEL));
            return true;
        case VK_F1:
            SendMessage(dialog, WM_HELP, 0, 0);
            return true;
        default:
            return false;
    }
}

bool PreTranslateDialogMessage(MSG* msg) {
    if (!msg || !msg->hwnd) return false;
    // The message goes to the top-level dialog, not to the page that holds the control, so Tab can
    // move between a frame dialog and its pages.
    HWND root = GetAncestor(msg->hwnd, GA_ROOT);
    return IsDialogWindow(root) && IsDialogMessage(root, msg);
}

// Replaces the earlier handler; an empty function removes it, and OnHelp then does nothing.
void SetHelpHandler(std::function<void(int)> handler) { HelpHandler() = std::move(handler); }

bool HasHelpHandler() { return static_cast<bool>(HelpHandler()); }

// An installed hook can answer dialogs, so it comes before the environment and the display.
// Without one, TW_MESSAGE_BOX=stderr rules interaction out even where a real display exists.
bool CanInteract() {
    if (Hook()) return true;
    const char* mode = std::getenv("TW_MESSAGE_BOX");
    if (mode && std::strcmp(mode, "stderr") == 0) return false;
    return HasRealDisplay();
}

void SetModalHookForTesting(ModalHook hook) { Hook() = std::move(hook); }
bool HasModalHookForTesting() { return static_cast<bool>(Hook()); }

}  // namespace dlg
