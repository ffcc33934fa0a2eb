#pragma once

// The program's answers to the application object (AppHost): the prompt dialog, the
// renderer's caches and frame, and the text renderer and the sound system, which the program
// owns and the App's exit deletes at their steps.

// Installs the program's host. The program's entry does it (InstallProgramHooks, kEntry);
// whatever builds an App without the program's start-up (the bake, the scene generator, tests,
// benchmarks, fuzz targets) calls it before its App exists, so that the App reaches the same
// layers and ends in the same order. Calling it again changes nothing.
// `kUnseen` answers every prompt as nobody there to ask would (IDCANCEL) without drawing it: for
// headless runs that open many bad inputs, where the dialog's drawing would be most of the work.
enum class PromptDrawing { kDialog, kUnseen };
void InstallAppHost(PromptDrawing prompts = PromptDrawing::kDialog);
// Whether the App asks the program's host (in either prompt drawing).
bool ProgramAppHostInstalled();

// Saver start-up: the sound system is made at step 15 and its device opened at step 21, once
// the main frame exists; the exit deletes it (step 8).
void MakeSoundSystem();
void OpenSoundSystem();
