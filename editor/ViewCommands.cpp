/*
 * Thin handlers that pass the walkthrough settings and printing to gView when there is one, and
 * the saver package to its writer.
 */
#include "editor/ViewCommands.h"

#include <string>

#include "app/FileDialogs.h"
#include "app/SaverPackage.h"
#include "app/Scene.h"
#include "editor/dialogs/RealtimeSettings.h"
#include "render/View.h"

void RealtimeSettingsCommand() {
    if (gView) gView->OnRealtimeSettings();
}

bool RunRealtimeSettingsDialog(wnd::HWND parent) {
    RealtimeSettings dialog(parent);
    return dialog.DoModal() == wnd::IDOK;
}

void PrintCommand() {
    if (gView) gView->OnFilePrint();
}

void PrintScreenShotCommand(wnd::HWND frame) {
    // A missing scene does not stop this; a missing view or a running walkthrough does.
    if (!gView || (gScene && gScene->IsRealtime())) return;
    std::string path;
    if (OpenScreenShotDialog(path, frame)) gView->PrintScreenShot(path);
}

void BuildSaverPackageCommand() { BuildSaverPackage(); }
