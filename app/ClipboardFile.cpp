/*
 * Moves a file through one in-memory string in either direction, in binary mode so that no line
 * ending is translated.
 */
#include "app/ClipboardFile.h"

#include <cstdio>
#include <fstream>

#include "platform/window/Clipboard.h"

bool CopyFileToClipboard(const std::string& path, const std::string& clipboardType) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    file.seekg(0, std::ios::end);
    const std::streamoff length = file.tellg();
    // tellg gives -1 on failure. The size is checked before the buffer is allocated, so an
    // oversized file costs no memory.
    if (length < 0 || static_cast<unsigned long long>(length) > wnd::kMaxClipboardDataBytes) return false;
    file.seekg(0, std::ios::beg);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (!file.read(bytes.data(), length)) return false;  // a short read copies nothing
    return wnd::SetClipboardData(clipboardType, bytes);
}

bool PasteClipboardToFile(const std::string& path, const std::string& clipboardType) {
    std::string bytes;
    if (!wnd::GetClipboardData(clipboardType, &bytes) || bytes.empty()) return false;
    bool written = false;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        // The flush forces buffered bytes out now, so that a full disk shows in the result.
        written = static_cast<bool>(file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush());
    }
    // The stream has closed at the end of its scope, since some systems refuse to remove an open
    // file.
    if (!written) std::remove(path.c_str());
    return written;
}
