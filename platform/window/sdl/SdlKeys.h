#pragma once

// Translation of SDL's keys into virtual-key codes (inside the SDL backend; the test entry
// points are in SdlTesting.h).

namespace wnd::sdl {

// The virtual key for an SDL keycode and scancode; 0 for keys the program has no code for.
// Letters and digits follow the keycode (the layout's meaning), falling back to the key's
// position for layouts whose letters are not Latin.
int VirtualKeyFromSdl(int keycode, int scancode);

}  // namespace wnd::sdl
