#pragma once

// The program's start-up over the application object's steps, in the fixed order of the three
// screen-saver modes (program/AppInit.cpp names each step); the App's exit (App::Shutdown)
// takes down what it made. main() runs it once; the tests of the start-up run it on their own
// App.

class App;

// Starts `app` in the mode its command line chose: preview mode shows its picture, configure
// mode the saver settings dialog (then false: the program ends), saver mode everything up to
// the saver run. False when the program is to end at once (a second instance, a gone preview
// host, configure mode).
bool InitInstance(App& app);

// Start-up steps 8 to 11 and 13: the interface skin, font and text colours, the profile's
// recent files, the font list text and the tools' cursors.
void StartInterface(App& app);

// Start-up steps 15 to 26, saver mode up to its run: the sound system, the saver's hooks, the
// classes' initialisation, the text renderer, the effect pool, the caches, the main frame with
// its device, the shaders, the sound device, the settings, the default textures and the scene
// document with a new document. The saver run (RunSaver) is the caller's; the editor stage
// (HeadlessProgram) stops before it.
void StartSaverMode(App& app);

// Start-up step 19: the main frame's hooks (InstallProgramHooks, kMainFrame), the main frame
// with the view, the viewport and the render device, the frame as the App's frame host and the
// view's control part at the head of the active list.
void CreateMainFrame(App& app);
