// The view's commands of the main frame beyond the camera settings: the walkthrough's settings,
// printing and files dropped on the view.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FilePaths.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/TempFile.h"
#include "platform/image/Image.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/window/DropFiles.h"
#include "platform/window/MessageBox.h"
#include "render/Device.h"
#include "render/View.h"

namespace {

View::SettingsDialog gSettingsDialog = nullptr;
View::ControlColour gControlColour = nullptr;
bool gSettingsOpen = false;

// The system's print command; it takes the picture's file and queues it for the default printer.
constexpr const char* kPrintCommand = "lp";

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The largest screen shot read for printing.
constexpr std::size_t kMaxShotBytes = 256u << 20;

// A BMP file read from disk, wherever it lies (a chosen screen shot need not be a data file).
std::unique_ptr<img::Image> LoadShot(const std::string& path) {
    std::string bytes;
    if (!platform::ReadSmallFile(platform::ToNativePath(path), bytes, kMaxShotBytes)) return nullptr;
    auto image = std::make_unique<img::Image>();
    if (!img::DecodeBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), *image) || image->Empty()) {
        return nullptr;
    }
    return image;
}

}  // namespace

void View::SetRealtimeSettingsDialog(SettingsDialog dialog) { gSettingsDialog = dialog; }
View::SettingsDialog View::GetRealtimeSettingsDialog() { return gSettingsDialog; }
void View::SetControlColourHook(ControlColour hook) { gControlColour = hook; }
View::ControlColour View::GetControlColourHook() { return gControlColour; }

bool View::OnCommand(int commandId) {
    switch (commandId) {
        case kCommandTopDown: OnTopDown(); return true;
        case kCommandPerspective: OnPerspective(); return true;
        case kCommandZoomToSelection: OnZoomToSelection(); return true;
        case kCommandRealtime: OnRealtimeSettings(); return true;
        case kCommandPrint: OnFilePrint(); return true;
        default: return false;
    }
}

void View::OnRealtimeSettings() {
    if (gSettingsOpen || !gSettingsDialog || (gScene && gScene->IsRealtime())) return;
    // The tab of the setting shown, not the realtime tab that may have asked for the dialog.
    if (SceneHost* host = gScene ? gScene->Host() : nullptr) host->SelectViewTab(kCommandTopDown + mCurrent);
    gSettingsOpen = true;
    const bool ok = gSettingsDialog(GetHwnd());
    gSettingsOpen = false;
    if (ok && gScene) gScene->StartRealtime();
}

void View::OnDropFiles(wnd::WPARAM drop) {
    std::string first;
    if (wnd::DragQueryFileCount(drop) > 0) first = wnd::DragQueryFile(drop, 0);
    wnd::DragFinish(drop);
    if (!gScene || gScene->IsRealtime() || first.empty() || !gApp) return;
    gApp->OpenDocumentFile(MakeRelativePath(ToDesignedPath(first)));
}

void View::PrintScreenShot(const std::string& file) {
    if (!gScene || gScene->IsRealtime() || file.empty() || mPrintBitmap || mPrinting) return;
    mPrintBitmap = LoadShot(file);
    if (!mPrintBitmap) {
        App::Error(1102, file);
        return;
    }
    OnFilePrint();
}

bool View::OnFilePrint() {
    if (mPrinting) return false;
    mPrinting = true;
    const bool printed = OnPreparePrinting() && OnPrint();
    OnEndPrinting();
    mPrinting = false;
    return printed;
}

bool View::OnPreparePrinting() {
    if (!gScene || gScene->IsRealtime()) return false;
    if (mPrintBitmap) return true;
    if (!gDevice || !mLink) return false;
    // One frame of the view as it stands, saved by the device at the frame's end.
    TempFile shot("shot");
    if (!shot.IsValid()) return false;
    gDevice->RequestScreenshot(shot.Path());
    mLink->SetRedraw();
    mLink->RenderFrame(mCamera, mProjection);
    gDevice->RequestScreenshot("");
    mPrintBitmap = LoadShot(shot.Path());
    return mPrintBitmap != nullptr;
}

bool View::OnPrint() {
    if (!mPrintBitmap || mPrintBitmap->Empty()) return false;
    // The picture lies where only this user can read it; the print command has spooled it by
    // the time it ends, and the file goes with `picture`.
    TempFile picture("print");
    if (!picture.IsValid() || !WriteWholeFile(picture.Path(), img::EncodePng(*mPrintBitmap, false))) {
        App::Prompt(kPrintFailedPrompt, "", wnd::MB_ICONERROR);
        return false;
    }
    std::string error;
    const int pid = platform::SpawnProcess(kPrintCommand, {"-o", "fit-to-page", picture.Path()}, &error);
    int code = -1;
    if (pid < 0 || !platform::WaitForProcess(pid, &code) || code != 0) {
        App::Log("Printing: %s %s", kPrintCommand, pid < 0 ? error.c_str() : ("ended with " + std::to_string(code)).c_str());
        App::Prompt(kPrintFailedPrompt, "", wnd::MB_ICONERROR);
        return false;
    }
    return true;
}

void View::OnEndPrinting() { mPrintBitmap.reset(); }
