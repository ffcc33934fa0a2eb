#pragma once

// The program's services of every scene (Scene::SetServices), which the scene-services step of
// the program's hooks installs (InstallSceneServices).

#include "app/Scene.h"

SceneServices ProgramSceneServices();
