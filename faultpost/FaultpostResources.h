#pragma once

// Faultpost's compiled resources (twrc makes them from faultpost.twrc): main() installs the
// table before anything looks a resource up; so do the tests of Faultpost's dialogs.

#include "platform/res/Resources.h"

const res::ResourceTable& FaultpostResources();
