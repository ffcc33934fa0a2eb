#pragma once

// A door in a house wall: its foot at the foot of the wall unless raised.

#include "app/ClassKeys.h"
#include "structures/WallFixture.h"

struct DoorTraits {
    static constexpr int kClassKey = kClassDoor;
    static constexpr const char* kClassName = "Door";
    static constexpr int kNameString = 1625;  // "Door"
    static constexpr const char* kDefaultModel = "data\\building\\door\\door1.ism";
    static constexpr const char* kModelFolder = "data\\building\\door\\";
    static constexpr float kDefaultElevation = 0.0f;
    // Help topics of the Add tool's panel and of a selected door's panel.
    static constexpr int kHelpAdd = 96;
    static constexpr int kHelpObject = 505;
};

class Door final : public WallFixture<DoorTraits> {
public:
    using WallFixture::WallFixture;
};
