#pragma once

// The window that shows how far a lightmap bake has come and lets the user cancel it. The
// builder asks for one at its start and closes it by destroying it; the program supplies the
// window (without one, a bake runs unseen and cannot be cancelled).
//
// Calling pattern, as the builder follows it: Open (caption, &cancel); SetRange (total); now
// and then SetPos (done) and a round of the window's own messages (Window) while IsOpen.
// User-interface thread only.

#include <memory>
#include <string>

#include "platform/window/WinTypes.h"

class LightmapProgress {
public:
    virtual ~LightmapProgress() = default;

    // Clears `*cancel` and shows the window with the caption; `*cancel` becomes true when the
    // user cancels. False when the window could not be shown.
    virtual bool Open(const std::string& caption, bool* cancel) = 0;
    // The bar runs from 0 to `total`.
    virtual void SetRange(int total) = 0;
    virtual void SetPos(int done) = 0;
    virtual bool IsOpen() const = 0;
    // The window whose messages (its own and its children's) the bake serves while it runs.
    virtual wnd::HWND Window() const = 0;
};

// Makes the progress window of a bake; the program installs it at start-up.
using LightmapProgressMaker = std::unique_ptr<LightmapProgress> (*)();
void SetLightmapProgressMaker(LightmapProgressMaker maker);
LightmapProgressMaker GetLightmapProgressMaker();
// A new progress window, or null when no maker is installed.
std::unique_ptr<LightmapProgress> MakeLightmapProgress();
