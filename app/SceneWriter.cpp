/*
 * Writes the parts of a scene through one Persist in a fixed order. The text and file forms
 * collect that output in memory, so a failed line leaves the file on disk untouched.
 */
#include "app/SceneWriter.h"

#include <cstring>

#include "app/AppSettings.h"
#include "app/DataStream.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/TextSink.h"
#include "platform/system/Files.h"

bool WriteScene(Scene& scene, DataStream& stream) {
    Persist persist(&stream);
    persist.WriteFileVersion(Scene::kFileVersion);
    if (gSettings) gSettings->WriteSceneSettings(persist);
    scene.GetObjectList().Save(persist, ObjectList::SaveOrder::Reload);
    if (scene.HadDefaultProps()) ObjectList::WriteDefaultProps(persist);
    // A live view saves its own state; without a host or view the settings stored in the scene are
    // written instead.
    if (Control* view = scene.Host() ? scene.Host()->ViewControl() : nullptr) {
        view->Save(persist);
    } else {
        scene.ViewSettings().Write(persist);
    }
    // Asked once at the end, covering all the parts above.
    return !persist.WriteFailed();
}

std::string SceneText(Scene& scene) {
    TextSink sink;
    WriteScene(scene, sink);
    return sink.text;
}

bool WriteSceneFile(Scene& scene, const std::string& nativePath, std::string* error) {
    TextSink sink;
    if (!WriteScene(scene, sink)) {
        if (error) *error = "a line of the scene could not be written";
        return false;
    }
    return platform::WriteFileAtomically(nativePath, sink.text, error);
}
