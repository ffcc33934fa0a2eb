#pragma once

// A file's bytes through the clipboard under a type of the program's own: the scene's copy and
// paste move their private scene text this way. The clipboard may hold another program's
// bytes under our type, so what PasteClipboardToFile writes is outside data that the reader
// checks like any file.

#include <string>

// Puts the whole file on the clipboard under `clipboardType`. False when the file cannot be
// read whole, is larger than the clipboard takes, or the clipboard refused it.
bool CopyFileToClipboard(const std::string& path, const std::string& clipboardType);

// Writes the clipboard's bytes under `clipboardType` to the file (replacing it). False when
// the clipboard holds no such bytes, holds zero bytes, or the file could not be written whole;
// the file is then removed.
bool PasteClipboardToFile(const std::string& path, const std::string& clipboardType);
