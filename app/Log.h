#pragma once

// The program's log and its error and fatal-error paths, for every layer from the data layer
// up. The line format and the file are LogFile's (app/LogFile.h). Once the application is
// terminating (a fatal error, or its exit has begun) nothing more is logged or shown.
// User-interface thread, like the rest of the application; the crash handler writes the log
// file by its own path.

#include <cstdarg>
#include <string>

// One line in the log, printf-style (at most 4095 characters).
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogV(const char* format, va_list args);
// While realtime runs, log lines stay buffered so that logging does not stall frames; ending
// the buffering writes them out.
void SetLogBuffered(bool buffered);

// Logs the message, shows it in an error box and ends the program with exit code 1, after the
// application's own end (App::Shutdown). Returns only when the application is already
// terminating (a second fatal error, or one during its exit), as a no-op.
void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FatalV(const char* format, va_list args);
// Fatal with string `stringId` formatted with `argument` (an argument, never a format).
void FatalId(int stringId, const std::string& argument);
// String `stringId` formatted with `argument`: logged, then shown through the prompt dialog
// with the error icon. Nothing while terminating.
void Error(int stringId, const std::string& argument);

// A failed device call: logs "DirectX error %XH: %s" and ends the program with string 3519.
void ReportDirectXError(long code);
// Calls ReportDirectXError for a failure code (negative); success codes pass.
void CheckDxResult(long code);
// The description of a device error code; the program installs the device layer's table.
using DeviceErrorDescriber = const char* (*)(long code);
void SetDeviceErrorDescriber(DeviceErrorDescriber describer);
DeviceErrorDescriber GetDeviceErrorDescriber();
