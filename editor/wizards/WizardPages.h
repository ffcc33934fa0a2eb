#pragma once

// The pages of the scene wizards beyond the plain welcome and completion pages: the style
// pages (a style template or fence style as a picture; a click chooses another in the art
// browser), the lot size, the positions on the lot plan, and the completions that build.

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "editor/wizards/LotPlan.h"
#include "editor/wizards/WizardPage.h"

class StylePicture;

class StylePage : public WizardPage {
public:
    static constexpr int kPicturePlace = 4222;
    static constexpr int kArtCategory = 9;

    StylePage(int templateId, int captionId, std::string folder, std::string defaultFile);
    ~StylePage() override;

    const std::string& File() const { return mFile; }
    const std::string& Folder() const { return mFolder; }
    void SetFile(const std::string& file);
    StylePicture* Picture() const { return mPicture.get(); }
    // The picture's click: the art browser on the folder; OK takes its file.
    void Browse();

protected:
    bool OnCreatePage() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    std::string mFolder;
    std::string mFile;
    std::unique_ptr<StylePicture> mPicture;
};

class LotSizePage : public WizardPage {
public:
    static constexpr int kFirstWidth = 4220;
    static constexpr int kFirstLength = 4224;
    static constexpr int kSizes[4] = {50, 100, 150, 200};

    LotSizePage(int templateId, int captionId);
    // Width and length in feet, from the controls when the page is made.
    void GetLotSize(int& widthFeet, int& lengthFeet);
    // The label of a size choice: "50'" or, in metric, whole metres ("15m").
    static std::string SizeLabel(int feet, bool metric);

protected:
    bool OnCreatePage() override;
    void DoDataExchange(dlg::DataExchange& dx) override;

private:
    int mWidthIndex = 1;
    int mLengthIndex = 1;
};

class PositionPage : public WizardPage {
public:
    static constexpr int kPlanPlace = 4223;
    static constexpr int kPlanId = 4223;

    PositionPage(int templateId, int captionId, LotSizePage& size, StylePage& pond, StylePage& house, StylePage& fence);

    LotPlan& Plan() { return mPlan; }
    // Reads the size and styles of the other pages into the plan.
    void Refresh();

protected:
    bool OnCreatePage() override;
    void OnSetActive() override;

private:
    LotSizePage& mSize;
    StylePage& mPond;
    StylePage& mHouse;
    StylePage& mFence;
    LotPlan mPlan;
};

// The Pond and House completions: the template of the style page added to the middle of the
// lot as one paste.
class TemplateFinishPage : public WizardPage {
public:
    TemplateFinishPage(int templateId, int captionId, StylePage& style, std::initializer_list<int> centreKinds);
    bool OnWizardFinish() override;

private:
    StylePage& mStyle;
    std::vector<int> mKinds;
};

// The whole-lot completion: a new scene with the pond, the house and the fence where the plan
// has them.
class LotFinishPage : public WizardPage {
public:
    LotFinishPage(int templateId, int captionId, PositionPage& positions);
    bool OnWizardFinish() override;

private:
    PositionPage& mPositions;
};
