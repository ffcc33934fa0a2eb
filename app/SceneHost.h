#pragma once

// What the scene document asks of the main frame, the view, the property panel and the
// clipboard. The main frame installs itself (Scene::SetHost) when it is created and removes
// itself when it goes; without a host the scene runs alone (tests, tools, the bake): panels,
// titles and redraws are skipped and the clipboard is empty.

#include <memory>
#include <string>
#include <vector>

#include "app/PropPanel.h"

class Control;
class Object;

class SceneHost {
public:
    virtual ~SceneHost() = default;

    // Main frame.
    virtual void UpdateTitleAndMenus() {}
    virtual void SetEditorUiVisible(bool visible) {}
    virtual void AddRecentFile(const std::string& path) {}
    // The main frame's save step (it writes nothing in this program).
    virtual void SaveDocument() {}
    // The scene save dialog: false when the user cancelled it.
    virtual bool SaveSceneDialog() { return false; }
    // Remembers the main frame's placement (taken when a walkthrough starts).
    virtual void SaveFramePlacement() {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    virtual void ShowHelpTopic(int helpId) {}
    // The dialog that offers to play or install a finished movie.
    virtual void ShowMovieDone(const std::string& path) {}

    // Property panel: the panel for the selection (all of one class: reuse the current panel
    // when it is an object panel of that class, else the first object's CreatePropDlg), the
    // mixed-selection panel, the empty panel; and the shown panel's help id (0 when empty).
    virtual void ShowObjectPanel(const std::vector<Object*>& objects) {}
    virtual void ShowMixedPanel(const std::vector<Object*>& objects) {}
    virtual void ShowEmptyPanel() {}
    virtual int PanelHelpId() { return 0; }
    // A placement tool's panel (its class's Add-tool form) in place of the shown one; the
    // frame takes it over. Without a frame the panel is dropped.
    virtual void ShowToolPanel(std::unique_ptr<PropPanel> panel) {}

    // View: redraw request, camera reset to the terrain, and the view's control part, which
    // reads and writes the "[ViewSettings %d]" sections (null without a view).
    virtual void RequestRedraw() {}
    // Draws the owed frame at once (the first frame of a walkthrough, before its warm-up).
    virtual void PaintNow() {}
    virtual void ResetCameras() {}
    // The view made camera setting `commandId` - 2200 current: the frame's view tab of that
    // command is selected.
    virtual void SelectViewTab(int commandId) {}
    virtual Control* ViewControl() { return nullptr; }

    // Clipboard in the scene's own format: a file's bytes put on it, its bytes written to a
    // file, and whether it holds the format.
    virtual bool CopyFileToClipboard(const std::string& path) { return false; }
    virtual bool PasteClipboardToFile(const std::string& path) { return false; }
    virtual bool ClipboardHasScene() { return false; }
};
