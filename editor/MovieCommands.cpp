/*
 * Shows the modal dialogs around a movie export: the answers of the first go to StartMovieExport,
 * and the second is given the path of a finished movie.
 */
#include "editor/MovieCommands.h"

#include "app/App.h"
#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "editor/dialogs/CreateMovieDlg.h"
#include "editor/dialogs/MovieDoneDlg.h"
#include "platform/window/MessageBox.h"
#include "render/CreateMovie.h"

void CreateMovieCommand(wnd::HWND frame) {
    if (!gScene || gScene->IsRealtime()) return;
    CreateMovieDlg dialog(frame);
    if (dialog.DoModal() != wnd::IDOK) return;
    // The camera may have gone while the dialog was open: then there is no path to follow.
    Control* chosen = gApp ? gApp->ResolveHandle(dialog.Camera()) : nullptr;
    // The class is checked before the cast from Control to Object. With no usable camera the
    // export still starts, with a null one.
    Object* camera = chosen && chosen->IsObject() && chosen->IsKindOf(kClassRealtimeCamera) ? static_cast<Object*>(chosen)
                                                                                              : nullptr;
    StartMovieExport(dialog.FilePath(), dialog.Options(), camera);
}

void ShowMovieDone(wnd::HWND frame, const std::string& moviePath) {
    MovieDoneDlg dialog(frame, moviePath);
    dialog.DoModal();
}

