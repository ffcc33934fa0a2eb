// The application's documents: opening a scene file from outside the main frame, and the
// most-recently-used file list of the profile.

#include <algorithm>
#include <string>

#include "app/App.h"
#include "app/FileHelpers.h"
#include "app/Scene.h"
#include "platform/profile/Profile.h"

namespace {

constexpr int kSaveChangesPrompt = 3501;
constexpr const char* kRecentSection = "Recent File List";

}  // namespace

bool App::OpenDocumentFile(const std::string& path) {
    if (!gScene || gScene->IsRealtime()) return false;
    if (!gScene->PromptSaveChanges(kSaveChangesPrompt)) return false;
    return gScene->Open(path);
}

void App::LoadStdProfileSettings(int maxEntries) {
    mMaxRecentFiles = std::max(0, maxEntries);
    mRecentFiles.clear();
    for (int i = 1; i <= mMaxRecentFiles; ++i) {
        const std::string name =
            profile::UserProfile().GetString(kRecentSection, "File" + std::to_string(i), "");
        if (!name.empty()) mRecentFiles.push_back(name);
    }
}

void App::AddToRecentFileList(const std::string& path) {
    if (path.empty() || mMaxRecentFiles <= 0) return;
    std::erase_if(mRecentFiles, [&](const std::string& name) { return EqualsNoCase(name, path); });
    mRecentFiles.insert(mRecentFiles.begin(), path);
    if (static_cast<int>(mRecentFiles.size()) > mMaxRecentFiles) mRecentFiles.resize(static_cast<size_t>(mMaxRecentFiles));
}
