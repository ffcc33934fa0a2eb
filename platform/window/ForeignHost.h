#pragma once

// Plain X11 windows of another client, standing in for a screen-saver host's preview area:
// tests embed the preview into one, destroy it and watch the preview end. They use their own
// connection to $DISPLAY, as a separate host program would.

#include <cstdint>

namespace wnd::foreignhost {

// True when $DISPLAY names an X server we can connect to.
bool Available();

// A mapped top-level window of the given size with a grey background; 0 on failure.
// `takesButtons` makes the host select button presses itself, as toolkit hosts do (X11
// gives those to one client only, so the embedded side's own request for them fails).
unsigned long Create(int width, int height, bool takesButtons = false);
// Destroys it (as the host would); false for an unknown id.
bool Destroy(unsigned long id);
// A pixel as the X server has it, as 0x00RRGGBB; false when the window is gone.
bool ReadPixel(unsigned long id, int x, int y, std::uint32_t* rgb);
// Closes the connection and every window still made through it.
void CloseAll();

}  // namespace wnd::foreignhost
