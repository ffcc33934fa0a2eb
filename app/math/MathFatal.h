#pragma once

// The geometry layer's only fatal path (a singular matrix where the caller promised an
// invertible one). The layer cannot reach App, so it calls a hook: by default the message
// goes to stderr and the program aborts; the application points the hook at its own fatal
// error so the message reaches the log and the user. A handler that returns is not enough to
// continue: MathFatal aborts after it. Tests may throw from the handler.

using MathFatalHandler = void (*)(const char* message);

// Null restores the default handler.
void SetMathFatalHandler(MathFatalHandler handler);

[[noreturn]] void MathFatal(const char* message);
