#pragma once

// Registers one of the program's own window classes the first time it is needed: horizontal
// and vertical redraw styles (plus `extraStyle`), a system cursor, and no background unless
// one is given (the window then draws all of it itself).

#include <cstdint>
#include <optional>

#include "platform/window/Messages.h"

void RegisterWindowClassOnce(const char* name, int systemCursor, wnd::UINT extraStyle = 0,
                             std::optional<std::uint32_t> background = std::nullopt);
