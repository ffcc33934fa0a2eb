#pragma once

// Dialogs: windows built from a template in dialog units, modal (with their own message
// loop, disabling their owner) or modeless, with the dialog manager's keyboard handling (Tab
// and Shift+Tab between tab stops, arrows within a group, Enter for the default button,
// Escape and the close box for Cancel, mnemonics, F1 for help), colour routing through
// WM_CTLCOLOR*, subclassing of controls by id and data exchange in both directions.
//
// Dialog units: x and cx are quarters of the dialog font's average character width (the
// 52-letter average), y and cy eighths of its height.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog/Controls.h"
#include "platform/gdi/Font.h"
#include "platform/window/Window.h"

namespace dlg {

struct DialogItemTemplate {
    std::string className;
    std::string text;
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = WS_CHILD | WS_VISIBLE;
    std::uint32_t exStyle = 0;
};

struct DialogTemplate {
    int id = 0;
    std::string caption;
    std::uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    int pointSize = 8;
    std::string face = "MS Shell Dlg";
    int helpId = 0;
    std::vector<DialogItemTemplate> items;

    // The program's dialog resource `id`; none when it has no such dialog.
    static std::optional<DialogTemplate> FromResource(int id);
    const DialogItemTemplate* Item(int id) const;
};

// Dialog units of a rectangle to pixels, for the font's base units (GetAverageCharSize).
RECT MapDialogRect(const RECT& dialogUnits, SIZE baseUnits);
// The shared font of a dialog template (face and point size); null when no font loads.
const gdi::Font* DialogFont(const std::string& face, int pointSize);

class DataExchange;

inline constexpr int IDHELP = 9;

class Dialog : public wnd::Window {
public:
    // `parent` owns the dialog (its top-level window is disabled while a modal run lasts);
    // null means the active window of the program, if any.
    explicit Dialog(int templateId, HWND parent = nullptr);
    explicit Dialog(DialogTemplate dialogTemplate, HWND parent = nullptr);
    ~Dialog() override;

    // Creates the dialog, runs it until EndDialog and destroys it. Answers the EndDialog value,
    // or -1 when the dialog could not be created (no template, no window, an unknown control
    // class).
    int DoModal();
    // Creates the dialog modeless; it shows when its template has WS_VISIBLE or the caller
    // shows it. False when it could not be created.
    bool CreateModeless();
    // Creates a dialog whose template has WS_CHILD as a child window of `parent`, at the
    // template's place (a page inside a frame dialog); it shows when the caller shows it.
    bool CreateChild(HWND parent);
    // Ends a modal run with `result` (a modeless dialog is hidden).
    void EndDialog(int result);
    bool Ended() const { return mEnded; }
    int Result() const { return mResult; }

    // Runs DoDataExchange: from the controls when `saveAndValidate`, else to them. False when
    // a value was refused (the control then has the focus).
    bool UpdateData(bool saveAndValidate = true);
    HWND GetDlgItem(int id) const;
    // Attaches a window object to the control `id`; false when there is no such control.
    bool SubclassDlgItem(int id, wnd::Window& control);

    const DialogTemplate& Template() const { return mTemplate; }
    int TemplateId() const { return mTemplate.id; }
    int HelpId() const { return mTemplate.helpId; }
    void SetHelpId(int id) { mTemplate.helpId = id; }
    HWND Owner() const { return mOwner; }
    const gdi::Font* Font() const { return mFont; }
    SIZE BaseUnits() const { return mBaseUnits; }
    // The default push button's id (DM_GETDEFID).
    int DefaultId() const { return mDefId; }

protected:
    // Answers whether the dialog manager should put the focus on the first tab stop. The
    // default runs the data exchange to the controls.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx) {}
    // The default saves the data and ends the run with IDOK when that succeeds.
    virtual void OnOK();
    virtual void OnCancel();
    // Called first for every WM_COMMAND; answer true when handled.
    virtual bool OnCommand(int id, int code, HWND control) { return false; }
    // The answer to WM_CTLCOLOR* (`type` CTLCOLOR_*); null gives the default look.
    virtual gdi::Brush* OnCtlColor(gdi::DC& dc, HWND control, int type) { return nullptr; }
    // The Help button (id 9) and F1. The default shows the dialog's help topic through the
    // help handler (SetHelpHandler) when the dialog has one.
    virtual void OnHelp();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool CreateDialogWindow(bool modal);
    void EraseBackground(const DrawContext& context);

    DialogTemplate mTemplate;
    bool mHaveTemplate = false;
    HWND mParent = nullptr;
    HWND mOwner = nullptr;
    const gdi::Font* mFont = nullptr;
    SIZE mBaseUnits;
    bool mEnded = false;
    bool mModal = false;
    int mResult = 0;
    int mDefId = 1;
    HWND mLastFocus = nullptr;
};

// Exchanging values with controls (the dialog's DoDataExchange step).
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool saveAndValidate) : mDialog(dialog), mSave(saveAndValidate) {}
    Dialog& GetDialog() const { return mDialog; }
    bool Saving() const { return mSave; }
    bool Failed() const { return mFailed; }
    // The control `id` (null when missing; the exchange then leaves the value alone).
    HWND Control(int id) const { return mDialog.GetDlgItem(id); }
    // Refuses the control's text: shows `message`, puts the focus on it and marks the
    // exchange failed. Later helpers do nothing once it failed.
    void Fail(HWND control, const std::string& message);

private:
    Dialog& mDialog;
    bool mSave;
    bool mFailed = false;
};

void DDX_Text(DataExchange& dx, int id, std::string& value);
// An integer field: text that is not a whole number is refused.
void DDX_Text(DataExchange& dx, int id, int& value);
void DDX_Check(DataExchange& dx, int id, int& state);
// `id` is the first radio button of its group; the index counts the group's radio buttons.
void DDX_Radio(DataExchange& dx, int id, int& index);
void DDX_CBIndex(DataExchange& dx, int id, int& index);
void DDX_CBString(DataExchange& dx, int id, std::string& value);
// A trackbar's position.
void DDX_Slider(DataExchange& dx, int id, int& position);

// The dialog manager's keyboard handling for `dialog`: answers true when it used the message
// (which must then not be dispatched).
bool IsDialogMessage(HWND dialog, MSG* msg);
// IsDialogMessage for whichever live dialog the message belongs to; for message loops other
// than the dialogs' own (the application's main loop, a progress pump).
bool PreTranslateDialogMessage(MSG* msg);
// The next or previous tab stop / group member, as the keyboard moves.
HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous);
// Puts the focus on a control the way the keyboard does (an edit gets its text selected).
void GotoDlgCtrl(HWND control);
// A template control that only marks where a control made in code goes (a trackbar a slider
// replaces, a static a picture goes over): answers its rectangle in the dialog's client
// coordinates and hides and disables it. False when the dialog has no such control.
bool TakePlaceholder(HWND dialog, int id, RECT* rect);

// Shows help topic `helpId`; installed by the program (no handler: F1 and Help do nothing).
void SetHelpHandler(std::function<void(int helpId)> handler);
bool HasHelpHandler();

// Whether a person can answer a modal dialog: a real display, and no request for
// non-interactive runs (TW_MESSAGE_BOX=stderr, as on a virtual display in CI) - unless a
// test drives the dialogs through the modal hook.
bool CanInteract();
// Tests drive modal dialogs: the hook runs once each dialog of a modal run is shown and has
// its focus, before its loop starts; it may dispatch messages itself and end the dialog.
using ModalHook = std::function<void(Dialog&)>;
void SetModalHookForTesting(ModalHook hook);
bool HasModalHookForTesting();

}  // namespace dlg
