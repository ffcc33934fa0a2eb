#include "app/SceneWriter.h"

#include <cstring>

#include "app/AppSettings.h"
#include "app/DataStream.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "platform/system/Files.h"

namespace {

// A stream that collects what is written into a string.
class TextSink final : public DataStream {
public:
    std::string text;

    void Close() override {}
    std::size_t Read(void*, std::size_t) override { return 0; }
    std::size_t Write(const void* buffer, std::size_t count) override {
        text.append(static_cast<const char*>(buffer), count);
        return count;
    }
    std::size_t ReadLine(char* buffer, std::size_t size) override {
        if (size) buffer[0] = 0;
        return 0;
    }
    std::size_t WriteLine(std::string_view line) override {
        text.append(line).append(1, '\n');
        return line.size() + 1;
    }
    void Seek(std::uint64_t) override {}
    void SeekEnd() override {}
    std::uint64_t Tell() override { return text.size(); }
    bool IsOpen() const override { return true; }
    std::uint64_t GetSize() override { return text.size(); }
};

}  // namespace

bool WriteScene(Scene& scene, DataStream& stream) {
    Persist persist(&stream);
    persist.WriteFileVersion(Scene::kFileVersion);
    if (gSettings) gSettings->WriteSceneSettings(persist);
    scene.GetObjectList().Save(persist, ObjectList::SaveOrder::Reload);
    if (scene.HadDefaultProps()) ObjectList::WriteDefaultProps(persist);
    if (Control* view = scene.Host() ? scene.Host()->ViewControl() : nullptr) {
        view->Save(persist);
    } else {
        scene.ViewSettings().Write(persist);
    }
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
