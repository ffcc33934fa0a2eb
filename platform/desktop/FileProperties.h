#pragma once

// Showing a file's properties the way the desktop's file manager shows them: the freedesktop
// file-manager interface (org.freedesktop.FileManager1.ShowItemProperties) over the session
// bus, called through dbus-send with an argument vector. Nobody is waited for: when no file
// manager answers, nothing happens.

#include <string>

namespace platform {

// The file's URI as the interface takes it: "file://" and the absolute path, every byte but
// the unreserved ones and '/' percent-encoded (a ',' too, which dbus-send would read as the
// end of an array element).
std::string FileUri(const std::string& absolutePath);

// Asks for the properties window of `path` (made absolute against the working folder). False
// only when the request could not be started at all.
bool ShowFileProperties(const std::string& path);

}  // namespace platform
