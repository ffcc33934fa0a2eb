#pragma once

// Writing a zip archive (the PKZIP format, deflate-compressed entries, no folders), over
// minizip. The archive is written to a temporary file beside its path and renamed over the
// path only when it was finished without an error: a failed write never leaves a damaged
// archive under the name, and an older archive of that name stays until the new one is whole.

#include <memory>
#include <string>

namespace platform {

class ZipWriter {
public:
    ZipWriter();
    // Abandons an archive that was not closed (the temporary file is removed).
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Starts an archive that will replace any file at `path`. False when the temporary file
    // cannot be made (the folder is missing or not writable).
    bool Create(const std::string& path);
    bool IsOpen() const;
    // Adds the whole file at `sourcePath` as entry `entryName`, stamped with the file's
    // modification time. Answers 0 on success, else -1 (a file that cannot be read adds
    // nothing; a failed write spoils the archive, and Close then fails).
    int AddFile(const std::string& sourcePath, const std::string& entryName);
    // Finishes the archive, flushes it and puts it at its path. False when any step failed;
    // the path is then left as it was before Create.
    bool Close();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
