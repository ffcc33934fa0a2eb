#pragma once

// The commands of the main frame's menus, context menu, accelerators and bars: one table, in id
// order, of what each command runs, when it is enabled and checked, and which tool it makes
// current. The frame routes every WM_COMMAND here and asks the table for its menus' states;
// an id the table does not hold is disabled, as a command with no handler is.
//
// Nearly every handler is thin: it checks that the scene is not running the walkthrough (and, for
// most, that there is a scene) and hands over to the scene, the view, the settings or a dialog.

#include <cstdint>
#include <span>
#include <string>

#include "platform/window/WinTypes.h"

class MenuCommandFrame;

// One command of the frame's tool table: which tool and which object class it stands for.
struct MenuCommandEntry {
    int commandId = 0;
    int toolClassKey = 0;
    int objectClassKey = 0;  // 0 for the view tools
    int iconIndex = -1;      // -1: none
};
// The frame's tool table, in its designed order (the bars' highlight and the panels' class icons
// read it, the tool commands take their tool from it).
std::span<const MenuCommandEntry> MenuCommandTable();

// What the commands ask of the main frame.
class MenuCommandFrame {
public:
    virtual ~MenuCommandFrame() = default;
    virtual wnd::HWND FrameWindow() = 0;
    virtual void UpdateTitleAndMenus() = 0;
    // Category command 1900..1904: its bar shown in place of the other four.
    virtual void ShowCategory(int commandId) = 0;
    // The viewport draws again at its next frame.
    virtual void RequestRedraw() = 0;
    virtual void MinimizeFrame() = 0;
};

struct EditorCommand {
    int firstId;
    int lastId;  // inclusive
    void (*run)(MenuCommandFrame& frame, int commandId);
    bool (*enabled)(int commandId);  // null: always
    bool (*checked)(int commandId);  // null: never
};

// The table, in increasing id order without overlaps (EditorCommandsInOrder checks it).
std::span<const EditorCommand> EditorCommands();
bool EditorCommandsInOrder();
const EditorCommand* FindEditorCommand(int commandId);

// Runs the command's handler when the table has it and it is enabled; false otherwise.
bool RunEditorCommand(MenuCommandFrame& frame, int commandId);
bool IsEditorCommandEnabled(int commandId);
bool IsEditorCommandChecked(int commandId);

// The tool a tool command makes current now (the point tools in edit-points mode), 0 for
// other commands.
int ToolClassOfCommand(int commandId);

// The editor's settings the Help menu shows, "Settings"/"SupportContact" and "WebAddress" of
// the profile: the support contact (prompt 3520 shows it) and the maker's web address.
struct EditorHelpSettings {
    std::string supportContact = "support@tarnwick.example, +1 555 0100 (weekdays 9am-5pm)";
    std::string webAddress = "https://tarnwick.example/";
};
EditorHelpSettings HelpSettings();

// The help pages of the Help menu, in the help folder beside the package.
inline constexpr const char* kHelpContentsPage = "index.htm";
inline constexpr const char* kHelpIndexPage = "keywords.htm";
inline constexpr const char* kHelpSearchPage = "search.htm";
// Opens one of them with the desktop's browser; nothing without a scene or in realtime.
void ShowHelpPage(const char* page);

// The screen saver that plays `file`: "File 0" in the "Screensaver" section, the later "File n"
// values removed up to the first missing one. The desktop has no screen-saver installer to
// hand it to, which the user is told (prompt 3510). Nothing while the walkthrough runs.
void InstallScreenSaver(const std::string& file);
