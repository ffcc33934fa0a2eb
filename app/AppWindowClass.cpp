/*
 * Looks the name up first and registers only when the lookup fails, so for a name already
 * registered the style, cursor and background passed in have no effect.
 */
#include "app/AppWindowClass.h"

#include "platform/window/Cursor.h"
#include "platform/window/Window.h"

void RegisterWindowClassOnce(const char* name, int systemCursor, wnd::UINT extraStyle,
                             std::optional<std::uint32_t> background) {
    wnd::WNDCLASS existing;
    if (wnd::GetClassInfo(name, &existing)) return;
    wnd::WNDCLASS cls;
    cls.name = name;
    cls.style = wnd::CS_HREDRAW | wnd::CS_VREDRAW | extraStyle;
    cls.cursor = wnd::LoadSystemCursor(systemCursor);
    cls.background = background;
    wnd::RegisterClass(cls);
}
