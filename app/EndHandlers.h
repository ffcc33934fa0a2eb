#pragma once

// How the saver ends when the end comes from outside the program:
// - SIGTERM or SIGHUP (the desktop's logout, a screen-saver daemon): the next frame tick
//   closes the main frame as a user's stop does (realtime stops, the log is written, the
//   time-outs come back, exit status 0). Two seconds after the signal the process ends
//   anyway, with the log's waiting lines written out.
// - The X display going away: "Display connection lost" is logged and flushed, and the
//   process ends at once with status 1, since every shutdown step would wait on the dead
//   connection. The instance lock goes with the process.

// Installs both. Call in main() right after the crash handler.
void InstallEndHandlers();
