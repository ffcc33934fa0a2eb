#pragma once

// The widgets of choices and actions: push buttons and toggles (which report presses), check
// boxes and radio buttons (which report "1" or "0" and then the press), drop-down lists (the
// index), colour swatches (an unsigned 0xAARRGGBB) and the camera picture (which only shows).

#include <cstdint>
#include <string>
#include <vector>

#include "ui/props/PropWidget.h"
#include "ui/skin/SkinControls.h"

class ButtonGroup : public PropWidget {
public:
    static constexpr int kWidth = 83;
    static constexpr int kHeight = 22;
    static constexpr int kButtonId = 100;
    // A right-column button moves up beside the widget above (a 22-pixel row and its gap).
    static constexpr int kBesideMargin = -27;

    ButtonGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& caption,
                bool rightColumn);
    void SetValue(const std::string& text, bool final, bool notify) override;
    int GetTopMargin() override { return mRightColumn ? kBesideMargin : 0; }
    bool RightColumn() const { return mRightColumn; }

protected:
    void OnCommand(int id, int code, wnd::HWND control) override;
    wnd::HWND MainControl() override { return mButton.GetHwnd(); }

private:
    bool mRightColumn;
    SkinButton mButton;
};

class ToggleGroup : public PropWidget {
public:
    static constexpr int kWidth = 86;
    static constexpr int kHeight = 22;
    static constexpr int kButtonId = 100;

    ToggleGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, int state, const std::string& caption);
    // The caption.
    void SetValue(const std::string& text, bool final, bool notify) override;
    // 0 enabled and off, 1 enabled and on, -1 disabled (the panel's rules set it).
    void SetState(int state);
    int GetState() const { return mState; }

protected:
    void OnCommand(int id, int code, wnd::HWND control) override;
    wnd::HWND MainControl() override { return mToggle.GetHwnd(); }

private:
    int mState = 0;
    SkinToggle mToggle;
};

class CheckboxGroup : public PropWidget {
public:
    static constexpr int kHeight = 16;
    static constexpr int kBoxId = 1000;

    CheckboxGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
                  const std::string& label);
    // "1" or more checked, "0" unchecked, empty mixed; with notify the text is reported.
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override;
    int GetState() const { return mBox.GetState(); }

protected:
    void OnCommand(int id, int code, wnd::HWND control) override;
    wnd::HWND MainControl() override { return mBox.GetHwnd(); }

private:
    SkinCheckbox mBox;
};

class RadioGroup : public PropWidget {
public:
    static constexpr int kButtonId = 1000;

    RadioGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
               const std::string& caption);
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override;
    int GetState() const { return mRadio.GetState(); }

protected:
    void OnCommand(int id, int code, wnd::HWND control) override;
    wnd::HWND MainControl() override { return mRadio.GetHwnd(); }

private:
    SkinRadio mRadio;
    bool mChecked = false;
};

class ListboxGroup : public PropWidget {
public:
    static constexpr int kHeight = 21;
    static constexpr int kListId = 1;
    // Items this wide or wider give the list a horizontal extent.
    static constexpr int kWideItem = 130;

    ListboxGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
                 const std::string& label, const std::vector<std::string>& items);
    // Empty: no selection; else the index selected. With notify "%d" (or the empty text for
    // none) is reported.
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override;
    // New items; the selection stays, but no higher than the last item.
    void SetItems(const std::vector<std::string>& items);
    wnd::HWND List() const { return mList; }
    int Selection() const;

protected:
    void OnCommand(int id, int code, wnd::HWND control) override;
    wnd::HWND MainControl() override { return mList; }

private:
    void Fill(const std::vector<std::string>& items);
    wnd::HWND mList = nullptr;
};

class ColorGroup : public PropWidget {
public:
    static constexpr int kHeight = 30;
    static constexpr int kSwatchId = 1;

    ColorGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, std::uint32_t colour,
               const std::string& label);
    // The text is an unsigned 0xAARRGGBB number (0 is the empty well).
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override;
    std::uint32_t Colour() const { return mSwatch.GetColor(); }
    // The colour dialog on the current colour; OK reports the chosen colour, opaque.
    void ChooseColour();

    // An unsigned colour text ("%u"); texts that are not a number read as 0.
    static std::uint32_t ParseColour(const std::string& text);

protected:
    void OnCommand(int id, int code, wnd::HWND control) override;
    wnd::HWND MainControl() override { return mSwatch.GetHwnd(); }

private:
    LinkStatic mSwatch;
};

class CameraGroup : public PropWidget {
public:
    static constexpr int kWidth = 214;
    static constexpr int kHeight = 177;
    static constexpr int kCaptionString = 1821;

    CameraGroup(PropControl* parent, int id, const wnd::RECT& layoutRect);
    // "x,y,z,direction,angle" shows the view from there; anything else clears the picture.
    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override { out = mText; }
    ImageStatic& Picture() { return mPicture; }

protected:
    wnd::HWND MainControl() override { return mPicture.GetHwnd(); }

private:
    std::string mText;
    ImageStatic mPicture;
};
