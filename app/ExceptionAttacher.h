#pragma once

// The program's crash handler: an escaping fault, abort or C++ exception leaves ERRORLOG.TXT
// and CRASH.DMP in the base folder, is logged, and starts the crash-report sender Faultpost
// (the "faultpost" program beside this one) with this program's file name as its argument.

#include <string>

// Installs the handler. Call first thing in main(), before any other thread starts. The
// environment variable TW_FAULTPOST, read here, names another sender program (tests use it).
void InstallCrashHandler();

// Where the report files go: the base folder (`gBaseDir`, designed form with a trailing
// backslash), known once the data store has chosen it. Before this call a crash writes no
// report and ends the way the system ends it.
void SetCrashReportFolder(const std::string& baseDir);

// The forced crash of the "crashtest" key combination: logs "CrashTest: Forcing a crash" and
// faults, reaching the same report as any other fault. Does nothing (and answers false) unless
// "crashtest" was on the command line.
bool CrashTest();
