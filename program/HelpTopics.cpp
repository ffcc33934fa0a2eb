/*
 * Maps a help id to an HTML page under the base folder and opens it on the desktop, logging a
 * missing page or a failed open.
 */
#include "program/HelpTopics.h"

#include "app/FilePaths.h"
#include "app/Log.h"
#include "app/Scene.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"

std::string gHelpFilePath = "help\\";

std::string HelpTopicPage(int helpId) {
    const std::string folder = gBaseDir + gHelpFilePath;
    // Id 12 gives "help\12.htm" under gBaseDir, with separators made native; the index page below
    // is returned without checking that it exists.
    const std::string page = platform::ToNativePath(folder + std::to_string(helpId) + ".htm");
    if (platform::IsRegularFile(page)) return page;
    Log("ShowHelpTopic: no page for topic %d", helpId);
    return platform::ToNativePath(folder + "index.htm");
}

void ShowHelpTopic(int helpId) {
    if (!gScene || gScene->IsRealtime()) return;
    const std::string page = HelpTopicPage(helpId);
    std::string error;
    if (!platform::OpenWithDesktop(page, &error)) Log("ShowHelpTopic: cannot open %s: %s", page.c_str(), error.c_str());
}
