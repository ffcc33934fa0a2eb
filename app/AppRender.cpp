// The application's side of drawing: the frame of the active list. The program makes the text
// renderer (program/AppInit.cpp); the exit deletes it (AppShutdown.cpp).

#include "app/App.h"
#include "render/Device.h"
#include "render/RenderContext.h"
#include "render/View.h"

void App::RenderControls() {
    if (!gDevice || (mMainFrame && mMainFrame->MovingOrSizing()) || !gView) return;
    RenderContext rc(gView->GetCamera(), gView->GetProjection());
    mActive.RenderReverse(rc);
    rc.FlushDeferred();
}
