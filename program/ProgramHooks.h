#pragma once

// Every host and hook the program installs into the layers below it, in one place and in
// start-up order. Each group goes in at the step of the start-up that has what it needs (the
// crash handler before anything can fail, the device host with the main frame that makes the
// device), so the function is called once per step with that step.

enum class StartStep {
    kEntry,      // main(), before the application object: crash and end handlers, resources, the app host
    kSaver,      // saver mode, before the classes initialise: the sound system's entries, the scene's services
    kMainFrame,  // just before the main frame makes the device: the device host and its rules
};

void InstallProgramHooks(StartStep step);

// Takes out what InstallProgramHooks put in at `step` (the entry's handlers stay: they live as
// long as the process), so that a headless run leaves the layers below as it found them. The
// scene's services stay installed: they carry no state.
void RemoveProgramHooks(StartStep step);

// The scene's effects, drawing and walkthrough host (part of the saver step, before the scene is made). Whatever makes
// scenes without the program's start-up (the bake, tests, benchmarks, fuzzing) calls it too,
// so that its scenes are made and walked as the program's are.
void InstallSceneServices();

// What the program answers the render device; the main frame's step installs it.
class DeviceHost;
DeviceHost& ProgramDeviceHost();
