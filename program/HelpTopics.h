#pragma once

// The editor's help: one HTML page per topic in the help folder beside the package
// (gBaseDir + gHelpFilePath, "help\<id>.htm", with the contents "index.htm"), shown by the
// desktop's browser. The program installs ShowHelpTopic as the dialogs' help handler (their
// Help buttons and F1) and the main frame passes the scene's context help to it.

#include <string>

// The folder of the help pages, relative to the base folder: "help\".
extern std::string gHelpFilePath;

// The real path of the page of `helpId`; the contents page when the topic has no page.
std::string HelpTopicPage(int helpId);

// Opens the topic's page with the desktop (xdg-open, one argument, no shell). Nothing happens
// without a scene or while the walkthrough runs.
void ShowHelpTopic(int helpId);
