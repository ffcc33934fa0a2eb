#pragma once

// A window in a house wall, 36 inches above the foot of the wall unless told otherwise.

#include "app/ClassKeys.h"
#include "structures/WallFixture.h"

struct WindowTraits {
    static constexpr int kClassKey = kClassWindow;
    static constexpr const char* kClassName = "Window";
    static constexpr int kNameString = 1624;  // "Window"
    static constexpr const char* kDefaultModel = "data\\building\\window\\window1.ism";
    static constexpr const char* kModelFolder = "data\\building\\window\\";
    static constexpr float kDefaultElevation = 36.0f;
    // Help topics of the Add tool's panel and of a selected window's panel.
    static constexpr int kHelpAdd = 97;
    static constexpr int kHelpObject = 533;
};

class Window final : public WallFixture<WindowTraits> {
public:
    using WallFixture::WallFixture;
};
