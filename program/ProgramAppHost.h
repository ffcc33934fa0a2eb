#pragma once

// The program's answers to the application object (AppHost): the prompt dialog, the
// renderer's caches and frame, and the text renderer and the sound system, which the program
// owns and the App's exit deletes at their steps.

// Installs the program's host. The program's entry does it (InstallProgramHooks, kEntry);
// whatever builds an App without the program's start-up (the bake, the scene generator, tests,
// benchmarks, fuzz targets) calls it before its App exists, so that the App reaches the same
// layers and ends in the same order. Calling it again changes nothing.
void InstallAppHost();

// Saver start-up: the sound system is made at step 15 and its device opened at step 21, once
// the main frame exists; the exit deletes it (step 8).
void MakeSoundSystem();
void OpenSoundSystem();
