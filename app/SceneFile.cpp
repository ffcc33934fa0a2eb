// Opening scene files, and the view-camera sections kept for the scene writer.

#include <algorithm>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/Ground.h"
#include "app/FilePaths.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneHost.h"

namespace {

std::string ViewSectionName(int i) { return "[ViewSettings " + std::to_string(i) + "]"; }

}  // namespace

void ViewSettingsRecord::Read(Persist& persist) {
    DataStream* stream = persist.Stream();
    if (!stream) return;
    for (int i = 0; i < 2; ++i) {
        const std::uint64_t position = stream->Tell();
        const std::string section = ViewSectionName(i);
        if (!persist.SeekKey(section)) {
            stream->Seek(position);
            continue;
        }
        char unused[4];
        persist.ReadRaw(section, unused, sizeof unused);
        persist.ReadVec3("Eye", eye[i], eye[i]);
        persist.ReadVec3("At", at[i], at[i]);
        present[i] = true;
    }
    hasCurrent = persist.ReadInt("ViewSetting", current, current);
}

void ViewSettingsRecord::Write(Persist& persist) const {
    for (int i = 0; i < 2; ++i) {
        if (!present[i]) continue;
        persist.WriteRaw(ViewSectionName(i), "");
        persist.WriteVec3("Eye", eye[i]);
        persist.WriteVec3("At", at[i]);
    }
    if (hasCurrent) persist.WriteInt("ViewSetting", current);
}

bool Scene::Open(const std::string& path) {
    App::Log("Opening %s", path.c_str());
    if (!gBaseDir.empty()) ChangeFolder(gBaseDir);
    std::unique_ptr<DataStream> stream = gDataStore ? gDataStore->Open(path) : nullptr;
    if (!stream) {
        App::Error(1100, path);
        return false;
    }
    return OpenStream(*stream, path);
}

bool Scene::OpenStream(DataStream& stream, const std::string& path) {
    if (mHost) mHost->BeginWaitCursor();
    struct EndWait {
        SceneHost* host;
        ~EndWait() {
            if (host) host->EndWaitCursor();
        }
    } endWait{mHost};

    Persist persist(&stream);
    if (!persist.CheckFileVersion(kFileVersion)) {
        App::Error(3504, path);
        return false;
    }
    // Every class is checked before anything is cleared, so a file from another program (or a
    // damaged one) leaves the current document as it was.
    std::string unknown;
    if (ObjectList::FindUnknownClass(stream, &unknown)) {
        App::Log("Scene::Open: %s names the unknown class %s", path.c_str(), unknown.c_str());
        App::Error(3504, path);
        return false;
    }

    Clear();
    if (gSettings) gSettings->ReadSceneSettings(persist);
    std::string badClass;
    if (!mObjects.Load(persist, nullptr, &badClass)) {
        Init(true);
        App::Error(3504, path);
        return false;
    }
    const std::vector<int> hidden = mObjects.HiddenClasses();

    Init(false);
    mHadDefaultProps = ObjectList::ReadDefaultProps(persist);
    ReadViewSettings(persist);

    const std::vector<Object*> objects = mObjects.Objects();
    for (Object* o : objects) {
        o->OnAddedToScene();
        NotifyListeners(kNotifyAdded, o, 4);
    }
    mPath = path;
    if (mHost) {
        mHost->SetEditorUiVisible(true);
        mHost->UpdateTitleAndMenus();
    }
    ApplyPendingChanges(true);
    // The first update drops what the file left without meaning (an empty group deletes
    // itself). A group that held such an object would then name a deleted member, and may be
    // empty in its turn: the update runs again while one deleted something, at most once per
    // object, so that the opened scene holds no dangling member.
    for (std::size_t pass = 0; pass <= objects.size(); ++pass) {
        mObjects.Update();
        const bool deleted = !mPendingDelete.empty();
        ApplyPendingChanges(true);
        if (!deleted) break;
    }

    SetHiddenClasses(hidden);
    if (mGround) mGround->InvalidateRect(nullptr);
    if (gSettings) {
        gSettings->SetAutoDim(std::find(hidden.begin(), hidden.end(), static_cast<int>(kClassDimension)) ==
                              hidden.end());
    }
    if (mHost) mHost->AddRecentFile(path);
    mModified = false;
    mLastSaveTime = gTime;
    return true;
}

void Scene::ReadViewSettings(Persist& persist) {
    DataStream* stream = persist.Stream();
    const std::uint64_t at = stream ? stream->Tell() : 0;
    mViewSettings = ViewSettingsRecord();
    mViewSettings.Read(persist);
    if (Control* view = mHost ? mHost->ViewControl() : nullptr) {
        if (stream) stream->Seek(at);
        view->Load(persist);
    }
}
