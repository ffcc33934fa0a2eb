/*
 * Carries the hidden kinds between the scene and the check boxes by walking one table of class
 * keys and box ids. OnInitDialog sets the boxes from the scene's list, and OnOK builds a new list
 * from them. The two "all" buttons change just the boxes, so the scene stays as it was until OnOK
 * runs.
 */
#include "ui/dialogs/ShowHideDlg.h"

#include <algorithm>

#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/Ground.h"
#include "app/Scene.h"

ShowHideDlg::ShowHideDlg(wnd::HWND parent) : SkinnedDialog(kTemplate, parent) {}

const std::vector<ShowHideRow>& ShowHideDlg::Rows() {
    static const std::vector<ShowHideRow> rows = {
        {kClassBuilding, 4108},   {kClassDeck, 4109},        {kClassDeckStairs, 4110},   {kClassDoor, 4125},
        {kClassBuildingLight, 4134}, {kClassFence, 4126},    {kClassRetWall, 4127},      {kClassWindow, 4129},
        {kClassAccessory, 4116},  {kClassEdging, 4118},      {kClassPicture, 4120},      {kClassLight, 4121},
        {kClassPath, 4123},       {kClassRegion, 4104},      {kClassRock, 4105},         {kClassTree, 4107},
        {kClassFountain, 4103},   {kClassJumpingJet, 4112},  {kClassPond, 4113},         {kClassStream, 4114},
        {kClassWaterfall, 4115},  {kClassSlope, 4117},       {kClassHeightGrid, 4119},   {kClassHeightMap, 4106},
        {kClassRockBorder, 4133}, {kClassRealtimeCamera, 4130}, {kClassLotBoundary, 4131}, {kClassPlant, 4124},
        {kClassDimension, 4111},  {kClassText, 4128},
    };
    return rows;
}

bool ShowHideDlg::OnInitDialog() {
    ApplyInterfaceLook();
    // Has to come before the loop: Control finds skinned controls, so earlier every lookup would
    // fail and no box would be set.
    SkinTemplateControls();
    const std::vector<int> hidden = gScene ? gScene->HiddenClasses() : std::vector<int>();
    for (const ShowHideRow& row : Rows()) {
        // The scene lists what is hidden while a box says what is shown, hence the reversed test.
        // Without a scene the list is empty and the boxes start checked.
        const bool shown = std::find(hidden.begin(), hidden.end(), row.classKey) == hidden.end();
        if (auto* box = Control<SkinCheckbox>(row.checkBoxId)) box->SetState(shown ? SkinCheckbox::kChecked : SkinCheckbox::kUnchecked);
    }
    return SkinnedDialog::OnInitDialog();
}

void ShowHideDlg::CheckAll(bool on) {
    for (const ShowHideRow& row : Rows()) {
        if (auto* box = Control<SkinCheckbox>(row.checkBoxId)) box->SetState(on ? SkinCheckbox::kChecked : SkinCheckbox::kUnchecked);
    }
}

bool ShowHideDlg::OnCommand(int id, int code, wnd::HWND) {
    if (code != dlg::BN_CLICKED || (id != kShowAll && id != kHideAll)) return false;
    CheckAll(id == kShowAll);
    return true;
}

void ShowHideDlg::OnOK() {
    std::vector<int> hidden;
    for (const ShowHideRow& row : Rows()) {
        const auto* box = Control<SkinCheckbox>(row.checkBoxId);
        // Any state but checked counts as hidden. A row whose box is missing is left out, so its
        // kind ends up shown.
        if (box && box->GetState() != SkinCheckbox::kChecked) hidden.push_back(row.classKey);
    }
    EndDialog(wnd::IDOK);
    if (!gScene) return;
    // Null stands for the whole ground instead of one rectangle.
    if (Ground* ground = gScene->GetGround()) ground->InvalidateRect(nullptr);
    gScene->SetHiddenClasses(hidden);
    // This works in both directions: OK with the dimension box checked also turns the automatic
    // display on, even if it was off before.
    if (gSettings) gSettings->SetAutoDim(std::find(hidden.begin(), hidden.end(), static_cast<int>(kClassDimension)) == hidden.end());
}
