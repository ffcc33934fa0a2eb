#pragma once

// Another X11 client, for tests: plain windows standing in for a screen-saver host's preview
// area (tests embed the preview into one, destroy it and watch the preview end), and another
// program's side of the clipboard. They use their own connection to $DISPLAY, as a separate
// program would.

#include <cstdint>
#include <functional>
#include <string>

namespace wnd::foreignhost {

// True when $DISPLAY names an X server we can connect to.
bool Available();

// A mapped top-level window of the given size with a grey background; 0 on failure.
// `takesButtons` makes the host select button presses itself, as toolkit hosts do (X11
// gives those to one client only, so the embedded side's own request for them fails).
// `covered` fills its whole area with a mapped green (0x20A040) child window of its own, as a
// toolkit host's widget does.
unsigned long Create(int width, int height, bool takesButtons = false, bool covered = false);
// Destroys it (as the host would); false for an unknown id.
bool Destroy(unsigned long id);
// A pixel as the X server has it, as 0x00RRGGBB; false when the window is gone.
bool ReadPixel(unsigned long id, int x, int y, std::uint32_t* rgb);
// The clipboard as another program sees it. ReadClipboard asks the CLIPBOARD selection's owner
// for `type` and calls `pump` while it waits (so that an owner in this very process can answer);
// false when refused or after about two seconds.
bool ReadClipboard(const std::string& type, std::string* bytes, const std::function<void()>& pump);
// The window that owns the CLIPBOARD selection; 0 when nobody does.
unsigned long ClipboardOwner();
// Owns the CLIPBOARD selection over a connection of its own, offering `bytes` under `type`, and
// answers requests for `serveMs` or until another client takes the selection. Meant for a forked
// child, which then stands for another program.
void OfferClipboard(const std::string& type, const std::string& bytes, int serveMs);
// Closes the connection and every window still made through it.
void CloseAll();

}  // namespace wnd::foreignhost
