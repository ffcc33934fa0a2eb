#pragma once

// Every host and hook the program installs into the layers below it, in one list and in
// start-up order (program/ProgramHooks.cpp). Each seam goes in at the step of the start-up that
// has what it needs (the crash handler before anything can fail, the device host just before
// the main frame makes the device, the scene host once the scene exists), so the install
// function is called once per step with that step. The program's start-up (main() and
// InitInstance) and the headless start (HeadlessProgram) run the same steps.

#include <vector>

enum class StartStep {
    kCrash,      // main(), first: the crash and end handlers (a headless run's faults are its runner's)
    kEntry,      // main(), before the application object: the resources and the app host
    kSaver,      // saver mode, before the classes initialise: sound, wildlife, the scene's services
    kCaches,     // the resource caches exist: the scene model reaches the textures through them
    kMainFrame,  // just before the main frame makes the device: the device host and its rules
    kFrame,      // the main frame exists: the application's frame host
    kScene,      // the scene document exists: the main frame is its host
};

void InstallProgramHooks(StartStep step);

// Takes out what InstallProgramHooks put in at `step`, last first, so that a headless run leaves
// the layers below as it found them (the crash step's handlers, the resources, the app host and
// the scene's services stay: they live as long as the process or carry no state).
void RemoveProgramHooks(StartStep step);

// The scene's effects, drawing, walkthrough host, region order and sky time (part of the saver
// step, before the scene is made). Whatever makes scenes without the program's start-up (the
// bake, tests, benchmarks, fuzzing) calls it too, so that its scenes are made and walked as the
// program's are.
void InstallSceneServices();

// The seams of the list, for the check that the start-up leaves each one set.
struct ProgramSeam {
    StartStep step;
    const char* name;
    // Declared below with no user yet: nothing installs it until its first user is built.
    bool awaitingFirstUser;
    // Whether the layer below has the program's seam now (null for the crash step's, which the
    // crash process tests check).
    bool (*isSet)();
};
const std::vector<ProgramSeam>& ProgramSeams();

// What the program answers the render device; the main frame's step installs it.
class DeviceHost;
DeviceHost& ProgramDeviceHost();
