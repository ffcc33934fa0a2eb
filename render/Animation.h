#pragma once

// Keyframe animations (".isa"): a duration and one track of keys per animated node, named by
// node. Animations are resources held by the application's animation cache
// (render::GetAnimation, render/ModelCache.h); a missing or damaged file loads the default
// animation with a log line. The writer (Save) is what the content generators use, so every
// file the package carries goes through the same layout code as the reader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/Resource.h"
#include "app/math/Quaternion.h"
#include "app/math/Vec3.h"

class DataStream;

struct AnimationKey {
    float time = 0.0f;  // seconds
    Vec3 position;
    Quaternion rotation;
};

struct AnimationTrack {
    std::string nodeName;
    std::vector<AnimationKey> keys;  // ascending time
    bool mirror = false;             // the node's axes are negated (a mirrored limb)
};

class Animation : public Resource {
public:
    // What a missing or unreadable animation loads instead.
    static constexpr const char* kDefaultPath = ".\\data\\default\\default.isa";

    explicit Animation(std::string_view name);
    ~Animation() override;

    // Reads the named file through the data store, or the default animation with the line
    // "Animation %s not found, loading %s"; a default that cannot be read is fatal.
    void Load() override;
    void Unload() override;

    // The whole file from the stream's position. Logs and fails on a wrong marker or version;
    // fails without a line on a short or inconsistent file. The tracks are cleared first.
    bool Parse(DataStream& stream);
    // One track header and its keys.
    bool ReadTrack(DataStream& stream, AnimationTrack& track);

    // The file layout of the current tracks; times are written in whole milliseconds.
    bool Write(DataStream& stream) const;
    // Writes to a file path ("wb"); false when the file could not be written whole.
    bool Save(const std::string& path) const;

    // Seconds (the header's millisecond count x 0.001).
    float Duration() const { return static_cast<float>(mDurationMs) * 0.001f; }
    std::uint32_t DurationMs() const { return mDurationMs; }
    void SetDurationMs(std::uint32_t ms) { mDurationMs = ms; }
    // The header's second time: carried through reading and writing, used by nothing.
    std::uint32_t SecondTimeMs() const { return mSecondTimeMs; }
    void SetSecondTimeMs(std::uint32_t ms) { mSecondTimeMs = ms; }

    std::vector<AnimationTrack>& Tracks() { return mTracks; }
    const std::vector<AnimationTrack>& Tracks() const { return mTracks; }
    // False when the default animation stands in for a missing or damaged file.
    bool IsFromOwnFile() const { return mFromOwnFile; }
    // Tracks and duration set in code (generators, tests): the animation counts as loaded.
    void MarkBuilt();

private:
    bool mFromOwnFile = false;
    std::uint32_t mDurationMs = 0;
    std::uint32_t mSecondTimeMs = 0;
    std::vector<AnimationTrack> mTracks;
};
