/*
 * Lets the user step the terrain's ground texture through a picture. A click caught in WindowProc
 * puts the file from NextTexture into mSwatch, which holds the choice while the dialog is open.
 * The scene is touched only in OnOK.
 */
#include "editor/dialogs/TerrainSettings.h"

#include <algorithm>
#include <vector>

#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/Scene.h"
#include "terrain/Terrain.h"

using namespace wnd;

TerrainSettings::TerrainSettings(HWND parent) : SkinnedDialog(kTemplate, parent) {}

std::string TerrainSettings::NextTexture(const std::string& current) {
    std::vector<std::string> files;
    if (gDataStore) gDataStore->Enumerate(kFileKindImage, kFolder, files);
    // Made relative before the sort and the comparison, since `current` is matched against the
    // whole path, ignoring case.
    for (std::string& f : files) f = MakeRelativePath(f);
    std::sort(files.begin(), files.end(), NoCaseLess());
    if (files.empty()) return current;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The remainder wraps the end: with three files and the last one current, (2 + 1) % 3
        // gives index 0.
        if (EqualsNoCase(files[i], current)) return files[(i + 1) % files.size()];
    }
    return files.front();
}

bool TerrainSettings::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    RECT place{};
    if (dlg::TakePlaceholder(GetHwnd(), kSwatchPlace, &place)) mSwatch.Create(GetHwnd(), place, 0);
    if (Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr) mSwatch.SetFile(terrain->GroundTextureName());
    return SkinnedDialog::OnInitDialog();
}

LRESULT TerrainSettings::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN && mSwatch.GetHwnd()) {
        RECT r{};
        GetWindowRect(mSwatch.GetHwnd(), &r);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // GetWindowRect answers in screen coordinates, so the click is converted to them before
        // the test.
        ClientToScreen(GetHwnd(), &p);
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            mSwatch.SetFile(NextTexture(mSwatch.File()));
            return 0;
        }
    }
    return SkinnedDialog::WindowProc(msg, wParam, lParam);
}

void TerrainSettings::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(wnd::IDOK);
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // The dialog has closed by now; without a terrain or a chosen file the scene stays unmodified.
    if (!terrain || File().empty()) return;
    terrain->SetGroundTextureName(File());
    gScene->SetModified(true);
    gScene->RequestViewRedraw();
}
