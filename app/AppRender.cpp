// The application's side of drawing: the frame of the active list and the text renderer, both
// carried out by the host (the program makes and owns the text renderer; the exit deletes it
// through DeleteTextRenderer, AppShutdown.cpp).

#include "app/App.h"
#include "app/AppHost.h"

void App::RenderControls() {
    // The frame is not drawn while the user drags or sizes it.
    if (mMainFrame && mMainFrame->MovingOrSizing()) return;
    GetAppHost().RenderControls(mActive);
}

void App::CreateTextRenderer() { GetAppHost().CreateTextRenderer(); }

void App::DeleteTextRenderer() { GetAppHost().DeleteTextRenderer(); }
