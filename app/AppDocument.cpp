// The application's documents: opening a scene file from outside the main frame, and the
// most-recently-used file list of the profile.

#include <algorithm>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FileHelpers.h"
#include "app/Scene.h"
#include "platform/profile/Profile.h"

namespace {

constexpr int kSaveChangesPrompt = 3501;
constexpr const char* kRecentSection = "Recent File List";

// The list as the profile keeps it, so that the next start finds it ("File1" the newest).
void StoreRecentFiles(const std::vector<std::string>& files, int maxEntries) {
    // Slots past the end of the list are deleted, not left alone: with 2 files and 4 slots, File3
    // and File4 go, so a dropped name cannot return at the next load.
    profile::Profile& p = profile::UserProfile();
    for (int i = 1; i <= maxEntries; ++i) {
        const std::string key = "File" + std::to_string(i);
        if (i <= static_cast<int>(files.size())) {
            p.WriteString(kRecentSection, key, files[static_cast<size_t>(i - 1)]);
        } else {
            p.DeleteValue(kRecentSection, key);
        }
    }
}

}  // namespace

bool App::OpenDocumentFile(const std::string& path) {
    if (!gScene || gScene->IsRealtime()) return false;
    // Asked before Open, so a refusal leaves the current scene as it was.
    if (!gScene->PromptSaveChanges(kSaveChangesPrompt)) return false;
    return gScene->Open(path);
}

void App::LoadStdProfileSettings(int maxEntries) {
    // A negative count becomes 0, which also turns AddToRecentFileList into a no-op.
    mMaxRecentFiles = std::max(0, maxEntries);
    mRecentFiles.clear();
    for (int i = 1; i <= mMaxRecentFiles; ++i) {
        const std::string name =
            profile::UserProfile().GetString(kRecentSection, "File" + std::to_string(i), "");
        // Gaps close up in memory: File1 and File3 without File2 load as two neighbouring entries.
        if (!name.empty()) mRecentFiles.push_back(name);
    }
}

void App::AddToRecentFileList(const std::string& path) {
    if (path.empty() || mMaxRecentFiles <= 0) return;
    // The old entry goes first, whatever its case, so reopening a file moves it to the front under
    // its latest spelling and a full list loses no other name.
    std::erase_if(mRecentFiles, [&](const std::string& name) { return EqualsNoCase(name, path); });
    mRecentFiles.insert(mRecentFiles.begin(), path);
    if (static_cast<int>(mRecentFiles.size()) > mMaxRecentFiles) mRecentFiles.resize(static_cast<size_t>(mMaxRecentFiles));
    StoreRecentFiles(mRecentFiles, mMaxRecentFiles);
}

void App::RemoveFromRecentFileList(const std::string& path) {
    // The profile is written only when something was removed.
    if (std::erase_if(mRecentFiles, [&](const std::string& name) { return EqualsNoCase(name, path); }) == 0) return;
    StoreRecentFiles(mRecentFiles, mMaxRecentFiles);
}
