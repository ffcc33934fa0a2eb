#pragma once

// The widgets of art files: a texture, a model or a fence style, shown as a thumbnail in the
// skin's small frame beside the label. A click on the thumbnail opens the art browser (through
// the panel host) on the entry's folder; the file chosen there is reported as the value.
//
// The thumbnail is the picture stored beside the art ("preview\preview_<name>.bmp" in the
// file's folder), else, for an image, the image itself scaled to 128 x 128; a file without
// either shows the empty frame.

#include <memory>
#include <string>

#include "platform/gdi/Gdi.h"
#include "ui/props/PropWidget.h"
#include "ui/skin/SkinControls.h"

// The picture of one art file in the 86 x 86 frame; a click (press and release over it) is
// told to the parent as STN_CLICKED.
class ArtPicture : public SkinControl {
public:
    static constexpr int kFrameMask = 2080;
    static constexpr int kSize = 86;
    static constexpr int kInset = 5;
    static constexpr int kThumbnailSize = 128;

    explicit ArtPicture(int category) : mCategory(category) {}
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id);
    // A new file (compared without case: the same file spelt otherwise keeps its picture);
    // the empty path shows the empty frame.
    void SetFile(const std::string& path);
    const std::string& File() const { return mPath; }
    bool HasPicture() const { return mPicture != nullptr; }

    // The thumbnail of an art file: the stored picture beside it, else (images only) the image
    // scaled; null when there is neither.
    static std::unique_ptr<gdi::Bitmap> LoadThumbnail(int category, const std::string& path);
    // "<folder>preview\preview_<base>.bmp" of a path with backslashes.
    static std::string ThumbnailPath(const std::string& path);

protected:
    void Paint() override;

private:
    int mCategory;
    std::string mPath;
    std::unique_ptr<gdi::Bitmap> mPicture;
};

// Texture (category 0), model (3) and style (9) widgets share everything but the category, the
// label placeholder and their height.
class FileGroup : public PropWidget {
public:
    static constexpr int kPictureId = 100;

    void SetValue(const std::string& text, bool final, bool notify) override;
    void GetValue(std::string& out) override { out = mPicture.File(); }
    // Opens the art browser on the entry's folder; a chosen file is reported.
    void Browse();

    ArtPicture& Picture() { return mPicture; }
    const std::string& Folder() const { return mFolder; }
    int Category() const { return mCategory; }

protected:
    FileGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
              const std::string& label, const std::string& folder, int category, const char* className,
              const char* placeholder, int height, const char* fatalText);
    void OnCommand(int id, int code, wnd::HWND control) override;
    wnd::HWND MainControl() override { return mPicture.GetHwnd(); }

private:
    int mCategory;
    std::string mFolder;
    ArtPicture mPicture;
};

class TextureGroup : public FileGroup {
public:
    TextureGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
                 const std::string& label, const std::string& folder);
};

class ModelGroup : public FileGroup {
public:
    ModelGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
               const std::string& label, const std::string& folder);
};

class StyleGroup : public FileGroup {
public:
    StyleGroup(PropControl* parent, int id, const wnd::RECT& layoutRect, const std::string& value,
               const std::string& label, const std::string& folder);
};
