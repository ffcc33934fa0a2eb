#pragma once

// The saver's compiled resources (twrc makes them from tarnwick.twrc). main() installs the
// table before anything looks a resource up; so do the tests.

#include "platform/res/Resources.h"

const res::ResourceTable& TarnwickResources();
