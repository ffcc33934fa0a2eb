#pragma once

// The skinned controls. Each is a window object over a standard control (button, static,
// edit) or a plain window; it paints itself with the skin off screen and copies the result
// once, swallows background erasing, and reports to its parent with ordinary WM_COMMAND or
// WM_HSCROLL messages. Controls are either created (Create) or attached to a dialog's template
// control by id (Subclass), which first runs the control's pre-subclass step: the style edit
// the control needs and WM_SETFONT with gAppFont.
//
// Lifetime: a control object is destroyed by its owner (a dialog's member); its window is
// destroyed with the dialog, after which the object is detached and its handlers never run.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dialog/Dialog.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinBitmap.h"

class SkinControl : public wnd::Window {
public:
    // Attaches the object to control `id` of `parent` and runs the pre-subclass step.
    bool Subclass(wnd::HWND parent, int id);

protected:
    // Creates the window of a control made in code (the standard classes are registered
    // first).
    bool CreateControl(const std::string& className, const std::string& text, std::uint32_t style,
                       const wnd::RECT& rect, wnd::HWND parent, int id);
    // Style edits before the control is used; the default sends WM_SETFONT with gAppFont.
    virtual void PreSubclass();
    // Paints the whole client area; erasing is swallowed, so nothing flickers.
    virtual void Paint() {}
    // WM_PAINT goes to Paint, WM_ERASEBKGND answers 1, the rest goes to the control's class.
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    // Paints the whole client area through an off-screen bitmap.
    void PaintOffscreen(const std::function<void(gdi::DC& dc, const wnd::RECT& client)>& paint);
    void Redraw();
    wnd::RECT Client() const;
    bool PointInClient(wnd::LPARAM lParam) const;
    // Changes the style bits: removes `remove`, then adds `add`.
    void EditStyle(std::uint32_t remove, std::uint32_t add);
    // Posts WM_COMMAND (id, code, this window) to the parent.
    void PostCommand(int code = 0) const;
    // The default handling of a message, then a repaint (enabling, focus, a new text).
    wnd::LRESULT DefaultThenRedraw(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam);
};

// Registers (once) a window class of the skin's own windows: the arrow cursor, no background
// brush, no icon.
void RegisterSkinClass(const char* name, wnd::UINT classStyle);

// The skinned controls made over an owner-drawn button: created as one, or a template button
// turned into one by the pre-subclass step.
class SkinButtonBase : public SkinControl {
public:
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id, const std::string& caption);

protected:
    explicit SkinButtonBase(bool tabStop) : mTabStop(tabStop) {}
    void PreSubclass() override;

    enum class Face { Normal, Hot, Pressed, Disabled, On };
    // Paints a button face with the window text (at most 99 characters) as its caption.
    void PaintFace(Face face, gdi::COLORREF background);

private:
    bool mTabStop;
};

class SkinButton : public SkinButtonBase {
public:
    // `background` 0 stands the face on the wood; another colour fills behind it.
    explicit SkinButton(gdi::COLORREF background = 0) : SkinButtonBase(true), mBackground(background) {}

    bool Tracking() const { return mTracking; }
    bool Pressed() const { return mPressed; }
    bool Inside() const { return mInside; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Paint() override;
    gdi::COLORREF mBackground;
    bool mTracking = false;
    bool mPressed = false;
    bool mInside = false;
};

class SkinToggle : public SkinButtonBase {
public:
    SkinToggle() : SkinButtonBase(false) {}
    void SetOn(bool on);
    bool IsOn() const { return mOn; }
    bool Hot() const { return mHot; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Paint() override;
    bool mHot = false;
    bool mOn = false;
};

// Check box and radio button share their input; they differ in images and in the group rule.
class SkinCheckbox : public SkinButtonBase {
public:
    enum State { kChecked = 0, kUnchecked = 1, kIndeterminate = 2 };

    virtual void SetState(int state);
    int GetState() const { return mState; }

protected:
    struct Images {
        int well;
        int tick, empty, indeterminate, disabled;
    };
    explicit SkinCheckbox(Images images) : SkinButtonBase(true), mImages(images) {}

public:
    SkinCheckbox() : SkinCheckbox(Images{2085, 2087, 2088, 2097, 2086}) {}

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    // What a completed click (or Space) does: the check box toggles and tells its parent.
    virtual void Clicked();
    void Paint() override;

    Images mImages;
    int mState = kUnchecked;
    bool mTracking = false;
    bool mPressed = false;
    bool mSpaceDown = false;
};

class SkinRadio : public SkinCheckbox {
public:
    SkinRadio() : SkinCheckbox(Images{2112, 2114, 2115, 2116, 2113}) {}
    // Checking one member unchecks the rest of its group.
    void SetState(int state) override;
    // The members of this button's group, in sibling order (itself included).
    std::vector<wnd::HWND> GetGroup() const;

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void Clicked() override;
};

class SkinFrame : public SkinControl {
public:
    // A wide frame is the large carved one without a caption; a narrow one the small groove
    // with the caption in its top edge.
    explicit SkinFrame(bool wide) : mWide(wide) {}
    bool Wide() const { return mWide; }
    // How far the frame reaches into the control (8 wide, 3 narrow): inside that it paints
    // nothing, and its window region leaves the inside out, so clicks there fall through.
    int Inset() const { return mWide ? 8 : 3; }

protected:
    void PreSubclass() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Paint() override;
    void SetRegion();
    bool mWide;
};

class SkinStatic : public SkinControl {
public:
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id, const std::string& text);

protected:
    void PreSubclass() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void Paint() override;
};

class SkinEdit : public SkinControl {
public:
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id, const std::string& text);

protected:
    void PreSubclass() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
};

// A picture of the scene seen from a camera, or the wood while there is none. The picture is
// made by the renderer the rendering layer installs (SetImageStaticRenderer).
struct CameraView {
    float x = 0, y = 0, z = 0;
    float yaw = 0, pitch = 0;
};
using ImageStaticRenderer = std::function<bool(const CameraView& view, int width, int height, gdi::Bitmap& out)>;
void SetImageStaticRenderer(ImageStaticRenderer renderer);
bool HasImageStaticRenderer();

class ImageStatic : public SkinControl {
public:
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id);
    void SetCamera(float x, float y, float z, float yaw, float pitch);
    void Clear();
    bool HasImage() const { return mHasImage; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void Paint() override;

private:
    bool mHasImage = false;
    CameraView mView;
};

// A colour swatch in the sunken well; a press tells the parent at once.
class LinkStatic : public SkinControl {
public:
    // `colour` is 0xAARRGGBB; 0 shows the empty well.
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id, std::uint32_t colour);
    void SetColor(std::uint32_t colour);
    std::uint32_t GetColor() const { return mColour; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void Paint() override;

private:
    std::uint32_t mColour = 0;
};

class SkinSlider;

// The auto-repeating arrow at each end of a slider, shown while the pointer is over it.
class ArrowButton : public SkinControl {
public:
    ArrowButton(int normalImage, int pressedImage) : mNormal(normalImage), mPressed(pressedImage) {}
    // A hidden child of the slider with id 1 (decrease) or 2 (increase).
    bool Create(SkinSlider& slider, const wnd::RECT& rect, int id);
    bool IsPressed() const { return mIsPressed; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void Paint() override;

private:
    void Release(bool capturedElsewhere);
    SkinSlider* mSlider = nullptr;
    SkinBitmap mNormal;
    SkinBitmap mPressed;
    bool mIsPressed = false;
    std::uint64_t mLastStepMs = 0;
};

class SkinSlider : public SkinControl {
public:
    SkinSlider();
    ~SkinSlider() override;

    // A slider over `rect` of the parent; the hover timer starts. With `clamp` every position
    // set or stepped stays in [0, maximum].
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id, bool clamp = true);
    // Replaces a template trackbar: a slider with its id over its rectangle (taking its place
    // in the tab order); the trackbar is hidden and disabled. False when there is no trackbar.
    bool ReplaceTrackbar(wnd::HWND dialog, int id, int maximum, bool clamp = true);

    void SetPos(int pos);
    int GetPos() const { return mPos; }
    void SetMax(int maximum) { mMax = maximum; }
    int GetMax() const { return mMax; }
    bool Clamps() const { return mClamp; }
    bool Dragging() const { return mDragging; }
    bool ArrowsShown() const { return mArrowsShown; }
    ArrowButton& DecreaseArrow() { return mDecrease; }
    ArrowButton& IncreaseArrow() { return mIncrease; }

    void SetFromPoint(int x);
    // One step: +1 for the increase arrow (id 2), -1 for any other; tells the owner whether or
    // not the position changed.
    void Step(int arrowId, bool tracking);
    // The pixels under a part of the slider (its wood, track and thumb), for the arrows.
    void Render(gdi::DC& dc, wnd::POINT deviceOrigin) const;

    // Called whenever the user moves the slider; `tracking` while the mouse or an arrow is
    // still held. The default posts WM_HSCROLL (SB_THUMBTRACK, id) to the parent.
    virtual void OnChange(int pos, bool tracking);

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void Paint() override;

private:
    void PlaceArrows();
    void EndDrag();
    void HoverCheck();
    int Limit(int v) const;

    int mPos = 0;
    int mMax = 100;
    bool mDragging = false;
    bool mClamp = true;
    bool mArrowsShown = false;
    bool mTimer = false;
    SkinBitmap mThumb;
    ArrowButton mDecrease;
    ArrowButton mIncrease;
};

// Data exchange with skinned controls (the dialogs' DoDataExchange step).
void DDX_SkinCheck(dlg::DataExchange& dx, int id, bool& value);
// `id` is any member of the radio group; the index counts the group's members.
void DDX_SkinRadio(dlg::DataExchange& dx, int id, int& index);
void DDX_SkinSlider(dlg::DataExchange& dx, int id, int& value);

// The skinned control object attached to a dialog control, or null.
template <typename T>
T* FindSkinControl(wnd::HWND dialog, int id) {
    return dynamic_cast<T*>(wnd::Window::FromHandle(wnd::GetDlgItem(dialog, id)));
}
