#pragma once

// Every host and hook the program installs into the layers below it, in one place and in
// start-up order. Each group goes in at the step of the start-up that has what it needs (the
// crash handler before anything can fail, the device host with the main frame that makes the
// device), so the function is called once per step with that step.

enum class StartStep {
    kEntry,      // main(), before the application object: crash and end handlers, resources
    kSaver,      // saver mode, before the classes initialise: the sound system's entries
    kMainFrame,  // just before the main frame makes the device: the device host and its rules
};

void InstallProgramHooks(StartStep step);
