#pragma once

// The clickable picture of one art file (a texture, a model or a fence style): its 128 x 128
// thumbnail (app/PreviewCache.h) in a frame of the skin, with the file's base name as tool tip.
// Three looks:
//
//   look  frame mask          window     picture            caption
//   0     2080 (86 x 86)      86 x 86    {5, 5, 81, 81}     none
//   1     2012 (122 x 137)    122 x 122  {5, 5, 117, 117}   {5, 117, 117, 133}
//   2     2014 (138 x 138)    138 x 138  {5, 5, 133, 133}   none
//
// The control is drawn in the frame mask's size and stretched over its window. A click on it
// reaches the parent as a left-button press at the control's centre (in the parent's
// coordinates), so that the owning widget or dialog handles it like a click on the picture.
//
// The picture comes from the application's thumbnail getters (gApp); without an application
// the frame stays empty. The control owns its PreviewRef.

#include <memory>
#include <string>

#include "platform/window/WinTypes.h"
#include "ui/skin/SkinControls.h"

class PreviewRef;
class UserMaterialList;

class ThumbButton : public SkinControl {
public:
    struct Look {
        int frameMask;
        wnd::SIZE window;
        wnd::RECT picture;
        wnd::RECT caption;  // empty: no caption
    };
    static const Look& LookOf(int look);

    explicit ThumbButton(int look = 0);
    ~ThumbButton() override;

    // A window of the look's size with its top-left at `position` of the parent's client area.
    bool Create(wnd::HWND parent, wnd::POINT position, int id);
    // A window over `rect` (the property widgets size it to the frame mask).
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id);

    // Shows the thumbnail of `path` (the empty path: none). A path equal to the shown one
    // (without case) changes nothing. The kind of picture is the class's (below); the plain
    // ThumbButton takes it by the file's kind: images as textures, ".ism" as models, anything
    // else by its stored thumbnail.
    virtual void SetFile(const std::string& path);
    // The model form: the model's thumbnail with the caller's material overrides (the list's
    // look is told by its hash, so an edited list makes a new picture).
    void SetFile(const std::string& path, const UserMaterialList* overrides);

    const std::string& File() const { return mPath; }
    int GetLook() const { return mLook; }
    const PreviewRef* Picture() const { return mPicture.get(); }
    wnd::HWND ToolTip() const { return mToolTip; }
    const std::string& ToolTipText() const { return mToolTipText; }

protected:
    // The picture of a non-empty path.
    virtual std::unique_ptr<PreviewRef> TakePicture(const std::string& path);
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void Paint() override;

private:
    bool Created();
    void Show(const std::string& path, std::unique_ptr<PreviewRef> picture);
    void Clicked();

    int mLook;
    std::string mPath;
    std::unique_ptr<PreviewRef> mPicture;
    wnd::HWND mToolTip = nullptr;
    std::string mToolTipText;
    bool mPressed = false;
};

// The thumbnail of an image file (the texture widget, the sky and ground swatches).
class SwatchButton : public ThumbButton {
public:
    using ThumbButton::ThumbButton;
    using ThumbButton::SetFile;

protected:
    std::unique_ptr<PreviewRef> TakePicture(const std::string& path) override;
};

// The thumbnail of a model file without material overrides (the model widget's picture, whose
// group gives it its list through the model form).
class ModelPicture : public ThumbButton {
public:
    using ThumbButton::ThumbButton;
    using ThumbButton::SetFile;

protected:
    std::unique_ptr<PreviewRef> TakePicture(const std::string& path) override;
};

// The stored thumbnail of a file (fence styles and the wizards' style templates).
class StylePicture : public ThumbButton {
public:
    using ThumbButton::ThumbButton;
    using ThumbButton::SetFile;

protected:
    std::unique_ptr<PreviewRef> TakePicture(const std::string& path) override;
};
