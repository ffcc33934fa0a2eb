#pragma once

// Screen-saver and power time-outs. While a walkthrough or a movie runs the desktop must not
// blank or lock; the wish is carried out through SDL's screen-saver inhibition, which ends
// with the process (a crash restores the desktop's time-outs by itself).

namespace platform {

// Inhibits (true) or allows (false) the desktop's screen saver and display power-down.
// Before SDL's video is up the wish is recorded and applied when video starts; without a
// display it changes nothing.
void InhibitScreenSaver(bool inhibit);

// The last wish (false until InhibitScreenSaver(true) is called).
bool ScreenSaverInhibitWanted();

// True when the video layer is up and the desktop's screen saver is held off at this moment.
bool ScreenSaverInhibitActive();

// The window layer calls this right after it has started SDL's video, so that a wish made
// before is carried out.
void ApplyScreenSaverWish();

}  // namespace platform
