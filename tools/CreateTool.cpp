// The placement tools' base: the selection put aside while creating, the one undoable addition
// with the hand-over to the move tool, edge scrolling, the Add-tool form and Escape.

#include "tools/CreateTool.h"

#include "app/App.h"
#include "app/ClassDefaults.h"
#include "app/ClassPanels.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/SceneCommands.h"
#include "app/SceneHost.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

CreateTool::CreateTool(int index, std::uint32_t magic, const PlacementInfo& info) : Tool(index, magic), mInfo(info) {}

CreateTool::~CreateTool() {
    if (mCreating && gApp && !gApp->IsTerminating()) CancelCreate();
}

PropList* CreateTool::DefaultsList() const { return ClassDefaults::Find(mInfo.objectKey); }

// ---------------------------------------------------------------------------------------------
// Activation and the panel

void CreateTool::Activate() {
    ApplyCursor();
    if (gScene) gScene->SetEditPoints(false);
    ShowPanel();
    BeginCreate();
}

void CreateTool::ApplyCursor() { ShowCursor(mInfo.cursorEntry); }

void CreateTool::ShowPanel() {
    SceneHost* host = gScene ? gScene->Host() : nullptr;
    if (!host) return;
    PropList* defaults = DefaultsList();
    host->ShowToolPanel(defaults ? gClassPanels.MakeAddForm(mInfo.objectKey, *defaults) : nullptr);
}

// ---------------------------------------------------------------------------------------------
// Creating

void CreateTool::BeginCreate() {
    if (!gScene) return;
    std::vector<Object*> selection;
    gScene->GetSelection(selection, false);
    mSavedSelection = HandlesOf(selection);
    gScene->DeselectAll();
    mCreating = true;
}

void CreateTool::CancelCreate() {
    EndCapture();
    if (!mCreating) return;
    mCreating = false;
    if (gScene) gScene->SetSelection(ResolveObjects(mSavedSelection));
}

void CreateTool::FinishCreate(Object* object, int commandId) {
    EndCapture();
    gUndoHistory.Execute(new AddObjectCommand(ResolveObjects(mSavedSelection), object, commandId));
    mCreating = false;
    if (wnd::GetKeyState(wnd::VK_CONTROL) < 0) {
        // The next object starts from the one just made: it is what the selection put aside
        // holds now, and what an undo of the addition brings back after it.
        BeginCreate();
    } else if (gApp && gScene) {
        // Not at once: this tool is still running the handler that finished.
        gApp->PostEvent(DeferredEvent{gScene->Handle(), 0, kClassMoveTool});
    }
}

void CreateTool::SwitchToMoveTool() {
    CancelCreate();
    if (gScene) gScene->SetTool(kClassMoveTool);
}

// ---------------------------------------------------------------------------------------------
// Frame, buttons and keys

void CreateTool::Update() {
    Tool::Update();
    ScrollDragAtEdge();
}

bool CreateTool::OnLButtonUp(const CPoint& p) {
    const bool used = Tool::OnLButtonUp(p);
    if (!IsDollyStartRelease()) return used;
    // The left button is held on: whatever a press of the tool captured gives way to the
    // dolly, and nothing is added or finished.
    EndCapture();
    return true;
}

bool CreateTool::OnRButtonUp(const CPoint& p) {
    const bool used = Tool::OnRButtonUp(p);
    return used || IsDollyStartRelease();
}

bool CreateTool::OnKeyDown(int virtualKey) {
    if (virtualKey == wnd::VK_ESCAPE) {
        SwitchToMoveTool();
        return true;
    }
    return Tool::OnKeyDown(virtualKey);
}
