/*
 * Offers the finished movie to the desktop's player or to InstallScreenSaver. Playing keeps the
 * dialog open even when it fails, while installing ends it.
 */
#include "editor/dialogs/MovieDoneDlg.h"

#include <utility>

#include "app/App.h"
#include "editor/commands/EditorCommands.h"
#include "editor/MovieCommands.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"

using namespace wnd;

MovieDoneDlg::MovieDoneDlg(HWND parent, std::string moviePath)
    : SkinnedDialog(kTemplate, parent), mMoviePath(std::move(moviePath)) {}

bool MovieDoneDlg::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    return SkinnedDialog::OnInitDialog();
}

bool MovieDoneDlg::OnCommand(int id, int code, HWND) {
    if (code != dlg::BN_CLICKED) return false;
    if (id == kPlay) {
        // The desktop's player, handed the file alone: the dialog stays for the next choice.
        std::string error;
        // Only the player gets the path in native form; the log and the screen saver use it as
        // stored. A failure is logged without a message to the user.
        if (!platform::OpenWithDesktop(platform::ToNativePath(mMoviePath), &error)) {
            App::Log("Unable to play %s: %s", mMoviePath.c_str(), error.c_str());
        }
        return true;
    }
    if (id == kInstall) {
        InstallScreenSaver(mMoviePath);
        EndDialog(wnd::IDOK);
        return true;
    }
    return false;
}
