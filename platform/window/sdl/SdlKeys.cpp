// SDL keycodes to virtual keys: one table for the named keys, arithmetic for the ranges.

#include <SDL.h>

#include "platform/window/VirtualKeys.h"
#include "platform/window/sdl/SdlKeys.h"

namespace wnd::sdl {

namespace {

// Turns an SDL key into a virtual-key code by trying its sources in a fixed order, and the first
// match wins: contiguous keycode ranges by offset, then a linear search of the pair table, then
// the key's physical position. The layout's meaning thus outranks the position, which decides only
// for keycodes that nothing earlier claimed. Nothing is stored between calls.
struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

// Several SDL keys may share one virtual key, as both Enter keys do, so the table cannot be read
// backwards. List an SDL code once, since the search stops at its first match.
const KeyPair kNamedKeys[] = {
    {SDLK_ESCAPE, VK_ESCAPE},       {SDLK_RETURN, VK_RETURN},     {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN},      {SDLK_TAB, VK_TAB},           {SDLK_BACKSPACE, VK_BACK},
    {SDLK_SPACE, VK_SPACE},         {SDLK_PAGEUP, VK_PRIOR},      {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},             {SDLK_HOME, VK_HOME},         {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},               {SDLK_RIGHT, VK_RIGHT},       {SDLK_DOWN, VK_DOWN},
    {SDLK_INSERT, VK_INSERT},       {SDLK_DELETE, VK_DELETE},     {SDLK_PAUSE, VK_PAUSE},
    {SDLK_CAPSLOCK, VK_CAPITAL},    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_LSHIFT, VK_LSHIFT},    {SDLK_RSHIFT, VK_RSHIFT},
    {SDLK_LCTRL, VK_LCONTROL},      {SDLK_RCTRL, VK_RCONTROL},    {SDLK_LALT, VK_LMENU},
    {SDLK_RALT, VK_RMENU},          {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},    {SDLK_MENU, VK_APPS},         {SDLK_HELP, VK_HELP},
    {SDLK_CLEAR, VK_CLEAR},         {SDLK_SELECT, VK_SELECT},     {SDLK_EXECUTE, VK_EXECUTE},
    {SDLK_KP_0, VK_NUMPAD0},        {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},   {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DECIMAL, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},    {SDLK_SEMICOLON, VK_OEM_1},   {SDLK_EQUALS, VK_OEM_PLUS},
    {SDLK_PLUS, VK_OEM_PLUS},       {SDLK_COMMA, VK_OEM_COMMA},   {SDLK_MINUS, VK_OEM_MINUS},
    {SDLK_PERIOD, VK_OEM_PERIOD},   {SDLK_SLASH, VK_OEM_2},       {SDLK_BACKQUOTE, VK_OEM_3},
    {SDLK_LEFTBRACKET, VK_OEM_4},   {SDLK_BACKSLASH, VK_OEM_5},   {SDLK_RIGHTBRACKET, VK_OEM_6},
    {SDLK_QUOTE, VK_OEM_7},
};

}  // namespace

int VirtualKeyFromSdl(int keycode, int scancode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return '0' + (keycode - SDLK_0);
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return VK_F1 + (keycode - SDLK_F1);
    // SDL numbers F13 to F24 apart from F1 to F12, while virtual keys run on: F15 gives VK_F1 + 12
    // + 2.
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) return VK_F1 + 12 + (keycode - SDLK_F13);
    // Keypad 0 follows keypad 9 in SDL's numbering, so it sits in the table instead.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return VK_NUMPAD1 + (keycode - SDLK_KP_1);
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.sdl == keycode) return pair.vk;
    }
    // Letters of non-Latin layouts and keys SDL names by character: by position instead.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    // When the key in the 1 position yields an ampersand, nothing above matches and the position
    // gives '1'. SDL puts 0 after 9, hence its separate test.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH) return VK_OEM_102;
    return 0;
}

}  // namespace wnd::sdl
