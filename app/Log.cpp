#include "app/Log.h"

#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/LogFile.h"
#include "platform/res/Resources.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

namespace {

bool gLogBuffered = false;
DeviceErrorDescriber gDescribeDeviceError = nullptr;

bool Terminating() { return gApp && gApp->IsTerminating(); }

}  // namespace

void SetLogBuffered(bool buffered) {
    gLogBuffered = buffered;
    if (!buffered) gLog.Flush();
}

void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogV(format, args);
    va_end(args);
}

void LogV(const char* format, va_list args) {
    if (Terminating()) return;
    char message[4096];
    std::vsnprintf(message, sizeof message, format, args);
    gLog.WriteLine(message, !gLogBuffered);
}

void Fatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FatalV(format, args);
    va_end(args);
}

void FatalV(const char* format, va_list args) {
    if (gApp) {
        if (gApp->IsTerminating()) return;
        gApp->MarkTerminating();
        gApp->CloseLoadingWindow();
    }
    char message[4096] = "";
    if (format) std::vsnprintf(message, sizeof message, format, args);
    if (message[0]) {
        // The message goes to the log before anything else can fail; the terminating flag
        // that silences Log is already set, so write the line directly.
        gLog.WriteLine(message, true);
        // A full-screen walkthrough would cover the box: its windows go out of the way first.
        for (wnd::HWND top : wnd::GetTopLevelWindows()) {
            if (wnd::IsFullscreenDesktop(top)) {
                wnd::SetFullscreenDesktop(top, false);
                wnd::ShowWindow(top, wnd::SW_HIDE);
            }
        }
        const char* caption = res::LoadResString(1103);
        wnd::MessageBox(nullptr, message, caption ? caption : "Error", wnd::MB_ICONERROR);
    } else {
        gLog.WriteLine("Terminating without message", true);
    }
    // The application comes down in its order now, while everything it releases still lives.
    if (gApp) gApp->Shutdown();
    std::exit(1);
}

void FatalId(int stringId, const std::string& argument) {
    // A name from outside (a scene or file name) is an argument, never a format.
    Fatal("%s", res::FormatResString(stringId, argument).c_str());
}

void Error(int stringId, const std::string& argument) {
    if (Terminating()) return;
    const std::string text = res::FormatResString(stringId, argument);
    Log("%s", text.c_str());
    App::Prompt(stringId, argument, MB_ICONERROR);
}

void SetDeviceErrorDescriber(DeviceErrorDescriber describer) { gDescribeDeviceError = describer; }

DeviceErrorDescriber GetDeviceErrorDescriber() { return gDescribeDeviceError; }

void ReportDirectXError(long code) {
    const char* description = gDescribeDeviceError ? gDescribeDeviceError(code) : nullptr;
    Log("DirectX error %lXH: %s", static_cast<unsigned long>(code) & 0xFFFFFFFFul,
        description ? description : "Unknown error");
    FatalId(3519, "");
}

void CheckDxResult(long code) {
    if (code < 0) ReportDirectXError(code);
}
