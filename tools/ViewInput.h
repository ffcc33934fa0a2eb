#pragma once

// The current view's input as the editing tools read it.

#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "render/View.h"

// The window the current view takes its mouse and keys through; null without one.
inline wnd::HWND ViewInputWindow() {
    ViewportLink* link = gView ? gView->GetViewportLink() : nullptr;
    return link ? link->GetInputWindow() : nullptr;
}

// Whether the key was down when the input message being handled was sent (not the key's state
// now, which may already have moved on).
inline bool KeyHeldAtMessage(int virtualKey) { return wnd::GetKeyState(virtualKey) < 0; }
