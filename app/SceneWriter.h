#pragma once

// The scene writer of the content tools: the inverse of Scene::Open. It writes the file
// version, the scene settings, the object part (ObjectList::Save), the class default
// properties when the opened file carried them, and the view cameras, so that a scene written
// and read back is the same scene. The program itself never saves a scene.

#include <string>

class DataStream;
class Scene;

// Writes the scene to the stream; false when a line did not go out whole.
bool WriteScene(Scene& scene, DataStream& stream);
// Writes the scene as the text of a file.
std::string SceneText(Scene& scene);
// Writes the file at a real path, replacing it whole or not at all; `error` (when given) says
// why it failed.
bool WriteSceneFile(Scene& scene, const std::string& nativePath, std::string* error = nullptr);
