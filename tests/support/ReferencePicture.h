#pragma once

// Reference pictures kept beside the tests (tests/<area>/reference/<name>.png): a drawn picture
// is compared with its reference, exactly for the software device and within a tolerance for
// OpenGL, whose rasterisation differs a little between drivers and their versions.
//
// TW_UPDATE_REFERENCE=1 in the environment rewrites the references of the tests that run (and
// skips them). A missing reference is written and the test fails, so that a person looks at
// the new picture before it is kept. With TW_SHOT_DIR=<folder> a picture that does not match is
// written there under the reference's name.

#include <string>

#include "platform/image/Image.h"

namespace testsupport {

struct PictureTolerance {
    // A pixel is off when one of its channels differs by more than this.
    int channel = 0;
    // The share of the pixels that may be off (0.01: one in a hundred).
    double offShare = 0.0;
    // The largest mean absolute difference per channel over the whole picture; negative: not
    // checked.
    double meanPerChannel = -1.0;

    static PictureTolerance Exact() { return PictureTolerance{}; }
};

// What a comparison found.
struct PictureDifference {
    int offPixels = 0;
    double meanPerChannel = 0.0;
    bool sizeDiffers = false;
};
PictureDifference ComparePictures(const img::Image& picture, const img::Image& reference, int channelTolerance);

// The path of a reference picture: `folder` is relative to the source tree.
std::string ReferencePath(const std::string& folder, const std::string& name);

// Compares `picture` (alpha ignored) with the reference `name` in `folder` (relative to the
// source tree, e.g. "tests/terrain/reference"), reporting failures to the running test.
void ExpectMatchesReference(const img::Image& picture, const std::string& folder, const std::string& name,
                            const PictureTolerance& tolerance);

}  // namespace testsupport
