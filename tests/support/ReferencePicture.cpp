/*
 * Checks a drawn picture against a stored PNG and reports the outcome to the running test. The
 * reference is loaded first; if it is unusable or an update was asked for, the drawn picture is
 * written in its place and the check ends there. Otherwise the pictures are measured channel by
 * channel and the figures held against the tolerance. A mismatch can also leave the drawn picture
 * in a folder named by the environment.
 */
#include "tests/support/ReferencePicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TestSupport.h"

namespace testsupport {

namespace {

bool UpdateRequested() {
    const char* update = std::getenv("TW_UPDATE_REFERENCE");
    // Only the first character counts: "1" and "10" both ask for an update, while "0", an empty
    // value or an unset variable do not.
    return update && *update == '1';
}

// The result is a signed int so that two channels can be subtracted: shift 16 of 0xFF204060 gives
// 0x20, or 32.
int Channel(std::uint32_t texel, int shift) { return static_cast<int>((texel >> shift) & 0xFFu); }

}  // namespace

PictureDifference ComparePictures(const img::Image& picture, const img::Image& reference, int channelTolerance) {
    PictureDifference d;
    if (picture.width != reference.width || picture.height != reference.height ||
        picture.texels.size() != reference.texels.size()) {
        // The other figures stay at zero here, which looks like a perfect match, so callers must
        // test sizeDiffers first.
        d.sizeDiffers = true;
        return d;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < picture.texels.size(); ++i) {
        bool off = false;
        // Shifts 0, 8 and 16 cover the colour channels; alpha at 24 is left out.
        for (int shift = 0; shift < 24; shift += 8) {
            const int delta = std::abs(Channel(picture.texels[i], shift) - Channel(reference.texels[i], shift));
            // The sum takes in differences within the tolerance too. With tolerance 5, channel
            // differences of 2, 0 and 7 add 9 to the sum and count as one off pixel.
            sum += delta;
            off = off || delta > channelTolerance;
        }
        d.offPixels += off ? 1 : 0;
    }
    // Three channels per pixel: a sum of 9 over two pixels gives 1.5. An empty picture keeps 0
    // instead of dividing by zero.
    if (!picture.texels.empty()) d.meanPerChannel = sum / (3.0 * static_cast<double>(picture.texels.size()));
    return d;
}

std::string ReferencePath(const std::string& folder, const std::string& name) {
    return std::string(TW_SOURCE_DIR) + "/" + folder + "/" + name + ".png";
}

void ExpectMatchesReference(const img::Image& picture, const std::string& folder, const std::string& name,
                            const PictureTolerance& tolerance) {
    const std::string path = ReferencePath(folder, name);
    img::Image opaque = picture;
    for (std::uint32_t& t : opaque.texels) t |= 0xFF000000u;
    const std::string stored = ReadWholeFile(path);
    img::Image reference;
    const bool update = UpdateRequested();
    // A reference that is empty or cannot be decoded counts as missing and is overwritten.
    if (update || stored.empty() ||
        !img::DecodePng(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size(), reference)) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        const std::vector<std::uint8_t> png = img::EncodePng(opaque, false);
        WriteWholeFile(path, std::string(png.begin(), png.end()));
        // The skip and the failure below return from this function only, so the calling test's
        // body carries on.
        if (update) GTEST_SKIP() << "reference written to " << path;
        FAIL() << "no reference yet; written to " << path << " for a look";
    }
    const PictureDifference d = ComparePictures(opaque, reference, tolerance.channel);
    ASSERT_FALSE(d.sizeDiffers) << picture.width << " x " << picture.height << " against " << reference.width << " x "
                                << reference.height << " of " << path;
    // The cast rounds down: a share of 0.001 of 19200 pixels is 19.2, so 19 may be off.
    const auto allowed = static_cast<int>(tolerance.offShare * static_cast<double>(opaque.texels.size()));
    const bool meanOff = tolerance.meanPerChannel >= 0.0 && d.meanPerChannel > tolerance.meanPerChannel;
    if (d.offPixels <= allowed && !meanOff) return;
    // The picture that failed goes where a person can put it beside the reference.
    std::string kept;
    if (const char* folder = std::getenv("TW_SHOT_DIR"); folder && *folder) {
        std::filesystem::create_directories(folder);
        kept = std::string(folder) + "/" + name + ".png";
        const std::vector<std::uint8_t> png = img::EncodePng(opaque, false);
        WriteWholeFile(kept, std::string(png.begin(), png.end()));
    }
    const std::string where = kept.empty() ? " (TW_SHOT_DIR=<folder> keeps the drawn picture)" : " (drawn picture: " + kept + ")";
    // Both limits use EXPECT, so a picture that breaks the two of them reports both.
    EXPECT_LE(d.offPixels, allowed) << "pixels differing by more than " << tolerance.channel << " from " << path << where;
    if (tolerance.meanPerChannel >= 0.0) {
        EXPECT_LE(d.meanPerChannel, tolerance.meanPerChannel) << "mean difference per channel from " << path << where;
    }
}

}  // namespace testsupport
