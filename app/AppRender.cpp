// The application's side of drawing: the text renderer and the frame of the active list.

#include <memory>

#include "app/App.h"
#include "render/Device.h"
#include "render/RenderContext.h"
#include "render/TextRenderer.h"
#include "render/View.h"

void App::CreateTextRenderer() {
    mTextRenderer = std::make_unique<TextRenderer>();
    SetTextDrawing(mTextRenderer.get());
}

void App::DeleteTextRenderer() {
    if (GetTextDrawing() == mTextRenderer.get()) SetTextDrawing(nullptr);
    mTextRenderer.reset();
}

void App::RenderControls() {
    if (!gDevice || (mMainFrame && mMainFrame->MovingOrSizing()) || !gView) return;
    RenderContext rc(gView->GetCamera(), gView->GetProjection());
    mActive.RenderReverse(rc);
    rc.FlushDeferred();
}
