#pragma once

// What the property panel asks of the layers above it: the class icons of the main frame's
// tool strip (for the panel's title) and the art browser (for the texture, model and style
// widgets). The program installs its host with the main frame; without one the title shows
// no icon and a thumbnail's click opens nothing.

#include <string>

#include "platform/window/WinTypes.h"

class SkinBitmap;

// Art-browser categories of the file widgets.
enum ArtCategory : int {
    kArtTextures = 0,
    kArtModels = 3,
    kArtStyles = 9,
};

class PropPanelHost {
public:
    virtual ~PropPanelHost() = default;

    // The index of the class's button in the tool strip, -1 when it has none.
    virtual int ClassIconIndex(int classKey) { return -1; }
    // The tool strip's class icons (39 x 36 at index x 78) and their alpha (in the blue byte);
    // null while the frame has none.
    virtual const SkinBitmap* ClassIcons() { return nullptr; }
    virtual const SkinBitmap* ClassIconAlpha() { return nullptr; }

    // Lets the user choose a file of `category` in `folder`, starting at `current`; true with
    // `chosen` set when the user picked one, false when cancelled or when there is no browser.
    virtual bool BrowseArt(wnd::HWND owner, int category, const std::string& current, const std::string& folder,
                           std::string& chosen) {
        return false;
    }
};

// The installed host (null: none). Installed and removed by the program at its main frame's
// start-up step.
void SetPropPanelHost(PropPanelHost* host);
PropPanelHost* GetPropPanelHost();
